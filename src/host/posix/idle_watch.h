// What the idle launcher asks of a desktop: tell it once the user has given no input for
// a timeout. Each desktop answers through its own notifications (a Wayland idle protocol,
// GNOME's idle monitor on the session bus, the X server's screen-saver timer), so the
// launcher sleeps until one comes and never polls. A backend attaches its sources to the
// thread-default GMainContext when it opens and calls back from there.
#pragma once

#include <cstddef>
#include <cstdint>

struct IdleWatch;   // one backend's connection and notifications
struct SessionBus;  // the launcher's connection to the session bus (session_bus.h)

struct IdleCallbacks {
    // The user has given no input for the armed timeout.
    void (*idled)(void* data);
    // The backend's connection is gone (the compositor or the X server ended); line says so.
    void (*lost)(void* data, const char* line);
    // Another screen saver has taken the session over (the XScreenSaver daemon has started
    // on the X display); line says so. Only a backend that can see one arrive calls it.
    void (*supplanted)(void* data, const char* line);
    void* data;
};

struct IdleBackend {
    const char* name;  // what the launcher's one line of choice names, e.g. "ext_idle_notifier_v1"
    // Connects to the session's own service (a backend on the session bus borrows the
    // launcher's connection, sessionBus, and never closes it). Returns 0 with *watch set;
    // or 1 when this desktop does not offer it, with what is missing in reason (the next
    // backend is tried).
    int32_t (*open)(IdleWatch** watch, const IdleCallbacks* callbacks, const SessionBus* sessionBus,
                    char* reason, size_t reasonSize);
    // Starts counting timeoutMs without input from now, dropping whatever was noted or
    // queued before: the next idled comes only after a full timeout from the last input.
    void (*arm)(IdleWatch* watch, uint32_t timeoutMs);
    // As arm, with now counted as input: the idled comes a full timeout from now even in a
    // stretch without input that has already given one (which arm leaves at that, so that
    // a saver ending by itself is not run over and over). For the end of something that
    // held the saver back, and for activity that clients report.
    void (*restart)(IdleWatch* watch, uint32_t timeoutMs);
    // No idled until the next arm (while a saver runs).
    void (*disarm)(IdleWatch* watch);
    void (*close)(IdleWatch* watch);
};
