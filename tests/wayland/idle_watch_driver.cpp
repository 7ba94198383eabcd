// glimmerwing_idle_watch_driver BACKEND: one of the idle launcher's backends, driven line
// by line for the end-to-end tests. BACKEND is the backend's name (ext_idle_notifier_v1,
// org_kde_kwin_idle, org.gnome.Mutter.IdleMonitor). It prints "opened NAME", or
// "refused REASON" and exits 1; then it takes lines on stdin:
//   arm MS    arms the watch for MS milliseconds, answered "armed T"
//   disarm    answered "disarmed T"
//   quit      closes the watch and exits 0 (so does the end of stdin)
// and prints "idled T" for each idled, and "lost T LINE" for a lost connection (then it
// closes the watch and exits 2). T is CLOCK_MONOTONIC in milliseconds, the clock of
// Python's time.monotonic(). As in the launcher, the session bus is connected to first and
// lent to the backend, and everything runs on GLib's default main context.
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/posix/monotonic_clock.h"
#include "host/posix/mutter_idle.h"
#include "host/posix/session_bus.h"
#include "host/wayland/wayland_idle.h"

namespace {

const IdleBackend* const kBackends[] = {&kExtIdleNotifierBackend, &kKdeIdleBackend,
                                        &kMutterIdleBackend};

struct Driver {
    const IdleBackend* backend;
    IdleWatch* watch;
    GMainLoop* loop;
    char line[256];
    size_t lineLength;
    int status;
};

double NowMs() { return static_cast<double>(MonotonicNs()) / 1e6; }

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

void Idled(void*) { Say("idled %.3f\n", NowMs()); }

void Lost(void* data, const char* line)
{
    Driver* driver = static_cast<Driver*>(data);
    Say("lost %.3f %s\n", NowMs(), line);
    driver->status = 2;
    g_main_loop_quit(driver->loop);
}

// One command; false for quit.
bool Run(Driver* driver, const char* command)
{
    unsigned long ms = 0;
    if (std::sscanf(command, "arm %lu", &ms) == 1) {
        driver->backend->arm(driver->watch, static_cast<uint32_t>(ms));
        Say("armed %.3f\n", NowMs());
    } else if (std::strcmp(command, "disarm") == 0) {
        driver->backend->disarm(driver->watch);
        Say("disarmed %.3f\n", NowMs());
    } else if (std::strcmp(command, "quit") == 0) {
        return false;
    } else if (command[0] != '\0') {
        std::fprintf(stderr, "idle_watch_driver: unknown command: %s\n", command);
    }
    return true;
}

gboolean InputReady(gint fd, GIOCondition, gpointer data)
{
    Driver* driver = static_cast<Driver*>(data);
    char chunk[256];
    ssize_t got = read(fd, chunk, sizeof chunk);
    bool going = got > 0;
    for (ssize_t i = 0; i < got && going; ++i) {
        if (chunk[i] != '\n') {
            if (driver->lineLength + 1 < sizeof driver->line) {
                driver->line[driver->lineLength++] = chunk[i];
            }
            continue;
        }
        driver->line[driver->lineLength] = '\0';
        driver->lineLength = 0;
        going = Run(driver, driver->line);
    }
    if (going) return G_SOURCE_CONTINUE;
    g_main_loop_quit(driver->loop);
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv)
{
    Driver driver{};
    for (const IdleBackend* backend : kBackends) {
        if (argc == 2 && std::strcmp(argv[1], backend->name) == 0) driver.backend = backend;
    }
    if (driver.backend == nullptr) {
        std::fprintf(stderr, "usage: glimmerwing_idle_watch_driver BACKEND\n");
        return 255;
    }
    IdleCallbacks callbacks = {Idled, Lost, nullptr, &driver};  // no Wayland backend is supplanted
    static SessionBus sessionBus{};
    OpenSessionBus(&sessionBus);
    char reason[512] = "";
    if (driver.backend->open(&driver.watch, &callbacks, &sessionBus, reason, sizeof reason) != 0) {
        Say("refused %s\n", reason);
        CloseSessionBus(&sessionBus);
        return 1;
    }
    Say("opened %s\n", driver.backend->name);
    driver.loop = g_main_loop_new(nullptr, FALSE);
    guint input = g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
                                InputReady, &driver);
    g_main_loop_run(driver.loop);
    if (driver.status != 0) g_source_remove(input);  // still attached after a loss
    driver.backend->close(driver.watch);
    // Answers still on their way see the close and free what they held.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    g_main_loop_unref(driver.loop);
    CloseSessionBus(&sessionBus);
    return driver.status;
}
