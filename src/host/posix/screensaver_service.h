// org.freedesktop.ScreenSaver served on the session bus where no desktop serves it (sway,
// weston, a plain X11 session), so that the inhibitions of video players and browsers
// keep the launcher's saver away. The name is asked for once and never queued for:
// where GNOME or KDE own it, nothing is taken and their own idle handling honours their
// inhibitions. The interface is exported on /ScreenSaver and /org/freedesktop/ScreenSaver:
// Inhibit(application, reason) -> cookie, UnInhibit(cookie) (the caller's own cookies
// only: any other is refused with an error), GetActive, SimulateUserActivity and the
// signal ActiveChanged. A caller's inhibitions end when its connection to the bus does,
// and both a caller's and all callers' inhibitions are limited in number. Served on the
// launcher's connection to the session bus (session_bus.h), borrowed. Everything is
// asynchronous, on the thread-default GMainContext; a line per decision when verbose.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScreenSaverService;
struct SessionBus;

constexpr uint32_t kMaxInhibitionsPerCaller = 64;
constexpr uint32_t kMaxInhibitions = 1024;

struct ScreenSaverCallbacks {
    // The first inhibition was taken, or the last one ended.
    void (*heldChanged)(void* data);
    // A client called SimulateUserActivity.
    void (*activity)(void* data);
    void* data;
};

// Registers the objects on the session bus's connection and starts asking for the name.
// Returns 0 with *service set; or 1 with a null one where there is no session bus (why
// said when verbose) or no memory. Every function below takes a null service as one that
// holds nothing.
int32_t OpenScreenSaverService(const ScreenSaverCallbacks* callbacks, bool verbose,
                               const SessionBus* sessionBus, ScreenSaverService** service);
// Whether an inhibition is held; if so, the words for the log line about it in why
// ("an inhibition is held (...)").
bool ScreenSaverInhibited(const ScreenSaverService* service, char* why, size_t whySize);
// Whether the saver runs, for GetActive; a change is told by ActiveChanged.
void SetScreenSaverActive(ScreenSaverService* service, bool active);
// Gives the name back, takes the objects off the connection (which stays the launcher's)
// and ends every inhibition, without a callback.
void CloseScreenSaverService(ScreenSaverService* service);
