// The frame driver: textures, lists and fixed state at creation, the simulation set-up,
// and one frame per tick.
#include "shell/frame_driver.h"

#include <new>

#include "platform.h"
#include "render/opengl.h"
#include "shell/simulation_setup.h"
#include "shell/window_graphics.h"
#include "swarm/flight.h"
#include "swarm/random.h"

namespace {

// Creates the clock (seeding the generator with its start tick) and the swarm when
// absent; ends the process with status -1 when either cannot be built.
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

}  // namespace

void CreateSaver(SaverState* state, int32_t width, int32_t height)
{
    state->windowWidth = width;
    state->windowHeight = height;
    SetUpWindowGraphics(&state->graphics, width, height);
    // Built once per window; the set-up creates both anew.
    state->frameClock = nullptr;
    state->swarm = nullptr;
    SetUpSimulation(state);
}

void RunSaverFrame(SaverState* state)
{
    uint32_t stepMs = FrameClockTick(state->frameClock);
    UpdateSwarm(state->swarm, stepMs * 1000u);
    WindowGraphics* g = &state->graphics;
    DrawFrame(state->swarm, &g->textures, &g->lists, g->coverage);
}

void DestroySaver(SaverState* state)
{
    TearDownWindowGraphics(&state->graphics);  // the GL names go with the context
}
