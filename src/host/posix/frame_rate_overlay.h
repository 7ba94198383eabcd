// -fps: the frame rate, measured over each second, drawn by the host after the frame and
// before the swap in the window's top-left corner, in a tiny built-in bitmap font (white
// on a black box) enlarged by the output's scale, so that it looks the same size at 1x
// and 2x. Without -fps nothing of it is ever called, so the frame's pixels are the
// core's alone.
#pragma once

#include <cstdint>

struct FrameRateMeter {
    uint64_t periodStartNs;  // start of the second being counted; 0 before the first frame
    uint32_t framesInPeriod;
    char text[16];  // what is drawn, "12.3 fps"
    int32_t scale;  // device pixels to a pixel at 1x, set by the host; 0 draws as 1
};

// Counts one frame that ended at nowNs (a monotonic clock); the text changes once a
// second, and shows the rate so far until the first second is full.
void CountFrame(FrameRateMeter* meter, uint64_t nowNs);
// Lays out text in the font: calls plot(x, y, data) for every lit cell of the glyphs,
// x to the right and y downwards from the text's top-left corner, in font cells.
// Characters the font lacks are left blank. Returns the text's width in cells.
int32_t LayOutFrameRateText(const char* text, void (*plot)(int32_t x, int32_t y, void* data),
                            void* data);
// Draws the meter's text at its scale into the current context's viewport of width by
// height (device pixels), restoring the matrices, texturing, blending and the current
// colour the frame left.
void DrawFrameRate(const FrameRateMeter* meter, int32_t width, int32_t height);
