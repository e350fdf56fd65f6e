#include "platform/wayland_clipboard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>
#include <cstring>
#include <string_view>

#include "platform/offer_text.h"
#include "platform/pipe_transfer.h"
#include "platform_core/cp1250.h"

const wl_registry_listener TWaylandClipboard::RegistryListener = {
    &TWaylandClipboard::OnGlobal, &TWaylandClipboard::OnGlobalRemove};

std::unique_ptr<TWaylandClipboard> TWaylandClipboard::Connect(QObject* parent) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  std::unique_ptr<TWaylandClipboard> clipboard(new TWaylandClipboard(display, parent));
  if (!clipboard->Setup()) return nullptr;
  return clipboard;
}

TWaylandClipboard::TWaylandClipboard(wl_display* display, QObject* parent)
    : TClipboardText(parent), Display(display) {
  IgnoreBrokenPipes();
}

TWaylandClipboard::~TWaylandClipboard() {
  if (Reading) Reading->Cancel();
  delete Reading;
  for (auto& [offer, types] : NewOffers)
    if (Binding) Binding->DestroyOffer(offer);
  if (Binding) {
    if (SelectionOffer) Binding->DestroyOffer(SelectionOffer);
    if (OwnSource) Binding->DestroySource(OwnSource);
  }
  Binding.reset();
  if (Seat) wl_seat_destroy(Seat);
  if (Registry) wl_registry_destroy(Registry);
  wl_display_flush(Display);
  wl_display_disconnect(Display);
}

bool TWaylandClipboard::Setup() {
  Registry = wl_display_get_registry(Display);
  wl_registry_add_listener(Registry, &RegistryListener, this);
  if (wl_display_roundtrip(Display) < 0 || !Seat) return false;
  // The standard protocol when the compositor has it, else wlroots' own.
  for (const char* interface : {kExtDataControl, kWlrDataControl}) {
    const auto found = Candidates.find(interface);
    if (found == Candidates.end()) continue;
    Binding =
        BindDataControl(Registry, found->second.Name, interface, found->second.Version, *this);
    if (Binding) {
      ManagerName = found->second.Name;
      break;
    }
  }
  if (!Binding) return false;
  Binding->GetDevice(Seat);
  // The device's first selection event tells of what was copied before we started.
  if (wl_display_roundtrip(Display) < 0) return false;

  Notifier = new QSocketNotifier(wl_display_get_fd(Display), QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TWaylandClipboard::Dispatch);
  // Requests made by any handler reach the compositor before the loop sleeps.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TWaylandClipboard::Flush);
  return true;
}

const char* TWaylandClipboard::ProtocolName() const { return Binding ? Binding->Name() : ""; }

void TWaylandClipboard::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                                 const char* interface, uint32_t version) {
  auto* self = static_cast<TWaylandClipboard*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    if (!self->Seat) {
      self->Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      self->SeatName = name;
    }
  } else if (std::strcmp(interface, kExtDataControl) == 0 ||
             std::strcmp(interface, kWlrDataControl) == 0) {
    self->Candidates[interface] = {name, version};
  }
}

void TWaylandClipboard::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* self = static_cast<TWaylandClipboard*>(data);
  if (self->Binding && name == self->ManagerName)
    self->EndLink(QStringLiteral("the compositor withdrew its data-control manager"));
  else if (self->Seat && name == self->SeatName)
    self->EndLink(QStringLiteral("the compositor removed the seat"));
}

void TWaylandClipboard::Dispatch() {
  if (Ended) return;
  // Read without blocking: the notifier may wake us with nothing to read.
  while (wl_display_prepare_read(Display) != 0) {
    if (wl_display_dispatch_pending(Display) < 0) break;
  }
  if (wl_display_get_error(Display) == 0) {
    wl_display_read_events(Display);
    wl_display_dispatch_pending(Display);
  } else {
    wl_display_cancel_read(Display);
  }
  if (const int error = wl_display_get_error(Display))
    EndLink(QStringLiteral("the connection to the compositor failed (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(error))));
  else
    Flush();
}

void TWaylandClipboard::Flush() {
  if (Ended) return;
  wl_display_dispatch_pending(Display);
  wl_display_flush(Display);
}

void TWaylandClipboard::EndLink(const QString& reason) {
  if (Ended) return;
  Ended = true;
  if (Notifier) Notifier->setEnabled(false);
  if (Reading) Reading->Cancel();
  Current.reset();
  // Told from the event loop: the handlers may show a box, which must not run inside
  // the dispatch of a Wayland event.
  QMetaObject::invokeMethod(
      this, [this, reason] { emit LinkEnded(reason); }, Qt::QueuedConnection);
}

void TWaylandClipboard::OnDataOffer(void* offer) { NewOffers[offer]; }

void TWaylandClipboard::OnOfferType(void* offer, const char* mimeType) {
  const auto found = NewOffers.find(offer);
  if (found != NewOffers.end()) found->second.emplace_back(mimeType);
}

void TWaylandClipboard::OnPrimarySelection(void* offer) {
  if (!offer) return;
  NewOffers.erase(offer);
  Binding->DestroyOffer(offer);
}

void TWaylandClipboard::OnFinished() {
  EndLink(QStringLiteral("the compositor withdrew the clipboard's data-control device"));
}

void TWaylandClipboard::DropSelectionOffer() {
  if (Reading) {
    Reading->Cancel();
    Reading->deleteLater();
    Reading = nullptr;
  }
  if (SelectionOffer) Binding->DestroyOffer(SelectionOffer);
  SelectionOffer = nullptr;
  SelectionTypes.clear();
}

void TWaylandClipboard::OnSelection(void* offer) {
  DropSelectionOffer();
  CurrentOurs = false;
  if (!offer) {
    ++ForeignSelections;
    Settle(std::nullopt, false);
    return;
  }
  SelectionOffer = offer;
  const auto found = NewOffers.find(offer);
  if (found != NewOffers.end()) {
    SelectionTypes = std::move(found->second);
    NewOffers.erase(found);
  }
  CurrentOurs = Offers(SelectionTypes, kOwnMarkType);
  if (!CurrentOurs) ++ForeignSelections;
  if (CurrentOurs && OwnSource) {
    // Our own source: we know its text, and reading it from ourselves would deadlock a wait.
    Settle(OwnText, true);
  } else if (!CurrentOurs && Offers(SelectionTypes, kPasswordHintType)) {
    StartRead(kPasswordHintType, &TWaylandClipboard::HintRead);
  } else {
    ReadTextType();
  }
}

void TWaylandClipboard::ReadTextType() {
  const std::optional<std::string> type = PreferredTextType(SelectionTypes);
  if (!type) {
    Settle(std::nullopt, CurrentOurs);
    return;
  }
  StartRead(*type, &TWaylandClipboard::TextRead);
}

void TWaylandClipboard::StartRead(const std::string& type,
                                  void (TWaylandClipboard::*then)(std::optional<QByteArray>)) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    Settle(std::nullopt, CurrentOurs);
    return;
  }
  Binding->Receive(SelectionOffer, type.c_str(), fds[1]);
  close(fds[1]);
  wl_display_flush(Display);
  if (Reading) Reading->deleteLater();
  Reading = new TPipeReader(
      fds[0], [this, then](std::optional<QByteArray> bytes) { (this->*then)(std::move(bytes)); },
      kTransferTimeoutMs, kTransferCap, this);
}

void TWaylandClipboard::HintRead(std::optional<QByteArray> hint) {
  if (hint && IsSecretHint(*hint)) {
    Settle(std::nullopt, false);
    return;
  }
  ReadTextType();
}

void TWaylandClipboard::TextRead(std::optional<QByteArray> bytes) {
  if (bytes)
    Settle(OfferedTextToCp1250(*bytes), CurrentOurs);
  else
    Settle(std::nullopt, CurrentOurs);
}

void TWaylandClipboard::Settle(std::optional<std::string> text, bool ours) {
  if (Reading && Reading->Finished()) {
    Reading->deleteLater();
    Reading = nullptr;
  }
  Current = std::move(text);
  if (!WaitingInRead) QueueNotice(ours);
}

void TWaylandClipboard::QueueNotice(bool ours) {
  // Changes that come faster than the loop runs make one notice; the last one's text stands.
  NoticeOurs = ours;
  if (NoticeQueued) return;
  NoticeQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        NoticeQueued = false;
        if (!Ended) emit Changed(NoticeOurs);
      },
      Qt::QueuedConnection);
}

std::optional<std::string> TWaylandClipboard::ReadText() {
  if (Ended) return std::nullopt;
  WaitingInRead = true;
  // A hint read may be followed by the text's read.
  while (Reading && !Reading->Finished()) Reading->Wait();
  WaitingInRead = false;
  HoldForThisTurn(AnsweringSelection, ForeignSelections);
  return Current;
}

void TWaylandClipboard::PutText(const std::string& text) {
  if (Ended || !Binding) return;
  // The new source is made before the check below, so that only the selection request itself
  // follows the round trip.
  void* source = Binding->CreateSource();
  for (const std::string& type : kTextTypes) Binding->OfferType(source, type.c_str());
  Binding->OfferType(source, kOwnMarkType);
  // Data-control selections carry no time: an answer to a text that another program has
  // copied over since would replace that newer copy. What the compositor has taken before this
  // write decides it: a round trip brings every selection it has sent, also those not yet on
  // our socket (a busy compositor sends late). The newer copy then stands and its own notice
  // follows, as on X11. A copy that reaches the compositor between its answer to the round
  // trip and our request is still replaced: the protocol gives no way to make a write depend
  // on the selection it answers.
  if (AnsweringSelection) {
    if (wl_display_roundtrip(Display) < 0) Dispatch();
    if (Ended || ForeignSelections != *AnsweringSelection) {
      Binding->DestroySource(source);
      return;
    }
  }
  // A zero byte ends an 8-bit clipboard text: other programs get only what comes before it.
  OwnText = std::string(std::string_view(text).substr(0, text.find('\0')));
  OwnUtf8 = QByteArray::fromStdString(cp1250::ToUtf8(OwnText));
  // The compositor cancels the old source when the new one takes its place.
  OwnSource = source;
  Binding->SetSelection(OwnSource);
  wl_display_flush(Display);
}

void TWaylandClipboard::OnSend(void* source, const char* mimeType, int fd) {
  if (source != OwnSource) {
    close(fd);
    return;
  }
  const QByteArray data = std::strcmp(mimeType, kOwnMarkType) == 0 ? QByteArray("1") : OwnUtf8;
  new TPipeWriter(fd, data, kTransferTimeoutMs, this);
}

void TWaylandClipboard::OnCancelled(void* source) {
  Binding->DestroySource(source);
  if (source == OwnSource) OwnSource = nullptr;
}
