// The system clipboard as Windows-1250 text, and its change notifications. Other programs
// see what we put there as Unicode text; what they offer is converted to Windows-1250 ("?"
// for characters the code page lacks) and cut at its first NUL.
#pragma once

#include <QObject>

#include <optional>
#include <stdexcept>
#include <string>

// The clipboard could not be read or written.
class EClipboardError : public std::runtime_error {
 public:
  EClipboardError() : std::runtime_error("Cannot open clipboard") {}
};

class TClipboardText : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~TClipboardText() override = default;

  // The clipboard's text in Windows-1250, or nothing when it holds no text (a picture, a file
  // list, contents that a password manager marks as secret). One read of the clipboard.
  // Raises EClipboardError when the clipboard cannot be read.
  virtual std::optional<std::string> ReadText() = 0;

  // Replaces the clipboard's contents with `text` (Windows-1250) up to its first NUL, marked as
  // our own write.
  // Raises EClipboardError when the clipboard cannot be written; it then keeps what it held.
  virtual void PutText(const std::string& text) = 0;

 signals:
  // The clipboard's contents changed. `ours` is true when the change is our own PutText.
  void Changed(bool ours);

 protected:
  // Keeps `value` in `answered` until the event loop's next turn: a write in the same turn as
  // a read answers that read's text. `answered` is a member of this service.
  template <typename T>
  void HoldForThisTurn(std::optional<T>& answered, T value) {
    if (!answered)
      QMetaObject::invokeMethod(
          this, [&answered] { answered.reset(); }, Qt::QueuedConnection);
    answered = value;
  }
};
