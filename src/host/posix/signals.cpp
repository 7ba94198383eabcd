// The signal handlers: a flag and one byte into a non-blocking pipe, and the one timer
// that both the watchdog after a signal and the connection deadline run on.
#include "host/posix/signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "host/posix/frame_statistics.h"
#include "host/posix/log_line.h"
#include "host/posix/monotonic_clock.h"

namespace {

// How long the loop has to end by itself after a signal.
constexpr uint64_t kWatchdogNs = 500000000u;

int gSignalPipe[2] = {-1, -1};
volatile sig_atomic_t gSignalled = 0;
volatile sig_atomic_t gDeadlineActive = 0;
timer_t gTimer{};
bool gHaveTimer = false;
char gDeadlineLine[512];

// timer_settime is async-signal-safe; 0 disarms.
void ArmTimer(uint64_t ns)
{
    if (!gHaveTimer) return;
    itimerspec due{};
    due.it_value = TimespecOfNs(ns);  // plain arithmetic: safe in a handler
    timer_settime(gTimer, 0, &due, nullptr);
}

void NoteSignal(int)
{
    int saved = errno;
    if (gSignalled == 0) ArmTimer(kWatchdogNs);  // the first signal sets the time
    gSignalled = 1;
    char byte = 1;
    ssize_t ignored = write(gSignalPipe[1], &byte, 1);  // wakes the loop's poll
    (void)ignored;
    errno = saved;
}

// The timer ran out: the loop did not end after a signal, or the peer did not answer.
void EndAtOnce(int)
{
    if (gSignalled != 0) {
        LogLineSafely("the display does not answer; ended by the signal without waiting for it");
        ReportWatchedFrameStatistics();
        _exit(0);
    }
    if (gDeadlineActive != 0) {
        LogLineSafely(gDeadlineLine);
        _exit(1);
    }
}

int32_t Handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int blocked : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) sigaddset(&action.sa_mask, blocked);
    return sigaction(signal, &action, nullptr) == 0 ? 0 : 1;
}

}  // namespace

int32_t InstallSignalHandlers()
{
    if (gSignalPipe[0] < 0 && pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    if (!gHaveTimer) {
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGALRM;
        if (timer_create(CLOCK_MONOTONIC, &event, &gTimer) != 0) return 1;
        gHaveTimer = true;
    }
    if (Handle(SIGALRM, EndAtOnce) != 0) return 1;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (Handle(signal, NoteSignal) != 0) return 1;
    }
    return 0;
}

bool SignalArrived() { return gSignalled != 0; }

int SignalWakeFd() { return gSignalPipe[0]; }

void BeginDeadline(const char* line)
{
    size_t used = 0;
    for (; line[used] != '\0' && used < sizeof gDeadlineLine - 1; ++used) {
        gDeadlineLine[used] = line[used];
    }
    gDeadlineLine[used] = '\0';
    gDeadlineActive = 1;
    if (gSignalled == 0) ArmTimer(uint64_t{kPeerDeadlineMs} * 1000000u);
}

void EndDeadline()
{
    gDeadlineActive = 0;
    ArmTimer(0);
    // A signal between the two lines above found the timer armed and left it so; the
    // disarming took its watchdog away, so it is armed again.
    if (gSignalled != 0) ArmTimer(kWatchdogNs);
}
