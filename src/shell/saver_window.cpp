// The saver window's message handler: creation, one frame per timer message,
// destruction; everything else is the host's default handling.
#include "shell/saver_window.h"

#include "platform.h"
#include "settings/settings.h"
#include "shell/frame_driver.h"

SaverState gSaverState{};

void CreateSaverWindow(SaverState* state, void* window)
{
    PlatformGetClientSize(window, &state->windowWidth, &state->windowHeight);
    LoadSettings(&state->settings);
    ApplySettingsOverrides(&state->overrides, &state->settings);  // this run only
    CreateRenderingContext(state, window);
    SetUpRenderingState(state, state->windowWidth, state->windowHeight);
    // Last, so that no frame runs against a half-built state.
    PlatformStartTimer(window, kFrameTimerId, kFrameTimerIntervalMs);
}

void DestroySaverWindow(SaverState* state, void* window)
{
    PlatformKillTimer(window, kFrameTimerId);
    PlatformReleaseRenderingContext(window, state->deviceContext, state->renderContext);
    state->deviceContext = nullptr;
    state->renderContext = nullptr;
    ReleaseTextures(&state->textures);  // the GL names went with the context; the rest now
}

intptr_t ScreenSaverProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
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
