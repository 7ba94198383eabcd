// The program's icon for the window manager (_NET_WM_ICON), the pictures of the Windows
// icon: for each size its width, its height, then its pixels as 0xAARRGGBB, top row
// first. Written by the build (cmake/icon_array.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint32_t kWindowIcon[];
extern const size_t kWindowIconLength;
