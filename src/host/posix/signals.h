// SIGTERM, SIGINT and SIGHUP end every mode with status 0: the handler notes the signal
// and wakes the loop through a pipe, and the loop ends. Whatever the process is blocked
// in (a display that stopped answering holds Xlib, EGL or GTK in a read), it still ends
// within half a second of the signal: a watchdog timer, armed by the handler, writes one
// line and the frame report and exits without the clean-up that would wait on the peer.
//
// A call that has no timeout of its own (XOpenDisplay, gtk_init) runs under a deadline:
// a peer that accepts the connection and never answers ends the process with status 1
// after a line of the caller's, instead of holding it for ever.
#pragma once

#include <cstdint>

// How long a display may take to answer the opening of a connection.
constexpr uint32_t kPeerDeadlineMs = 5000;

// Installs the handlers (before any display is opened, so that a signal during the
// start-up is not lost). Returns 0, or 1 on failure. Calling it again does no harm.
int32_t InstallSignalHandlers();
// Whether one of those signals has come.
bool SignalArrived();
// The read end of the wake-up pipe, readable once a signal has come; -1 before
// InstallSignalHandlers.
int SignalWakeFd();

// Until EndDeadline, kPeerDeadlineMs from now end the process with status 1 after
// `line` (copied; the program's name is put before it). Needs the handlers installed.
void BeginDeadline(const char* line);
void EndDeadline();
