// SIGTERM, SIGINT and SIGHUP end every mode of the saver cleanly, with status 0: the
// handler only notes the signal and wakes the loop through a pipe, and the loop ends.
#pragma once

#include <cstdint>

// Installs the handlers (first thing, so that a signal during the start-up is not
// lost). Returns 0, or 1 on failure.
int32_t InstallSignalHandlers();
// Whether one of those signals has come.
bool SignalArrived();
// The read end of the wake-up pipe, readable once a signal has come; -1 before
// InstallSignalHandlers.
int SignalWakeFd();
