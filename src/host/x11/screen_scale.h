// The X screen's scale for what the saver draws at a fixed size in pixels (the -fps
// text): from the desktop's Xft.dpi in the resource database when it is set, else from
// the screen's size in pixels over its size in millimetres; 96 dpi is 1x.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// The largest scale: a screen that claims a few millimetres, or an Xft.dpi typed wrong,
// still gets text of a sane size.
constexpr int32_t kMaxScreenScale = 4;

// dpi / 96 rounded to the nearest whole factor (halves up), from 1 to kMaxScreenScale;
// 1 for no resolution (0, negative, not a number).
int32_t ScaleOfDpi(double dpi);
// The dots per inch of pixels across millimetres; 0 when the millimetres are unknown.
double DpiOfSize(int32_t pixels, int32_t millimetres);
// Xft.dpi in a resource database's text (the RESOURCE_MANAGER property), 0 when it is
// not set or not a positive number.
double XftDpiOfResources(const char* resources);
// The scale of the display's default screen.
int32_t ScreenScale(Display* display);
