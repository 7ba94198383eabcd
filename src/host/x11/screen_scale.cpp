// The screen's scale: Xft.dpi read through Xlib's resource manager, as Xft reads it.
#include "host/x11/screen_scale.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kDpiOfOneX = 96.0;
constexpr double kMillimetresPerInch = 25.4;

}  // namespace

int32_t ScaleOfDpi(double dpi)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 1.
    if (!(dpi > 0.0)) return 1;
    // 144 dpi gives 1.5 + 0.5, so 2; 143 dpi stays just under 2 and gives 1.
    double factor = std::floor(dpi / kDpiOfOneX + 0.5);
    if (factor < 1.0) return 1;
    // Clamped before the cast, since a huge or infinite double does not fit an int32_t.
    if (factor > kMaxScreenScale) return kMaxScreenScale;
    return static_cast<int32_t>(factor);
}

double DpiOfSize(int32_t pixels, int32_t millimetres)
{
    if (pixels <= 0 || millimetres <= 0) return 0.0;
    // 1920 pixels over 508 mm (20 inches) is 96 dpi.
    return pixels * kMillimetresPerInch / millimetres;
}

double XftDpiOfResources(const char* resources)
{
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return 0.0;
    char* type = nullptr;
    XrmValue value{};
    double dpi = 0.0;
    // value.addr points into the database's own storage, so the number is parsed before the
    // database is destroyed.
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr &&
        std::strcmp(type, "String") == 0) {
        char* end = nullptr;
        dpi = std::strtod(value.addr, &end);
        while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
        // The whole value must be a number, trailing blanks aside: "120 " gives 120, "120dpi"
        // gives 0.
        if (end == value.addr || end == nullptr || *end != '\0' || !std::isfinite(dpi)) dpi = 0.0;
    }
    XrmDestroyDatabase(database);
    return dpi > 0.0 ? dpi : 0.0;
}

int32_t ScreenScale(Display* display)
{
    const char* resources = XResourceManagerString(display);
    double dpi = resources != nullptr ? XftDpiOfResources(resources) : 0.0;
    // If the millimetres are unknown too, dpi stays 0 and ScaleOfDpi returns 1.
    if (dpi <= 0.0) {
        int screen = DefaultScreen(display);
        dpi = DpiOfSize(DisplayWidth(display, screen), DisplayWidthMM(display, screen));
    }
    return ScaleOfDpi(dpi);
}
