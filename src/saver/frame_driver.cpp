// The frame driver: textures, lists and fixed state at creation, the simulation set-up,
// one frame per tick, and all of it freed again.
#include "saver/frame_driver.h"

#include <new>

#include "platform.h"
#include "render/opengl.h"
#include "saver/simulation_setup.h"
#include "saver/window_graphics.h"
#include "swarm/flight.h"
#include "swarm/random.h"
#include "swarm/swarm_storage.h"

namespace {

// Creates the clock and the swarm; the process's first saver seeds the generator with
// its clock's start tick, later ones draw on. Ends the process with status -1 when
// either cannot be built.
void CreateSimulation(SaverState* state)
{
    FrameClock* clock = new (std::nothrow) FrameClock{};
    if (clock == nullptr) PlatformExitProcess(-1);
    FrameClockInit(clock, kFrameClockMaxStepMs);
    state->frameClock = clock;
    SeedRandomOnce(clock->startTick);
    Swarm* swarm = new (std::nothrow) Swarm{};
    if (swarm == nullptr) PlatformExitProcess(-1);
    state->swarm = swarm;
    if (BuildSwarm(swarm, &state->settings, state->windowWidth, state->windowHeight) != 0) {
        PlatformExitProcess(-1);  // no partial swarm is ever drawn
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// Gives back the clock and the swarm (nothing when there are none).
void DestroySimulation(SaverState* state)
{
    if (state->swarm != nullptr) {
        DestroySwarm(state->swarm);
        delete state->swarm;
    }
    delete state->frameClock;
    state->swarm = nullptr;
    state->frameClock = nullptr;
}

}  // namespace

void CreateSaver(SaverState* state, int32_t width, int32_t height)
{
    state->windowWidth = width;
    state->windowHeight = height;
    CreateWindowGraphics(&state->graphics, width, height);
    CreateSimulation(state);  // a clock and a swarm of this window's own
}

void AdvanceSaverFrame(SaverState* state)
{
    uint32_t stepMs = FrameClockTick(state->frameClock);
    UpdateSwarm(state->swarm, stepMs * 1000u);
}

void RunSaverFrame(SaverState* state)
{
    AdvanceSaverFrame(state);
    WindowGraphics* g = &state->graphics;
    DrawFrame(state->swarm, &g->textures, &g->lists, g->coverage);
}

void DestroySaver(SaverState* state)
{
    DestroyWindowGraphics(&state->graphics);
    DestroySimulation(state);
}
