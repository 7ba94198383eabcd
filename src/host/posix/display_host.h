// What the program's main hands to a display host once it has chosen the mode, and the
// display hosts' entries. Each entry is defined by its host's folder (src/host/x11,
// src/host/wayland) and bound at link time; the hosts never include each other.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "settings/settings_overrides.h"

enum SaverWindowKind : int32_t {
    SaverWindowFullScreen = 0,  // -s: covers the screen, closes on input
    SaverWindowPreview = 1,     // -p/-l WINDOW: a child filling the window, ends with it
    SaverWindowStandalone = 2,  // -window: an ordinary window of its own
    SaverWindowHackRoot = 3,    // -root: $XSCREENSAVER_WINDOW, else the root window
    SaverWindowHackGiven = 4,   // -window-id WINDOW: into that window
};

constexpr uint32_t kDefaultFrameIntervalUs = 10000;

struct SaverRequest {
    SaverWindowKind kind;
    uint32_t window;              // the preview's parent or the -window-id window
    SettingsOverrides overrides;  // laid over the settings for this run only
    uint32_t frameIntervalUs;     // -delay: the frame timer's interval
    bool frameIntervalGiven;      // -delay was given: the interval stays as it is
    bool showFrameRate;           // -fps: the frame rate drawn in a corner
    const char* displayName;      // -display NAME, or null for $DISPLAY
};

// Whether the kind is one of XScreenSaver's hack modes, whose settings start from the
// defaults (the store belongs to the saver's own modes and the dialog).
inline bool IsHackKind(SaverWindowKind kind)
{
    return kind == SaverWindowHackRoot || kind == SaverWindowHackGiven;
}

// X11: takes XScreenSaver's option words out of argv (keeping the rest in order,
// argv[*argc] set to null) into the request. Returns 0, or 1 after one error line.
int32_t TakeX11Options(int32_t* argc, char** argv, SaverRequest* request);
// X11: runs the saver as requested with the request's settings (request_settings.h),
// the signal handlers already installed (signals.h); returns the exit status.
int RunX11Saver(const SaverRequest* request, const Settings* settings);

// Wayland (src/host/wayland): whether $WAYLAND_DISPLAY names a compositor that answers.
bool WaylandCompositorAnswers();
// Wayland: the full-screen saver (the only kind it has) on every output, with the
// request's settings (the store and its overrides), interval and -fps, the signal
// handlers already installed; returns the exit status.
int RunWaylandSaver(const SaverRequest* request, const Settings* settings);
