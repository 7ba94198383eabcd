// The X11 host's entries from the program's main (src/program): XScreenSaver's option
// words, then the saver itself in the window of the requested mode.
#pragma once

#include <cstdint>

#include "host/posix/saver_request.h"
#include "settings/settings.h"

// Takes XScreenSaver's option words out of argv (keeping the rest in order, argv[*argc]
// set to null) into the request. Returns 0, or 1 after one error line.
int32_t TakeX11Options(int32_t* argc, char** argv, SaverRequest* request);
// Runs the saver as requested with the request's settings (request_settings.h), the
// signal handlers already installed (signals.h); returns the exit status.
int RunX11Saver(const SaverRequest* request, const Settings* settings);
