// The system clipboard (the CLIPBOARD selection on X11) over QGuiApplication::clipboard().
// What we put there is offered as Unicode text plus a mark of our own; each change of the
// CLIPBOARD is reported once as Changed(ours), where `ours` comes from the guard around our
// own write or from our mark on the data, never from comparing texts. Changes of the PRIMARY
// selection are not reported. Contents that a password manager marks as secret read as no
// text, so they are never searched, shown or stored.
#pragma once

#include <QClipboard>

#include <cstdint>
#include <optional>

#include "platform/clipboard.h"

class QMimeData;

class TQtClipboard final : public TClipboardText {
  Q_OBJECT

 public:
  // The MIME type that marks the data of our own writes.
  static constexpr char kOwnMark[] = "application/x-trelvana-own";
  // The MIME type by which password managers mark a secret (with the value "secret").
  static constexpr char kPasswordHint[] = "x-kde-passwordManagerHint";

  // Needs a QGuiApplication.
  explicit TQtClipboard(QObject* parent = nullptr);

  // The clipboard's text in Windows-1250 up to its first NUL; none for contents without text
  // or marked secret.
  std::optional<std::string> ReadText() override;
  // Never raises: Qt reports no failure of the write (see the comment in the source). On X11
  // a write in the same turn of the event loop as a read answers that read's text, and is not
  // made when another program has copied since.
  void PutText(const std::string& text) override;

  // The Windows-1250 text of `data`, or nothing when it holds no text of its own (a bare file
  // list has none, though Qt's hasText() says otherwise) or a secret.
  static std::optional<std::string> TextOf(const QMimeData* data);

 private:
  void OnQtChanged(QClipboard::Mode mode);

  QClipboard* Board;
  // True while our own setMimeData runs: Qt reports that change inside the call.
  bool Writing = false;
  // The CLIPBOARD's owner when the text being answered was read, for a write in that same turn
  // of the event loop (X11 only).
  std::optional<uint32_t> AnsweredOwner;
};
