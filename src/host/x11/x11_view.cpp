// A view's life: its context and saver, the size and visibility it follows, its ticks.
#include "host/x11/x11_view.h"

#include "host/x11/glx_context.h"
#include "saver/frame_driver.h"

namespace {

// Another view's context may be current; asking costs no round trip to the server.
// When the view's own cannot be made current, none is: the GL calls that follow (a
// teardown deletes names) then touch nothing, never another view's objects.
bool MakeViewCurrent(const X11View* view)
{
    if (view->context == nullptr) return false;
    if (glXGetCurrentContext() == view->context && glXGetCurrentDrawable() == view->window.window) {
        return true;
    }
    if (glXMakeCurrent(view->window.display, view->window.window, view->context)) return true;
    glXMakeCurrent(view->window.display, None, nullptr);
    return false;
}

void RebuildSaver(X11View* view, int32_t width, int32_t height)
{
    DestroySaver(&view->saver);
    CreateSaver(&view->saver, width, height);  // the generator draws on from where it is
}

}  // namespace

void CreateView(X11View* view, const Settings* settings)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(view->window.display, view->window.window, &attributes) == 0) {
        attributes = XWindowAttributes{};
        attributes.map_state = IsViewable;
    }
    view->showing = ViewShowing{attributes.map_state == IsViewable, false};
    view->saver = SaverState{};
    view->saver.settings = *settings;
    view->context = CreateGlxContext(&view->window, attributes.width, attributes.height);
    // Without OpenGL the ticks come and nothing runs: the window stays black.
    if (view->context != nullptr) CreateSaver(&view->saver, attributes.width, attributes.height);
    StartFollowingSize(&view->size, attributes.width, attributes.height);
}

void DestroyView(X11View* view)
{
    if (view->context != nullptr) {
        MakeViewCurrent(view);  // failing that, the names go with the context below
        DestroySaver(&view->saver);
    }
    DestroyGlxContext(&view->window, view->context);
    view->context = nullptr;
    DestroyX11Window(&view->window);
}

void NoteViewEvent(X11View* view, const XEvent* event, uint64_t nowNs)
{
    const X11Window* window = &view->window;
    if (event->type == ConfigureNotify) {
        const XConfigureEvent* configure = &event->xconfigure;
        if (configure->window == window->window) {
            NoteWindowSize(&view->size, configure->width, configure->height, nowNs);
        } else if (window->kind == X11WindowInside && configure->window == window->parent) {
            // X has no empty windows: a parent of no size keeps a child of one pixel.
            XResizeWindow(window->display, window->window,
                          static_cast<unsigned int>(configure->width > 0 ? configure->width : 1),
                          static_cast<unsigned int>(configure->height > 0 ? configure->height : 1));
        }
        return;
    }
    if (event->xany.window == window->window) NoteShowingEvent(&view->showing, event);
}

bool RunViewTick(X11View* view, uint64_t nowNs, const FrameRateMeter* meter, bool mayDraw)
{
    if (view->context == nullptr) return false;  // no OpenGL: nothing runs, nothing is drawn
    int32_t width = 0, height = 0;
    bool rebuild = TakeSettledSize(&view->size, nowNs, &width, &height);
    bool draw = mayDraw && DrawsFrames(&view->showing);
    if ((rebuild || draw) && !MakeViewCurrent(view)) {
        // Nothing is built or drawn without the view's context; the settled size waits
        // for a tick that has it.
        if (rebuild) {
            view->size.builtWidth = view->saver.windowWidth;
            view->size.builtHeight = view->saver.windowHeight;
        }
        AdvanceSaverFrame(&view->saver);
        return false;
    }
    if (rebuild) RebuildSaver(view, width, height);
    if (!draw) {
        AdvanceSaverFrame(&view->saver);
        return false;
    }
    RunSaverFrame(&view->saver);
    if (meter != nullptr) DrawFrameRate(meter, view->saver.windowWidth, view->saver.windowHeight);
    glXSwapBuffers(view->window.display, view->window.window);
    return true;
}

X11View* ViewOfEvent(X11Views* views, const XEvent* event)
{
    if (views->count == 0) return nullptr;
    Window about = event->xany.window;
    for (int32_t i = 0; i < views->count; ++i) {
        const X11Window* window = &views->view[i].window;
        if (about == window->window || about == window->parent) return &views->view[i];
    }
    return &views->view[0];
}
