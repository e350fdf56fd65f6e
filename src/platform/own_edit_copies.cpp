#include "platform/own_edit_copies.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include "platform/app_services.h"
#include "platform/clipboard.h"
#include "platform/qt_cp1250.h"

namespace {

// An item of Qt's standard menu, known by its (translated) text; the shortcut follows a tab.
bool IsItem(const QAction* action, const char* source) {
  const QString text = QCoreApplication::translate("QLineEdit", source);
  return action->text() == text || action->text().startsWith(text + u'\t');
}

class TOwnCopies final : public QObject {
 public:
  TOwnCopies(QLineEdit* box, TAppServices& services) : QObject(box), Box(box), Services(services) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != Box) return false;
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool copy = key->matches(QKeySequence::Copy);
      if (!copy && !key->matches(QKeySequence::Cut)) return false;
      Put(!copy);
      return true;
    } else if (event->type() == QEvent::ContextMenu) {
      ShowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    return false;
  }

 private:
  // What QLineEdit's copy() and cut() do, with our clipboard.
  void Put(bool cut) {
    if (!Box->hasSelectedText() || Box->echoMode() != QLineEdit::Normal) return;
    RunHandler(Services, [&] {
      Services.Clipboard().PutText(QStringToCp1250(Box->selectedText()));
      if (cut && !Box->isReadOnly()) Box->del();
    });
  }

  // Qt's standard menu with its Copy and Cut items rewired to ours.
  void ShowMenu(const QPoint& at) {
    QMenu* menu = Box->createStandardContextMenu();
    for (QAction* action : menu->actions()) {
      const bool copy = IsItem(action, "&Copy");
      if (!copy && !IsItem(action, "Cu&t")) continue;
      disconnect(action, &QAction::triggered, nullptr, nullptr);
      connect(action, &QAction::triggered, this, [this, copy] { Put(!copy); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  }

  QLineEdit* Box;
  TAppServices& Services;
};

// The text a message box gives on the copy keys, laid out as Qt's and Windows' own copy lay
// it out: caption, texts and buttons between rules.
QString BoxCopyText(const QMessageBox& box) {
  const QString rule = QStringLiteral("---------------------------\n");
  QString text = rule + box.windowTitle() + u'\n' + rule + box.text() + u'\n' + rule;
  if (!box.informativeText().isEmpty()) text += box.informativeText() + u'\n' + rule;
  QString buttons;
  const auto* row = box.findChild<const QDialogButtonBox*>();
  for (const QAbstractButton* button : row ? row->buttons() : box.buttons())
    buttons += button->text() + QStringLiteral("   ");
  text += buttons + u'\n' + rule;
  if (!box.detailedText().isEmpty()) text += box.detailedText() + u'\n' + rule;
  return text;
}

class TOwnBoxCopies final : public QObject {
 public:
  TOwnBoxCopies(QMessageBox* box, TAppServices& services)
      : QObject(box), Box(box), Services(services) {}

 protected:
  // The key reaches the box from its focused button; the box's own copy is never let run.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != Box || event->type() != QEvent::KeyPress ||
        !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
      return false;
    RunHandler(Services, [&] { Services.Clipboard().PutText(QStringToCp1250(BoxCopyText(*Box))); });
    return true;
  }

 private:
  QMessageBox* Box;
  TAppServices& Services;
};

}  // namespace

void RouteBoxCopies(QMessageBox* box, TAppServices& services) {
  box->installEventFilter(new TOwnBoxCopies(box, services));
}

void RouteEditCopies(QLineEdit* box, TAppServices& services) {
  box->installEventFilter(new TOwnCopies(box, services));
}
