/*
 * Runs a libwayland display on a thread of its own and hands test calls to it as queued jobs, so
 * that display objects and selection state are touched on that thread alone while it runs. A call
 * queues a job, wakes the event loop through an eventfd and waits for the result. Client requests
 * reach the same state through the global server pointer. Both paths meet in one selection change,
 * which cancels the old source, raises the serial and announces a fresh offer to every device.
 * Pasted bytes are written by separate threads, which teardown joins after the loop has ended.
 */
#include "support/fake_compositor.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "ext-data-control-v1-server-protocol.h"
#include "wlr-data-control-unstable-v1-server-protocol.h"

// Both protocols carry the same events under the same numbers; one set of sends serves both.
static_assert(EXT_DATA_CONTROL_DEVICE_V1_DATA_OFFER == ZWLR_DATA_CONTROL_DEVICE_V1_DATA_OFFER);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_SELECTION == ZWLR_DATA_CONTROL_DEVICE_V1_SELECTION);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_FINISHED == ZWLR_DATA_CONTROL_DEVICE_V1_FINISHED);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_SEND == ZWLR_DATA_CONTROL_SOURCE_V1_SEND);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_CANCELLED == ZWLR_DATA_CONTROL_SOURCE_V1_CANCELLED);
static_assert(EXT_DATA_CONTROL_OFFER_V1_OFFER == ZWLR_DATA_CONTROL_OFFER_V1_OFFER);

namespace {

// User data of a source resource, freed by that resource's destroy handler. Types grows with each
// offer request and is read when the selection is announced, so types added later are missing from
// offers already made.
struct TSource {
  wl_resource* Resource = nullptr;
  std::vector<std::string> Types;
};

// User data of a device resource. OfferInterface records which protocol the device was made
// through, so that Announce can create offers of the matching kind.
struct TDevice {
  wl_resource* Resource = nullptr;
  const wl_interface* OfferInterface = nullptr;
};

// An offer made for one state of the selection; a later selection makes it stale.
struct TOffer {
  uint64_t Serial = 0;
};

// The interfaces and request tables of one protocol.
struct TExtSide {
  using ManagerImpl = struct ext_data_control_manager_v1_interface;
  using DeviceImpl = struct ext_data_control_device_v1_interface;
  using SourceImpl = struct ext_data_control_source_v1_interface;
  using OfferImpl = struct ext_data_control_offer_v1_interface;
  static const wl_interface* Manager() { return &ext_data_control_manager_v1_interface; }
  static const wl_interface* Device() { return &ext_data_control_device_v1_interface; }
  static const wl_interface* Source() { return &ext_data_control_source_v1_interface; }
  static const wl_interface* Offer() { return &ext_data_control_offer_v1_interface; }
};

struct TWlrSide {
  using ManagerImpl = struct zwlr_data_control_manager_v1_interface;
  using DeviceImpl = struct zwlr_data_control_device_v1_interface;
  using SourceImpl = struct zwlr_data_control_source_v1_interface;
  using OfferImpl = struct zwlr_data_control_offer_v1_interface;
  static const wl_interface* Manager() { return &zwlr_data_control_manager_v1_interface; }
  static const wl_interface* Device() { return &zwlr_data_control_device_v1_interface; }
  static const wl_interface* Source() { return &zwlr_data_control_source_v1_interface; }
  static const wl_interface* Offer() { return &zwlr_data_control_offer_v1_interface; }
};

// Destroying the resource also runs its destroy handler, if it has one, and that is where the
// attached TSource, TDevice or TOffer is freed.
void DestroyRequest(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

}  // namespace

// Mutex guards Jobs only. The rest is set up before the thread starts, used on it while it runs
// and taken down after the join; callers elsewhere use just WakeFd and the queue.
struct TFakeCompositor::TServer {
  wl_display* Display = nullptr;
  wl_event_loop* Loop = nullptr;
  int WakeFd = -1;
  wl_event_source* Wake = nullptr;
  std::mutex Mutex;
  std::deque<std::function<void()>> Jobs;
  // A plain bool is enough because it is cleared by a job, on the same thread that tests it in
  // Run.
  bool Running = true;
  std::thread Thread;

  wl_global* Seat = nullptr;
  std::vector<wl_global*> Managers;
  // Not owned: each device is freed by its resource's destroy handler, which first takes it out of
  // this list.
  std::vector<TDevice*> Devices;
  // The selection: none, another program's data, or a client's source.
  uint64_t Serial = 0;
  // At most one of Data and Holder is set; with neither, the selection is empty.
  std::optional<TOfferedData> Data;
  TSource* Holder = nullptr;
  std::vector<std::thread> Writers;

  // Runs `job` on the compositor's thread and waits for it. What the job sent has reached the
  // clients' sockets when the call returns, so that a client that reads now sees it.
  template <typename Job>
  auto Call(Job job) -> decltype(job()) {
    // The destructor flushes after job() has produced its value but before the packaged task makes
    // the future ready, which is what puts the events on the sockets before the caller wakes.
    // Never use Call from the compositor's thread: it would wait for a job that only that thread
    // can run.
    struct TFlushAfter {
      wl_display* Display;
      ~TFlushAfter() { wl_display_flush_clients(Display); }
    };
    auto flushed = [display = Display, job = std::move(job)]() mutable {
      const TFlushAfter flush{display};
      return job();
    };
    // A packaged_task cannot be copied and std::function needs a copyable callable, so the queue
    // gets a lambda that refers to this local. Waiting on the future keeps the frame in place
    // until the result is set.
    std::packaged_task<decltype(job())()> task(std::move(flushed));
    auto result = task.get_future();
    {
      std::lock_guard lock(Mutex);
      Jobs.emplace_back([&task] { task(); });
    }
    // An eventfd takes eight-byte writes and adds them up, so two calls made before the loop wakes
    // leave a count of 2 and one wake-up that serves both.
    const uint64_t one = 1;
    (void)!write(WakeFd, &one, sizeof one);
    return result.get();
  }

  static int OnWake(int fd, uint32_t, void* data) {
    // Reading resets the count, without which the loop would find the descriptor readable forever.
    // It must come before the swap: a job queued after the swap then has its own write still
    // pending, whereas a later read could swallow that write and leave the job waiting.
    uint64_t count;
    (void)!read(fd, &count, sizeof count);
    auto* self = static_cast<TServer*>(data);
    // The jobs are moved out so that they run without the lock and other threads can queue more in
    // the meantime.
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(self->Mutex);
      jobs.swap(self->Jobs);
    }
    for (auto& job : jobs) job();
    return 0;
  }

  void Run() {
    while (Running) {
      // Events posted while handling client requests are only buffered; they must go out before
      // the dispatch below blocks without a time limit.
      wl_display_flush_clients(Display);
      wl_event_loop_dispatch(Loop, -1);
    }
    wl_display_flush_clients(Display);
  }

  // The selection changes: the old client source is cancelled, every device told.
  void SetSelection(std::optional<TOfferedData> data, TSource* holder) {
    // Setting the same source again does not cancel it. The caller must pass a holder whose
    // resource is still alive, and Holder must be too.
    if (Holder && Holder != holder)
      wl_resource_post_event(Holder->Resource, EXT_DATA_CONTROL_SOURCE_V1_CANCELLED);
    // Raised before the announcements so that new offers carry the new number. If an offer was
    // made at serial 1 and the selection is then cleared, the serial is 2 and a receive on the old
    // offer gets no data.
    ++Serial;
    Data = std::move(data);
    Holder = holder;
    for (TDevice* device : Devices) Announce(*device);
  }

  void Announce(const TDevice& device) {
    if (!Data && !Holder) {
      // A null offer is how the protocol says that the selection is empty.
      wl_resource_post_event(device.Resource, EXT_DATA_CONTROL_DEVICE_V1_SELECTION, nullptr);
      return;
    }
    // The id 0 lets libwayland pick one from the server's range, since this object is created by
    // the server and not at a client's request.
    wl_resource* offer =
        wl_resource_create(wl_resource_get_client(device.Resource), device.OfferInterface,
                           wl_resource_get_version(device.Resource), 0);
    const bool ext = device.OfferInterface == TExtSide::Offer();
    // The request table has to be the one of the offer's own protocol, because libwayland calls
    // through it by request number. The destroy handler frees the TOffer.
    wl_resource_set_implementation(offer,
                                   ext ? static_cast<const void*>(&kOfferImpl<TExtSide::OfferImpl>)
                                       : static_cast<const void*>(&kOfferImpl<TWlrSide::OfferImpl>),
                                   new TOffer{Serial},
                                   [](wl_resource* r) { delete static_cast<TOffer*>(Of(r)); });
    // The order matters to clients: data_offer introduces the object, its types follow, and only
    // then does selection name it as current.
    wl_resource_post_event(device.Resource, EXT_DATA_CONTROL_DEVICE_V1_DATA_OFFER, offer);
    if (Holder) {
      for (const std::string& type : Holder->Types)
        wl_resource_post_event(offer, EXT_DATA_CONTROL_OFFER_V1_OFFER, type.c_str());
    } else {
      for (const auto& [type, bytes] : *Data)
        wl_resource_post_event(offer, EXT_DATA_CONTROL_OFFER_V1_OFFER, type.c_str());
    }
    wl_resource_post_event(device.Resource, EXT_DATA_CONTROL_DEVICE_V1_SELECTION, offer);
  }

  static void* Of(wl_resource* resource) { return wl_resource_get_user_data(resource); }

  // The offer's owner is asked to write it: a client's source through `send`, another
  // program's data by a writer of ours.
  static void Receive(wl_client*, wl_resource* resource, const char* type, int32_t fd);
  // Both protocols list receive and then destroy for an offer, so one initialiser fills either
  // table.
  template <typename Impl>
  static constexpr Impl kOfferImpl = {&Receive, &DestroyRequest};

  void FinishDevices();
  void RemoveManagers();
  void RemoveSeat();

  template <typename Side>
  static void BindManager(wl_client* client, void* data, uint32_t version, uint32_t id);
  static void BindSeat(wl_client* client, void* data, uint32_t version, uint32_t id);
};

namespace {

// The one compositor of the process; the requests on its objects find it here.
TFakeCompositor::TServer* gServer = nullptr;

// Requests for a pointer, keyboard or touch device are ignored; no input is modelled.
const struct wl_seat_interface kSeatImpl = {
    [](wl_client*, wl_resource*, uint32_t) {}, [](wl_client*, wl_resource*, uint32_t) {},
    [](wl_client*, wl_resource*, uint32_t) {}, &DestroyRequest};

// The request handlers for one protocol, written once and instantiated for each side. They reach
// the shared state through gServer, as the manager resources carry no user data.
template <typename Side>
struct TProtocol {
  static void Offer(wl_client*, wl_resource* resource, const char* type) {
    static_cast<TSource*>(wl_resource_get_user_data(resource))->Types.emplace_back(type);
  }
  static constexpr typename Side::SourceImpl kSourceImpl = {&Offer, &DestroyRequest};

  static void SetSelection(wl_client*, wl_resource*, wl_resource* source) {
    if (source)
      gServer->SetSelection(std::nullopt, static_cast<TSource*>(wl_resource_get_user_data(source)));
    else
      gServer->SetSelection(std::nullopt, nullptr);
  }
  // The primary selection is not modelled, so the request changes nothing.
  static void SetPrimary(wl_client*, wl_resource*, wl_resource*) {}
  static constexpr
      typename Side::DeviceImpl kDeviceImpl = {&SetSelection, &DestroyRequest, &SetPrimary};

  static void CreateSource(wl_client* client, wl_resource* manager, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, Side::Source(), wl_resource_get_version(manager), id);
    auto* source = new TSource{resource, {}};
    wl_resource_set_implementation(resource, &kSourceImpl, source, [](wl_resource* r) {
      auto* gone = static_cast<TSource*>(wl_resource_get_user_data(r));
      // A source that goes away takes the selection with it.
      if (gServer->Holder == gone) {
        // Cleared first so that SetSelection does not post a cancelled event to the resource that
        // is being destroyed.
        gServer->Holder = nullptr;
        gServer->SetSelection(std::nullopt, nullptr);
      }
      delete gone;
    });
  }
  static void GetDevice(wl_client* client, wl_resource* manager, uint32_t id, wl_resource*) {
    wl_resource* resource =
        wl_resource_create(client, Side::Device(), wl_resource_get_version(manager), id);
    auto* device = new TDevice{resource, Side::Offer()};
    wl_resource_set_implementation(resource, &kDeviceImpl, device, [](wl_resource* r) {
      auto* gone = static_cast<TDevice*>(wl_resource_get_user_data(r));
      // Without this, the next announcement would post to a resource that no longer exists.
      std::erase(gServer->Devices, gone);
      delete gone;
    });
    gServer->Devices.push_back(device);
    // A new device hears of the current selection at once.
    gServer->Announce(*device);
  }
  static constexpr
      typename Side::ManagerImpl kManagerImpl = {&CreateSource, &GetDevice, &DestroyRequest};
};

}  // namespace

// This function owns fd and must close it or pass it to a writer on every path, because the reader
// sees the end of the data only when all write ends are closed.
void TFakeCompositor::TServer::Receive(wl_client*, wl_resource* resource, const char* type,
                                       int32_t fd) {
  TServer* self = gServer;
  const auto* offer = static_cast<const TOffer*>(wl_resource_get_user_data(resource));
  // Matching serials also prove that a selection exists, since offers are made only for a
  // non-empty one; the last branch relies on this when it dereferences Data.
  if (offer->Serial != self->Serial) {
    close(fd);
  } else if (self->Holder) {
    wl_resource_post_event(self->Holder->Resource, EXT_DATA_CONTROL_SOURCE_V1_SEND, type, fd);
    close(fd);  // the event carries its own copy
  } else {
    // The writer gets its own copy, as a later selection may replace Data while it is still
    // writing. If a type is listed twice, the first entry wins.
    std::string bytes;
    bool found = false;
    for (const auto& [offered, data] : *self->Data)
      if (offered == type) {
        bytes = data;
        found = true;
        break;
      }
    if (!found) {
      close(fd);
      return;
    }
    // Writing to a full pipe blocks until the reader takes something, so it is kept off the
    // compositor's thread, which must go on serving clients.
    self->Writers.emplace_back([fd, bytes] {
      size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        // Stops on failure, for example when the reader has closed its end; the check also keeps a
        // negative result out of the cast below.
        if (put <= 0) break;
        done += size_t(put);
      }
      close(fd);
    });
  }
}

template <typename Side>
void TFakeCompositor::TServer::BindManager(wl_client* client, void*, uint32_t version,
                                           uint32_t id) {
  wl_resource* resource = wl_resource_create(client, Side::Manager(), int(version), id);
  wl_resource_set_implementation(resource, &TProtocol<Side>::kManagerImpl, nullptr, nullptr);
}

void TFakeCompositor::TServer::BindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &wl_seat_interface, int(version), id);
  wl_resource_set_implementation(resource, &kSeatImpl, nullptr, nullptr);
}

TFakeCompositor::TFakeCompositor(TGlobals globals) : Server(std::make_unique<TServer>()) {
  // A reader that has gone must not end the test when a writer of ours writes on.
  std::signal(SIGPIPE, SIG_IGN);
  // Set before the thread starts, because request handlers use it as soon as a client binds.
  gServer = Server.get();
  Server->Display = wl_display_create();
  Server->Loop = wl_display_get_event_loop(Server->Display);
  Server->WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  Server->Wake = wl_event_loop_add_fd(Server->Loop, Server->WakeFd, WL_EVENT_READABLE,
                                      &TServer::OnWake, Server.get());
  Server->Seat =
      wl_global_create(Server->Display, &wl_seat_interface, 1, nullptr, &TServer::BindSeat);
  if (globals.Ext)
    Server->Managers.push_back(wl_global_create(Server->Display, TExtSide::Manager(), 1, nullptr,
                                                &TServer::BindManager<TExtSide>));
  if (globals.WlrVersion > 0)
    Server->Managers.push_back(wl_global_create(Server->Display, TWlrSide::Manager(),
                                                int(globals.WlrVersion), nullptr,
                                                &TServer::BindManager<TWlrSide>));
  // Started last: the display, the wake-up source and the globals are set up from this thread, and
  // from here on belong to the new one.
  Server->Thread = std::thread([server = Server.get()] { server->Run(); });
}

TFakeCompositor::~TFakeCompositor() {
  // The job ends the loop from inside a dispatch, so Run leaves right after it. Only after the
  // join may the display be touched from here.
  Server->Call([this] { Server->Running = false; });
  Server->Thread.join();
  // A writer ends once its bytes have gone into the pipe or the read end is closed, so a reader
  // that keeps its end open without reading can hold this up.
  for (std::thread& writer : Server->Writers) writer.join();
  // This runs the destroy handlers of sources and devices, which still need gServer and the
  // display, so both are released later.
  wl_display_destroy_clients(Server->Display);
  wl_event_source_remove(Server->Wake);
  wl_display_destroy(Server->Display);
  close(Server->WakeFd);
  gServer = nullptr;
  // Removes a socket number left behind when no client connected after the last AcceptNextClient.
  unsetenv("WAYLAND_SOCKET");
}

void TFakeCompositor::AcceptNextClient() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  // The client object takes over fds[0]; the other end is left open for the connecting side, which
  // finds its number in the environment.
  Server->Call([&] { wl_client_create(Server->Display, fds[0]); });
  setenv("WAYLAND_SOCKET", std::to_string(fds[1]).c_str(), 1);
}

void TFakeCompositor::Offer(TOfferedData data) {
  Server->Call([&] { Server->SetSelection(std::move(data), nullptr); });
}

void TFakeCompositor::ClearSelection() {
  Server->Call([&] { Server->SetSelection(std::nullopt, nullptr); });
}

std::optional<std::vector<std::string>> TFakeCompositor::ClientSelectionTypes() {
  // The list is copied on the compositor's thread, so the caller holds no reference into a source
  // that may go away.
  return Server->Call([&]() -> std::optional<std::vector<std::string>> {
    if (!Server->Holder) return std::nullopt;
    return Server->Holder->Types;
  });
}

// The type is passed on without checking that the source offered it. The caller owns the returned
// descriptor; -1 also means that the pipe could not be made.
int TFakeCompositor::PasteClientSelection(const std::string& type) {
  return Server->Call([&] {
    if (!Server->Holder) return -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    wl_resource_post_event(Server->Holder->Resource, EXT_DATA_CONTROL_SOURCE_V1_SEND, type.c_str(),
                           fds[1]);
    // The queued event holds a duplicate, so closing this end leaves the client with the last
    // write end and the reader sees the end of the data when the client closes it.
    close(fds[1]);
    return fds[0];
  });
}

int TFakeCompositor::DeviceCount() {
  return Server->Call([&] { return int(Server->Devices.size()); });
}

// Only sends the event: the devices stay in the list, and in DeviceCount, until their resources
// are destroyed.
void TFakeCompositor::TServer::FinishDevices() {
  for (TDevice* device : Devices)
    wl_resource_post_event(device->Resource, EXT_DATA_CONTROL_DEVICE_V1_FINISHED);
}

void TFakeCompositor::TServer::RemoveManagers() {
  for (wl_global* manager : Managers) wl_global_destroy(manager);
  // Emptied so that a second removal finds nothing to destroy twice.
  Managers.clear();
}

void TFakeCompositor::TServer::RemoveSeat() {
  if (Seat) wl_global_destroy(Seat);
  Seat = nullptr;
}

void TFakeCompositor::FinishDevices() {
  Server->Call([&] { Server->FinishDevices(); });
}

void TFakeCompositor::RemoveManagers() {
  Server->Call([&] { Server->RemoveManagers(); });
}

void TFakeCompositor::RemoveSeat() {
  Server->Call([&] { Server->RemoveSeat(); });
}

void TFakeCompositor::WithdrawEverything() {
  Server->Call([&] {
    // These are the server's own versions; the public ones would go through Call and wait forever
    // on this thread.
    Server->FinishDevices();
    Server->RemoveManagers();
    Server->RemoveSeat();
  });
}

void TFakeCompositor::CloseClients() {
  Server->Call([&] {
    // Collected first because destroying a client unlinks it from the list being walked.
    std::vector<wl_client*> clients;
    wl_list* list = wl_display_get_client_list(Server->Display);
    for (wl_list* link = list->next; link != list; link = link->next)
      clients.push_back(wl_client_from_link(link));
    for (wl_client* client : clients) wl_client_destroy(client);
  });
}

void TFakeCompositor::RaiseProtocolError() {
  Server->Call([&] {
    for (TDevice* device : Server->Devices)
      wl_resource_post_error(device->Resource, 1, "a test's protocol error");
  });
}
