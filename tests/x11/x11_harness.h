// What the end-to-end tests of the saver need around it: a private Xvfb, the saver and
// xdotool run as child processes, and pixels read back from the server.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct XvfbServer {
    pid_t pid;
    std::string display;  // ":N"
    Display* connection;  // the test's own client
};

// Starts Xvfb on a free display (-displayfd) with one screen of width by height and a
// black root window.
bool StartXvfb(XvfbServer* server, int width, int height);
void StopXvfb(XvfbServer* server);

struct ChildProcess {
    pid_t pid;
    std::string home;        // a fresh folder, the child's HOME
    std::string stderrPath;  // the child's stderr goes to this file, in home
};

// Runs the program with the given arguments, DISPLAY set to the server's and HOME set
// to a fresh temporary folder (so no user settings are read).
bool SpawnProgram(const XvfbServer& server, const std::string& program,
                  const std::vector<std::string>& args, ChildProcess* child);
// Waits up to timeoutMs; returns true and the exit status (or 128 + signal) if it ended.
bool WaitForExit(ChildProcess* child, int timeoutMs, int* status);
bool IsRunning(const ChildProcess& child);
// Kills the child if it still runs (after a failed expectation) and removes its home.
void ReleaseChild(ChildProcess* child);
std::string ReadStderr(const ChildProcess& child);

// Runs xdotool with the arguments against the server and waits for it.
bool RunXdotool(const XvfbServer& server, const std::vector<std::string>& args);

struct PixelStats {
    int64_t lit;       // pixels with any channel above 16
    int64_t distinct;  // distinct colours, counted up to 16
    int64_t total;
};
// Reads a rectangle of the root window (so children and overlapping windows show).
PixelStats RootRegionStats(Display* display, int x, int y, int width, int height);
// Polls until the region holds lit pixels or timeoutMs passes.
bool WaitForLitRegion(Display* display, int x, int y, int width, int height, int timeoutMs);

// The first mapped top-level window (child of the root) named "Glimmerwing", polled
// up to timeoutMs; None if none appeared.
Window WaitForSaverWindow(Display* display, int timeoutMs);

void SleepMs(int ms);
