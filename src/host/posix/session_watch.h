// What the session says about running a screen saver now, followed over D-Bus for the
// idle launcher: from logind on the system bus, whether this session is locked (its
// Lock until Unlock, or its LockedHint), whether it is the seat's active one, whether the
// machine is going to sleep (PrepareForSleep) and whether an "idle" inhibitor lock is
// held (BlockInhibited); from GNOME's session manager on the session bus, whether an
// application inhibits idle (on the launcher's connection to the session bus,
// session_bus.h, borrowed). Every call is asynchronous, answered on the thread-default
// GMainContext, and no service is ever started for the asking. A part that is missing
// (no bus, no logind, no session of ours, no GNOME) holds nothing back.
#pragma once

#include <cstdint>

// A Lock that no LockedHint confirms within this many seconds holds the saver back no
// longer: lock programs that report neither their lock nor their end would otherwise
// keep every later saver away.
constexpr uint32_t kLockConfirmS = 10;

struct SessionState {
    bool locked;         // Lock came and no Unlock since (at most kLockConfirmS without
                         // LockedHint), or LockedHint is true
    bool asleep;         // PrepareForSleep(true), until PrepareForSleep(false)
    bool inactive;       // the session is not the active one of its seat
    bool idleBlocked;    // BlockInhibited holds "idle"
    bool idleInhibited;  // GNOME's session manager: IsInhibited(idle)
};

struct SessionCallbacks {
    // The state has changed (SessionWatchState tells it).
    void (*changed)(void* data);
    // What is followed, or what is missing and so not followed: a line for -verbose.
    void (*note)(void* data, const char* line);
    void* data;
};

struct SessionWatch;  // the system bus, the services' proxies and what they said
struct SessionBus;

// Starts watching; *watch stays valid until CloseSessionWatch. Returns 0, or 1 when the
// record cannot be allocated (then nothing is followed).
int32_t OpenSessionWatch(SessionWatch** watch, const SessionCallbacks* callbacks,
                         const SessionBus* sessionBus);
// The state as known now: all false until the services have answered.
SessionState SessionWatchState(const SessionWatch* watch);
// Stops every call and subscription and releases the watch.
void CloseSessionWatch(SessionWatch* watch);

// Why no saver may run in this state, as the end of "no saver while ...", or null when
// one may. *ends: a saver that runs must end at once (a lock, sleep, another session in
// front); an inhibitor only keeps the next one from starting.
const char* SessionHoldsSaver(const SessionState& state, bool* ends);

// Whether logind's colon-separated list of what is inhibited ("sleep:idle") holds "idle".
bool InhibitsIdle(const char* what);
