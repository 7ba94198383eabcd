// The GLX context of the saver's window.
#include "host/x11/glx_context.h"

#include "host/x11/x11_display.h"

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
    return context;
}

void ReleaseGlxContext(const X11Window* window, GLXContext context)
{
    glXMakeCurrent(window->display, None, nullptr);
    if (context != nullptr) glXDestroyContext(window->display, context);
    TakeXErrorCount(window->display);
    StopWatchingSaverWindows();  // no frame can touch the window any more
}
