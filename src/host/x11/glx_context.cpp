// The GLX context of the saver's window, or the one line that says why there is none.
#include "host/x11/glx_context.h"

#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/renderer_room.h"
#include "host/x11/x11_display.h"
#include "render/extension_list.h"

namespace {

bool gToldNoOpenGL = false;
bool gContextMade = false;  // a context of the run: the next is a further one

// Without OpenGL the saver runs on and draws nothing; this says why, once for all the
// windows of the run.
void SayNoOpenGL(Display* display, const char* missing)
{
    if (gToldNoOpenGL) return;
    gToldNoOpenGL = true;
    LogLine("no usable OpenGL on display \"%s\": %s; the saver runs and draws nothing",
            QuoteArgument(DisplayString(display)).text, missing);
}

// The address space cannot take the renderer: the limit and the need.
void SayNoRoom(Display* display, const RendererRoom* room)
{
    char why[160];
    DescribeRendererShortfall(room, why, sizeof why);
    SayNoOpenGL(display, why);
}

using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalInt = int (*)(int);

template <typename Function>
Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// One swap per vertical blank where the driver has one (a window of the current
// context); a driver without offers nothing of the three, and swaps as it does.
void AskForSwapInterval(Display* display, int screen, GLXDrawable drawable)
{
    const char* extensions = glXQueryExtensionsString(display, screen);
    if (ExtensionListHas(extensions, "GLX_EXT_swap_control")) {
        SwapIntervalExt set = Lookup<SwapIntervalExt>("glXSwapIntervalEXT");
        if (set != nullptr) set(display, drawable, 1);
    } else if (ExtensionListHas(extensions, "GLX_MESA_swap_control")) {
        SwapIntervalInt set = Lookup<SwapIntervalInt>("glXSwapIntervalMESA");
        if (set != nullptr) set(1);
    } else if (ExtensionListHas(extensions, "GLX_SGI_swap_control")) {
        SwapIntervalInt set = Lookup<SwapIntervalInt>("glXSwapIntervalSGI");
        if (set != nullptr) set(1);
    }
    TakeXErrorCount(display);  // a refusal changes nothing
}

}  // namespace

void HoldOffGlxWithoutRoom(Display* display, int32_t contexts, int64_t pixels)
{
    if (!HasGlxExtension(display)) return;  // no driver to load: the first context says so
    RendererRoom room =
        RendererRoomFor(RendererBeforeDriver, contexts, pixels, kX11FrameBytesPerPixel);
    if (room.fits) return;
    SayNoRoom(display, &room);
    HoldOffGlx();
}

GLXContext CreateGlxContext(const X11Window* window, int32_t width, int32_t height)
{
    Display* display = window->display;
    if (GlxHeldOff()) return nullptr;  // said when it was held off
    if (!HasGlxExtension(display)) {
        SayNoOpenGL(display, "the X server has no GLX extension");
        return nullptr;
    }
    if (!window->haveConfig) {
        SayNoOpenGL(display, "no OpenGL configuration for a window on this screen");
        return nullptr;
    }
    // The driver is loaded: the context, its frame and the threads still to start.
    RendererRoom room =
        RendererRoomFor(gContextMade ? RendererFurtherContext : RendererFirstContext, 1,
                        int64_t{width} * height, kX11FrameBytesPerPixel);
    if (!room.fits) {
        SayNoRoom(display, &room);
        return nullptr;
    }
    int configRenderType = 0;
    glXGetFBConfigAttrib(display, window->glx.config, GLX_RENDER_TYPE, &configRenderType);
    int renderType = (configRenderType & GLX_RGBA_BIT) != 0 ? GLX_RGBA_TYPE : GLX_COLOR_INDEX_TYPE;
    GLXContext context =
        glXCreateNewContext(display, window->glx.config, renderType, nullptr, True);
    if (TakeXErrorCount(display) != 0 || context == nullptr) {
        SayNoOpenGL(display, "the OpenGL context cannot be created");
        return nullptr;
    }
    gContextMade = true;
    WatchSaverWindows(window->window,
                      window->kind == X11WindowFullScreen || window->kind == X11WindowStandalone
                          ? None
                          : window->parent);
    if (!glXMakeCurrent(display, window->window, context)) {
        SayNoOpenGL(display, "the OpenGL context cannot be made current");
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, context);
        StopWatchingSaverWindows(window->window);
        return nullptr;
    }
    AskForSwapInterval(display, window->screen, window->window);
    return context;
}

void DestroyGlxContext(const X11Window* window, GLXContext context)
{
    glXMakeCurrent(window->display, None, nullptr);
    if (context != nullptr) glXDestroyContext(window->display, context);
    TakeXErrorCount(window->display);
    StopWatchingSaverWindows(window->window);  // no frame can touch the window any more
}
