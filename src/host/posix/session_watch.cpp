// Following logind and GNOME's session manager over GDBus. The system bus is the
// process's shared connection (its closing never ends the process), the session bus the
// launcher's own connection (session_bus.h), borrowed. Each service is a GDBusProxy
// that follows its name's owner by itself (loading the properties when it appears,
// dropping them when it goes, keeping them from PropertiesChanged) and brings the
// owner's signals; after every change the state is read again from what the proxies
// hold, and told when it differs. Answers to calls cancelled at the close return at
// once without touching the watch.
#include "host/posix/session_watch.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "host/posix/session_bus.h"

namespace {

const char kLogindName[] = "org.freedesktop.login1";
const char kLogindPath[] = "/org/freedesktop/login1";
const char kManagerInterface[] = "org.freedesktop.login1.Manager";
const char kSessionInterface[] = "org.freedesktop.login1.Session";
const char kGnomeName[] = "org.gnome.SessionManager";
const char kGnomePath[] = "/org/gnome/SessionManager";
// The flag of an idle inhibition in GNOME's session manager (logout 1, user switch 2,
// suspend 4, idle 8).
constexpr guint32 kGnomeInhibitIdle = 8;

// How this process's session is found, each tried in turn until one gives a session.
enum SessionLookup : int32_t {
    LookupNamed = 0,  // $XDG_SESSION_ID, through GetSession
    LookupByPid = 1,  // the session this process belongs to, GetSessionByPID
    LookupAuto = 2,   // logind's "auto": the caller's, else the user's graphical session
                      // (a user service belongs to no session)
    LookupCount = 3,
};

// No service started for us; a property the service only invalidates is fetched.
const GDBusProxyFlags kProxyFlags = static_cast<GDBusProxyFlags>(
    G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START | G_DBUS_PROXY_FLAGS_GET_INVALIDATED_PROPERTIES);

bool Cancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

struct SessionWatch {
    SessionCallbacks callbacks;
    GCancellable* cancellable;  // cancelled at the close
    GDBusConnection* system;    // null until connected
    GDBusProxy* manager;        // logind's manager, null until made
    int32_t lookup;             // the lookup in flight; LookupCount: none
    char lookupError[256];      // why the last lookup gave no session
    GDBusProxy* session;        // this process's session, null until found
    bool lockRequested;         // Lock, and no Unlock since
    bool lockedHint;            // the last LockedHint read
    guint lockUnconfirmed;      // the timer of a Lock no LockedHint has confirmed, 0: none
    bool asleep;
    GDBusProxy* gnome;   // GNOME's session manager, null until made
    int32_t gnomeAsked;  // IsInhibited calls unanswered: only the last one counts
    bool gnomeInhibited;
    SessionState told;  // the state last told
};

namespace {

void Note(SessionWatch* watch, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Note(SessionWatch* watch, const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    watch->callbacks.note(watch->callbacks.data, line);
}

// A cached property of the type asked for, else null (no owner, not loaded, other type).
GVariant* Cached(GDBusProxy* proxy, const char* name, const GVariantType* type)
{
    if (proxy == nullptr) return nullptr;
    GVariant* value = g_dbus_proxy_get_cached_property(proxy, name);
    if (value != nullptr && !g_variant_is_of_type(value, type)) {
        g_variant_unref(value);
        return nullptr;
    }
    return value;
}

bool CachedBool(GDBusProxy* proxy, const char* name, bool unknown)
{
    GVariant* value = Cached(proxy, name, G_VARIANT_TYPE_BOOLEAN);
    if (value == nullptr) return unknown;
    bool result = g_variant_get_boolean(value);
    g_variant_unref(value);
    return result;
}

bool IdleBlocked(GDBusProxy* manager)
{
    GVariant* value = Cached(manager, "BlockInhibited", G_VARIANT_TYPE_STRING);
    if (value == nullptr) return false;
    bool blocked = InhibitsIdle(g_variant_get_string(value, nullptr));
    g_variant_unref(value);
    return blocked;
}

bool SameState(const SessionState& a, const SessionState& b)
{
    return a.locked == b.locked && a.asleep == b.asleep && a.inactive == b.inactive &&
           a.idleBlocked == b.idleBlocked && a.idleInhibited == b.idleInhibited;
}

// Reads the state from what the proxies hold and tells it when it changed.
void Update(SessionWatch* watch)
{
    // A lock program that set LockedHint clears it when the lock ends: that ends a lock
    // asked for by Lock too (nobody need send Unlock then).
    const bool hint = CachedBool(watch->session, "LockedHint", false);
    if (watch->lockedHint && !hint) watch->lockRequested = false;
    watch->lockedHint = hint;
    SessionState state{};
    state.locked = watch->lockRequested || hint;
    state.asleep = watch->asleep;
    state.inactive = !CachedBool(watch->session, "Active", true);
    state.idleBlocked = IdleBlocked(watch->manager);
    state.idleInhibited = watch->gnomeInhibited;
    if (SameState(state, watch->told)) return;
    watch->told = state;
    watch->callbacks.changed(watch->callbacks.data);
}

void PropertiesChanged(GDBusProxy*, GVariant*, GStrv, gpointer data)
{
    Update(static_cast<SessionWatch*>(data));
}

// --- logind: the session ---------------------------------------------------------------

void StopLockTimer(SessionWatch* watch)
{
    if (watch->lockUnconfirmed != 0) g_source_remove(watch->lockUnconfirmed);
    watch->lockUnconfirmed = 0;
}

// A Lock whose lock program never set LockedHint: many (i3lock under xss-lock, swaylock)
// neither set it nor send Unlock, so such a lock ends no later than this; the saver it
// ended stays ended, and the next one waits a whole timeout from then.
gboolean LockUnconfirmed(gpointer data)
{
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    watch->lockUnconfirmed = 0;
    if (watch->lockRequested && !watch->lockedHint) {
        watch->lockRequested = false;
        Note(watch,
             "the session's lock was never confirmed by its LockedHint within %u s: "
             "no longer held back by it",
             kLockConfirmS);
        Update(watch);
    }
    return G_SOURCE_REMOVE;
}

void SessionSignal(GDBusProxy*, const char*, const char* name, GVariant*, gpointer data)
{
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    StopLockTimer(watch);
    if (std::strcmp(name, "Lock") == 0) {
        watch->lockRequested = true;
        // Milliseconds, not g_timeout_add_seconds: that one rounds its deadline to a whole
        // second and can fire up to a quarter of a second early.
        watch->lockUnconfirmed = g_timeout_add(kLockConfirmS * 1000u, LockUnconfirmed, watch);
    } else if (std::strcmp(name, "Unlock") == 0) {
        watch->lockRequested = false;
    } else {
        return;
    }
    Update(watch);
}

void LookUpSession(SessionWatch* watch, int32_t from);

void NextLookup(SessionWatch* watch, const char* why)
{
    std::snprintf(watch->lookupError, sizeof watch->lookupError, "%s", why);
    LookUpSession(watch, watch->lookup + 1);
}

void SessionProxyReady(GObject*, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
    if (proxy == nullptr && Cancelled(error)) {
        g_error_free(error);
        return;
    }
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    if (proxy == nullptr) {
        NextLookup(watch, error->message);
        g_error_free(error);
        return;
    }
    // A path logind answered with but serves no session at (or it went meanwhile).
    GVariant* id = Cached(proxy, "Id", G_VARIANT_TYPE_STRING);
    if (id == nullptr) {
        char why[256];
        std::snprintf(why, sizeof why, "no session at %s", g_dbus_proxy_get_object_path(proxy));
        g_object_unref(proxy);
        NextLookup(watch, why);
        return;
    }
    watch->lookup = LookupCount;
    watch->session = proxy;
    g_signal_connect(proxy, "g-signal", G_CALLBACK(SessionSignal), watch);
    g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(PropertiesChanged), watch);
    Note(watch,
         "following logind: session %s (its lock and whether it is in front), sleep, idle "
         "inhibitor locks",
         g_variant_get_string(id, nullptr));
    g_variant_unref(id);
    Update(watch);
}

void SessionFound(GObject* source, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GVariant* answer = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &error);
    if (answer == nullptr && Cancelled(error)) {
        g_error_free(error);
        return;
    }
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    if (answer == nullptr) {
        NextLookup(watch, error->message);
        g_error_free(error);
        return;
    }
    if (!g_variant_is_of_type(answer, G_VARIANT_TYPE("(o)"))) {
        g_variant_unref(answer);
        NextLookup(watch, "an answer of another type");
        return;
    }
    const char* path = nullptr;
    g_variant_get(answer, "(&o)", &path);
    g_dbus_proxy_new(watch->system, kProxyFlags, nullptr, kLogindName, path, kSessionInterface,
                     watch->cancellable, SessionProxyReady, watch);
    g_variant_unref(answer);
}

// Asks for the session the lookup `from` or a later one finds.
void LookUpSession(SessionWatch* watch, int32_t from)
{
    for (int32_t step = from; step < LookupCount; ++step) {
        const char* method = "GetSession";
        GVariant* arguments = nullptr;
        if (step == LookupNamed) {
            const char* id = std::getenv("XDG_SESSION_ID");
            if (id == nullptr || id[0] == '\0') continue;
            arguments = g_variant_new("(s)", id);
        } else if (step == LookupByPid) {
            method = "GetSessionByPID";
            arguments = g_variant_new("(u)", static_cast<guint32>(getpid()));
        } else {
            arguments = g_variant_new("(s)", "auto");
        }
        watch->lookup = step;
        g_dbus_proxy_call(watch->manager, method, arguments, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                          watch->cancellable, SessionFound, watch);
        return;
    }
    watch->lookup = LookupCount;
    Note(watch,
         "logind knows no session of this process (%s): its lock and whether it is in front "
         "are not followed",
         watch->lookupError);
}

// --- logind: the manager ---------------------------------------------------------------

void ManagerSignal(GDBusProxy*, const char*, const char* name, GVariant* parameters, gpointer data)
{
    if (std::strcmp(name, "PrepareForSleep") != 0 ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
        return;
    }
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    gboolean start = FALSE;
    g_variant_get(parameters, "(b)", &start);
    watch->asleep = start;
    Update(watch);
}

bool HasOwner(GDBusProxy* proxy)
{
    char* owner = g_dbus_proxy_get_name_owner(proxy);
    g_free(owner);
    return owner != nullptr;
}

void LogindOwnerChanged(GObject*, GParamSpec*, gpointer data)
{
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    // A logind that ended or started anew may have missed telling the end of a sleep.
    watch->asleep = CachedBool(watch->manager, "PreparingForSleep", false);
    if (HasOwner(watch->manager) && watch->session == nullptr && watch->lookup == LookupCount) {
        LookUpSession(watch, LookupNamed);
    }
    Update(watch);
}

void ManagerReady(GObject*, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
    if (proxy == nullptr && Cancelled(error)) {
        g_error_free(error);
        return;
    }
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    if (proxy == nullptr) {
        Note(watch, "cannot follow logind (%s)", error->message);
        g_error_free(error);
        return;
    }
    watch->manager = proxy;
    g_signal_connect(proxy, "g-signal", G_CALLBACK(ManagerSignal), watch);
    g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(PropertiesChanged), watch);
    g_signal_connect(proxy, "notify::g-name-owner", G_CALLBACK(LogindOwnerChanged), watch);
    if (!HasOwner(proxy)) {
        Note(watch,
             "logind is not on the system bus: its locks, sleep and idle inhibitor locks "
             "are not followed");
        return;
    }
    watch->asleep = CachedBool(proxy, "PreparingForSleep", false);
    LookUpSession(watch, LookupNamed);
    Update(watch);
}

void SystemBusReady(GObject*, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (bus == nullptr && Cancelled(error)) {
        g_error_free(error);
        return;
    }
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    if (bus == nullptr) {
        Note(watch,
             "no system bus (%s): logind's locks, sleep and idle inhibitor locks are not "
             "followed",
             error->message);
        g_error_free(error);
        return;
    }
    watch->system = bus;
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_dbus_proxy_new(bus, kProxyFlags, nullptr, kLogindName, kLogindPath, kManagerInterface,
                     watch->cancellable, ManagerReady, watch);
}

// --- GNOME's session manager -----------------------------------------------------------

void GnomeAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GVariant* answer = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &error);
    if (answer == nullptr && Cancelled(error)) {
        g_error_free(error);
        return;
    }
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    --watch->gnomeAsked;
    gboolean inhibited = FALSE;
    if (answer != nullptr && g_variant_is_of_type(answer, G_VARIANT_TYPE("(b)"))) {
        g_variant_get(answer, "(b)", &inhibited);
    }
    if (answer != nullptr) g_variant_unref(answer);
    if (error != nullptr) g_error_free(error);
    if (watch->gnomeAsked > 0) return;  // a later question is on its way
    watch->gnomeInhibited = inhibited;
    Update(watch);
}

// Asks again whether idle is inhibited, after any sign that it may have changed.
void AskGnome(SessionWatch* watch)
{
    if (!HasOwner(watch->gnome)) {
        watch->gnomeInhibited = false;
        Update(watch);
        return;
    }
    ++watch->gnomeAsked;
    g_dbus_proxy_call(watch->gnome, "IsInhibited", g_variant_new("(u)", kGnomeInhibitIdle),
                      G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, watch->cancellable, GnomeAnswered,
                      watch);
}

void GnomeSignal(GDBusProxy*, const char*, const char* name, GVariant*, gpointer data)
{
    if (std::strcmp(name, "InhibitorAdded") == 0 || std::strcmp(name, "InhibitorRemoved") == 0) {
        AskGnome(static_cast<SessionWatch*>(data));
    }
}

void GnomeOwnerChanged(GObject*, GParamSpec*, gpointer data)
{
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    if (HasOwner(watch->gnome)) Note(watch, "following GNOME's session manager: idle inhibitors");
    AskGnome(watch);
}

void GnomeReady(GObject*, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
    if (proxy == nullptr) {  // cancelled, or refused: GNOME's inhibitors stay unknown
        g_error_free(error);
        return;
    }
    SessionWatch* watch = static_cast<SessionWatch*>(data);
    watch->gnome = proxy;
    g_signal_connect(proxy, "g-signal", G_CALLBACK(GnomeSignal), watch);
    g_signal_connect(proxy, "notify::g-name-owner", G_CALLBACK(GnomeOwnerChanged), watch);
    if (HasOwner(proxy)) GnomeOwnerChanged(nullptr, nullptr, watch);
}

}  // namespace

int32_t OpenSessionWatch(SessionWatch** made, const SessionCallbacks* callbacks,
                         const SessionBus* sessionBus)
{
    SessionWatch* watch = new (std::nothrow) SessionWatch{};
    if (watch == nullptr) return 1;
    watch->callbacks = *callbacks;
    watch->cancellable = g_cancellable_new();
    watch->lookup = LookupCount;
    g_bus_get(G_BUS_TYPE_SYSTEM, watch->cancellable, SystemBusReady, watch);
    if (sessionBus->connection != nullptr) {  // else no GNOME here
        // Its signals tell each change of its inhibitors; IsInhibited what they add up to.
        const GDBusProxyFlags flags = static_cast<GDBusProxyFlags>(
            G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START | G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES);
        g_dbus_proxy_new(sessionBus->connection, flags, nullptr, kGnomeName, kGnomePath, kGnomeName,
                         watch->cancellable, GnomeReady, watch);
    }
    *made = watch;
    return 0;
}

SessionState SessionWatchState(const SessionWatch* watch) { return watch->told; }

void CloseSessionWatch(SessionWatch* watch)
{
    StopLockTimer(watch);
    g_cancellable_cancel(watch->cancellable);
    for (GDBusProxy* proxy : {watch->manager, watch->session, watch->gnome}) {
        if (proxy == nullptr) continue;
        g_signal_handlers_disconnect_by_data(proxy, watch);
        g_object_unref(proxy);
    }
    if (watch->system != nullptr) g_object_unref(watch->system);
    g_object_unref(watch->cancellable);
    delete watch;
}

const char* SessionHoldsSaver(const SessionState& state, bool* ends)
{
    *ends = true;
    if (state.locked) return "the session is locked";
    if (state.asleep) return "the machine is going to sleep";
    if (state.inactive) return "another session is in front";
    *ends = false;
    if (state.idleBlocked) return "logind holds an idle inhibitor lock";
    if (state.idleInhibited) return "an application inhibits idle (GNOME's session manager)";
    return nullptr;
}

bool InhibitsIdle(const char* what)
{
    while (true) {
        const size_t length = std::strcspn(what, ":");
        if (length == 4 && std::strncmp(what, "idle", 4) == 0) return true;
        if (what[length] == '\0') return false;
        what += length + 1;
    }
}
