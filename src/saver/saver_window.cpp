// The saver window's message handler: creation, one frame per timer message,
// destruction; everything else is the host's default handling.
#include "saver/saver_window.h"

#include "platform.h"
#include "saver/frame_driver.h"
#include "saver/frame_period.h"
#include "saver/window_graphics.h"
#include "settings/settings.h"

SaverState gSaverState{};

void CreateSaverWindow(SaverState* state, PlatformWindow* window)
{
    int32_t width = 0;
    int32_t height = 0;
    PlatformGetClientSize(window, &width, &height);
    LoadSettings(&state->settings);
    PlatformCreateRenderingContext(window, &state->deviceContext, &state->renderContext);
    CreateSaver(state, width, height);
    // Last, so that no frame runs against a half-built state.
    PlatformStartTimer(window, kFrameTimerId, kDefaultFramePeriodUs / 1000u);
}

void RunFrame(SaverState* state, PlatformDrawable* drawable)
{
    RunSaverFrame(state);
    PlatformSwapBuffers(drawable);
}

void DestroySaverWindow(SaverState* state, PlatformWindow* window)
{
    PlatformStopTimer(window, kFrameTimerId);
    // The window's GL objects alone, not DestroySaver: the Windows library keeps the clock
    // and the swarm until the process ends.
    DestroyWindowGraphics(&state->graphics);
    PlatformDestroyRenderingContext(window, state->deviceContext, state->renderContext);
    state->deviceContext = nullptr;
    state->renderContext = nullptr;
}

intptr_t ScreenSaverProc(PlatformWindow* window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam)
{
    switch (message) {
    case kSaverMessageCreate:
        CreateSaverWindow(&gSaverState, window);
        return 0;
    case kSaverMessageTimer:  // whatever the timer's identifier
        RunFrame(&gSaverState, gSaverState.deviceContext);
        return 0;
    case kSaverMessageDestroy:
        DestroySaverWindow(&gSaverState, window);
        return 0;
    default:
        return PlatformDefaultSaverProc(window, message, wParam, lParam);
    }
}
