// The saver's one thread: X events turned into saver-window messages, the 10 ms frame
// timer on a fixed schedule, the closing rules, and the signals that end the saver.
#pragma once

#include <cstdint>

#include "host/x11/x11_saver_window.h"
#include "settings/settings_overrides.h"

// Pointer motion farther than this from the start position (in either direction)
// closes the full-screen saver; smaller moves are jitter.
constexpr int32_t kMotionCloseThreshold = 5;

// Messages for X events the core has no number for; they reach DefaultSaverProc with
// the XEvent in lParam.
constexpr uint32_t kX11MessageOtherEvent = 0x8000;

// SIGTERM, SIGINT and SIGHUP make the loop end cleanly. Returns 0, or 1 on failure.
int32_t InstallSignalHandlers();
// Whether one of those signals has come; the start-up stops waiting when it has.
bool SignalArrived();
// First tick one interval from now, then every interval after it.
void StartFrameTimer(X11SaverWindow* host, uint32_t timerId, uint32_t intervalMs);
// The closing rules of each window kind; 0 for every message.
intptr_t DefaultSaverProc(X11SaverWindow* host, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Serves the X connection and the timer until the saver closes.
void RunSaverLoop(X11SaverWindow* host);
// The saver window's life on the loop: the stored settings with the overrides laid
// over them, the context, the core's creation, frames until the saver closes, the
// core's destruction, the context's release, then the frame report when
// GLIMMERWING_FRAME_REPORT is 1.
void RunSaverWindow(X11SaverWindow* host, const SettingsOverrides* overrides);
// One line on stderr: frames, seconds, frames per second and CPU milliseconds per frame
// between the start of the first frame and the end of the last.
void ReportFrameStatistics(const X11SaverWindow* host);
