// Choosing the GLX framebuffer configuration with the pixel-format scoring.
#include "host/x11/glx_config.h"

#include <new>

namespace {

bool gGlxHeldOff = false;

int Attribute(Display* display, GLXFBConfig config, int attribute)
{
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

uint8_t ClampToByte(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

bool PassesFilter(Display* display, GLXFBConfig config, const PixelFormatDescription* format,
                  const GlxConfigFilter* filter)
{
    if (filter->visual != 0 &&
        static_cast<VisualID>(Attribute(display, config, GLX_VISUAL_ID)) != filter->visual) {
        return false;
    }
    if ((format->flags & filter->requiredFlags) != filter->requiredFlags) return false;
    return !filter->rgbaOnly || format->pixelType == kPixelTypeRgba;
}

}  // namespace

// How a GLX framebuffer configuration maps onto the properties the scoring knows:
// - OpenGL support: the configuration has an X visual (GLX_X_RENDERABLE), so a window
//   can be made with it at all;
// - drawing to a window: GLX_WINDOW_BIT, and a visual of the screen's own depth (a
//   deeper, alpha-carrying visual would let a compositor show the desktop through the
//   cleared black); drawing to a bitmap: GLX_PIXMAP_BIT;
// - double buffering: GLX_DOUBLEBUFFER; RGBA: GLX_RGBA_BIT in GLX_RENDER_TYPE, else
//   colour index;
// - colour bits: GLX_BUFFER_SIZE; depth bits: GLX_DEPTH_SIZE;
// - the class from GLX_CONFIG_CAVEAT: a slow configuration is software, a
//   non-conformant one partly accelerated, one without caveat a full driver.
PixelFormatDescription DescribeGlxConfig(Display* display, int screen, GLXFBConfig config)
{
    PixelFormatDescription format{};
    int visualId = Attribute(display, config, GLX_VISUAL_ID);
    bool renderable = Attribute(display, config, GLX_X_RENDERABLE) != 0 && visualId != 0;
    if (renderable) format.flags |= kPixelFormatSupportOpenGL;
    int drawableTypes = Attribute(display, config, GLX_DRAWABLE_TYPE);
    if (renderable && (drawableTypes & GLX_WINDOW_BIT) != 0) {
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
        if (visual != nullptr) {
            if (visual->depth == DefaultDepth(display, screen))
                format.flags |= kPixelFormatDrawToWindow;
            XFree(visual);
        }
    }
    if ((drawableTypes & GLX_PIXMAP_BIT) != 0) format.flags |= kPixelFormatDrawToBitmap;
    if (Attribute(display, config, GLX_DOUBLEBUFFER) != 0) format.flags |= kPixelFormatDoubleBuffer;
    switch (Attribute(display, config, GLX_CONFIG_CAVEAT)) {
    case GLX_SLOW_CONFIG:
        format.flags |= kPixelFormatGenericFormat;
        break;
    case GLX_NON_CONFORMANT_CONFIG:
        format.flags |= kPixelFormatGenericFormat | kPixelFormatGenericAccelerated;
        break;
    default:
        break;
    }
    format.pixelType = (Attribute(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0
                           ? kPixelTypeRgba
                           : kPixelTypeColorIndex;
    format.colorBits = ClampToByte(Attribute(display, config, GLX_BUFFER_SIZE));
    format.depthBits = ClampToByte(Attribute(display, config, GLX_DEPTH_SIZE));
    return format;
}

void HoldOffGlx() { gGlxHeldOff = true; }

bool GlxHeldOff() { return gGlxHeldOff; }

bool HasGlxExtension(Display* display)
{
    int opcode = 0, event = 0, error = 0;  // asked of the server alone: Xlib stays silent
    return XQueryExtension(display, "GLX", &opcode, &event, &error) != 0;
}

bool ChooseGlxConfig(Display* display, int screen, const GlxConfigFilter* filter, GlxChoice* choice)
{
    // GLX on a server without it has Xlib print a line of its own for every call.
    if (gGlxHeldOff || !HasGlxExtension(display)) return false;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, screen, &count);
    if (configs == nullptr || count <= 0) {
        if (configs != nullptr) XFree(configs);
        return false;
    }
    // Described once, at start-up: the only allocation of the choice. Without it no
    // choice is possible, and the saver runs and draws nothing.
    size_t size = static_cast<size_t>(count);
    PixelFormatDescription* formats = new (std::nothrow) PixelFormatDescription[size];
    int* indices = new (std::nothrow) int[size];
    int32_t candidates = 0;
    for (int i = 0; formats != nullptr && indices != nullptr && i < count; ++i) {
        PixelFormatDescription format = DescribeGlxConfig(display, screen, configs[i]);
        if (!PassesFilter(display, configs[i], &format, filter)) continue;
        formats[candidates] = format;
        indices[candidates] = i;
        ++candidates;
    }
    int32_t pick = PickPixelFormat(formats, candidates, &kSaverPixelFormatWishes);
    bool chosen = false;
    if (pick > 0) {
        GLXFBConfig config = configs[indices[pick - 1]];
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
        if (visual != nullptr) {
            choice->config = config;
            choice->visual = visual;
            chosen = true;
        }
    }
    delete[] formats;
    delete[] indices;
    XFree(configs);
    return chosen;
}
