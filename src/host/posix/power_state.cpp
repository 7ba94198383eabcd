// Watching the power services over GDBus. The system bus is connected and each service's
// proxy made asynchronously; each proxy then follows its service by itself: it loads the
// properties when the service appears (name owner changes), drops them when it goes, and
// keeps them current from PropertiesChanged, telling us by g-properties-changed and
// notify::g-name-owner. Every answer is dispatched on the watch's own main context, which
// stays the loop thread's default from start to stop and is iterated only by
// ServeFramePace, never blocking.
#include "host/posix/power_state.h"

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "host/posix/renderer_room.h"

namespace {

enum PowerService : int32_t {
    ServiceProfiles = 0,     // power-profiles-daemon, its current name
    ServiceOldProfiles = 1,  // the same, under the name of its older releases
    ServiceUPower = 2,
    ServiceCount = 3,
};

struct ServiceAddress {
    const char* name;
    const char* path;
    const char* interface;
};

const ServiceAddress kServices[ServiceCount] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
    {"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower"},
};

// Answers already queued when the watch stops, and the most a serve dispatches at once.
const int32_t kMaxDispatches = 32;

struct ServiceProxy {
    PowerWatch* watch;
    GDBusProxy* proxy;  // null until made
};

}  // namespace

struct PowerWatch {
    GMainContext* context;
    GCancellable* cancellable;  // cancelled at the stop: no answer touches the watch after
    GDBusConnection* bus;       // null until connected
    ServiceProxy services[ServiceCount];
    PowerState state;
};

namespace {

GVariant* CachedProperty(const ServiceProxy* service, const char* name, const GVariantType* type)
{
    if (service->proxy == nullptr) return nullptr;
    GVariant* value = g_dbus_proxy_get_cached_property(service->proxy, name);
    if (value != nullptr && !g_variant_is_of_type(value, type)) {
        g_variant_unref(value);
        return nullptr;
    }
    return value;
}

PowerProfile ProfileOf(const ServiceProxy* service)
{
    GVariant* value = CachedProperty(service, "ActiveProfile", G_VARIANT_TYPE_STRING);
    if (value == nullptr) return PowerProfileUnknown;
    PowerProfile profile = PowerProfileNamed(g_variant_get_string(value, nullptr));
    g_variant_unref(value);
    return profile;
}

PowerSource SourceOf(const ServiceProxy* service)
{
    GVariant* value = CachedProperty(service, "OnBattery", G_VARIANT_TYPE_BOOLEAN);
    if (value == nullptr) return PowerSourceUnknown;
    PowerSource source = g_variant_get_boolean(value) ? PowerSourceBattery : PowerSourceMains;
    g_variant_unref(value);
    return source;
}

// The state from what the proxies hold: a service without an owner holds nothing.
void ReadPowerState(PowerWatch* watch)
{
    PowerProfile profile = ProfileOf(&watch->services[ServiceProfiles]);
    if (profile == PowerProfileUnknown) profile = ProfileOf(&watch->services[ServiceOldProfiles]);
    watch->state = {profile, SourceOf(&watch->services[ServiceUPower])};
}

void PropertiesChanged(GDBusProxy*, GVariant*, GStrv, gpointer data)
{
    ReadPowerState(static_cast<ServiceProxy*>(data)->watch);
}

void OwnerChanged(GObject*, GParamSpec*, gpointer data)
{
    ReadPowerState(static_cast<ServiceProxy*>(data)->watch);
}

// The bus went away (the system shutting down, or a test's bus ending): nothing is known.
void BusClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    static_cast<PowerWatch*>(data)->state = {PowerProfileUnknown, PowerSourceUnknown};
}

void ProxyReady(GObject*, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
    if (proxy == nullptr) {  // stopped, or refused: this service stays unknown
        g_error_free(error);
        return;
    }
    ServiceProxy* service = static_cast<ServiceProxy*>(data);
    service->proxy = proxy;
    g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(PropertiesChanged), service);
    g_signal_connect(proxy, "notify::g-name-owner", G_CALLBACK(OwnerChanged), service);
    ReadPowerState(service->watch);
}

void BusReady(GObject*, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (bus == nullptr) {  // stopped, or no system bus: mains and the full rate
        g_error_free(error);
        return;
    }
    PowerWatch* watch = static_cast<PowerWatch*>(data);
    watch->bus = bus;
    g_dbus_connection_set_exit_on_close(bus, FALSE);  // a bus that goes ends no saver
    g_signal_connect(bus, "closed", G_CALLBACK(BusClosed), watch);
    // No auto-start: a service that is not running is not started for us; its proxy
    // picks it up when it appears.
    const GDBusProxyFlags flags = static_cast<GDBusProxyFlags>(
        G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS);
    for (int32_t i = 0; i < ServiceCount; ++i) {
        g_dbus_proxy_new(bus, flags, nullptr, kServices[i].name, kServices[i].path,
                         kServices[i].interface, watch->cancellable, ProxyReady,
                         &watch->services[i]);
    }
}

void DispatchReady(PowerWatch* watch)
{
    for (int32_t i = 0; i < kMaxDispatches && g_main_context_iteration(watch->context, FALSE);
         ++i) {
    }
}

int32_t StartPowerWatch(PowerWatch** made)
{
    // GLib aborts when it cannot start a thread: under an address-space limit that leaves
    // no room for the watch's threads there is no watch, and the period stays.
    if (!AddressSpaceLeaves(kPowerWatchThreads * ThreadBytes(ThreadStackBytes()))) return 1;
    PowerWatch* watch = new (std::nothrow) PowerWatch{};
    if (watch == nullptr) return 1;
    watch->context = g_main_context_new();
    watch->cancellable = g_cancellable_new();
    for (ServiceProxy& service : watch->services) service.watch = watch;
    // The default of this thread until the stop, so that every answer, and every signal
    // the proxies subscribe to, comes to this context.
    g_main_context_push_thread_default(watch->context);
    g_bus_get(G_BUS_TYPE_SYSTEM, watch->cancellable, BusReady, watch);
    *made = watch;
    return 0;
}

void StopPowerWatch(PowerWatch* watch)
{
    g_cancellable_cancel(watch->cancellable);
    for (ServiceProxy& service : watch->services) {
        if (service.proxy == nullptr) continue;
        g_signal_handlers_disconnect_by_data(service.proxy, &service);
        g_object_unref(service.proxy);
    }
    if (watch->bus != nullptr) {
        g_signal_handlers_disconnect_by_data(watch->bus, watch);
        g_object_unref(watch->bus);
    }
    // Answers already queued see the cancellation and return; the proxies' signal
    // subscriptions free their data in idle calls on this context.
    DispatchReady(watch);
    g_object_unref(watch->cancellable);
    g_main_context_pop_thread_default(watch->context);
    g_main_context_unref(watch->context);
    delete watch;
}

}  // namespace

int32_t StartFramePace(FramePace* pace, uint32_t intervalUs, bool intervalGiven)
{
    pace->request = {intervalUs, intervalGiven,
                     PowerSavingWanted(std::getenv(kPowerSavingVariable))};
    pace->watch = nullptr;
    if (!FramePeriodFollowsPower(pace->request)) return 0;
    return StartPowerWatch(&pace->watch);
}

FrameCadence ServeFramePace(FramePace* pace)
{
    if (pace->watch != nullptr) DispatchReady(pace->watch);
    return ChooseFrameCadence(pace->request, FramePacePower(pace));
}

PowerState FramePacePower(const FramePace* pace)
{
    if (pace->watch == nullptr) return {PowerProfileUnknown, PowerSourceUnknown};
    return pace->watch->state;
}

void StopFramePace(FramePace* pace)
{
    if (pace->watch != nullptr) StopPowerWatch(pace->watch);
    pace->watch = nullptr;
}

PowerProfile PowerProfileNamed(const char* name)
{
    if (std::strcmp(name, "power-saver") == 0) return PowerProfilePowerSaver;
    if (std::strcmp(name, "balanced") == 0) return PowerProfileBalanced;
    if (std::strcmp(name, "performance") == 0) return PowerProfilePerformance;
    return PowerProfileUnknown;
}
