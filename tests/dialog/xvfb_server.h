// A private X server for the dialog tests: Xvfb on a free display (-displayfd), with
// DISPLAY pointing at it until it is stopped.
#pragma once

#include <sys/types.h>

struct XvfbServer {
    pid_t pid;
    int display;
};

// Returns 0, or 1 when the server did not come up.
int StartXvfb(XvfbServer* server);
void StopXvfb(XvfbServer* server);
