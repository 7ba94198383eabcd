// The GLX framebuffer configuration of the saver's window: every configuration of the
// screen described in the pixel-format scoring's terms, those the filter lets through
// scored, and the best one taken.
#pragma once

#include <X11/Xlib.h>
#include <GL/glx.h>

#include <cstdint>

#include "saver/pixel_format.h"

// Which configurations may be chosen: all of them, or only those of one X visual that
// can take the saver's frames directly (to draw into a window someone else made).
struct GlxConfigFilter {
    VisualID visual;         // 0: any visual
    uint32_t requiredFlags;  // kPixelFormat* flags every candidate must have
    bool rgbaOnly;
};

constexpr GlxConfigFilter kAnyGlxConfig = {0, 0, false};

struct GlxChoice {
    GLXFBConfig config;
    XVisualInfo* visual;  // of config; freed with XFree by the window's owner
};

// Whether the X server has the GLX extension at all.
bool HasGlxExtension(Display* display);
// Holds GLX off for the rest of the run (the address space cannot take the renderer):
// from then on no configuration is chosen, so the driver is never loaded.
void HoldOffGlx();
bool GlxHeldOff();
// The properties the pixel-format scoring knows of one configuration.
PixelFormatDescription DescribeGlxConfig(Display* display, int screen, GLXFBConfig config);
// The best-scoring configuration that passes the filter; false (choice untouched) when
// there is none, its visual cannot be had, the server has no GLX or GLX is held off.
bool ChooseGlxConfig(Display* display, int screen, const GlxConfigFilter* filter,
                     GlxChoice* choice);
