// A small Wayland compositor for tests, running on a thread of its own in the test process. It
// offers a seat and the data-control managers asked for, keeps one clipboard selection (another
// program's offer, or a client's own source) and tells every data-control device of it, as a
// compositor does. It can also withdraw: end the devices, remove a global, close a client's
// connection or raise a protocol error on it. Its methods run on the compositor's thread and
// return when they are done there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The MIME types of an offer, each with the bytes it gives.
using TOfferedData = std::vector<std::pair<std::string, std::string>>;

class TFakeCompositor {
 public:
  struct TGlobals {
    bool Ext = false;         // ext_data_control_manager_v1, version 1
    uint32_t WlrVersion = 0;  // zwlr_data_control_manager_v1 at this version; 0: none
  };

  explicit TFakeCompositor(TGlobals globals);
  ~TFakeCompositor();
  TFakeCompositor(const TFakeCompositor&) = delete;
  TFakeCompositor& operator=(const TFakeCompositor&) = delete;

  // The next wl_display_connect(nullptr) of this process reaches this compositor (through
  // WAYLAND_SOCKET, which libwayland takes out of the environment when it connects).
  void AcceptNextClient();

  // Another program copies: the selection becomes an offer of `data`.
  void Offer(TOfferedData data);
  // The selection becomes nothing.
  void ClearSelection();

  // The MIME types of the client source that holds the selection; none when no client's
  // source holds it.
  std::optional<std::vector<std::string>> ClientSelectionTypes();
  // Another program pastes the client's selection as `type`: the read end of the pipe the
  // client is asked to write into, or -1 when no client's source holds the selection.
  int PasteClientSelection(const std::string& type);

  int DeviceCount();

  // The withdrawals.
  void FinishDevices();       // `finished` on every data-control device
  void RemoveManagers();      // the data-control manager globals go away
  void RemoveSeat();          // the seat's global goes away
  void CloseClients();        // every client's connection is closed
  void RaiseProtocolError();  // a protocol error on every device, which ends its connection
  // The devices finished and the managers and the seat removed, told in one go.
  void WithdrawEverything();

  // The compositor's state, kept on its thread.
  struct TServer;

 private:
  std::unique_ptr<TServer> Server;
};
