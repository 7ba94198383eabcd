// The org.freedesktop.ScreenSaver service over GDBus, on the launcher's connection to the
// session bus (session_bus.h), which it borrows: both objects registered on it, then the
// name asked for without queueing; the table of inhibitions, and a watch on the bus name
// of each caller holding one, whose going ends them. Where the name has another owner the
// objects are taken back and nothing is served.
#include "host/posix/screensaver_service.h"

#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/session_bus.h"

namespace {

const char kName[] = "org.freedesktop.ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";
// VLC calls the first, most players and browsers the second.
const char* const kPaths[] = {"/ScreenSaver", "/org/freedesktop/ScreenSaver"};
constexpr size_t kPathCount = sizeof kPaths / sizeof kPaths[0];

// GDBus answers a call whose arguments do not match this with an error by itself, and
// any method not named here (Lock, GetActiveTime...) as unknown.
const char kIntrospection[] =
    "<node>"
    "  <interface name='org.freedesktop.ScreenSaver'>"
    "    <method name='Inhibit'>"
    "      <arg name='application_name' type='s' direction='in'/>"
    "      <arg name='reason_for_inhibit' type='s' direction='in'/>"
    "      <arg name='cookie' type='u' direction='out'/>"
    "    </method>"
    "    <method name='UnInhibit'>"
    "      <arg name='cookie' type='u' direction='in'/>"
    "    </method>"
    "    <method name='GetActive'>"
    "      <arg name='active' type='b' direction='out'/>"
    "    </method>"
    "    <method name='SimulateUserActivity'/>"
    "    <signal name='ActiveChanged'>"
    "      <arg name='new_value' type='b'/>"
    "    </signal>"
    "  </interface>"
    "</node>";

struct Inhibition {
    uint32_t cookie;
    const char* caller;  // its Caller's name
    char* application;   // cleaned and cut for the log, as reason
    char* reason;
};

struct Caller {
    char* name;   // its unique name on the bus
    guint watch;  // on that name, whose going ends its inhibitions
    uint32_t held;
};

}  // namespace

struct ScreenSaverService {
    ScreenSaverCallbacks callbacks;
    bool verbose;
    GDBusNodeInfo* node;
    GDBusConnection* bus;  // the launcher's, borrowed; null once nothing is served
    gulong closedHandler;
    guint objects[kPathCount];
    guint ownership;  // the request of the name, 0 when none
    bool owned;
    bool active;
    uint32_t nextCookie;
    uint32_t inhibitionCount;
    uint32_t callerCount;
    Inhibition inhibitions[kMaxInhibitions];
    Caller callers[kMaxInhibitions];  // each holds one inhibition at least
};

namespace {

void Free(ScreenSaverService* service)
{
    if (service->node != nullptr) g_dbus_node_info_unref(service->node);
    delete service;
}

// --- the table ---------------------------------------------------------------------------

Caller* FindCaller(ScreenSaverService* service, const char* name)
{
    for (uint32_t i = 0; i < service->callerCount; ++i) {
        if (std::strcmp(service->callers[i].name, name) == 0) return &service->callers[i];
    }
    return nullptr;
}

int32_t FindInhibition(const ScreenSaverService* service, uint32_t cookie)
{
    for (uint32_t i = 0; i < service->inhibitionCount; ++i) {
        if (service->inhibitions[i].cookie == cookie) return static_cast<int32_t>(i);
    }
    return -1;
}

// Nonzero, and none held has it; counted on from the last, so that a cookie just given
// back is not given again soon.
uint32_t NewCookie(ScreenSaverService* service)
{
    for (;;) {
        const uint32_t cookie = service->nextCookie++;
        if (service->nextCookie == 0) service->nextCookie = 1;
        if (cookie != 0 && FindInhibition(service, cookie) < 0) return cookie;
    }
}

void RemoveInhibition(ScreenSaverService* service, uint32_t index)
{
    Inhibition* inhibition = &service->inhibitions[index];
    g_free(inhibition->application);
    g_free(inhibition->reason);
    *inhibition = service->inhibitions[--service->inhibitionCount];
}

// The caller's watch ended and its record freed; its inhibitions must be gone already.
void RemoveCaller(ScreenSaverService* service, Caller* caller)
{
    if (caller->watch != 0) g_bus_unwatch_name(caller->watch);
    g_free(caller->name);
    *caller = service->callers[--service->callerCount];
}

// Ends the caller's inhibitions and forgets it; how many it held.
uint32_t DropCaller(ScreenSaverService* service, Caller* caller)
{
    const uint32_t held = caller->held;
    for (uint32_t i = service->inhibitionCount; i-- > 0;) {
        if (service->inhibitions[i].caller == caller->name) RemoveInhibition(service, i);
    }
    RemoveCaller(service, caller);
    return held;
}

void DropAll(ScreenSaverService* service)
{
    while (service->callerCount > 0) DropCaller(service, &service->callers[0]);
}

// After a change of the table: the callback when held-or-not changed. Last: it may ask.
void TellHeld(ScreenSaverService* service, bool heldBefore)
{
    if (heldBefore != (service->inhibitionCount > 0)) {
        service->callbacks.heldChanged(service->callbacks.data);
    }
}

void CallerVanished(GDBusConnection*, const char* name, gpointer data)
{
    ScreenSaverService* service = static_cast<ScreenSaverService*>(data);
    Caller* caller = FindCaller(service, name);
    if (caller == nullptr) return;
    const uint32_t held = DropCaller(service, caller);
    if (service->verbose) {
        LogLine("%s left the session bus: its %u inhibition%s ended (%u held)", name, held,
                held == 1 ? "" : "s", service->inhibitionCount);
    }
    TellHeld(service, true);
}

// --- the methods -------------------------------------------------------------------------

void Inhibit(ScreenSaverService* service, const char* sender, GVariant* parameters,
             GDBusMethodInvocation* invocation)
{
    const char* application = nullptr;
    const char* reason = nullptr;
    g_variant_get(parameters, "(&s&s)", &application, &reason);
    const QuotedArgument shownApplication = QuoteArgument(application);
    Caller* caller = FindCaller(service, sender);
    const bool callerFull = caller != nullptr && caller->held >= kMaxInhibitionsPerCaller;
    if (callerFull || service->inhibitionCount >= kMaxInhibitions) {
        if (service->verbose) {
            LogLine("refused an inhibition of \"%s\" (%s): %u held, the most %s",
                    shownApplication.text, sender,
                    callerFull ? kMaxInhibitionsPerCaller : kMaxInhibitions,
                    callerFull ? "a caller may hold" : "in all");
        }
        g_dbus_method_invocation_return_error(
            invocation, G_DBUS_ERROR, G_DBUS_ERROR_LIMITS_EXCEEDED,
            callerFull ? "this connection holds %u inhibitions, the most one may hold"
                       : "%u inhibitions are held, the most there may be",
            callerFull ? kMaxInhibitionsPerCaller : kMaxInhibitions);
        return;
    }
    if (caller == nullptr) {
        caller = &service->callers[service->callerCount++];
        *caller = Caller{g_strdup(sender), 0, 0};
        // Tells of a caller gone already too: the watch asks who owns the name first.
        caller->watch =
            g_bus_watch_name_on_connection(service->bus, sender, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           nullptr, CallerVanished, service, nullptr);
    }
    const bool heldBefore = service->inhibitionCount > 0;
    const uint32_t cookie = NewCookie(service);
    service->inhibitions[service->inhibitionCount++] =
        Inhibition{cookie, caller->name, g_strdup(shownApplication.text),
                   g_strdup(QuoteArgument(reason).text)};
    ++caller->held;
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
    if (service->verbose) {
        LogLine("\"%s\" (%s) inhibits the saver: \"%s\" (cookie %u, %u held)",
                shownApplication.text, sender, QuoteArgument(reason).text, cookie,
                service->inhibitionCount);
    }
    TellHeld(service, heldBefore);
}

void UnInhibit(ScreenSaverService* service, const char* sender, GVariant* parameters,
               GDBusMethodInvocation* invocation)
{
    guint32 cookie = 0;
    g_variant_get(parameters, "(u)", &cookie);
    const int32_t index = FindInhibition(service, cookie);
    const bool theirs = index >= 0 && std::strcmp(service->inhibitions[index].caller, sender) == 0;
    if (!theirs) {
        if (service->verbose) {
            LogLine("refused to end inhibition %u for %s: %s", cookie, sender,
                    index < 0 ? "none has that cookie" : "it is another caller's");
        }
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "no inhibition of this connection has cookie %u",
                                              cookie);
        return;
    }
    RemoveInhibition(service, static_cast<uint32_t>(index));
    Caller* caller = FindCaller(service, sender);
    if (--caller->held == 0) RemoveCaller(service, caller);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (service->verbose) {
        LogLine("%s ended inhibition %u (%u held)", sender, cookie, service->inhibitionCount);
    }
    TellHeld(service, true);
}

void MethodCalled(GDBusConnection*, const char* sender, const char*, const char*,
                  const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                  gpointer data)
{
    ScreenSaverService* service = static_cast<ScreenSaverService*>(data);
    if (service->bus == nullptr || sender == nullptr) {
        g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                                      "not serving org.freedesktop.ScreenSaver");
    } else if (std::strcmp(method, "Inhibit") == 0) {
        Inhibit(service, sender, parameters, invocation);
    } else if (std::strcmp(method, "UnInhibit") == 0) {
        UnInhibit(service, sender, parameters, invocation);
    } else if (std::strcmp(method, "GetActive") == 0) {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", service->active));
    } else {  // SimulateUserActivity
        g_dbus_method_invocation_return_value(invocation, nullptr);
        service->callbacks.activity(service->callbacks.data);
    }
}

const GDBusInterfaceVTable kVTable = {MethodCalled, nullptr, nullptr, {}};

// --- the connection and the name ---------------------------------------------------------

// Gives the name back and the objects up, lets the connection go (it is the launcher's to
// close) and ends every inhibition.
void StopServing(ScreenSaverService* service)
{
    DropAll(service);
    if (service->bus == nullptr) return;
    if (service->ownership != 0) g_bus_unown_name(service->ownership);
    service->ownership = 0;
    service->owned = false;
    for (guint& object : service->objects) {
        if (object != 0) g_dbus_connection_unregister_object(service->bus, object);
        object = 0;
    }
    g_signal_handler_disconnect(service->bus, service->closedHandler);
    service->bus = nullptr;
}

void BusClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    ScreenSaverService* service = static_cast<ScreenSaverService*>(data);
    if (service->verbose) {
        LogLine("the session bus closed the connection: %s is not served any more", kName);
    }
    const bool heldBefore = service->inhibitionCount > 0;
    StopServing(service);
    TellHeld(service, heldBefore);
}

void NameAcquired(GDBusConnection*, const char*, gpointer data)
{
    ScreenSaverService* service = static_cast<ScreenSaverService*>(data);
    service->owned = true;
    if (service->verbose) {
        LogLine(
            "serving %s on the session bus: the inhibitions of players and browsers keep "
            "the saver away",
            kName);
    }
}

// Refused (another owner) or, once owned, the connection's end (told by BusClosed).
void NameLost(GDBusConnection* bus, const char*, gpointer data)
{
    ScreenSaverService* service = static_cast<ScreenSaverService*>(data);
    if (service->owned || bus == nullptr || g_dbus_connection_is_closed(bus)) return;
    if (service->verbose) {
        LogLine(
            "%s has another owner on the session bus (the desktop's own, which honours its "
            "inhibitions): nothing taken",
            kName);
    }
    const bool heldBefore = service->inhibitionCount > 0;
    StopServing(service);
    TellHeld(service, heldBefore);
}

}  // namespace

int32_t OpenScreenSaverService(const ScreenSaverCallbacks* callbacks, bool verbose,
                               const SessionBus* sessionBus, ScreenSaverService** serviceOut)
{
    *serviceOut = nullptr;
    if (sessionBus->connection == nullptr) {
        if (verbose && sessionBus->error[0] != '\0') {
            LogLine("%s is not served: cannot connect to the session bus (%s)", kName,
                    sessionBus->error);
        } else if (verbose) {
            LogLine("%s is not served: %s", kName, sessionBus->missing);
        }
        return 1;
    }
    ScreenSaverService* service = new (std::nothrow) ScreenSaverService{};
    if (service == nullptr) {
        if (verbose) LogLine("%s is not served: out of memory", kName);
        return 1;
    }
    service->callbacks = *callbacks;
    service->verbose = verbose;
    service->nextCookie = 1;
    service->node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    GDBusConnection* bus = sessionBus->connection;
    service->bus = bus;
    service->closedHandler = g_signal_connect(bus, "closed", G_CALLBACK(BusClosed), service);
    *serviceOut = service;
    for (size_t i = 0; i < kPathCount; ++i) {
        GError* error = nullptr;
        service->objects[i] = g_dbus_connection_register_object(
            bus, kPaths[i], service->node->interfaces[0], &kVTable, service, nullptr, &error);
        if (service->objects[i] == 0) {
            if (verbose) LogLine("%s is not served: %s", kName, error->message);
            g_error_free(error);
            StopServing(service);
            return 0;
        }
    }
    // Never queued for: a desktop that comes later keeps its own, unserved.
    service->ownership = g_bus_own_name_on_connection(
        bus, kName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, NameAcquired, NameLost, service, nullptr);
    return 0;
}

bool ScreenSaverInhibited(const ScreenSaverService* service, char* why, size_t whySize)
{
    if (service == nullptr || service->inhibitionCount == 0) return false;
    const Inhibition& last = service->inhibitions[service->inhibitionCount - 1];
    std::snprintf(why, whySize, "an inhibition is held (\"%s\" of %s: \"%s\"; %u in all)",
                  last.application, last.caller, last.reason, service->inhibitionCount);
    return true;
}

void SetScreenSaverActive(ScreenSaverService* service, bool active)
{
    if (service == nullptr || service->active == active) return;
    service->active = active;
    if (service->bus == nullptr || !service->owned) return;
    for (const char* path : kPaths) {
        g_dbus_connection_emit_signal(service->bus, nullptr, path, kInterface, "ActiveChanged",
                                      g_variant_new("(b)", active), nullptr);
    }
}

void CloseScreenSaverService(ScreenSaverService* service)
{
    if (service == nullptr) return;
    StopServing(service);
    Free(service);
}
