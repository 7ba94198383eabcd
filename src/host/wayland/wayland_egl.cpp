// EGL on Wayland: display, configuration, and one window surface and context per view.
#include "host/wayland/wayland_egl.h"

#include <EGL/eglext.h>

#include <new>

#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/renderer_room.h"
#include "host/wayland/egl_config_choice.h"
#include "host/wayland/wayland_round_trip.h"

namespace {

bool gContextMade = false;  // a context of the run: the next is a further one

// Sets up EGL in two stages. OpenWaylandEgl stores the display and the chosen configuration in the
// host, and CreateOutputContext then uses both to give an output its own window, surface and
// context, so the first must have succeeded before the second is called. The current context
// belongs to the thread, so MakeOutputCurrent has to run before drawing moves to another output. A
// failure in either stage logs one line and returns 1. ReleaseOutputContext undoes the second
// stage, CloseWaylandEgl ends the thread's use of EGL.
int32_t ConfigAttribute(EGLDisplay display, EGLConfig config, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

EglConfigTraits ReadConfigTraits(EGLDisplay display, EGLConfig config)
{
    EglConfigTraits traits{};
    traits.red = ConfigAttribute(display, config, EGL_RED_SIZE);
    traits.green = ConfigAttribute(display, config, EGL_GREEN_SIZE);
    traits.blue = ConfigAttribute(display, config, EGL_BLUE_SIZE);
    traits.alpha = ConfigAttribute(display, config, EGL_ALPHA_SIZE);
    traits.bufferSize = ConfigAttribute(display, config, EGL_BUFFER_SIZE);
    traits.depth = ConfigAttribute(display, config, EGL_DEPTH_SIZE);
    traits.surfaceTypes = ConfigAttribute(display, config, EGL_SURFACE_TYPE);
    traits.renderableTypes = ConfigAttribute(display, config, EGL_RENDERABLE_TYPE);
    traits.caveat = ConfigAttribute(display, config, EGL_CONFIG_CAVEAT);
    traits.nativeVisual = ConfigAttribute(display, config, EGL_NATIVE_VISUAL_ID);
    return traits;
}

// Every configuration of the display (not eglChooseConfig's sorted answer, whose first
// entry may have alpha or ten bits a channel), and the chosen one.
bool ChooseConfig(WaylandHost* host)
{
    EGLint count = 0;
    // Without an array the call only reports how many configurations exist, which sizes the two
    // arrays below.
    if (eglGetConfigs(host->eglDisplay, nullptr, 0, &count) != EGL_TRUE || count <= 0) return false;
    EGLConfig* configs = new (std::nothrow) EGLConfig[static_cast<size_t>(count)];
    EglConfigTraits* traits = new (std::nothrow) EglConfigTraits[static_cast<size_t>(count)];
    bool chosen = false;
    // Both allocations can yield null, and either failure ends as "nothing chosen". The second
    // eglGetConfigs rewrites count with the number of entries it filled in, so the loop reads no
    // unfilled ones.
    if (configs != nullptr && traits != nullptr &&
        eglGetConfigs(host->eglDisplay, configs, count, &count) == EGL_TRUE) {
        for (EGLint i = 0; i < count; ++i)
            traits[i] = ReadConfigTraits(host->eglDisplay, configs[i]);
        // traits and configs run in parallel, so the index chosen from one picks the handle from
        // the other.
        int32_t index = ChooseEglConfig(traits, count);
        if (index >= 0) {
            host->eglConfig = configs[index];
            chosen = true;
        }
    }
    // Reached on success and failure alike; delete[] accepts null. The EGLConfig copied into the
    // host is a handle owned by the display and outlives the array.
    delete[] traits;
    delete[] configs;
    return chosen;
}

// Without OpenGL the saver runs on and draws nothing; this says why, once.
void SayNoOpenGL(const char* missing)
{
    LogLine("no usable OpenGL on Wayland display \"%s\": %s; the saver runs and draws nothing",
            QuoteArgument(WaylandDisplayName()).text, missing);
}

// The address space cannot take the renderer: the limit and the need.
void SayNoRoom(const RendererRoom* room)
{
    char why[160];
    DescribeRendererShortfall(room, why, sizeof why);
    SayNoOpenGL(why);
}

}  // namespace

int32_t OpenWaylandEgl(WaylandHost* host, int32_t contexts, int64_t pixels)
{
    RendererRoom room =
        RendererRoomFor(RendererBeforeDriver, contexts, pixels, kWaylandFrameBytesPerPixel);
    if (!room.fits) {
        SayNoRoom(&room);
        return 1;
    }
    host->eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, host->display, nullptr);
    if (host->eglDisplay == EGL_NO_DISPLAY ||
        eglInitialize(host->eglDisplay, nullptr, nullptr) != EGL_TRUE) {
        SayNoOpenGL("EGL cannot be used on it");
        host->eglDisplay = EGL_NO_DISPLAY;
        return 1;
    }
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        SayNoOpenGL("EGL offers no desktop OpenGL");
        return 1;
    }
    host->haveConfig = ChooseConfig(host);
    if (!host->haveConfig) {
        SayNoOpenGL("EGL has no XRGB8888 OpenGL configuration for a window");
        return 1;
    }
    return 0;
}

int32_t CreateViewContext(WaylandHost* host, WaylandView* view, int32_t width, int32_t height)
{
    // The driver is loaded: the context, its frame and the threads still to start.
    RendererRoom room =
        RendererRoomFor(gContextMade ? RendererFurtherContext : RendererFirstContext, 1,
                        int64_t{width} * height, kWaylandFrameBytesPerPixel);
    if (!room.fits) {
        SayNoRoom(&room);
        return 1;
    }
    view->eglWindow = wl_egl_window_create(view->surface, width, height);
    if (view->eglWindow != nullptr) {
        view->eglSurface = eglCreatePlatformWindowSurface(host->eglDisplay, host->eglConfig,
                                                          view->eglWindow, nullptr);
    }
    // The fixed-function pipeline: a compatibility profile (any version offers it).
    static const EGLint kContextAttributes[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    if (view->eglSurface != EGL_NO_SURFACE) {
        view->context =
            eglCreateContext(host->eglDisplay, host->eglConfig, EGL_NO_CONTEXT, kContextAttributes);
    }
    if (view->context == EGL_NO_CONTEXT || !MakeViewCurrent(host, view)) {
        SayNoOpenGL("the OpenGL context cannot be created");
        DestroyViewContext(host, view);
        return 1;
    }
    gContextMade = true;
    // The 10 ms schedule sets the pace: a swap never waits for the compositor's frame.
    eglSwapInterval(host->eglDisplay, 0);
    return 0;
}

bool MakeViewCurrent(WaylandHost* host, WaylandView* view)
{
    if (eglMakeCurrent(host->eglDisplay, view->eglSurface, view->eglSurface, view->context) ==
        EGL_TRUE) {
        return true;
    }
    eglMakeCurrent(host->eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return false;
}

void DestroyViewContext(WaylandHost* host, WaylandView* view)
{
    eglMakeCurrent(host->eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (view->context != EGL_NO_CONTEXT) eglDestroyContext(host->eglDisplay, view->context);
    if (view->eglSurface != EGL_NO_SURFACE) eglDestroySurface(host->eglDisplay, view->eglSurface);
    if (view->eglWindow != nullptr) wl_egl_window_destroy(view->eglWindow);
    view->context = EGL_NO_CONTEXT;
    view->eglSurface = EGL_NO_SURFACE;
    view->eglWindow = nullptr;
}

void CloseWaylandEgl(WaylandHost* host)
{
    if (host->eglDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(host->eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // The display itself stays initialised until the process ends: terminating it
    // unloads Mesa's driver and leaves leak reports pointing into an unloaded library.
    eglReleaseThread();
}
