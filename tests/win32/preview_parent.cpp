// A stand-in for the display settings' preview: a small top-level window whose handle
// it prints, so that the saver can be started with "/p HANDLE". It reports the saver's
// child window when it appears ("child W H", with the parent's client size after it),
// checks a moment later that the child is still there ("alive"), then destroys its own
// window, which must end the saver, and exits 0. Exits 1 when no child came in time.
// With --stay it keeps its window after "alive" until it is killed, and prints its
// process id after the handle ("hwnd H pid P") for whoever kills it.
// With --hide, after "alive", it shows, hides, shows, minimises and restores its window,
// a second each, and prints the child's frame report over each second ("hidden frames F
// swaps S"; the saver runs with GLIMMERWING_FRAME_REPORT=1): it exits 0 only when the
// frames go on throughout and buffers are swapped while it is shown, never while not.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
const UINT_PTR kPollTimer = 1;
const UINT kPollMs = 20;
const DWORD kChildWaitMs = 30000;  // the saver's process start under Wine is slow
const DWORD kAliveMs = 1500;       // frames the child must survive before the parent goes

HWND gParent = nullptr;
DWORD gStart = 0;
DWORD gChildSeen = 0;
int gExitStatus = 1;
bool gStay = false;  // --stay: keep the window until the process is killed
bool gHide = false;  // --hide: the phases below after "alive"

struct Phase {
    const char* name;
    int show;    // the ShowWindow command that begins it
    bool shown;  // whether the child is seen, so must swap
};
const Phase kPhases[] = {{"shown", SW_SHOWNORMAL, true},
                         {"hidden", SW_HIDE, false},
                         {"shown again", SW_SHOWNORMAL, true},
                         {"minimised", SW_MINIMIZE, false},
                         {"restored", SW_RESTORE, true}};
const int kPhaseCount = sizeof kPhases / sizeof kPhases[0];
const DWORD kSettleMs = 300;  // a frame already under way when the phase begins
const DWORD kPhaseMs = 1000;  // counted after the settling

struct Counts {
    uintptr_t frames, swaps;
};
int gPhase = -1;  // the phase under way, -1 before the first
DWORD gPhaseStart = 0;
bool gCounting = false;  // past the settling, with gAtStart taken
Counts gAtStart{};

// One line on stdout, flushed at once: the test reads it while this program runs.
void Report(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

Counts ChildCounts(HWND child)
{
    return Counts{reinterpret_cast<uintptr_t>(GetPropA(child, "GlimmerwingFrames")),
                  reinterpret_cast<uintptr_t>(GetPropA(child, "GlimmerwingSwaps"))};
}

void BeginPhase(HWND window, int phase, DWORD now)
{
    gPhase = phase;
    gPhaseStart = now;
    gCounting = false;
    ShowWindow(window, kPhases[phase].show);
}

// One step of the --hide phases; destroys the window after the last, or at a fault.
void PollPhases(HWND window, HWND child, DWORD now)
{
    if (child == nullptr || !IsWindow(child)) {
        Report("child gone early\n");
        gExitStatus = 1;
        DestroyWindow(window);
        return;
    }
    if (!gCounting) {
        if (now - gPhaseStart < kSettleMs) return;
        gAtStart = ChildCounts(child);
        gCounting = true;
        return;
    }
    if (now - gPhaseStart < kSettleMs + kPhaseMs) return;
    Counts atEnd = ChildCounts(child);
    uintptr_t frames = atEnd.frames - gAtStart.frames;
    uintptr_t swaps = atEnd.swaps - gAtStart.swaps;
    const Phase& phase = kPhases[gPhase];
    bool right = frames > 0 && (phase.shown ? swaps > 0 : swaps == 0);
    char line[96];
    std::snprintf(line, sizeof line, "%s frames %lu swaps %lu%s\n", phase.name,
                  static_cast<unsigned long>(frames), static_cast<unsigned long>(swaps),
                  right ? "" : " WRONG");
    Report(line);
    if (!right) gExitStatus = 1;
    if (gPhase + 1 < kPhaseCount) {
        BeginPhase(window, gPhase + 1, now);
    } else {
        DestroyWindow(window);
    }
}

void Poll(HWND window)
{
    HWND child = GetWindow(window, GW_CHILD);
    DWORD now = GetTickCount();
    if (gPhase >= 0) {
        PollPhases(window, child, now);
        return;
    }
    if (gChildSeen == 0) {
        if (child != nullptr) {
            RECT childRect{}, parentRect{};
            GetClientRect(child, &childRect);
            GetClientRect(window, &parentRect);
            char line[96];
            std::snprintf(line, sizeof line, "child %ld %ld parent %ld %ld\n", childRect.right,
                          childRect.bottom, parentRect.right, parentRect.bottom);
            Report(line);
            gChildSeen = now;
        } else if (now - gStart > kChildWaitMs) {
            Report("no child\n");
            DestroyWindow(window);
        }
        return;
    }
    if (now - gChildSeen >= kAliveMs) {
        if (child != nullptr && IsWindow(child)) {
            Report("alive\n");
            gExitStatus = 0;
            if (gStay) {
                KillTimer(window, kPollTimer);
                return;
            }
            if (gHide) {
                BeginPhase(window, 0, now);
                return;
            }
        } else {
            Report("child gone early\n");
        }
        DestroyWindow(window);
    }
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        Poll(window);
        return 0;
    case WM_DESTROY:
        KillTimer(window, kPollTimer);
        PostQuitMessage(gExitStatus);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    gStay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    gHide = argc > 1 && std::strcmp(argv[1], "--hide") == 0;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = "GlimmerwingPreviewParent";
    RegisterClassA(&windowClass);
    // The size of the little monitor of the display settings.
    gParent = CreateWindowExA(0, windowClass.lpszClassName, "Preview", WS_OVERLAPPEDWINDOW, 20, 20,
                              168, 140, nullptr, nullptr, instance, nullptr);
    if (gParent == nullptr) {
        Report("cannot create the window\n");
        return 1;
    }
    ShowWindow(gParent, SW_SHOWNORMAL);
    gStart = GetTickCount();
    SetTimer(gParent, kPollTimer, kPollMs, nullptr);
    char line[64];
    // Window handles carry 32 significant bits, which is what the command line takes.
    std::snprintf(
        line, sizeof line, "hwnd %lu pid %lu\n",
        static_cast<unsigned long>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gParent))),
        static_cast<unsigned long>(GetCurrentProcessId()));
    Report(line);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
