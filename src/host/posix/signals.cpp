// The signal handlers: a flag and one byte into a non-blocking pipe, nothing else.
#include "host/posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

int gSignalPipe[2] = {-1, -1};
volatile sig_atomic_t gSignalled = 0;

void NoteSignal(int)
{
    int saved = errno;
    gSignalled = 1;
    char byte = 1;
    ssize_t ignored = write(gSignalPipe[1], &byte, 1);  // wakes the loop's poll
    (void)ignored;
    errno = saved;
}

}  // namespace

int32_t InstallSignalHandlers()
{
    if (gSignalPipe[0] < 0 && pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigaction(signal, &action, nullptr) != 0) return 1;
    }
    return 0;
}

bool SignalArrived() { return gSignalled != 0; }

int SignalWakeFd() { return gSignalPipe[0]; }
