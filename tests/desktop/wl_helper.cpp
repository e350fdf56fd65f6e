// wl_helper: what the desktop tests need of another Wayland program beyond wl-copy and
// wl-paste, through wlr-data-control:
//   own [--hint VALUE] [--never-write] [--forever] [--close-early] [--for MS] TEXT
//       owns the clipboard with TEXT as UTF-8 text (and a password-manager hint); with
//       --never-write it takes every paste's pipe and never writes into it; --forever writes
//       without end; --close-early writes part of TEXT and closes. Prints "ready" once the
//       selection is set and serves until another program takes the clipboard (or MS ms).
//       With --then NEXT, the first paste of TEXT waits: NEXT takes the clipboard first (its
//       selection set and confirmed), then TEXT is written, so that the reader's answer to
//       TEXT always comes after NEXT was copied.
//   count MS
//       prints how many times the clipboard changed during MS ms.
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

struct TState {
  wl_seat* Seat = nullptr;
  zwlr_data_control_manager_v1* Manager = nullptr;
  std::string Text;
  std::string Hint;
  bool HasHint = false;
  bool NeverWrite = false;
  bool Forever = false;
  bool CloseEarly = false;
  bool Cancelled = false;
  std::string Then;
  int ThenFd = -1;
  zwlr_data_control_source_v1* Source = nullptr;
  int Selections = 0;
  std::vector<int> HeldFds;
  wl_display* Display = nullptr;
};

TState state;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state.Seat)
    state.Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  // Version 2 of the protocol adds the primary selection event, which OnPrimary handles.
  if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
    state.Manager = static_cast<zwlr_data_control_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 2));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

// A pipe may accept only part of the data, so this loops over the rest; an error, such as a reader
// that has gone, ends it quietly.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put <= 0) return;
    data += put;
    size -= size_t(put);
  }
}

void OnSend(void*, zwlr_data_control_source_v1*, const char* type, int32_t fd) {
  if (!state.Then.empty() && state.ThenFd < 0) {
    state.ThenFd = fd;
    return;
  }
  if (std::strcmp(type, "x-kde-passwordManagerHint") == 0) {
    WriteAll(fd, state.Hint.data(), state.Hint.size());
  } else if (state.NeverWrite) {
    state.HeldFds.push_back(fd);  // kept open: the reader sees no end
    return;
  } else if (state.Forever) {
    const std::string block(65536, 'a');
    for (;;) {
      if (write(fd, block.data(), block.size()) <= 0) break;  // the reader gave up
    }
  } else if (state.CloseEarly) {
    WriteAll(fd, state.Text.data(), state.Text.size() / 2);
  } else {
    WriteAll(fd, state.Text.data(), state.Text.size());
  }
  close(fd);
}
void OnCancelled(void*, zwlr_data_control_source_v1* source) {
  if (source == state.Source) state.Cancelled = true;
  zwlr_data_control_source_v1_destroy(source);
}
const zwlr_data_control_source_v1_listener kSource = {OnSend, OnCancelled};

void OnOffer(void*, zwlr_data_control_offer_v1*, const char*) {}
const zwlr_data_control_offer_v1_listener kOffer = {OnOffer};
void OnDataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  zwlr_data_control_offer_v1_add_listener(offer, &kOffer, nullptr);
}
// A null offer means an empty clipboard and still counts as a change. The offer is destroyed at
// once because its contents are never read.
void OnSelection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  ++state.Selections;
  if (offer) zwlr_data_control_offer_v1_destroy(offer);
}
void OnFinished(void*, zwlr_data_control_device_v1*) {}
// Changes of the primary selection are not counted, but their offers must be released too.
void OnPrimary(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  if (offer) zwlr_data_control_offer_v1_destroy(offer);
}
const zwlr_data_control_device_v1_listener kDevice = {OnDataOffer, OnSelection, OnFinished,
                                                      OnPrimary};

// A steady clock keeps deadlines right when the system time is changed.
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Dispatches events until `done` or `untilMs` (negative: no limit).
template <typename Done>
bool Serve(wl_display* display, long long untilMs, Done done) {
  // True means done or out of time, false a failed connection. `done` is tested before waiting, so
  // a flag set during an earlier roundtrip is noticed.
  while (!done()) {
    // Requests still in the client's buffer must go out before the wait, or the compositor could
    // not answer them.
    wl_display_flush(display);
    // With untilMs 5000 and the clock at 4700, poll waits at most 300 ms. Without a limit it wakes
    // each second and tests `done` again.
    const long long left = untilMs < 0 ? 1000 : untilMs - NowMs();
    if (untilMs >= 0 && left <= 0) return true;
    pollfd p{wl_display_get_fd(display), POLLIN, 0};
    // Dispatch would block with nothing to read, so it is skipped when poll times out.
    if (poll(&p, 1, int(left)) > 0 && wl_display_dispatch(display) < 0) return false;
  }
  return true;
}

// Owns the clipboard with state.Text and waits until the compositor has taken it.
void SetText(zwlr_data_control_device_v1* device) {
  state.Source = zwlr_data_control_manager_v1_create_data_source(state.Manager);
  zwlr_data_control_source_v1_add_listener(state.Source, &kSource, nullptr);
  for (const char* type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"})
    zwlr_data_control_source_v1_offer(state.Source, type);
  if (state.HasHint) zwlr_data_control_source_v1_offer(state.Source, "x-kde-passwordManagerHint");
  zwlr_data_control_device_v1_set_selection(device, state.Source);
  wl_display_roundtrip(state.Display);
}

int Usage() {
  std::fputs(
      "usage: wl_helper own [--hint V] [--never-write] [--forever] [--close-early] "
      "[--for MS] [--then NEXT] TEXT | count MS\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::signal(SIGPIPE, SIG_IGN);
  wl_display* display = wl_display_connect(nullptr);
  state.Display = display;
  if (!display) {
    std::fputs("wl_helper: no Wayland display\n", stderr);
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (!state.Seat || !state.Manager) {
    std::fputs("wl_helper: the compositor offers no wlr-data-control\n", stderr);
    return 1;
  }
  zwlr_data_control_device_v1* device =
      zwlr_data_control_manager_v1_get_data_device(state.Manager, state.Seat);
  zwlr_data_control_device_v1_add_listener(device, &kDevice, nullptr);
  wl_display_roundtrip(display);

  const std::string command = argv[1];
  if (command == "count" && argc == 3) {
    state.Selections = 0;
    Serve(display, NowMs() + std::atoll(argv[2]), [] { return false; });
    std::printf("%d\n", state.Selections);
    return 0;
  }
  if (command != "own") return Usage();
  long long untilMs = -1;
  int i = 2;
  for (; i < argc - 1; ++i) {
    const std::string option = argv[i];
    if (option == "--hint" && i + 1 < argc - 1) {
      state.HasHint = true;
      state.Hint = argv[++i];
    } else if (option == "--never-write") {
      state.NeverWrite = true;
    } else if (option == "--forever") {
      state.Forever = true;
    } else if (option == "--close-early") {
      state.CloseEarly = true;
    } else if (option == "--then" && i + 1 < argc - 1) {
      state.Then = argv[++i];
    } else if (option == "--for" && i + 1 < argc - 1) {
      untilMs = NowMs() + std::atoll(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (i != argc - 1) return Usage();
  state.Text = argv[i];

  SetText(device);
  std::puts("ready");
  std::fflush(stdout);
  if (!state.Then.empty()) {
    if (!Serve(display, untilMs, [] { return state.ThenFd >= 0 || state.Cancelled; })) return 1;
    if (state.ThenFd >= 0) {
      const std::string first = state.Text;
      state.Text = state.Then;
      SetText(device);
      WriteAll(state.ThenFd, first.data(), first.size());
      close(state.ThenFd);
    }
  }
  const bool ok = Serve(display, untilMs, [] { return state.Cancelled; });
  for (const int fd : state.HeldFds) close(fd);
  if (!state.Cancelled) {
    // Give the clipboard up: the change carries no text.
    zwlr_data_control_device_v1_set_selection(device, nullptr);
    wl_display_roundtrip(display);
  }
  wl_display_disconnect(display);
  return ok ? 0 : 1;
}
