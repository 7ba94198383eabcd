// The saver window's OpenGL context over GLX: created on the chosen configuration and
// made current on the window, and released. The loop swaps (saver_loop.h).
#pragma once

#include <GL/glx.h>

#include "host/x11/x11_window.h"

// The context, current on the window; null, after one line that names the display and
// what is missing, without GLX, a configuration or a context, and the saver then draws
// nothing. The window is watched from then on (x11_display.h).
GLXContext CreateGlxContext(const X11Window* window);
// No context current, the context destroyed, the window no longer watched.
void ReleaseGlxContext(const X11Window* window, GLXContext context);
