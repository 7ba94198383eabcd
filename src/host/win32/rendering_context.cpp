// The saver window's OpenGL context on WGL: its own device context, the pixel format
// chosen by scoring every format the device describes, the context made current with a
// swap interval of 1 where the driver offers WGL_EXT_swap_control; and its destruction
// with the window. Results are not examined: without a context the saver simply
// draws nothing.
#include <windows.h>
#include <GL/gl.h>

#include <new>

#include "host/win32/frame_report.h"
#include "platform.h"
#include "render/extension_list.h"
#include "saver/pixel_format.h"

namespace {

PIXELFORMATDESCRIPTOR BlankDescriptor()
{
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    return descriptor;
}

PixelFormatDescription DescribeFormat(HDC deviceContext, int index)
{
    PIXELFORMATDESCRIPTOR descriptor = BlankDescriptor();
    DescribePixelFormat(deviceContext, index, sizeof descriptor, &descriptor);
    PixelFormatDescription format{};
    format.flags = descriptor.dwFlags;  // the description uses the descriptor's own bits
    format.pixelType =
        descriptor.iPixelType == PFD_TYPE_COLORINDEX ? kPixelTypeColorIndex : kPixelTypeRgba;
    format.colorBits = descriptor.cColorBits;
    format.depthBits = descriptor.cDepthBits;
    return format;
}

template <typename Function>
Function WglFunction(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// The WGL extensions of the current context: from WGL_ARB_extensions_string or
// WGL_EXT_extensions_string, else the GL list, where older drivers put them too.
bool OffersWglExtension(HDC deviceContext, const char* name)
{
    using GetStringArb = const char*(WINAPI*)(HDC);
    using GetStringExt = const char*(WINAPI*)();
    if (auto arb = WglFunction<GetStringArb>("wglGetExtensionsStringARB")) {
        if (ExtensionListHas(arb(deviceContext), name)) return true;
    }
    if (auto ext = WglFunction<GetStringExt>("wglGetExtensionsStringEXT")) {
        if (ExtensionListHas(ext(), name)) return true;
    }
    return ExtensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// One frame per vertical blank where the driver can pace the swap, so nothing tears
// and no frame is drawn beyond the display's rate; elsewhere nothing changes.
void RequestSwapIntervalOne(HDC deviceContext)
{
    if (!OffersWglExtension(deviceContext, "WGL_EXT_swap_control")) return;
    using SwapInterval = BOOL(WINAPI*)(int);
    if (auto swapInterval = WglFunction<SwapInterval>("wglSwapIntervalEXT")) swapInterval(1);
}

}  // namespace

// The 1-based index of the device's best format for the wishes (each -1 for "any"), 0
// when the device describes none.
int32_t ChooseDevicePixelFormat(HDC deviceContext, int32_t wantedColorBits, int32_t wantedDepthBits,
                                int32_t wantedDoubleBuffer, int32_t wantedAcceleration)
{
    PIXELFORMATDESCRIPTOR first = BlankDescriptor();
    int count = DescribePixelFormat(deviceContext, 1, sizeof first, &first);
    if (count <= 0) return 0;
    // Once per window: the list lives only while the formats are scored.
    PixelFormatDescription* formats = new (std::nothrow) PixelFormatDescription[count];
    if (formats == nullptr) return 0;
    for (int i = 0; i < count; ++i) {
        formats[i] = DescribeFormat(deviceContext, i + 1);
    }
    const PixelFormatWishes wishes = {wantedColorBits, wantedDepthBits, wantedDoubleBuffer,
                                      wantedAcceleration};
    int32_t best = PickPixelFormat(formats, count, &wishes);
    delete[] formats;
    return best;
}

void PlatformCreateRenderingContext(PlatformWindow* window, PlatformDrawable** drawable,
                                    PlatformRenderContext** renderContext)
{
    PIXELFORMATDESCRIPTOR descriptor = BlankDescriptor();
    descriptor.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 16;

    HDC dc = GetDC(reinterpret_cast<HWND>(window));
    int32_t index = ChooseDevicePixelFormat(
        dc, kSaverPixelFormatWishes.wantedColorBits, kSaverPixelFormatWishes.wantedDepthBits,
        kSaverPixelFormatWishes.wantedDoubleBuffer, kSaverPixelFormatWishes.wantedAcceleration);
    SetPixelFormat(dc, index, &descriptor);
    HGLRC context = wglCreateContext(dc);
    BOOL current = wglMakeCurrent(dc, context);
    if (context != nullptr && current) RequestSwapIntervalOne(dc);
    *drawable = reinterpret_cast<PlatformDrawable*>(dc);
    *renderContext = reinterpret_cast<PlatformRenderContext*>(context);
}

void PlatformDestroyRenderingContext(PlatformWindow* window, PlatformDrawable* drawable,
                                     PlatformRenderContext* renderContext)
{
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(reinterpret_cast<HGLRC>(renderContext));
    ReleaseDC(reinterpret_cast<HWND>(window), reinterpret_cast<HDC>(drawable));
}

void PlatformSwapBuffers(PlatformDrawable* drawable)
{
    HDC dc = reinterpret_cast<HDC>(drawable);
    SwapBuffers(dc);
    NoteDrawnFrame(WindowFromDC(dc));
}
