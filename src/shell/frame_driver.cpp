// The frame driver: rendering context and fixed state at creation, the simulation
// set-up, and one frame per timer tick.
#include "shell/frame_driver.h"

#include "render/opengl.h"

#include <new>

#include "platform.h"
#include "render/display_lists.h"
#include "render/textures.h"
#include "swarm/flight.h"
#include "swarm/random.h"
#include "swarm/setup.h"

void CreateRenderingContext(SaverState* state, void* window)
{
    PlatformCreateRenderingContext(window, &state->deviceContext, &state->renderContext);
    CreateTextures(&state->textures, state->windowWidth, state->windowHeight);
    CreateDisplayLists(&state->displayLists);
}

void SetUpRenderingState(SaverState* state, int32_t width, int32_t height)
{
    ApplyFixedRenderingState(width, height);
    // Built once per window; the set-up creates both anew.
    state->frameClock = nullptr;
    state->swarm = nullptr;
    SetUpSimulation(state);
}

void SetUpSimulation(SaverState* state)
{
    if (state->frameClock == nullptr) {
        FrameClock* clock = new (std::nothrow) FrameClock{};
        if (clock == nullptr) PlatformExitProcess(-1);
        FrameClockInit(clock, kFrameClockMaxStepMs);
        state->frameClock = clock;
        SeedRandom(clock->startTick);  // the generator's only seeding
    }
    if (state->swarm == nullptr) {
        Swarm* swarm = new (std::nothrow) Swarm{};
        if (swarm == nullptr) PlatformExitProcess(-1);
        state->swarm = swarm;
        if (BuildSwarm(swarm, &state->settings, state->windowWidth, state->windowHeight) != 0) {
            PlatformExitProcess(-1);  // no partial swarm is ever drawn
        }
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void RunFrame(SaverState* state, void* deviceContext)
{
    uint32_t stepMs = FrameClockTick(state->frameClock);
    UpdateSwarm(state->swarm, stepMs * 1000u);
    DrawFrame(state->swarm, &state->textures, &state->displayLists);
    PlatformSwapBuffers(deviceContext);
}
