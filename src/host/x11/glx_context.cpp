// The GLX context of the saver's window.
#include "host/x11/glx_context.h"

#include <cstring>

#include "host/x11/x11_display.h"

namespace {

// Whether the space-separated list names the extension exactly.
bool NamesExtension(const char* list, const char* name)
{
    size_t length = std::strlen(name);
    for (const char* at = list; at != nullptr && *at != '\0';) {
        const char* end = std::strchr(at, ' ');
        size_t word = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        if (word == length && std::strncmp(at, name, length) == 0) return true;
        at = end != nullptr ? end + 1 : nullptr;
    }
    return false;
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
    if (NamesExtension(extensions, "GLX_EXT_swap_control")) {
        SwapIntervalExt set = Lookup<SwapIntervalExt>("glXSwapIntervalEXT");
        if (set != nullptr) set(display, drawable, 1);
    } else if (NamesExtension(extensions, "GLX_MESA_swap_control")) {
        SwapIntervalInt set = Lookup<SwapIntervalInt>("glXSwapIntervalMESA");
        if (set != nullptr) set(1);
    } else if (NamesExtension(extensions, "GLX_SGI_swap_control")) {
        SwapIntervalInt set = Lookup<SwapIntervalInt>("glXSwapIntervalSGI");
        if (set != nullptr) set(1);
    }
    TakeXErrorCount(display);  // a refusal changes nothing
}

}  // namespace

GLXContext CreateGlxContext(const X11Window* window)
{
    if (!window->haveConfig) return nullptr;  // no usable configuration: the saver draws nothing
    Display* display = window->display;
    int configRenderType = 0;
    glXGetFBConfigAttrib(display, window->glx.config, GLX_RENDER_TYPE, &configRenderType);
    int renderType = (configRenderType & GLX_RGBA_BIT) != 0 ? GLX_RGBA_TYPE : GLX_COLOR_INDEX_TYPE;
    GLXContext context =
        glXCreateNewContext(display, window->glx.config, renderType, nullptr, True);
    if (TakeXErrorCount(display) != 0 || context == nullptr) return nullptr;
    WatchSaverWindows(window->window,
                      window->kind == X11WindowFullScreen || window->kind == X11WindowStandalone
                          ? None
                          : window->parent);
    glXMakeCurrent(display, window->window, context);
    AskForSwapInterval(display, window->screen, window->window);
    return context;
}

void ReleaseGlxContext(const X11Window* window, GLXContext context)
{
    glXMakeCurrent(window->display, None, nullptr);
    if (context != nullptr) glXDestroyContext(window->display, context);
    TakeXErrorCount(window->display);
    StopWatchingSaverWindows();  // no frame can touch the window any more
}
