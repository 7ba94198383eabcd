// The frame report of the Windows host, for tests and tools: with the environment
// variable GLIMMERWING_FRAME_REPORT=1 the saver window carries, as the window properties
// "GlimmerwingFrames" and "GlimmerwingSwaps", how many frames it has run (drawn or not)
// and how many buffers it has swapped: a frame counts once its work is done. Any process may read
// them while the saver runs (GetPropA); without the variable nothing is counted.
#pragma once

#include <windows.h>

// A frame drawn, at its swap.
void NoteDrawnFrame(HWND window);
// A frame whose clock and flock advanced without drawing.
void NoteUndrawnFrame(HWND window);
// Takes the properties off before the window goes.
void EndFrameReport(HWND window);
