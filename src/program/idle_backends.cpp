// The order of the idle backends and the lines of the cases without one.
#include "program/idle_backends.h"

#include <cstdio>
#include <cstring>

#include "host/posix/mutter_idle.h"
#include "host/wayland/wayland_idle.h"
#include "host/wayland/wayland_saver.h"
#include "host/x11/x11_idle.h"
#include "host/x11/xscreensaver_daemon.h"

namespace {

struct IdleBackendRow {
    const IdleBackend* backend;
    const char* desktop;  // for the line of the case without any
    // Tried only where no Wayland compositor answers: under one, $DISPLAY is Xwayland,
    // whose idle time counts the input of X clients alone.
    bool x11Session;
};

// The order: a Wayland compositor's own idle protocol first, then GNOME's idle monitor
// on the session bus (mutter offers no protocol), then X11.
const IdleBackendRow kIdleBackendRows[] = {
    {&kExtIdleNotifierBackend, "Wayland", false},
    {&kKdeIdleBackend, "Wayland", false},
    {&kMutterIdleBackend, "GNOME", false},
    {&kX11IdleBackend, "X11", true},
};

void Append(char* line, size_t size, const char* text)
{
    size_t used = std::strlen(line);
    if (used < size) std::snprintf(line + used, size - used, "%s", text);
}

}  // namespace

IdleChoice ChooseIdleBackend(const IdleCallbacks* callbacks, const SessionBus* sessionBus,
                             IdleBackendChoice* choice)
{
    choice->backend = nullptr;
    choice->watch = nullptr;
    choice->line[0] = '\0';
    bool waylandSession = WaylandCompositorAnswers();
    if (!waylandSession && XScreenSaverDaemonRuns()) {
        DescribeXScreenSaverDaemon(false, choice->line, sizeof choice->line);
        return IdleChoiceStandAside;
    }

    // Room left in the line for the words around it.
    char missing[sizeof choice->line - 256] = "";
    // The row before's words: both Wayland rows may lack the same (no WAYLAND_DISPLAY).
    char previous[512 + 16] = "";
    for (const IdleBackendRow& row : kIdleBackendRows) {
        char reason[512] = "";
        if (row.x11Session && waylandSession) {
            std::snprintf(reason, sizeof reason,
                          "skipped under a Wayland compositor: an X display there (Xwayland) "
                          "sees no input given to Wayland windows");
        } else if (row.backend->open(&choice->watch, callbacks, sessionBus, reason,
                                     sizeof reason) == 0) {
            choice->backend = row.backend;
            return IdleChoiceOpened;
        }
        char said[sizeof previous];
        std::snprintf(said, sizeof said, "%s: %s", row.desktop, reason);
        if (std::strcmp(said, previous) == 0) continue;
        std::memcpy(previous, said, sizeof previous);
        Append(missing, sizeof missing, missing[0] != '\0' ? "; " : "");
        Append(missing, sizeof missing, said);
    }
    std::snprintf(choice->line, sizeof choice->line,
                  "nothing here tells when the session is idle (%s); run \"glimmerwing -s\" by "
                  "hand, from a keyboard shortcut or from the desktop's own idle hook",
                  missing);
    return IdleChoiceNone;
}
