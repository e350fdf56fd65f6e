// A line edit's own Copy and Cut (the platform's copy and cut keys and the context menu's
// items) and a message box's copy keys put their text on the clipboard through our clipboard
// service, marked as our own write, so that they never count as another program's copy. Qt's
// own would write the system clipboard behind the service's back.
#pragma once

class QLineEdit;
class QMessageBox;
class TAppServices;

// Routes `box`'s Copy and Cut through `services`' clipboard; a write that fails is shown in
// the error box. `services` must outlive the box.
void RouteEditCopies(QLineEdit* box, TAppServices& services);

// Routes `box`'s copy keys (which copy its caption, texts and buttons) through `services`'
// clipboard; a write that fails is shown in the error box. `services` must outlive the box.
void RouteBoxCopies(QMessageBox* box, TAppServices& services);
