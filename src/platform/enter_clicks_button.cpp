/*
 * An event filter, owned by the button it watches, turns plain Return and keypad Enter presses
 * into click() and swallows them.
 */
#include "platform/enter_clicks_button.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

class TEnterClicks final : public QObject {
 public:
  explicit TEnterClicks(QPushButton* button) : QObject(button), Button(button) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != Button || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out before testing
    // for modifiers.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // A held key clicks once, as Space does.
    if (!key->isAutoRepeat()) Button->click();
    return true;
  }

 private:
  QPushButton* Button;
};

}  // namespace

void EnterClicksButton(QPushButton* button) {
  button->installEventFilter(new TEnterClicks(button));
}
