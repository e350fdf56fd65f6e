#include "platform/qt_clipboard.h"

#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include <string_view>

#include "platform/qt_cp1250.h"
#include "platform/scoped_value.h"

namespace {

// Text of its own; Qt's hasText() would also take a bare file list for text.
bool HasPlainText(const QMimeData& data) {
  return data.hasFormat(QStringLiteral("text/plain")) ||
         data.hasFormat(QStringLiteral("text/plain;charset=utf-8"));
}

bool IsSecret(const QMimeData& data) {
  if (!data.hasFormat(TQtClipboard::kPasswordHint)) return false;
  QByteArray value = data.data(TQtClipboard::kPasswordHint);
  // Some owners send the value with its C terminator.
  while (value.endsWith('\0')) value.chop(1);
  return value == "secret";
}

// The CLIPBOARD selection's owner window on X11; 0 on other platforms or without an owner.
uint32_t ClipboardOwner() {
  // The offscreen platform offers the X11 interface too, without a connection.
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return 0;
  static const xcb_atom_t clipboard = [c] {
    constexpr char kName[] = "CLIPBOARD";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
  }();
  const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr), &std::free);
  return owner ? owner->owner : 0;
}

QtMessageHandler PreviousHandler = nullptr;

// Qt warns when X11 refuses the selection to our write. That happens only to a late write,
// older than another program's copy, and is no fault (see PutText): it is kept out of the
// program's output, where it would pass for one. Everything else goes on as before.
void DropRefusedOwnerWarning(QtMsgType type, const QMessageLogContext& context,
                             const QString& text) {
  if (type == QtWarningMsg && text.contains(QLatin1String("Cannot set X11 selection owner")))
    return;
  if (PreviousHandler) PreviousHandler(type, context, text);
}

}  // namespace

TQtClipboard::TQtClipboard(QObject* parent)
    : TClipboardText(parent), Board(QGuiApplication::clipboard()) {
  connect(Board, &QClipboard::changed, this, &TQtClipboard::OnQtChanged);
}

std::optional<std::string> TQtClipboard::TextOf(const QMimeData* data) {
  // Without text: a picture, a file list, or an owner that has exited.
  if (!data || !HasPlainText(*data) || IsSecret(*data)) return std::nullopt;
  QString text = data->text();
  // Cut before converting, so a huge text after a NUL costs nothing.
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  if (nul >= 0) text.truncate(nul);
  return QStringToCp1250(text);
}

std::optional<std::string> TQtClipboard::ReadText() {
  // The owner first: a copy between the two makes the answer stand back, never a wrong one.
  const uint32_t owner = ClipboardOwner();
  // Reading another program's clipboard is a round trip to it: one mimeData per read.
  std::optional<std::string> text = TextOf(Board->mimeData(QClipboard::Clipboard));
  HoldForThisTurn(AnsweredOwner, owner);
  return text;
}

void TQtClipboard::PutText(const std::string& text) {
  // X11 takes a write stamped later than another program's newer copy (Qt stamps it with the
  // last event it saw), and that copy would be lost unanswered: an answer to a text whose
  // owner has changed since it was read is not written. The newer copy's notice follows.
  if (AnsweredOwner && *AnsweredOwner != 0 && ClipboardOwner() != *AnsweredOwner) return;
  auto* data = new QMimeData;
  // A zero byte ends an 8-bit clipboard text: other programs get only what comes before it.
  const std::string_view offered = std::string_view(text).substr(0, text.find('\0'));
  data->setText(Cp1250ToQString(offered));
  data->setData(kOwnMark, QByteArray("1"));
  const TScopedValue writing(Writing, true);
  // X11 refuses the selection only to a write older than another program's later copy (Qt
  // stamps it with the last event it saw); that copy then stands and its own change follows,
  // so the refusal is no error of ours. Qt has no other failure to report here.
  PreviousHandler = qInstallMessageHandler(DropRefusedOwnerWarning);
  Board->setMimeData(data, QClipboard::Clipboard);
  qInstallMessageHandler(PreviousHandler);
}

void TQtClipboard::OnQtChanged(QClipboard::Mode mode) {
  // PRIMARY (the mouse selection) is not the clipboard.
  if (mode != QClipboard::Clipboard) return;
  // Ownership is not asked here: on X11 the change notice of another program's copy can come
  // before Qt has seen that it lost the selection, so that copy would pass for ours.
  bool ours = Writing;
  if (!ours) {
    // Our data handed back by someone else (a clipboard manager) is still our own write.
    const QMimeData* data = Board->mimeData(QClipboard::Clipboard);
    ours = data && data->hasFormat(kOwnMark);
  }
  emit Changed(ours);
}
