// Idle notifications from a Wayland compositor. Every arm makes a new notification
// object with the timeout (the compositor counts from its creation, and whatever the
// old object had noted or queued goes with it: libwayland drops the events of a
// destroyed object); disarm destroys it. The connection is served by a GLib source on
// the thread-default context that reads and dispatches the display's events the way
// libwayland asks of a loop (prepare_read, poll, read_events or cancel_read).
#include "host/wayland/wayland_idle.h"

#include <glib.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ext_idle_notify_client.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/signals.h"
#include "host/wayland/wayland_round_trip.h"
#include "kde_idle_client.h"

namespace {

enum IdleProtocol : int32_t {
    ProtocolExt = 0,  // ext_idle_notifier_v1
    ProtocolKde = 1,  // org_kde_kwin_idle
};

struct DisplaySource;

struct WaylandIdle {
    IdleProtocol protocol;
    IdleCallbacks callbacks;
    wl_display* display;
    wl_registry* registry;
    wl_seat* seat;
    ext_idle_notifier_v1* notifier;          // ProtocolExt
    ext_idle_notification_v1* notification;  // the armed one, or null
    org_kde_kwin_idle* kdeIdle;              // ProtocolKde
    org_kde_kwin_idle_timeout* kdeTimeout;   // the armed one, or null
    DisplaySource* source;
    bool idledDue;  // the armed object said idle during this dispatch
    bool lost;
};

struct DisplaySource {
    GSource base;
    WaylandIdle* idle;  // cleared when the watch closes
    gpointer fdTag;
    bool reading;  // wl_display_prepare_read succeeded: read_events or cancel_read is due
    bool broken;   // the connection failed while flushing or reading
};

WaylandIdle* IdleOf(IdleWatch* watch) { return reinterpret_cast<WaylandIdle*>(watch); }

// --- the armed object's events ---------------------------------------------------------

// The callback is made once the dispatch is over, so that it may arm, disarm or close.
void NoteIdled(void* data) { static_cast<WaylandIdle*>(data)->idledDue = true; }

void ExtIdled(void* data, ext_idle_notification_v1*) { NoteIdled(data); }
void ExtResumed(void*, ext_idle_notification_v1*) {}
const ext_idle_notification_v1_listener kExtListener = {.idled = ExtIdled, .resumed = ExtResumed};

void KdeIdle(void* data, org_kde_kwin_idle_timeout*) { NoteIdled(data); }
void KdeResumed(void*, org_kde_kwin_idle_timeout*) {}
const org_kde_kwin_idle_timeout_listener kKdeListener = {.idle = KdeIdle, .resumed = KdeResumed};

void DestroyArmed(WaylandIdle* idle)
{
    if (idle->notification != nullptr) ext_idle_notification_v1_destroy(idle->notification);
    if (idle->kdeTimeout != nullptr) org_kde_kwin_idle_timeout_release(idle->kdeTimeout);
    idle->notification = nullptr;
    idle->kdeTimeout = nullptr;
    idle->idledDue = false;
}

// --- the display as a GLib source -----------------------------------------------------

gboolean SourcePrepare(GSource* base, gint* timeout)
{
    DisplaySource* source = reinterpret_cast<DisplaySource*>(base);
    *timeout = -1;
    if (source->idle == nullptr || source->broken) return source->broken;
    wl_display* display = source->idle->display;
    if (wl_display_prepare_read(display) != 0) return TRUE;  // events queued: dispatch them
    int flushed = wl_display_flush(display);
    if (flushed < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        source->broken = true;
        return TRUE;
    }
    source->reading = true;
    // A blocked flush waits for the socket to take more as well.
    int events = G_IO_IN | G_IO_ERR | G_IO_HUP | (flushed < 0 ? G_IO_OUT : 0);
    g_source_modify_unix_fd(base, source->fdTag, static_cast<GIOCondition>(events));
    return FALSE;
}

gboolean SourceCheck(GSource* base)
{
    DisplaySource* source = reinterpret_cast<DisplaySource*>(base);
    if (!source->reading) return source->broken;
    source->reading = false;
    wl_display* display = source->idle->display;
    GIOCondition got = g_source_query_unix_fd(base, source->fdTag);
    if ((got & G_IO_IN) != 0) {
        // A closed peer reads as an error here (EPIPE), after whatever it sent last.
        if (wl_display_read_events(display) < 0) source->broken = true;
        return TRUE;
    }
    wl_display_cancel_read(display);
    if ((got & (G_IO_ERR | G_IO_HUP)) != 0) source->broken = true;
    // Writable again: the next prepare flushes the rest.
    return source->broken || (got & G_IO_OUT) != 0;
}

// One line for a connection that is gone.
void DescribeLoss(wl_display* display, char* line, size_t size)
{
    int error = wl_display_get_error(display);
    const QuotedArgument quoted = QuoteArgument(WaylandDisplayName());
    const char* name = quoted.text;
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t code = wl_display_get_protocol_error(display, &interface, nullptr);
        std::snprintf(line, size,
                      "the Wayland compositor \"%s\" ended the connection: protocol error %u on %s",
                      name, code, interface != nullptr ? interface->name : "an unknown object");
    } else if (error == 0 || error == EPIPE || error == ECONNRESET) {
        std::snprintf(line, size, "the Wayland compositor \"%s\" closed the connection", name);
    } else {
        std::snprintf(line, size, "the connection to the Wayland compositor \"%s\" failed: %s",
                      name, std::strerror(error));
    }
}

gboolean SourceDispatch(GSource* base, GSourceFunc, gpointer)
{
    DisplaySource* source = reinterpret_cast<DisplaySource*>(base);
    WaylandIdle* idle = source->idle;
    if (idle == nullptr) return G_SOURCE_REMOVE;
    if (!source->broken && wl_display_dispatch_pending(idle->display) < 0) source->broken = true;
    // Each callback comes last: it may close the watch, and this source with it.
    const IdleCallbacks callbacks = idle->callbacks;
    if (source->broken) {
        char line[256];
        DescribeLoss(idle->display, line, sizeof line);
        idle->lost = true;
        DestroyArmed(idle);
        callbacks.lost(callbacks.data, line);
        return G_SOURCE_REMOVE;
    }
    if (idle->idledDue) {
        idle->idledDue = false;
        callbacks.idled(callbacks.data);
    }
    return G_SOURCE_CONTINUE;
}

void SourceFinalize(GSource* base)
{
    DisplaySource* source = reinterpret_cast<DisplaySource*>(base);
    if (source->reading && source->idle != nullptr) wl_display_cancel_read(source->idle->display);
    source->reading = false;
}

GSourceFuncs kDisplaySourceFuncs = {
    .prepare = SourcePrepare,
    .check = SourceCheck,
    .dispatch = SourceDispatch,
    .finalize = SourceFinalize,
    .closure_callback = nullptr,
    .closure_marshal = nullptr,
};

// --- the registry ----------------------------------------------------------------------

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    WaylandIdle* idle = static_cast<WaylandIdle*>(data);
    // Version 1 of each has every request used here.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && idle->seat == nullptr) {
        idle->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (idle->protocol == ProtocolExt &&
               std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        idle->notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (idle->protocol == ProtocolKde &&
               std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
        idle->kdeIdle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
}

// The seat or the notifier going while the launcher runs ends in a protocol error at
// the next arm at worst, which is reported as a loss.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {.global = Global, .global_remove = GlobalRemove};

void ReleaseGlobals(WaylandIdle* idle)
{
    DestroyArmed(idle);
    if (idle->notifier != nullptr) ext_idle_notifier_v1_destroy(idle->notifier);
    if (idle->kdeIdle != nullptr) org_kde_kwin_idle_destroy(idle->kdeIdle);
    if (idle->seat != nullptr) wl_seat_destroy(idle->seat);
    if (idle->registry != nullptr) wl_registry_destroy(idle->registry);
    idle->notifier = nullptr;
    idle->kdeIdle = nullptr;
    idle->seat = nullptr;
    idle->registry = nullptr;
}

void Disconnect(WaylandIdle* idle)
{
    ReleaseGlobals(idle);
    wl_display_flush(idle->display);
    wl_display_disconnect(idle->display);
    delete idle;
}

const char* ProtocolName(IdleProtocol protocol)
{
    return protocol == ProtocolExt ? ext_idle_notifier_v1_interface.name
                                   : org_kde_kwin_idle_interface.name;
}

// Connects and binds the seat and the protocol's global; 0, or 1 with the reason.
int32_t Connect(WaylandIdle* idle, char* reason, size_t reasonSize)
{
    const QuotedArgument quoted = QuoteArgument(WaylandDisplayName());
    const char* name = quoted.text;
    idle->registry = wl_display_get_registry(idle->display);
    if (idle->registry == nullptr) {
        std::snprintf(reason, reasonSize, "no registry from the Wayland compositor \"%s\"", name);
        return 1;
    }
    wl_registry_add_listener(idle->registry, &kRegistryListener, idle);
    RoundTripResult result = RoundTripWithin(idle->display, kPeerDeadlineMs);
    if (result == RoundTripSilent) {
        std::snprintf(reason, reasonSize,
                      "the Wayland compositor \"%s\" did not answer within %u s", name,
                      kPeerDeadlineMs / 1000);
    } else if (result == RoundTripSignalled) {
        std::snprintf(reason, reasonSize, "a signal came while connecting to \"%s\"", name);
    } else if (result != RoundTripAnswered) {
        std::snprintf(reason, reasonSize, "the connection to the Wayland compositor \"%s\" failed",
                      name);
    } else if (idle->notifier == nullptr && idle->kdeIdle == nullptr) {
        std::snprintf(reason, reasonSize, "the Wayland compositor \"%s\" offers no %s", name,
                      ProtocolName(idle->protocol));
    } else if (idle->seat == nullptr) {
        std::snprintf(reason, reasonSize, "the Wayland compositor \"%s\" offers no seat", name);
    } else {
        return 0;
    }
    return 1;
}

int32_t OpenWaylandIdle(IdleProtocol protocol, IdleWatch** watch, const IdleCallbacks* callbacks,
                        char* reason, size_t reasonSize)
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || display[0] == '\0') && std::getenv("WAYLAND_SOCKET") == nullptr) {
        std::snprintf(reason, reasonSize, "WAYLAND_DISPLAY is not set");
        return 1;
    }
    WaylandIdle* idle = new (std::nothrow) WaylandIdle{};
    if (idle == nullptr) {
        std::snprintf(reason, reasonSize, "out of memory");
        return 1;
    }
    idle->protocol = protocol;
    idle->callbacks = *callbacks;
    idle->display = wl_display_connect(nullptr);
    if (idle->display == nullptr) {
        std::snprintf(reason, reasonSize, "cannot connect to the Wayland compositor \"%s\"",
                      QuoteArgument(WaylandDisplayName()).text);
        delete idle;
        return 1;
    }
    if (Connect(idle, reason, reasonSize) != 0) {
        Disconnect(idle);
        return 1;
    }
    GSource* base = g_source_new(&kDisplaySourceFuncs, sizeof(DisplaySource));
    idle->source = reinterpret_cast<DisplaySource*>(base);
    idle->source->idle = idle;
    idle->source->fdTag =
        g_source_add_unix_fd(base, wl_display_get_fd(idle->display),
                             static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP));
    g_source_set_name(base, "Wayland idle notifications");
    GMainContext* context = g_main_context_ref_thread_default();
    g_source_attach(base, context);
    g_main_context_unref(context);
    *watch = reinterpret_cast<IdleWatch*>(idle);
    return 0;
}

int32_t OpenExt(IdleWatch** watch, const IdleCallbacks* callbacks, const SessionBus*, char* reason,
                size_t reasonSize)
{
    return OpenWaylandIdle(ProtocolExt, watch, callbacks, reason, reasonSize);
}

int32_t OpenKde(IdleWatch** watch, const IdleCallbacks* callbacks, const SessionBus*, char* reason,
                size_t reasonSize)
{
    return OpenWaylandIdle(ProtocolKde, watch, callbacks, reason, reasonSize);
}

void Arm(IdleWatch* watch, uint32_t timeoutMs)
{
    WaylandIdle* idle = IdleOf(watch);
    DestroyArmed(idle);
    if (idle->lost) return;
    if (idle->protocol == ProtocolExt) {
        idle->notification =
            ext_idle_notifier_v1_get_idle_notification(idle->notifier, timeoutMs, idle->seat);
        ext_idle_notification_v1_add_listener(idle->notification, &kExtListener, idle);
    } else {
        idle->kdeTimeout = org_kde_kwin_idle_get_idle_timeout(idle->kdeIdle, idle->seat, timeoutMs);
        org_kde_kwin_idle_timeout_add_listener(idle->kdeTimeout, &kKdeListener, idle);
    }
    wl_display_flush(idle->display);  // the count starts now, not at the next wakeup
}

void Disarm(IdleWatch* watch)
{
    WaylandIdle* idle = IdleOf(watch);
    DestroyArmed(idle);
    if (!idle->lost) wl_display_flush(idle->display);
}

void Close(IdleWatch* watch)
{
    WaylandIdle* idle = IdleOf(watch);
    // Destroyed first, while the display it may be reading from is still open; when the
    // source is dispatching (a callback closes the watch), it is finalized after that.
    idle->source->idle = nullptr;
    if (idle->source->reading) wl_display_cancel_read(idle->display);
    idle->source->reading = false;
    g_source_destroy(&idle->source->base);
    g_source_unref(&idle->source->base);
    Disconnect(idle);
}

}  // namespace

const IdleBackend kExtIdleNotifierBackend = {
    .name = "ext_idle_notifier_v1",
    .open = OpenExt,
    .arm = Arm,
    .restart = Arm,  // a new notification counts from its making
    .disarm = Disarm,
    .close = Close,
};

const IdleBackend kKdeIdleBackend = {
    .name = "org_kde_kwin_idle",
    .open = OpenKde,
    .arm = Arm,
    .restart = Arm,  // a new notification counts from its making
    .disarm = Disarm,
    .close = Close,
};
