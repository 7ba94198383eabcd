// The real saver binary in a private Xvfb: full screen (drawing, covering, grabbing,
// closing on input), preview inside a window the test owns, the standalone window, the
// signals, and the errors of the command line.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "x11_harness.h"

namespace {

// Runs the saver binary as a child process against a private X server and judges it from outside,
// by the pixels of the root window, window attributes, exit status and stderr. The fixture holds
// one server and one child. Every test but the command-line one starts the saver through
// StartDrawing, provokes an ending and checks it with ExpectClosesWithZero. A test that runs the
// saver several times has to call ReleaseChild between runs, because the next run reuses the same
// child record.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// Generous for a sanitizer build on a busy machine. The saver closes within a few tens
// of milliseconds of the event; the closing bound only tells "closed" from "did not
// close", so a loaded CI machine cannot turn a scheduling delay into a failure.
constexpr int kStartTimeoutMs = 15000;
constexpr int kCloseTimeoutMs = 5000;

class Saver : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartXvfb(&server, kScreenWidth, kScreenHeight)); }
    // The child goes before the server, so the saver never sees its display vanish. GoogleTest
    // calls this even when SetUp failed, and some tests have released the child already, so both
    // calls must cope with records that hold nothing to end.
    void TearDown() override
    {
        ReleaseChild(&child);
        StopXvfb(&server);
    }

    // Starts the saver and waits for its window and for lit pixels in the given area.
    void StartDrawing(const std::vector<std::string>& args, int x, int y, int width, int height)
    {
        ASSERT_TRUE(SpawnProgram(server, GLIMMERWING_SAVER, args, &child));
        // The root window starts black, and the preview tests' own windows are black too, so a lit
        // pixel in the area can only come from the saver. Seeing one also means its window is
        // mapped.
        ASSERT_TRUE(WaitForLitRegion(server.connection, x, y, width, height, kStartTimeoutMs))
            << "nothing drawn; stderr: " << ReadStderr(child);
    }

    // A child killed by a signal is reported as 128 plus the signal, for example 143 for SIGTERM.
    // A status of 0 therefore shows that the saver handled the signal and left by its normal exit.
    void ExpectClosesWithZero(const char* what)
    {
        int status = -1;
        ASSERT_TRUE(WaitForExit(&child, kCloseTimeoutMs, &status))
            << what << " did not end the saver; stderr: " << ReadStderr(child);
        EXPECT_EQ(status, 0) << what << "; stderr: " << ReadStderr(child);
    }

    // Both records start zeroed. The connection in the server record is the test's own X client,
    // separate from the saver's, which is what makes the grab checks and the foreign windows below
    // meaningful.
    XvfbServer server{};
    ChildProcess child{};
};

TEST_F(Saver, FullScreenCoversTheScreenGrabsInputAndShowsButterflies)
{
    StartDrawing({"-s"}, 0, 0, kScreenWidth, kScreenHeight);
    Display* display = server.connection;
    Window window = WaitForSaverWindow(display, kStartTimeoutMs);
    ASSERT_NE(window, None);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, kScreenWidth);
    EXPECT_EQ(attributes.height, kScreenHeight);
    // An override-redirect window is left alone by window managers, so nothing can move, frame or
    // shrink the full screen.
    EXPECT_TRUE(attributes.override_redirect);

    // Another window raised later is pushed back under the saver.
    Window intruder = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0,
                                          WhitePixel(display, 0));
    XSetWindowAttributes over{};
    over.override_redirect = True;
    XChangeWindowAttributes(display, intruder, CWOverrideRedirect, &over);
    XMapRaised(display, intruder);
    XSync(display, False);
    // The saver raises itself on its next frame; a loaded machine may take a while.
    PixelStats corner{};
    // The intruder is plain white, so while it is on top all 10000 pixels of the corner count as
    // lit. One dark pixel is enough to show that the saver's picture is back above it. The loop
    // polls every 100 ms, for 5 seconds at most.
    for (int waited = 0; waited < 5000; waited += 100) {
        SleepMs(100);
        corner = RootRegionStats(display, 0, 0, 100, 100);
        if (corner.lit < corner.total) break;
    }
    EXPECT_LT(corner.lit, corner.total) << "the white window stayed on top";
    XDestroyWindow(display, intruder);

    // The server answers AlreadyGrabbed only when another client holds the grab, so asking from
    // the test's connection reveals the saver's grabs without its help.
    EXPECT_EQ(XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              AlreadyGrabbed);
    EXPECT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask,
                           GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              AlreadyGrabbed);

    PixelStats stats = RootRegionStats(display, 0, 0, kScreenWidth, kScreenHeight);
    EXPECT_GT(stats.lit, 0);
    EXPECT_LT(stats.lit, stats.total) << "a uniformly lit screen is no flock";
    // More than two colours means more than a background and one flat shape.
    EXPECT_GT(stats.distinct, 2);

    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    ExpectClosesWithZero("SIGTERM");
    XSync(display, False);
    // A timeout of 0 asks for the state as it is now, since the saver's process has already ended.
    EXPECT_EQ(WaitForSaverWindow(display, 0), None) << "the window outlived the saver";
}

TEST_F(Saver, FullScreenClosesOnKeyClickAndLargeMotionOnly)
{
    struct Case {
        const char* name;
        std::vector<std::string> input;
    };
    const Case cases[] = {
        {"a key press", {"key", "a"}},
        {"a click", {"click", "1"}},
        {"a 50-pixel move", {"mousemove_relative", "--", "50", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the slash spelling of the switch that the other full-screen tests pass as -s, so
        // both forms get exercised. Each case needs a fresh saver because the one before it has
        // closed.
        StartDrawing({"/s"}, 0, 0, kScreenWidth, kScreenHeight);
        // Jitter of one pixel is not a wish to stop.
        ASSERT_TRUE(RunXdotool(server, {"mousemove_relative", "--", "1", "0"}));
        // Nothing signals that an event was ignored, so the test gives the saver a fixed time in
        // which it could wrongly close.
        SleepMs(400);
        EXPECT_TRUE(IsRunning(child)) << "a 1-pixel move closed the saver";
        ASSERT_TRUE(RunXdotool(server, c.input));
        ExpectClosesWithZero(c.name);
        ReleaseChild(&child);
        // The next run starts from wherever the pointer is now.
        XSync(server.connection, False);
    }
}

TEST_F(Saver, SignalsEndEveryModeCleanly)
{
    struct Case {
        const char* name;
        int signal;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"SIGTERM in -window", SIGTERM, {"-window"}},
        {"SIGINT full screen", SIGINT, {"-s"}},
        {"SIGHUP in -window", SIGHUP, {"-window"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartDrawing(c.args, 0, 0, kScreenWidth, kScreenHeight);
        ASSERT_EQ(kill(child.pid, c.signal), 0);
        ExpectClosesWithZero(c.name);
        // stderr has to be read before ReleaseChild, which removes the folder that holds the file.
        EXPECT_EQ(ReadStderr(child), "");
        ReleaseChild(&child);
    }
}

// The threads Mesa's llvmpipe runs in the saver's process: named llvmpipe-N.
int RendererThreadsOf(pid_t pid)
{
    // Counts the entries of the process's task folder whose name begins with the prefix. The entry
    // ".." leads to the process's own name, which the prefix check rejects, and "." or a thread
    // that has just ended gives no file to read. The result is -1 if the folder cannot be opened,
    // which fails every comparison made with it.
    int count = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) return -1;
    while (const dirent* entry = readdir(folder)) {
        std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("llvmpipe-", 0) == 0) ++count;
    }
    closedir(folder);
    return count;
}

// Without glow the saver renders with two threads, unless the user set LP_NUM_THREADS;
// with glow llvmpipe keeps its own count, one a processor.
TEST_F(Saver, RendererThreadsFollowTheGlowUnlessTheUserSetThem)
{
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const char* before = std::getenv("LP_NUM_THREADS");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has run.
    const std::string kept = before != nullptr ? before : "";
    struct Case {
        const char* glow;
        const char* userSetting;
        int expected;  // 0: more than two, when there are more processors
    };
    // With one processor the first case expects 1 thread, with eight it expects 2. The user's 3
    // holds whatever the number of processors.
    const Case cases[] = {
        {"-no-glow", nullptr, static_cast<int>(std::min(cores, 2L))},
        {"-no-glow", "3", 3},
        {"-glow", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.glow) + ", LP_NUM_THREADS " +
                     (c.userSetting != nullptr ? c.userSetting : "unset"));
        // The variable is changed in the test's own process for the child to inherit, so this must
        // come before StartDrawing.
        if (c.userSetting != nullptr) {
            setenv("LP_NUM_THREADS", c.userSetting, 1);
        } else {
            unsetenv("LP_NUM_THREADS");
        }
        StartDrawing({"-window", c.glow}, 0, 0, kScreenWidth, kScreenHeight);
        const int threads = RendererThreadsOf(child.pid);
        if (c.expected > 0) {
            EXPECT_EQ(threads, c.expected);
        } else if (cores > 2) {
            EXPECT_GT(threads, 2);
        }
        ASSERT_EQ(kill(child.pid, SIGTERM), 0);
        ExpectClosesWithZero(c.glow);
        ReleaseChild(&child);
    }
    // The environment is shared with the tests that run later in this process, so the earlier
    // state is put back, including the difference between unset and empty.
    if (before != nullptr) {
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
    } else {
        unsetenv("LP_NUM_THREADS");
    }
}

TEST_F(Saver, PreviewDrawsInsideTheGivenWindowAndEndsWithIt)
{
    Display* display = server.connection;
    // The window lies away from the screen's corner, so a preview drawn at the origin of the root
    // would be noticed.
    const int x = 40, y = 60, width = 320, height = 200;
    Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0,
                                        0, BlackPixel(display, 0));
    XMapWindow(display, parent);
    XSync(display, False);
    SleepMs(100);

    StartDrawing({"-p", std::to_string(parent)}, x, y, width, height);
    // The strip to the right of the window, starting 10 pixels beyond its edge: from x 370, 270
    // pixels wide, over the full height.
    PixelStats outside =
        RootRegionStats(display, x + width + 10, 0, kScreenWidth - x - width - 10, kScreenHeight);
    EXPECT_EQ(outside.lit, 0) << "the preview drew outside its window";
    PixelStats inside = RootRegionStats(display, x, y, width, height);
    EXPECT_LT(inside.lit, inside.total);

    // Input does not end a preview.
    ASSERT_TRUE(RunXdotool(server, {"mousemove", std::to_string(x + 10), std::to_string(y + 10)}));
    ASSERT_TRUE(RunXdotool(server, {"click", "1"}));
    ASSERT_TRUE(RunXdotool(server, {"key", "a"}));
    SleepMs(300);
    EXPECT_TRUE(IsRunning(child));

    // Destroying the parent also destroys any window inside it. The saver has to take that as its
    // end, with status 0 and no X error on stderr.
    XDestroyWindow(display, parent);
    XSync(display, False);
    ExpectClosesWithZero("destroying the preview's window");
    EXPECT_EQ(ReadStderr(child), "");
}

TEST_F(Saver, PreviewTakesAHexHandleAfterAColon)
{
    Display* display = server.connection;
    Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 160, 120, 0, 0,
                                        BlackPixel(display, 0));
    XMapWindow(display, parent);
    XSync(display, False);
    char handle[32];
    // The prefix takes 5 characters and a 64-bit id at most 16 hex digits, so 32 bytes suffice
    // with the terminator.
    std::snprintf(handle, sizeof handle, "/l:0x%lx", parent);
    StartDrawing({handle}, 0, 0, 160, 120);
    XDestroyWindow(display, parent);
    XSync(display, False);
    ExpectClosesWithZero("destroying the preview's window");
}

TEST_F(Saver, StandaloneWindowRunsUntilClosed)
{
    Display* display = server.connection;
    // Atoms are numbered by the server, so the values obtained here match those the saver gets for
    // the same names.
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    struct Case {
        const char* name;
        const char* key;  // null: the window manager's close
    };
    const Case cases[] = {
        {"Escape", "Escape"}, {"q", "q"}, {"the window manager's close", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartDrawing({"-window"}, 0, 0, kScreenWidth, kScreenHeight);
        Window window = WaitForSaverWindow(display, kStartTimeoutMs);
        ASSERT_NE(window, None);
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
        // The window is larger than the 640 by 480 screen, so its size is the saver's own choice
        // and only its visible part is searched for lit pixels.
        EXPECT_EQ(attributes.width, 1280);
        EXPECT_EQ(attributes.height, 720);
        EXPECT_FALSE(attributes.override_redirect);

        // Input of this kind ends the full screen but must leave the standalone window open.
        ASSERT_TRUE(RunXdotool(server, {"mousemove_relative", "--", "60", "40"}));
        ASSERT_TRUE(RunXdotool(server, {"key", "a"}));
        SleepMs(300);
        EXPECT_TRUE(IsRunning(child)) << "pointer motion or another key closed the window";

        if (c.key != nullptr) {
            // The test sets the focus itself so that the key reaches this window. The sync makes
            // the server apply it before xdotool, a separate client, sends the key.
            XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
            XSync(display, False);
            ASSERT_TRUE(RunXdotool(server, {"key", c.key}));
        } else {
            // This is the message a window manager sends to ask for closing: WM_PROTOCOLS with
            // WM_DELETE_WINDOW as its first value and a timestamp as its second. With an empty
            // event mask the server delivers it to the client that created the window.
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = window;
            close.xclient.message_type = protocols;
            close.xclient.format = 32;
            close.xclient.data.l[0] = static_cast<long>(deleteWindow);
            close.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &close);
            XSync(display, False);
        }
        ExpectClosesWithZero(c.name);
        ReleaseChild(&child);
    }
}

TEST_F(Saver, CommandLineErrorsAndNoticesGiveTheirStatuses)
{
    Display* display = server.connection;
    // Three well-formed ids that cannot host a preview: a drawable that is no window, a window
    // already destroyed and one that cannot be drawn into. The sync below makes the server process
    // them before the saver asks about them.
    Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), 8, 8, 24);
    Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, gone);
    XSetWindowAttributes none{};
    Window inputOnly = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0,
                                     InputOnly, CopyFromParent, 0, &none);
    XSync(display, False);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;  // expected in the first line of stderr
        bool usage;           // a usage line follows
    };
    // Status 255 goes with arguments that are wrong in themselves and brings a usage line. Status
    // 1 is for ids that parse but that the display cannot offer as a preview window, and has no
    // usage line. The password notice counts as success.
    const Case cases[] = {
        {"unknown option", {"-x"}, 255, "unknown option: \"-x\"", true},
        {"unknown word", {"--frobnicate"}, 255, "unknown option: \"--frobnicate\"", true},
        // X11's word for a window: its id (a handle is Windows' word).
        {"missing window id", {"-p"}, 255, "missing window id: \"-p\"", true},
        {"malformed window id", {"/p", "12ab"}, 255, "malformed window id: \"12ab\"", true},
        {"negative window id", {"-p", "-1"}, 255, "malformed window id: \"-1\"", true},
        {"window id beyond 32 bits", {"/p:0x100000000"}, 255, "malformed window id", true},
        {"full screen given a window", {"-s:12"}, 255, "full screen takes no window id", true},
        // Echoed arguments are cut at 40 characters and control bytes shown as '?'.
        {"a huge argument",
         {std::string(100001, 'x')},
         255,
         "unexpected argument: \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\"",
         true},
        {"an escape sequence",
         {"-\x1b[2J\x1b]0;owned\x07"},
         255,
         "unknown option: \"-?[2J?]0;owned?\"",
         true},
        {"a huge window id",
         {"-p", std::string(5000, '7')},
         255,
         "malformed window id: \"7777",
         true},
        {"window id 0", {"-window-id", "0"}, 255, "-window-id takes a window id", true},
        {"a pixmap is not a window",
         {"-p", std::to_string(pixmap)},
         1,
         "is not a window on this display",
         false},
        {"a destroyed window",
         {"-p", std::to_string(gone)},
         1,
         "is not a window on this display",
         false},
        {"an input-only window",
         {"-p", std::to_string(inputOnly)},
         1,
         "is an input-only window",
         false},
        {"password change", {"/a", "1234"}, 0, "no password to change", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SpawnProgram(server, GLIMMERWING_SAVER, c.args, &child));
        int status = -1;
        // This wait covers the whole run from launch to exit, hence the longer start timeout.
        ASSERT_TRUE(WaitForExit(&child, kStartTimeoutMs, &status));
        EXPECT_EQ(status, c.status);
        std::string text = ReadStderr(child);
        // Without a newline, find gives npos and the whole text counts as the first line.
        std::string first = text.substr(0, text.find('\n'));
        EXPECT_NE(first.find(c.message), std::string::npos) << text;
        // Xlib's default error handler prints this text and ends the process, so its absence shows
        // that the saver dealt with the bad id itself.
        EXPECT_EQ(text.find("X Error"), std::string::npos) << text;
        EXPECT_LT(first.size(), 160u) << text;
        EXPECT_EQ(text.find('\x1b'), std::string::npos);
        size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        // Newlines are counted, so the last line must end with one too.
        EXPECT_EQ(lines, c.usage ? 2u : 1u) << text;
        if (c.usage) {
            EXPECT_NE(text.find("usage: "), std::string::npos) << text;
        }
        ReleaseChild(&child);
    }
    // The pixmap has to live until the loop is over, because one case passes its id.
    XFreePixmap(display, pixmap);
}

}  // namespace
