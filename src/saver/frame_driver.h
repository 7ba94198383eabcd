// The frame driver, what every host calls: the saver's creation in a window whose
// OpenGL context is current, one frame per tick, and its destruction. The host owns the
// window, the context, the timer and the swap.
#pragma once

#include <cstdint>

#include "saver/frame_drawing.h"
#include "saver/saver_state.h"

constexpr uint32_t kFrameClockMaxStepMs = 60000;

// For a client area of width by height, with the context current and state->settings
// filled by the host: the textures and display lists, the fixed OpenGL state, and a
// fresh clock and swarm, which overwrite the state's. The process's first saver seeds
// the generator; later ones draw on from it. Ends the process with status -1 when the
// swarm cannot be built.
void CreateSaver(SaverState* state, int32_t width, int32_t height);
// Clock tick and swarm update, without OpenGL: the tick of a window nobody sees, so
// that the flock has flown on when it shows again.
void AdvanceSaverFrame(SaverState* state);
// AdvanceSaverFrame, then the frame drawn with the glow pass; the swap is the host's.
void RunSaverFrame(SaverState* state);
// Frees everything the saver holds, with its context current: the textures, the wing
// lists and the glow coverage (DestroyWindowGraphics), so that a saver rebuilt in the
// same context leaves no names behind, then the clock and the swarm, so that the state
// can take another CreateSaver. A host whose context cannot be made current makes none
// current first: the GL calls then touch nothing, and the names go with the context when
// it is destroyed. A second call frees nothing more. The Windows library's end frees the
// window's graphics alone (saver/saver_window.h).
void DestroySaver(SaverState* state);
