// The saver window's OpenGL context over GLX: its size, the context made current on
// the window, its release, and the swap.
#include <X11/Xlib.h>
#include <GL/glx.h>

#include "host/x11/x11_event_loop.h"
#include "host/x11/x11_saver_window.h"

void ReadClientSize(X11SaverWindow* host, int32_t* width, int32_t* height)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(host->display, host->window, &attributes) == 0) {
        attributes.width = 0;
        attributes.height = 0;
    }
    *width = attributes.width;
    *height = attributes.height;
}

void CreateX11RenderingContext(X11SaverWindow* host)
{
    host->context = nullptr;
    if (!host->haveConfig) return;  // no usable configuration: the saver draws nothing
    int renderType = GLX_RGBA_TYPE;
    int configRenderType = 0;
    glXGetFBConfigAttrib(host->display, host->config, GLX_RENDER_TYPE, &configRenderType);
    if ((configRenderType & GLX_RGBA_BIT) == 0) renderType = GLX_COLOR_INDEX_TYPE;
    host->context = glXCreateNewContext(host->display, host->config, renderType, nullptr, True);
    if (TakeXErrorCount(host->display) != 0 || host->context == nullptr) {
        host->context = nullptr;
        return;
    }
    WatchSaverWindow(host);
    glXMakeCurrent(host->display, host->window, host->context);
}

void ReleaseX11RenderingContext(X11SaverWindow* host)
{
    glXMakeCurrent(host->display, None, nullptr);
    if (host->context != nullptr) glXDestroyContext(host->display, host->context);
    host->context = nullptr;
    TakeXErrorCount(host->display);
    StopWatchingSaverWindow();  // no frame can touch the window any more
}

void SwapX11Buffers(X11SaverWindow* host)
{
    if (host->context != nullptr) glXSwapBuffers(host->display, host->window);
}
