// The saver window's message handler, for a host whose platform hands it the window's
// messages (Windows), and the program-wide state it drives: creation builds everything
// and starts the frame timer, every timer message runs one frame, destruction frees the
// window's graphics and its context. Every other message goes to the host's default. It
// wraps the frame driver's create and frame with the platform's window operations.
#pragma once

#include <cstdint>

#include "saver/saver_state.h"

// Message numbers the handler acts on: the Windows numbers, so the Windows host passes
// its messages through unchanged.
constexpr uint32_t kSaverMessageCreate = 0x0001;
constexpr uint32_t kSaverMessageDestroy = 0x0002;
constexpr uint32_t kSaverMessageTimer = 0x0113;

constexpr uint32_t kFrameTimerId = 1;

// The one program-wide state, all zero at program start.
extern SaverState gSaverState;

// Create: 0. Timer (any identifier): one frame, 0. Destroy: 0. Anything else: the
// result of PlatformDefaultSaverProc with the four arguments unchanged.
intptr_t ScreenSaverProc(PlatformWindow* window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam);

// Client size, settings, rendering context, rendering state and simulation, and last
// the frame timer.
void CreateSaverWindow(SaverState* state, PlatformWindow* window);
// One frame, then the swap on the given drawable.
void RunFrame(SaverState* state, PlatformDrawable* drawable);
// The Windows library's end of a saver window: timer stopped, the window's GL objects
// deleted (DestroyWindowGraphics), no context current, context deleted, device context
// given back. The clock, the swarm and the settings stay until the process ends.
void DestroySaverWindow(SaverState* state, PlatformWindow* window);
