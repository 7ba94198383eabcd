// How far the pointer may move from where it was when the full-screen saver started
// (X11) or where it entered the saver's surface (Wayland), in pixels along either axis,
// before the saver ends; smaller moves are jitter. Both display hosts judge by it.
#pragma once

#include <cstdint>

constexpr int32_t kMotionCloseThreshold = 5;
