// EGL offscreen context on Mesa's surfaceless platform.
#include "host/egl/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "host/posix/log_line.h"
#include "render/opengl.h"

namespace {

// Logs before tearing down, because eglGetError reports on the latest EGL call and the cleanup
// calls would replace the error. The record ends up zeroed, and the constant 1 lets callers return
// the result directly.
int32_t Fail(OffscreenContext* offscreen, const char* what)
{
    LogLine("offscreen context: %s (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    DestroyOffscreenContext(offscreen);
    return 1;
}

EGLDisplay OpenSurfacelessDisplay()
{
    // Asking with EGL_NO_DISPLAY lists the client extensions, which exist before any display is
    // opened; the answer is null where EGL doesn't support that query.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr ||
        std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr) {
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

int32_t CreateOffscreenContext(OffscreenContext* offscreen, int32_t width, int32_t height)
{
    *offscreen = OffscreenContext{};
    // Turned away before EGL is touched, so there is nothing to release and no EGL error to
    // report.
    if (width < 1 || height < 1) {
        LogLine("offscreen context: size %dx%d is not at least 1x1", width, height);
        return 1;
    }
    EGLDisplay display = OpenSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) return Fail(offscreen, "no surfaceless EGL display");
    // Each handle goes into the record as soon as it exists, so that Fail can release exactly what
    // has been made so far.
    offscreen->display = display;
    if (!eglInitialize(display, nullptr, nullptr)) {  // once per process; later calls are free
        // Cleared so that the cleanup in Fail skips its EGL calls, which need an initialised
        // display.
        offscreen->display = nullptr;
        return Fail(offscreen, "eglInitialize failed");
    }
    // The bound API is per thread and starts as OpenGL ES; it has to be set before
    // eglCreateContext, which makes a context for whichever API is bound.
    if (!eglBindAPI(EGL_OPENGL_API)) return Fail(offscreen, "desktop OpenGL is not available");

    // Attribute lists keep each name beside its value.
    // clang-format off
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_NONE,
    };
    // clang-format on
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        return Fail(offscreen, "no RGBA pbuffer configuration");
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) return Fail(offscreen, "cannot create the pbuffer");
    offscreen->surface = surface;

    // clang-format off
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE,
    };
    // clang-format on
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return Fail(offscreen, "cannot create a compatibility context");
    offscreen->context = context;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        return Fail(offscreen, "cannot make the context current");
    }
    // The size is recorded only once everything has worked; ReadOffscreenPixels takes its
    // dimensions from here.
    offscreen->width = width;
    offscreen->height = height;
    return 0;
}

void DestroyOffscreenContext(OffscreenContext* offscreen)
{
    EGLDisplay display = offscreen->display;
    if (display != nullptr) {
        // Unbound first, since EGL puts off destroying a context or surface for as long as it is
        // current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (offscreen->context != nullptr) eglDestroyContext(display, offscreen->context);
        if (offscreen->surface != nullptr) eglDestroySurface(display, offscreen->surface);
        // The display stays initialised for the life of the process: terminating it
        // unloads Mesa's driver, which the next context would load again (tests make
        // dozens), and leaves leak reports pointing into an unloaded library.
        eglReleaseThread();
    }
    *offscreen = OffscreenContext{};
}

// Reads from whichever context is current; the record supplies only the size, so its context must
// be the current one.
void ReadOffscreenPixels(const OffscreenContext* offscreen, unsigned char* rgba)
{
    const int32_t w = offscreen->width;
    const int32_t h = offscreen->height;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL gives the bottom row first; swap rows in place so that row 0 is the top.
    const size_t stride = static_cast<size_t>(w) * 4;
    // With h = 5, rows 0 and 4 then 1 and 3 change places and row 2 stays; a single row needs no
    // swap.
    for (int32_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = rgba + static_cast<size_t>(top) * stride;
        unsigned char* b = rgba + static_cast<size_t>(bottom) * stride;
        for (size_t i = 0; i < stride; ++i) {
            const unsigned char t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}
