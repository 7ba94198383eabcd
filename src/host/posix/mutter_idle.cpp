// Idle watches of GNOME's compositor over GDBus, on the launcher's connection to the
// session bus (session_bus.h), which it borrows. An idle watch fires once the idle
// time, counted by the compositor from the last input, reaches its interval, and fires
// at once when it is already beyond: so a watch that fires before a full timeout from
// the arm is followed by a wait for the rest, after which the idle time says whether
// input came meanwhile (then the watch, which the compositor moves on with each input,
// fires again in time). Every call is asynchronous, answered on the thread-default
// context, and matched to the arm it belongs to by its serial; only the opening's probe of
// the monitor waits, on a context of its own and for at most kPeerDeadlineMs.
#include "host/posix/mutter_idle.h"

#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "host/posix/answer_wait.h"
#include "host/posix/monotonic_clock.h"
#include "host/posix/session_bus.h"

namespace {

const char kMonitorName[] = "org.gnome.Mutter.IdleMonitor";
const char kMonitorPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
const char kMonitorInterface[] = "org.gnome.Mutter.IdleMonitor";

struct MutterIdle {
    IdleCallbacks callbacks;
    GDBusConnection* bus;       // the launcher's, borrowed
    GCancellable* cancellable;  // cancelled at the close: no answer touches the watch after
    char* owner;                // the monitor's unique name on the bus
    guint firedSubscription;
    guint ownerSubscription;
    gulong closedHandler;
    bool armed;
    uint32_t timeoutMs;
    uint64_t armNs;
    uint32_t addSerial;       // the arm's AddIdleWatch while unanswered, else 0
    uint32_t watchId;         // the arm's idle watch once answered, else 0
    uint32_t earlyFired;      // a WatchFired that came before the answer naming its id
    GSource* rest;            // the rest of the timeout after an early fire, or null
    uint32_t idletimeSerial;  // the GetIdletime after the rest, while unanswered
    int32_t unanswered;       // calls in flight: the record outlives the close until 0
    bool closed;
    bool lost;
};

MutterIdle* IdleOf(IdleWatch* watch) { return reinterpret_cast<MutterIdle*>(watch); }

void Free(MutterIdle* idle)
{
    g_free(idle->owner);
    if (idle->cancellable != nullptr) g_object_unref(idle->cancellable);
    delete idle;
}

// --- calls -----------------------------------------------------------------------------

GDBusMessage* MonitorCall(const MutterIdle* idle, const char* method, GVariant* body)
{
    GDBusMessage* message =
        g_dbus_message_new_method_call(idle->owner, kMonitorPath, kMonitorInterface, method);
    if (body != nullptr) g_dbus_message_set_body(message, body);
    return message;
}

// Sends a call whose answer comes to `answered`; its serial, to match the answer by.
uint32_t Call(MutterIdle* idle, const char* method, GVariant* body, GAsyncReadyCallback answered)
{
    GDBusMessage* message = MonitorCall(idle, method, body);
    guint32 serial = 0;
    g_dbus_connection_send_message_with_reply(idle->bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE,
                                              -1, &serial, idle->cancellable, answered, idle);
    g_object_unref(message);
    ++idle->unanswered;
    return serial;
}

void RemoveWatch(MutterIdle* idle, uint32_t id)
{
    GDBusMessage* message = MonitorCall(idle, "RemoveWatch", g_variant_new("(u)", id));
    g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
    g_dbus_connection_send_message(idle->bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                   nullptr);
    g_object_unref(message);
}

// The answer of a call, or null after reporting the loss (or when the watch is closed,
// freeing it once nothing else is in flight). Takes the answer's count.
GVariant* Answer(GObject* source, GAsyncResult* result, MutterIdle* idle, const char* method,
                 uint32_t* serial);

void Lose(MutterIdle* idle, const char* line)
{
    if (idle->lost) return;
    idle->lost = true;
    const IdleCallbacks callbacks = idle->callbacks;
    callbacks.lost(callbacks.data, line);  // last: it may close the watch
}

GVariant* Answer(GObject* source, GAsyncResult* result, MutterIdle* idle, const char* method,
                 uint32_t* serial)
{
    GError* error = nullptr;
    GDBusMessage* reply =
        g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(source), result, &error);
    --idle->unanswered;
    if (idle->closed) {
        if (reply != nullptr) g_object_unref(reply);
        if (error != nullptr) g_error_free(error);
        if (idle->unanswered == 0) Free(idle);
        return nullptr;
    }
    if (reply != nullptr && g_dbus_message_to_gerror(reply, &error)) {
        g_object_unref(reply);
        reply = nullptr;
    }
    if (reply == nullptr) {
        char line[320];
        std::snprintf(line, sizeof line, "%s: %s failed: %s", kMonitorName, method, error->message);
        g_error_free(error);
        Lose(idle, line);
        return nullptr;
    }
    *serial = g_dbus_message_get_reply_serial(reply);
    GVariant* body = g_dbus_message_get_body(reply);
    if (body != nullptr) g_variant_ref(body);
    g_object_unref(reply);
    if (body == nullptr) {
        char line[160];
        std::snprintf(line, sizeof line, "%s: %s gave no answer", kMonitorName, method);
        Lose(idle, line);
    }
    return body;
}

// --- the watch's life ------------------------------------------------------------------

void StopRest(MutterIdle* idle)
{
    if (idle->rest != nullptr) {
        g_source_destroy(idle->rest);
        g_source_unref(idle->rest);
    }
    idle->rest = nullptr;
    idle->idletimeSerial = 0;
}

void Idled(MutterIdle* idle)
{
    StopRest(idle);
    const IdleCallbacks callbacks = idle->callbacks;
    callbacks.idled(callbacks.data);  // last: it may close the watch
}

void IdletimeAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    MutterIdle* idle = static_cast<MutterIdle*>(data);
    uint32_t serial = 0;
    GVariant* body = Answer(source, result, idle, "GetIdletime", &serial);
    if (body == nullptr) return;
    guint64 idleMs = 0;
    if (g_variant_is_of_type(body, G_VARIANT_TYPE("(t)"))) g_variant_get(body, "(t)", &idleMs);
    g_variant_unref(body);
    if (serial != idle->idletimeSerial || !idle->armed) return;  // an arm or disarm came since
    idle->idletimeSerial = 0;
    // Input since the arm: the watch fires again a full timeout after it.
    if (idleMs >= idle->timeoutMs) Idled(idle);
}

gboolean RestOver(gpointer data)
{
    MutterIdle* idle = static_cast<MutterIdle*>(data);
    g_source_unref(idle->rest);
    idle->rest = nullptr;
    idle->idletimeSerial = Call(idle, "GetIdletime", nullptr, IdletimeAnswered);
    return G_SOURCE_REMOVE;
}

void WatchFired(MutterIdle* idle)
{
    const uint64_t dueNs = idle->armNs + uint64_t{idle->timeoutMs} * 1000000u;
    const uint64_t now = MonotonicNs();
    if (now >= dueNs) {
        Idled(idle);
        return;
    }
    // Counted from an input before the arm: the rest from the arm is waited for.
    StopRest(idle);
    const uint64_t restMs = (dueNs - now + 999999u) / 1000000u;
    idle->rest = g_timeout_source_new(static_cast<guint>(restMs));
    g_source_set_callback(idle->rest, RestOver, idle, nullptr);
    GMainContext* context = g_main_context_ref_thread_default();
    g_source_attach(idle->rest, context);
    g_main_context_unref(context);
}

void AddAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    MutterIdle* idle = static_cast<MutterIdle*>(data);
    uint32_t serial = 0;
    GVariant* body = Answer(source, result, idle, "AddIdleWatch", &serial);
    if (body == nullptr) return;
    guint32 id = 0;
    if (g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) g_variant_get(body, "(u)", &id);
    g_variant_unref(body);
    if (serial != idle->addSerial) {  // an arm or disarm came since: not wanted any more
        if (id != 0) RemoveWatch(idle, id);
        return;
    }
    idle->addSerial = 0;
    idle->watchId = id;
    const bool fired = id != 0 && idle->earlyFired == id;
    idle->earlyFired = 0;
    if (fired) WatchFired(idle);  // last: idled may close the watch
}

void SignalFired(GDBusConnection*, const char*, const char*, const char*, const char*,
                 GVariant* parameters, gpointer data)
{
    MutterIdle* idle = static_cast<MutterIdle*>(data);
    if (idle->closed || idle->lost || !idle->armed) return;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) return;
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    if (idle->watchId != 0 && id == idle->watchId) {
        WatchFired(idle);
    } else if (idle->addSerial != 0) {
        idle->earlyFired = id;  // perhaps the arm's watch, its answer still on the way
    }
}

void OwnerLeft(MutterIdle* idle)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s left the session bus (GNOME's compositor ended)",
                  kMonitorName);
    Lose(idle, line);
}

void OwnerChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                  GVariant* parameters, gpointer data)
{
    MutterIdle* idle = static_cast<MutterIdle*>(data);
    if (idle->closed || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &before, &after);
    if (std::strcmp(name, kMonitorName) == 0 && std::strcmp(before, idle->owner) == 0) {
        OwnerLeft(idle);
    }
}

// The owner once more, after the subscription to its changes: it may have gone between.
void OwnerAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    MutterIdle* idle = static_cast<MutterIdle*>(data);
    GError* error = nullptr;
    GVariant* body = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    --idle->unanswered;
    if (idle->closed) {
        if (body != nullptr) g_variant_unref(body);
        if (error != nullptr) g_error_free(error);
        if (idle->unanswered == 0) Free(idle);
        return;
    }
    const char* owner = nullptr;
    if (body != nullptr) g_variant_get(body, "(&s)", &owner);
    bool same = owner != nullptr && std::strcmp(owner, idle->owner) == 0;
    if (body != nullptr) g_variant_unref(body);
    if (error != nullptr) g_error_free(error);
    if (!same) OwnerLeft(idle);
}

void BusClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    MutterIdle* idle = static_cast<MutterIdle*>(data);
    if (!idle->closed) Lose(idle, "the session bus closed the connection");
}

// Drops the arm's watch, and any answer or rest still to come for it.
void DropArmed(MutterIdle* idle)
{
    if (idle->watchId != 0 && !idle->lost) RemoveWatch(idle, idle->watchId);
    idle->watchId = 0;
    idle->addSerial = 0;
    idle->earlyFired = 0;
    StopRest(idle);
}

// --- opening ---------------------------------------------------------------------------

// The owner of the monitor's name and one call of the monitor, each waited for in turn
// (answer_wait.h); 0, or 1 with the reason.
int32_t Probe(MutterIdle* idle, char* reason, size_t reasonSize)
{
    AnswerWait wait{};
    BeginAnswerWait(&wait);
    GCancellable* opening = g_cancellable_new();
    GError* error = nullptr;
    GVariant* body = nullptr;
    const char* what = "asking the session bus for GNOME's idle monitor";
    g_dbus_connection_call(
        idle->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", kMonitorName), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, AnswerWaitRemainingMs(&wait), opening, AnswerCame, &wait);
    bool answered = WaitForAnswer(&wait) && (body = g_dbus_connection_call_finish(
                                                 idle->bus, wait.result, &error)) != nullptr;
    if (answered) {
        g_clear_object(&wait.result);
        const char* owner = nullptr;
        g_variant_get(body, "(&s)", &owner);
        idle->owner = g_strdup(owner);
        g_variant_unref(body);
        what = "asking GNOME's idle monitor for the idle time";
        g_dbus_connection_call(idle->bus, idle->owner, kMonitorPath, kMonitorInterface,
                               "GetIdletime", nullptr, G_VARIANT_TYPE("(t)"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, AnswerWaitRemainingMs(&wait),
                               opening, AnswerCame, &wait);
        answered = WaitForAnswer(&wait) && (body = g_dbus_connection_call_finish(
                                                idle->bus, wait.result, &error)) != nullptr;
        if (answered) g_variant_unref(body);
    }
    if (!answered && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        std::snprintf(reason, reasonSize,
                      "no %s on the session bus (the desktop is not GNOME's compositor)",
                      kMonitorName);
        g_error_free(error);
    } else if (!answered) {
        DescribeUnanswered(&wait, error, what, reason, reasonSize);
    }
    // A call still running answers on the wait's context, which nobody serves any more.
    g_cancellable_cancel(opening);
    g_object_unref(opening);
    EndAnswerWait(&wait);
    return answered ? 0 : 1;
}

int32_t Open(IdleWatch** watch, const IdleCallbacks* callbacks, const SessionBus* sessionBus,
             char* reason, size_t reasonSize)
{
    if (sessionBus->connection == nullptr) {
        std::snprintf(reason, reasonSize, "%s", sessionBus->missing);
        return 1;
    }
    MutterIdle* idle = new (std::nothrow) MutterIdle{};
    if (idle == nullptr) {
        std::snprintf(reason, reasonSize, "out of memory");
        return 1;
    }
    idle->callbacks = *callbacks;
    idle->bus = sessionBus->connection;
    idle->cancellable = g_cancellable_new();
    if (Probe(idle, reason, reasonSize) != 0) {
        Free(idle);
        return 1;
    }
    // From here every answer and signal comes to the caller's context.
    idle->closedHandler = g_signal_connect(idle->bus, "closed", G_CALLBACK(BusClosed), idle);
    idle->firedSubscription = g_dbus_connection_signal_subscribe(
        idle->bus, idle->owner, kMonitorInterface, "WatchFired", kMonitorPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, SignalFired, idle, nullptr);
    idle->ownerSubscription = g_dbus_connection_signal_subscribe(
        idle->bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", kMonitorName, G_DBUS_SIGNAL_FLAGS_NONE, OwnerChanged, idle,
        nullptr);
    ++idle->unanswered;
    g_dbus_connection_call(
        idle->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", kMonitorName), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, idle->cancellable, OwnerAnswered, idle);
    *watch = reinterpret_cast<IdleWatch*>(idle);
    return 0;
}

void Arm(IdleWatch* watch, uint32_t timeoutMs)
{
    MutterIdle* idle = IdleOf(watch);
    DropArmed(idle);
    idle->armed = true;
    idle->timeoutMs = timeoutMs;
    idle->armNs = MonotonicNs();
    if (idle->lost) return;
    idle->addSerial =
        Call(idle, "AddIdleWatch", g_variant_new("(t)", guint64{timeoutMs}), AddAnswered);
}

void Disarm(IdleWatch* watch)
{
    MutterIdle* idle = IdleOf(watch);
    DropArmed(idle);
    idle->armed = false;
}

void Close(IdleWatch* watch)
{
    MutterIdle* idle = IdleOf(watch);
    // The arm's watch removed; one whose AddIdleWatch is still unanswered stays until the
    // connection ends (the compositor drops every watch of a connection that does).
    DropArmed(idle);
    idle->closed = true;
    g_dbus_connection_signal_unsubscribe(idle->bus, idle->firedSubscription);
    g_dbus_connection_signal_unsubscribe(idle->bus, idle->ownerSubscription);
    g_signal_handler_disconnect(idle->bus, idle->closedHandler);
    g_cancellable_cancel(idle->cancellable);
    idle->bus = nullptr;                    // the launcher's, never closed here
    if (idle->unanswered == 0) Free(idle);  // else the last answer frees it
}

}  // namespace

const IdleBackend kMutterIdleBackend = {
    .name = kMonitorName,
    .open = Open,
    .arm = Arm,
    .restart = Arm,  // an arm waits a full timeout from itself
    .disarm = Disarm,
    .close = Close,
};
