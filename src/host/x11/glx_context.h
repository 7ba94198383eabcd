// The saver window's OpenGL context over GLX: created on the chosen configuration and
// made current on the window, and destroyed. The loop swaps (x11_loop.h).
#pragma once

#include <GL/glx.h>

#include "host/x11/x11_window.h"

// Before any window is made, for `contexts` (one a window) with frames of `pixels` in
// all: when the address space left cannot take the renderer (renderer_room.h), one line
// says so and GLX is held off for the run, so that the driver never loads and every
// context asked for is null.
void HoldOffGlxWithoutRoom(Display* display, int32_t contexts, int64_t pixels);
// The context for a window of width by height, current on the window; null, after one
// line that names the display and what is missing, without GLX, a configuration, the
// address space for the renderer or a context, and the saver then draws nothing. The
// window is watched from then on (x11_display.h).
GLXContext CreateGlxContext(const X11Window* window, int32_t width, int32_t height);
// No context current, the context destroyed, the window no longer watched.
void DestroyGlxContext(const X11Window* window, GLXContext context);
