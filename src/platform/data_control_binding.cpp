/*
 * Lets the clipboard code use either of two Wayland data-control protocols through one interface.
 * TExt and TWlr give the generated functions of each protocol the same names, and TBinding is
 * written once against those names. Requests go out through its methods, with sources and offers
 * passed as void pointers; the compositor's events come back through static listener tables and
 * are forwarded to TDataControlEvents. BindDataControl chooses the protocol by the interface name
 * it is given.
 */
#include "platform/data_control_binding.h"

#include <wayland-client.h>

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

// The generated glue of one protocol, under common names.
struct TExt {
  using Manager = ext_data_control_manager_v1;
  using Device = ext_data_control_device_v1;
  using Source = ext_data_control_source_v1;
  using Offer = ext_data_control_offer_v1;
  using DeviceListener = ext_data_control_device_v1_listener;
  using SourceListener = ext_data_control_source_v1_listener;
  using OfferListener = ext_data_control_offer_v1_listener;
  static constexpr const char* kName = kExtDataControl;
  static const wl_interface* Interface() { return &ext_data_control_manager_v1_interface; }
  static Device* GetDevice(Manager* m, wl_seat* s) {
    return ext_data_control_manager_v1_get_data_device(m, s);
  }
  static Source* CreateSource(Manager* m) {
    return ext_data_control_manager_v1_create_data_source(m);
  }
  static void DestroyManager(Manager* m) { ext_data_control_manager_v1_destroy(m); }
  static void DestroyDevice(Device* d) { ext_data_control_device_v1_destroy(d); }
  static void SetSelection(Device* d, Source* s) { ext_data_control_device_v1_set_selection(d, s); }
  // The underscore keeps this apart from the type alias Offer above.
  static void Offer_(Source* s, const char* t) { ext_data_control_source_v1_offer(s, t); }
  static void DestroySource(Source* s) { ext_data_control_source_v1_destroy(s); }
  static void Receive(Offer* o, const char* t, int fd) {
    ext_data_control_offer_v1_receive(o, t, fd);
  }
  static void DestroyOffer(Offer* o) { ext_data_control_offer_v1_destroy(o); }
  // The Listen overloads are told apart by the proxy's type, so TBinding can use one name for
  // devices, sources and offers.
  static void Listen(Device* d, const DeviceListener* l, void* data) {
    ext_data_control_device_v1_add_listener(d, l, data);
  }
  static void Listen(Source* s, const SourceListener* l, void* data) {
    ext_data_control_source_v1_add_listener(s, l, data);
  }
  static void Listen(Offer* o, const OfferListener* l, void* data) {
    ext_data_control_offer_v1_add_listener(o, l, data);
  }
};

// Must offer the same names as TExt: whatever TBinding uses through P has to exist in both.
struct TWlr {
  using Manager = zwlr_data_control_manager_v1;
  using Device = zwlr_data_control_device_v1;
  using Source = zwlr_data_control_source_v1;
  using Offer = zwlr_data_control_offer_v1;
  using DeviceListener = zwlr_data_control_device_v1_listener;
  using SourceListener = zwlr_data_control_source_v1_listener;
  using OfferListener = zwlr_data_control_offer_v1_listener;
  static constexpr const char* kName = kWlrDataControl;
  static const wl_interface* Interface() { return &zwlr_data_control_manager_v1_interface; }
  static Device* GetDevice(Manager* m, wl_seat* s) {
    return zwlr_data_control_manager_v1_get_data_device(m, s);
  }
  static Source* CreateSource(Manager* m) {
    return zwlr_data_control_manager_v1_create_data_source(m);
  }
  static void DestroyManager(Manager* m) { zwlr_data_control_manager_v1_destroy(m); }
  static void DestroyDevice(Device* d) { zwlr_data_control_device_v1_destroy(d); }
  static void SetSelection(Device* d, Source* s) {
    zwlr_data_control_device_v1_set_selection(d, s);
  }
  static void Offer_(Source* s, const char* t) { zwlr_data_control_source_v1_offer(s, t); }
  static void DestroySource(Source* s) { zwlr_data_control_source_v1_destroy(s); }
  static void Receive(Offer* o, const char* t, int fd) {
    zwlr_data_control_offer_v1_receive(o, t, fd);
  }
  static void DestroyOffer(Offer* o) { zwlr_data_control_offer_v1_destroy(o); }
  static void Listen(Device* d, const DeviceListener* l, void* data) {
    zwlr_data_control_device_v1_add_listener(d, l, data);
  }
  static void Listen(Source* s, const SourceListener* l, void* data) {
    zwlr_data_control_source_v1_add_listener(s, l, data);
  }
  static void Listen(Offer* o, const OfferListener* l, void* data) {
    zwlr_data_control_offer_v1_add_listener(o, l, data);
  }
};

// Owns the manager and the device. Sources and offers belong to the caller, who must give them
// back through DestroySource and DestroyOffer. The events object is held by reference and must
// outlive the binding.
template <typename P>
class TBinding final : public TDataControlBinding {
 public:
  TBinding(typename P::Manager* manager, TDataControlEvents& events)
      : Manager(manager), Events(events) {}
  ~TBinding() override {
    DestroyDevice();
    P::DestroyManager(Manager);
  }
  // Listeners carry the address of this object as their data, so a copy would not receive the
  // events.
  TBinding(const TBinding&) = delete;
  TBinding& operator=(const TBinding&) = delete;

  const char* Name() const override { return P::kName; }
  void GetDevice(wl_seat* seat) override {
    // A second call replaces the device; otherwise the old one would leak and keep reporting to
    // the same handler.
    DestroyDevice();
    Device = P::GetDevice(Manager, seat);
    // The listener has to be set before events are next dispatched, because libwayland drops
    // events for a proxy without one.
    P::Listen(Device, &kDeviceListener, this);
  }
  void DestroyDevice() override {
    if (Device) P::DestroyDevice(Device);
    // Clearing the pointer lets the destructor and GetDevice call this again without destroying
    // the device twice.
    Device = nullptr;
  }
  // The types are to be added with OfferType before the source goes to SetSelection; both
  // protocols treat a later offer as an error.
  void* CreateSource() override {
    typename P::Source* source = P::CreateSource(Manager);
    P::Listen(source, &kSourceListener, this);
    return source;
  }
  void OfferType(void* source, const char* mimeType) override {
    // The cast is unchecked: `source` must come from CreateSource of this same binding, since the
    // other protocol's proxies are different types.
    P::Offer_(static_cast<typename P::Source*>(source), mimeType);
  }
  void DestroySource(void* source) override {
    P::DestroySource(static_cast<typename P::Source*>(source));
  }
  void SetSelection(void* source) override {
    // Without a device the request is dropped silently and the source stays with the caller. A
    // null source passes through as null, which clears the selection.
    if (Device) P::SetSelection(Device, static_cast<typename P::Source*>(source));
  }
  void Receive(void* offer, const char* mimeType, int fd) override {
    // libwayland sends a duplicate of `fd`, so the caller still has to close its own; while that
    // write end is open, a reader of the pipe sees no end of file. The request is only queued
    // until the connection is flushed.
    P::Receive(static_cast<typename P::Offer*>(offer), mimeType, fd);
  }
  void DestroyOffer(void* offer) override {
    P::DestroyOffer(static_cast<typename P::Offer*>(offer));
  }

 private:
  static TDataControlEvents& EventsOf(void* data) { return static_cast<TBinding*>(data)->Events; }

  // libwayland keeps a pointer to a listener table rather than a copy, hence the static storage.
  // The entries are positional and must follow the order of events in the generated struct.
  static constexpr typename P::OfferListener kOfferListener = {
      [](void* data, typename P::Offer* offer, const char* type) {
        EventsOf(data).OnOfferType(offer, type);
      }};
  static constexpr typename P::DeviceListener kDeviceListener = {
      [](void* data, typename P::Device*, typename P::Offer* offer) {
        // The offer's types follow at once: listen before returning.
        P::Listen(offer, &kOfferListener, data);
        // The offer was given the same `data`, so its types reach the same handler, after this
        // call has announced the offer.
        EventsOf(data).OnDataOffer(offer);
      },
      [](void* data, typename P::Device*, typename P::Offer* offer) {
        // `offer` is null when the selection is empty, and is passed on as such; the handler must
        // expect that here and for the primary selection.
        EventsOf(data).OnSelection(offer);
      },
      [](void* data, typename P::Device*) { EventsOf(data).OnFinished(); },
      [](void* data, typename P::Device*, typename P::Offer* offer) {
        EventsOf(data).OnPrimarySelection(offer);
      }};
  static constexpr typename P::SourceListener kSourceListener = {
      [](void* data, typename P::Source* source, const char* type, int32_t fd) {
        // The descriptor now belongs to the handler, which must close it after writing, or the
        // receiving program keeps waiting for more.
        EventsOf(data).OnSend(source, type, fd);
      },
      [](void* data, typename P::Source* source) { EventsOf(data).OnCancelled(source); }};

  typename P::Manager* Manager;
  typename P::Device* Device = nullptr;
  TDataControlEvents& Events;
};

// `name` is the number under which the registry announced the global, not an interface name.
// P::Interface() makes libwayland create a proxy of the type the cast expects.
template <typename P>
std::unique_ptr<TDataControlBinding> Bind(wl_registry* registry, uint32_t name, uint32_t version,
                                          TDataControlEvents& events) {
  auto* manager =
      static_cast<typename P::Manager*>(wl_registry_bind(registry, name, P::Interface(), version));
  return std::make_unique<TBinding<P>>(manager, events);
}

}  // namespace

std::unique_ptr<TDataControlBinding> BindDataControl(wl_registry* registry, uint32_t name,
                                                     const std::string& interface, uint32_t version,
                                                     TDataControlEvents& events) {
  // Version 1 is bound even when more is announced, so no event can arrive that the listener
  // tables have no entry for.
  if (interface == kExtDataControl) return Bind<TExt>(registry, name, 1, events);
  // An older compositor is refused, since binding a higher version than announced is a protocol
  // error. A newer one is bound at exactly kWlrDataControlVersion.
  if (interface == kWlrDataControl && version >= kWlrDataControlVersion)
    return Bind<TWlr>(registry, name, kWlrDataControlVersion, events);
  // Null also answers any unrelated interface, so a caller must check the result before using it.
  return nullptr;
}
