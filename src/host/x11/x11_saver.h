// The X11 host's entry from the program's main (src/program): the saver in the window of
// the requested mode.
#pragma once

#include "host/posix/saver_request.h"
#include "settings/settings.h"

// Runs the saver as requested with the request's settings (request_settings.h), the
// signal handlers already installed (signals.h); returns the exit status.
int RunX11Saver(const SaverRequest* request, const Settings* settings);
