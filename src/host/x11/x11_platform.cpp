// The saver-window operations of the platform interface over Xlib and GLX. The core's
// `window` and `deviceContext` are both the X11SaverWindow record.
#include <X11/Xlib.h>
#include <GL/glx.h>

#include <ctime>

#include "host/x11/x11_event_loop.h"
#include "host/x11/x11_saver_window.h"
#include "platform.h"

namespace {
X11SaverWindow* HostOf(void* handle) { return static_cast<X11SaverWindow*>(handle); }
}  // namespace

void PlatformGetClientSize(void* window, int32_t* width, int32_t* height)
{
    X11SaverWindow* host = HostOf(window);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(host->display, host->window, &attributes) == 0) {
        attributes.width = 0;
        attributes.height = 0;
    }
    *width = attributes.width;
    *height = attributes.height;
}

void PlatformCreateRenderingContext(void* window, void** deviceContext, void** renderContext)
{
    X11SaverWindow* host = HostOf(window);
    *deviceContext = host;
    *renderContext = nullptr;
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
    *renderContext = host->context;
}

void PlatformReleaseRenderingContext(void* window, void*, void* renderContext)
{
    X11SaverWindow* host = HostOf(window);
    glXMakeCurrent(host->display, None, nullptr);
    if (renderContext != nullptr) glXDestroyContext(host->display, static_cast<GLXContext>(renderContext));
    host->context = nullptr;
    TakeXErrorCount(host->display);
    StopWatchingSaverWindow();  // no frame can touch the window any more
}

void PlatformStartTimer(void* window, uint32_t timerId, uint32_t intervalMs)
{
    StartFrameTimer(HostOf(window), timerId, intervalMs);
}

void PlatformKillTimer(void* window, uint32_t) { HostOf(window)->timerRunning = false; }

void PlatformSwapBuffers(void* deviceContext)
{
    X11SaverWindow* host = HostOf(deviceContext);
    if (host->context != nullptr) glXSwapBuffers(host->display, host->window);
}

intptr_t PlatformDefaultSaverProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return DefaultSaverProc(HostOf(window), message, wParam, lParam);
}
