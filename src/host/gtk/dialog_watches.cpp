// The configuration dialog's watches: the display's opening within a deadline, a lost X
// server or Wayland compositor said in the dialog's own words, and the signal pipe that
// ends the dialog like Cancel.
#include "host/gtk/dialog_watches.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host/gtk/config_dialog_gtk.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/signals.h"

namespace {

// GDK's own handler of a lost X connection ends the process without a word of ours.
[[noreturn]] int LoseXConnection(Display*)
{
    LogLine("lost the connection to the X server; the settings dialog closed, nothing stored");
    _exit(1);
}

void WatchXConnection()
{
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        XSetIOErrorHandler(LoseXConnection);
    }
}

// GDK's Wayland backend ends the process on a lost compositor after a message of its
// own ("Error reading events from display: ...", "Lost connection to Wayland
// compositor."); the dialog says it in its own words instead, as for X. GDK logs it
// structured, so the hook is the log's writer.
GLogWriterOutput SayLostCompositor(GLogLevelFlags level, const GLogField* fields, gsize count,
                                   gpointer data)
{
    const char* domain = nullptr;
    const char* message = nullptr;
    for (gsize i = 0; i < count; ++i) {
        if (fields[i].length >= 0) continue;  // text fields only
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) {
            domain = static_cast<const char*>(fields[i].value);
        } else if (std::strcmp(fields[i].key, "MESSAGE") == 0) {
            message = static_cast<const char*>(fields[i].value);
        }
    }
    GdkDisplay* display = gdk_display_get_default();
    bool wayland = display != nullptr && !GDK_IS_X11_DISPLAY(display);
    if (wayland && domain != nullptr && std::strcmp(domain, "Gdk") == 0 && message != nullptr &&
        (std::strstr(message, "display") != nullptr ||
         std::strstr(message, "compositor") != nullptr)) {
        LogLine(
            "lost the connection to the Wayland compositor; the settings dialog closed, "
            "nothing stored");
        _exit(1);
    }
    return g_log_writer_default(level, fields, count, data);
}

void WatchWaylandConnection()
{
    static bool watching = false;  // the writer can be set once a process
    if (!watching) g_log_set_writer_func(SayLostCompositor, nullptr, nullptr);
    watching = true;
}

// The deadline's line: gtk_init waits for ever on a display that accepts the connection
// and never answers.
void WriteMuteDisplayLine(char* line, size_t size)
{
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    const char* x11 = g_getenv("DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0') {
        std::snprintf(line, size,
                      "cannot open a display for the settings dialog: \"%s\" does not answer",
                      QuoteArgument(wayland).text);
    } else {
        std::snprintf(line, size,
                      "cannot open display \"%s\" for the settings dialog: it does not answer",
                      x11 != nullptr ? QuoteArgument(x11).text : "");
    }
}

// Without any display, the user may have wanted the saver rather than the dialog that
// the bare command opens: the line says how to run it.
void SayNoDisplay()
{
    const char* display = g_getenv("DISPLAY");
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    if (display == nullptr && (wayland == nullptr || wayland[0] == '\0')) {
        LogLine(
            "cannot open a display for the settings dialog: neither WAYLAND_DISPLAY nor "
            "DISPLAY is set; to run the saver: glimmerwing -s (full screen) or glimmerwing "
            "-window");
    } else if (display == nullptr) {
        LogLine("cannot open a display for the settings dialog: DISPLAY is not set");
    } else {
        LogLine("cannot open display \"%s\" for the settings dialog", QuoteArgument(display).text);
    }
}

// The signal pipe became readable. The pipe stays readable, so the watch ends here.
gboolean CancelOnSignal(gint, GIOCondition, gpointer data)
{
    ConfigDialog* dialog = static_cast<ConfigDialog*>(data);
    CancelConfigDialog(dialog);
    dialog->signalWatch = 0;  // removed by returning so
    return G_SOURCE_REMOVE;
}

}  // namespace

int32_t ConnectToDisplay()
{
    WatchWaylandConnection();
    char line[512];
    WriteMuteDisplayLine(line, sizeof line);
    BeginDeadline(line);
    bool connected = gtk_init_check(nullptr, nullptr);
    EndDeadline();
    if (!connected) {
        SayNoDisplay();
        return 1;
    }
    WatchXConnection();
    return 0;
}

void CreateSignalWatch(ConfigDialog* dialog)
{
    dialog->signalWatch = g_unix_fd_add(SignalWakeFd(), G_IO_IN, CancelOnSignal, dialog);
}

void DestroySignalWatch(ConfigDialog* dialog)
{
    if (dialog->signalWatch != 0) g_source_remove(dialog->signalWatch);
    dialog->signalWatch = 0;
}
