// The one way the C++ tests start a private X server: Xvfb on a display it picks itself
// (-displayfd), one screen of the given size at 24 bits, a black root window (-br) so
// that only what is drawn lights up, no TCP; its own messages go to /dev/null.
#pragma once

#include <sys/types.h>

#include <string>

struct XvfbProcess {
    pid_t pid;
    std::string display;  // ":N"
};

// Returns true once the server reports its display; false (said on stderr) when it
// does not come up within 20 seconds.
bool StartXvfbProcess(XvfbProcess* server, int width, int height);
// Ends the server with SIGTERM and waits for it.
void StopXvfbProcess(XvfbProcess* server);
