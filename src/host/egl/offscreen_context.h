// An offscreen OpenGL context of a given size: EGL on Mesa's surfaceless platform with
// a pbuffer as the drawable, desktop OpenGL in the compatibility profile.
#pragma once

#include <cstdint>

struct OffscreenContext {
    void* display;  // EGLDisplay
    void* context;  // EGLContext
    void* surface;  // EGLSurface, the pbuffer
    int32_t width;
    int32_t height;
};

// Creates the context with an RGBA pbuffer of width by height and makes it current.
// Returns 0 on success, 1 on failure (with one line on stderr saying what failed).
int32_t CreateOffscreenContext(OffscreenContext* offscreen, int32_t width, int32_t height);
// Releases the context and its pbuffer; a zeroed record is left alone. The EGL display
// itself stays open until the process ends.
void DestroyOffscreenContext(OffscreenContext* offscreen);
// Reads the pbuffer into rgba (width * height * 4 bytes), top row first.
void ReadOffscreenPixels(const OffscreenContext* offscreen, unsigned char* rgba);
