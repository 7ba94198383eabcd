// Grabbing and releasing the keyboard and the pointer for the full screen.
#include "host/x11/screen_grab.h"

#include <cerrno>
#include <ctime>

#include "host/posix/log_line.h"
#include "host/posix/signals.h"
#include "host/x11/x11_window.h"

namespace {

// ms must stay below 1000, because tv_nsec may not reach a full second; 50 gives 50,000,000. An
// interrupted nanosleep leaves the remaining time in pause, so the loop sleeps only the rest.
void SleepMilliseconds(long ms)
{
    timespec pause{0, ms * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace

// Clears the whole struct and sets the display that GrabScreenInput reads, so it has to run first,
// and not while a grab is held, which would be forgotten.
void RememberPointerStart(ScreenGrab* grab, Display* display, int screen)
{
    *grab = ScreenGrab{};
    grab->display = display;
    Window rootReturn, childReturn;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    // False when the pointer is on another screen of the display.
    grab->startKnown = XQueryPointer(display, RootWindow(display, screen), &rootReturn,
                                     &childReturn, &rootX, &rootY, &winX, &winY, &mask) != 0;
    grab->startX = rootX;
    grab->startY = rootY;
}

bool GrabScreenInput(ScreenGrab* grab, int screen)
{
    Display* display = grab->display;
    Window root = RootWindow(display, screen);
    grab->blankCursor = CreateBlankCursor(display, root);
    // Up to 20 attempts with 19 pauses of 50 ms between them, about 950 ms. A grab already won is
    // kept while the other is retried, and a signal stops further attempts.
    for (int attempt = 0; attempt < 20 && !(grab->keyboard && grab->pointer) && !SignalArrived();
         ++attempt) {
        if (attempt > 0) SleepMilliseconds(50);
        if (!grab->keyboard) {
            grab->keyboard = XGrabKeyboard(display, root, True, GrabModeAsync, GrabModeAsync,
                                           CurrentTime) == GrabSuccess;
        }
        if (!grab->pointer) {
            unsigned int mask = ButtonPressMask | PointerMotionMask;
            grab->pointer = XGrabPointer(display, root, True, mask, GrabModeAsync, GrabModeAsync,
                                         None, grab->blankCursor, CurrentTime) == GrabSuccess;
        }
    }
    if (grab->keyboard && grab->pointer) return true;
    // A locker that holds the input is in charge of the screen: the saver shows nothing
    // over it and leaves it the input it has.
    if (!SignalArrived()) {
        const char* held = !grab->keyboard && !grab->pointer ? "keyboard and the pointer"
                           : !grab->keyboard                 ? "keyboard"
                                                             : "pointer";
        LogLine("another client holds the %s (a screen locker?): the saver stands aside", held);
    }
    // Gives back whichever grab was won and clears the display too, so another try needs
    // RememberPointerStart again.
    ReleaseScreenInput(grab);
    return false;
}

// Frees only what is held, then zeroes the struct; a second call finds a null display and returns.
void ReleaseScreenInput(ScreenGrab* grab)
{
    Display* display = grab->display;
    if (display == nullptr) return;
    if (grab->keyboard) XUngrabKeyboard(display, CurrentTime);
    if (grab->pointer) XUngrabPointer(display, CurrentTime);
    if (grab->blankCursor != None) XFreeCursor(display, grab->blankCursor);
    *grab = ScreenGrab{};
}
