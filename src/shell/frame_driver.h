// The frame driver: the fixed OpenGL state, the simulation set-up, the rendering
// context with its textures and lists, and the seven steps of one frame.
#pragma once

#include <cstdint>

#include "shell/frame_drawing.h"
#include "shell/saver_state.h"

constexpr uint32_t kFrameClockMaxStepMs = 60000;

// Context from the host, then the textures (sized from the state's client size) and the
// display lists while it is current.
void CreateRenderingContext(SaverState* state, void* window);
// Viewport, clear colour, texturing and blending, then a fresh simulation.
void SetUpRenderingState(SaverState* state, int32_t width, int32_t height);
// Creates the clock (seeding the generator with its start tick) and the swarm when
// absent; ends the process with status -1 when either cannot be built.
void SetUpSimulation(SaverState* state);
// Clock tick, swarm update, clear, additive drawing with the glow pass, alpha blending
// back, swap.
void RunFrame(SaverState* state, void* deviceContext);
