// One face for the two data-control protocols, ext-data-control (ext_data_control_manager_v1)
// and wlr-data-control (zwlr_data_control_manager_v1, version 2). Their requests and events
// are the same under different names; the clipboard service talks to this face and never to
// either protocol's generated glue. Objects are passed as opaque handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct wl_registry;
struct wl_seat;

// What the compositor tells us through the data-control objects.
class TDataControlEvents {
 public:
  virtual ~TDataControlEvents() = default;
  // A new offer, followed by its MIME types and then a selection or primary_selection event.
  virtual void OnDataOffer(void* offer) = 0;
  virtual void OnOfferType(void* offer, const char* mimeType) = 0;
  // The clipboard's new contents (null: cleared).
  virtual void OnSelection(void* offer) = 0;
  // The mouse selection's new contents; not the clipboard.
  virtual void OnPrimarySelection(void* offer) = 0;
  // The device is no longer valid.
  virtual void OnFinished() = 0;
  // Someone pastes our source as `mimeType`: write it into `fd` and close it.
  virtual void OnSend(void* source, const char* mimeType, int fd) = 0;
  // Our source was replaced by another one.
  virtual void OnCancelled(void* source) = 0;
};

class TDataControlBinding {
 public:
  virtual ~TDataControlBinding() = default;
  // The protocol's manager interface name, for messages.
  virtual const char* Name() const = 0;
  // Gets the data device of `seat`; its events go to the events object given at binding.
  virtual void GetDevice(wl_seat* seat) = 0;
  virtual void DestroyDevice() = 0;
  // A new source offering `types` (set before the source is used).
  virtual void* CreateSource() = 0;
  virtual void OfferType(void* source, const char* mimeType) = 0;
  virtual void DestroySource(void* source) = 0;
  // Makes `source` the clipboard's contents.
  virtual void SetSelection(void* source) = 0;
  // Asks the offer's owner to write it as `mimeType` into `fd` (which the caller closes).
  virtual void Receive(void* offer, const char* mimeType, int fd) = 0;
  virtual void DestroyOffer(void* offer) = 0;
};

// The manager interface names, as the registry announces them.
inline constexpr char kExtDataControl[] = "ext_data_control_manager_v1";
inline constexpr char kWlrDataControl[] = "zwlr_data_control_manager_v1";
// The wlr protocol's version we need: 2 (the one with primary_selection).
inline constexpr uint32_t kWlrDataControlVersion = 2;

// Binds the registry's global `name` of interface `interface` (one of the two names above).
// Returns null for any other interface or a wlr version below 2. `events` must outlive it.
std::unique_ptr<TDataControlBinding> BindDataControl(wl_registry* registry, uint32_t name,
                                                     const std::string& interface, uint32_t version,
                                                     TDataControlEvents& events);
