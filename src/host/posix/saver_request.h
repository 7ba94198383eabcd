// The request record: what the program's main hands to a display host once it has chosen
// the mode, the same for the X11 and the Wayland host.
#pragma once

#include <cstdint>

#include "settings/settings_overrides.h"

enum SaverWindowKind : int32_t {
    SaverWindowFullScreen = 0,  // -s: covers the screen, closes on input
    SaverWindowPreview = 1,     // -p/-l WINDOW: a child filling the window, ends with it
    SaverWindowStandalone = 2,  // -window: an ordinary window of its own
    SaverWindowHackRoot = 3,    // -root: $XSCREENSAVER_WINDOW, else the root window
    SaverWindowHackGiven = 4,   // -window-id WINDOW: into that window
};

struct SaverRequest {
    SaverWindowKind kind;
    uint32_t window;              // the preview's parent or the -window-id window
    SettingsOverrides overrides;  // laid over the settings for this run only
    uint32_t frameIntervalUs;     // -delay, else kDefaultFramePeriodUs: the ticks' period
    bool frameIntervalGiven;      // -delay was given: every tick draws, whatever the power
    bool showFrameRate;           // -fps: the frame rate drawn in a corner
    const char* displayName;      // -display NAME, or null for $DISPLAY
    // Called by the host once it knows the size it draws at (the largest output's, for
    // several; 0 by 0 when unknown) and before it loads any GL, with what a pixel of its
    // frames takes (renderer_room.h); may be null.
    void (*prepareRenderer)(const Settings* settings, int32_t width, int32_t height,
                            uint32_t bytesPerPixel);
};

// Whether the kind is one of XScreenSaver's hack modes, whose settings start from the
// defaults (the store belongs to the saver's own modes and the dialog).
inline bool IsHackKind(SaverWindowKind kind)
{
    return kind == SaverWindowHackRoot || kind == SaverWindowHackGiven;
}
