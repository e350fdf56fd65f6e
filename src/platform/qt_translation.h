// Qt's own standard texts in Czech (the search box's context menu, standard dialogs): Qt's
// translation qtbase_cs.qm, from Qt's translations folder. Without it Qt's texts stay English.
#pragma once

#include <QString>

// Installs Qt's Czech translation from `folder` (by default Qt's translations folder) in the
// running application; false, and nothing installed, when it cannot be loaded.
bool LoadQtCzech(const QString& folder = {});
