// Xvfb, child processes and pixel read-back for the end-to-end tests.
#include "x11_harness.h"

#include "xvfb_launcher.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// Gives a test its own X server, runs programs against it and looks at the result. StartXvfb fills
// an XvfbServer: its display name goes into the environment of each child that SpawnProgram or
// RunXdotool starts, and its connection is what a test can hand to the pixel and window functions.
// A spawned child is tracked by its pid, which goes back to 0 once WaitForExit or ReleaseChild has
// reaped it. ReleaseChild also deletes the child's home, so its stderr has to be read before that.
extern char** environ;

namespace {

// mkdtemp replaces the X's in place, hence the writable, null-terminated copy. If it fails the
// result is plain /tmp, which ReleaseChild knows not to delete.
std::string MakeTempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/glimmerwing-e2e-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return "/tmp";
    return buffer.data();
}

// Copies this process's environment without the entries that must not leak in, then adds its own.
// Old entries are dropped rather than followed by new ones, because a lookup usually stops at the
// first match.
std::vector<std::string> ChildEnvironment(const XvfbServer& server, const std::string& home)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The compared lengths include the equals sign, so a variable such as HOMEPAGE is kept.
        if (std::strncmp(*entry, "DISPLAY=", 8) == 0 || std::strncmp(*entry, "HOME=", 5) == 0 ||
            std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) == 0 ||
            std::strncmp(*entry, "XAUTHORITY=", 11) == 0 ||
            std::strncmp(*entry, "WAYLAND_DISPLAY=", 16) ==
                0) {  // -s would go to a desktop's compositor
            continue;
        }
        env.emplace_back(*entry);
    }
    env.push_back("DISPLAY=" + server.display);
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    return env;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the spawn
// call returns. The closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Xlib's default handler ends the process on an error. With this one the failing call just reports
// failure, for example when a window vanishes while WaitForSaverWindow is examining it.
int XErrorsIgnored(Display*, XErrorEvent*) { return 0; }

}  // namespace

void SleepMs(int ms)
{
    // Nanoseconds must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000
    // ns. When a signal interrupts the sleep, nanosleep stores the remainder in pause and the loop
    // sleeps only that.
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

bool StartXvfb(XvfbServer* server, int width, int height)
{
    *server = XvfbServer{};
    XvfbProcess process;
    if (!StartXvfbProcess(&process, width, height)) return false;
    server->pid = process.pid;
    server->display = process.display;
    server->connection = XOpenDisplay(server->display.c_str());
    XSetErrorHandler(XErrorsIgnored);
    // If only the connection failed, pid and display stay set, so StopXvfb can still end the
    // server.
    return server->connection != nullptr;
}

void StopXvfb(XvfbServer* server)
{
    // Closed while the server still runs: XCloseDisplay talks to it, and a lost connection would
    // make Xlib exit the test.
    if (server->connection != nullptr) XCloseDisplay(server->connection);
    XvfbProcess process{server->pid, server->display};
    StopXvfbProcess(&process);
    *server = XvfbServer{};
}

bool SpawnProgram(const XvfbServer& server, const std::string& program,
                  const std::vector<std::string>& args, ChildProcess* child)
{
    *child = ChildProcess{};
    std::string home = MakeTempDir();
    // Stored before the spawn, so ReleaseChild can remove the folder even if the program never
    // starts.
    child->home = home;
    child->stderrPath = home + "/stderr.txt";
    std::vector<std::string> env = ChildEnvironment(server, home);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    // Taken only once the list is complete, since adding strings could move them.
    std::vector<char*> argv = Pointers(all);
    std::vector<char*> envp = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, child->stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int spawned =
        posix_spawn(&child->pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the pid's value is unspecified; 0 keeps IsRunning and ReleaseChild from
    // acting on it.
    if (spawned != 0) child->pid = 0;
    return spawned == 0;
}

bool WaitForExit(ChildProcess* child, int timeoutMs, int* status)
{
    // Looks before it checks the time, so a timeout of 0 still gets one look. With 25 ms it looks
    // at 0, 10, 20 and 30 ms.
    for (int waited = 0;; waited += 10) {
        int raw = 0;
        pid_t done = waitpid(child->pid, &raw, WNOHANG);
        if (done == child->pid) {
            *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            // A reaped pid may be given to another process, so it is forgotten before ReleaseChild
            // could kill it.
            child->pid = 0;
            return true;
        }
        if (waited >= timeoutMs) return false;
        SleepMs(10);
    }
}

bool IsRunning(const ChildProcess& child)
{
    return child.pid > 0 && waitpid(child.pid, nullptr, WNOHANG) == 0;
}

void ReleaseChild(ChildProcess* child)
{
    if (child->pid > 0) {
        kill(child->pid, SIGKILL);
        int status;
        // Reaps the killed child; SIGKILL cannot be caught or blocked, so this wait ends.
        waitpid(child->pid, &status, 0);
        child->pid = 0;
    }
    // Skips MakeTempDir's fallback and a child that has no folder, which also makes a second call
    // harmless.
    if (!child->home.empty() && child->home != "/tmp") {
        std::error_code ignored;
        std::filesystem::remove_all(child->home, ignored);
    }
    child->home.clear();
}

std::string ReadStderr(const ChildProcess& child)
{
    std::ifstream in(child.stderrPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool RunXdotool(const XvfbServer& server, const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = Pointers(all);
    std::vector<std::string> env = ChildEnvironment(server, "/tmp");
    std::vector<char*> envp = Pointers(env);
    pid_t pid;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

PixelStats RootRegionStats(Display* display, int x, int y, int width, int height)
{
    PixelStats stats{};
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // Xlib returns no image if, say, the rectangle leaves the screen. The total of 0 then tells
    // this apart from a black region.
    if (image == nullptr) return stats;
    std::set<unsigned long> colours;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(image, column, row);
            // Expects eight bits per channel with red highest: 0x102030 gives 16, 32 and 48, lit
            // because of green and blue.
            unsigned long r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            if (r > 16 || g > 16 || b > 16) ++stats.lit;
            if (colours.size() < 16) colours.insert(pixel & 0xffffff);
        }
    }
    stats.total = static_cast<int64_t>(width) * height;
    stats.distinct = static_cast<int64_t>(colours.size());
    XDestroyImage(image);
    return stats;
}

bool WaitForLitRegion(Display* display, int x, int y, int width, int height, int timeoutMs)
{
    // Counts only the sleeps, not the time spent reading pixels. A timeout of 250 looks three
    // times, at 0, 100 and 200.
    for (int waited = 0; waited <= timeoutMs; waited += 100) {
        if (RootRegionStats(display, x, y, width, height).lit > 0) return true;
        SleepMs(100);
    }
    return false;
}

Window WaitForSaverWindow(Display* display, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        Window root = DefaultRootWindow(display), parent = None, *children = nullptr;
        unsigned int count = 0;
        Window found = None;
        if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
            // XQueryTree lists children bottom to top, so this walks backwards. Testing before
            // decrementing keeps the unsigned index from wrapping at a count of 0.
            for (unsigned int i = count; i-- > 0 && found == None;) {  // top of the stack first
                XWindowAttributes attributes{};
                char* name = nullptr;
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable &&
                    XFetchName(display, children[i], &name) != 0) {
                    if (std::strcmp(name, "Glimmerwing") == 0) found = children[i];
                    XFree(name);
                }
            }
            if (children != nullptr) XFree(children);
        }
        if (found != None) return found;
        SleepMs(50);
    }
    return None;
}
