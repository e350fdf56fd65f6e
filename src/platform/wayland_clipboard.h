// The clipboard of a Wayland session, through the data-control protocol (ext-data-control,
// else wlr-data-control version 2) on a connection of our own to the compositor, so that
// every change reaches us without keyboard focus. The connection's socket is watched by a
// QSocketNotifier in Qt's event loop.
//
// Each selection change is read as text through a pipe, without blocking the loop (at most
// 5 s and 64 MB; more counts as no text), and reported as Changed(ours) once its text is in:
// our own source, or an offer carrying our mark, is our own write. An offer that a password
// manager marks as secret reads as no text, and so does a cleared selection or an offer
// without a text type. Changes of the mouse selection are ignored. A withdrawn device or
// manager, or an error on the connection, ends the link: LinkEnded is emitted once and the
// clipboard then holds no text and takes no writes.
#pragma once

#include <QByteArray>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/data_control_binding.h"

class QSocketNotifier;
class TPipeReader;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_registry_listener;

class TWaylandClipboard final : public TClipboardText, private TDataControlEvents {
  Q_OBJECT

 public:
  // Connects to the compositor named by WAYLAND_DISPLAY and binds data-control. Returns null
  // when there is no compositor or it offers neither protocol. Needs a QCoreApplication.
  static std::unique_ptr<TWaylandClipboard> Connect(QObject* parent = nullptr);
  ~TWaylandClipboard() override;

  // The last change's text. While a change is still being read, waits for it (at most until
  // its time limit), as a read of the X11 clipboard waits for the owner.
  std::optional<std::string> ReadText() override;
  // Offers `text` (up to its first NUL) as UTF-8 under every text type, plus our mark.
  void PutText(const std::string& text) override;

  // The protocol bound: "ext_data_control_manager_v1" or "zwlr_data_control_manager_v1".
  const char* ProtocolName() const;
  bool LinkAlive() const { return !Ended; }

 signals:
  // The link to the compositor's clipboard ended; `reason` says why, in English.
  void LinkEnded(const QString& reason);

 private:
  TWaylandClipboard(wl_display* display, QObject* parent);
  bool Setup();
  void Dispatch();
  void Flush();
  void EndLink(const QString& reason);

  // Registry events.
  static const wl_registry_listener RegistryListener;
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);

  // Data-control events.
  void OnDataOffer(void* offer) override;
  void OnOfferType(void* offer, const char* mimeType) override;
  void OnSelection(void* offer) override;
  void OnPrimarySelection(void* offer) override;
  void OnFinished() override;
  void OnSend(void* source, const char* mimeType, int fd) override;
  void OnCancelled(void* source) override;

  // Reading the current selection: the hint first when there is one, then the text.
  void StartRead(const std::string& type,
                 void (TWaylandClipboard::*then)(std::optional<QByteArray>));
  void HintRead(std::optional<QByteArray> hint);
  void TextRead(std::optional<QByteArray> bytes);
  void ReadTextType();
  // The current change is read: its text becomes the clipboard's, and the change is reported
  // unless ReadText is waiting for it.
  void Settle(std::optional<std::string> text, bool ours);
  void DropSelectionOffer();
  void QueueNotice(bool ours);

  wl_display* Display;
  wl_registry* Registry = nullptr;
  wl_seat* Seat = nullptr;
  uint32_t SeatName = 0;
  uint32_t ManagerName = 0;
  // The data-control globals seen by the first round trip: name and version of each.
  struct TGlobal {
    uint32_t Name = 0;
    uint32_t Version = 0;
  };
  std::map<std::string, TGlobal> Candidates;
  std::unique_ptr<TDataControlBinding> Binding;
  QSocketNotifier* Notifier = nullptr;
  bool Ended = false;

  // Offers announced but not yet used by a selection event, with their types.
  std::map<void*, std::vector<std::string>> NewOffers;
  // The current selection's offer and types.
  void* SelectionOffer = nullptr;
  std::vector<std::string> SelectionTypes;
  // The read of the current selection, while it runs.
  QPointer<TPipeReader> Reading;
  // True while ReadText waits for a read: the change is then not reported again.
  bool WaitingInRead = false;
  // Other programs' selections seen so far, and how many there were when ReadText last gave
  // its text while that handler still runs (an answer to it may follow in the same turn).
  uint64_t ForeignSelections = 0;
  std::optional<uint64_t> AnsweringSelection;
  // Whether the current change is our own write.
  bool CurrentOurs = false;
  // A Changed notice queued for the event loop, and what it will say.
  bool NoticeQueued = false;
  bool NoticeOurs = false;
  std::optional<std::string> Current;

  // Our own source while it is the selection, and the UTF-8 it carries.
  void* OwnSource = nullptr;
  QByteArray OwnUtf8;
  std::string OwnText;
};
