// The GLX context of the saver's window, or the one line that says why there is none.
#include "host/x11/glx_context.h"

#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/x11/x11_display.h"

namespace {

// Without OpenGL the saver runs on and draws nothing; this says why, once.
void SayNoOpenGL(Display* display, const char* missing)
{
    LogLine("no usable OpenGL on display \"%s\": %s; the saver runs and draws nothing",
            QuoteArgument(DisplayString(display)).text, missing);
}

}  // namespace

GLXContext CreateGlxContext(const X11Window* window)
{
    Display* display = window->display;
    if (!HasGlxExtension(display)) {
        SayNoOpenGL(display, "the X server has no GLX extension");
        return nullptr;
    }
    if (!window->haveConfig) {
        SayNoOpenGL(display, "no OpenGL configuration for a window on this screen");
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
    WatchSaverWindows(window->window,
                      window->kind == X11WindowFullScreen || window->kind == X11WindowStandalone
                          ? None
                          : window->parent);
    if (!glXMakeCurrent(display, window->window, context)) {
        SayNoOpenGL(display, "the OpenGL context cannot be made current");
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, context);
        StopWatchingSaverWindows();
        return nullptr;
    }
    return context;
}

void ReleaseGlxContext(const X11Window* window, GLXContext context)
{
    glXMakeCurrent(window->display, None, nullptr);
    if (context != nullptr) glXDestroyContext(window->display, context);
    TakeXErrorCount(window->display);
    StopWatchingSaverWindows();  // no frame can touch the window any more
}
