// The glow coverage: where the glow pass can change a pixel. The half-size glow image is
// mostly black, and a blur of black is black: the image is read back once per frame
// into a bitmap of its lit pixels, the bitmap is widened by each pass's reach, and each
// pass then draws only inside rectangles of the tiles its widened bitmap touches, under
// the scissor. Everything outside stays what drawing it would have made it. The
// read-back pays only where the renderer is the CPU; on a GPU it would stall the
// pipeline every frame, so by default the coverage exists only on a software renderer.
#pragma once

#include <cstdint>

// Tiles per side at most; tiles are 4 pixels or more. Finer tiles leave out more dark
// pixels but make more rectangles, each a scissored draw and a state change on the
// submitting thread, which then limits the frame rate more than the dark pixels saved.
const int32_t kGlowTilesPerSide = 64;
const int32_t kGlowMaxRects = 1024;  // more rectangles than this: draw everything
const int32_t kGlowReadRows = 64;    // rows of the image read back at a time
const int32_t kGlowGapTiles = 2;     // dark runs of tiles this short are drawn, not cut around

// The environment variable that forces the coverage on ("1" or "on") or off ("0" or
// "off"); unset, or any other value, leaves the choice to the renderer.
extern const char* const kGlowCoverageVariable;

// A rectangle of whole tiles, in tiles from the lower left of the image.
struct GlowRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct GlowCoverage {
    int32_t side;       // the half-size image is side by side pixels
    int32_t rowWords;   // 64-bit words per bitmap row
    int32_t tileSide;   // pixels per tile side
    int32_t tiles;      // tiles per image side: side / tileSide
    uint32_t* rows;     // kGlowReadRows rows of read-back pixels (4 bytes each)
    uint64_t* lit;      // bitmap, bit x of row y: pixel (x, y) holds light
    uint64_t* reached;  // bitmap of the pixels a pass can light
    uint64_t* scratch;  // bitmap for widening
    uint8_t tileReached[kGlowTilesPerSide * kGlowTilesPerSide];  // 1: drawn by the pass
    uint8_t taken[kGlowTilesPerSide * kGlowTilesPerSide];        // scratch of CutGlowRects
    GlowRect rects[kGlowMaxRects];
    int32_t rectCount;  // -1: too many rectangles, the pass draws everything
    bool glowDrawn;     // a glow frame was drawn with it (the first copies through memory)
};

// Whether a window drawn by `renderer` (GL_RENDERER, may be null) gets the coverage:
// `setting` (the variable's value, may be null) when it forces it, otherwise only when
// the renderer names a software rasteriser (llvmpipe, softpipe, "GDI Generic").
bool GlowCoverageWanted(const char* renderer, const char* setting);

// The window's coverage, for a client area of width by height with its context current:
// created when GlowCoverageWanted says so for the context's renderer and the variable.
// nullptr (draw every pixel) when not wanted, when the window is too small to tile, or
// when the storage cannot be allocated.
GlowCoverage* CreateWindowGlowCoverage(int32_t width, int32_t height);

// Creates the record for a side by side image (side a power of two, at least 4);
// nullptr when the storage cannot be allocated or the side is too small to tile.
GlowCoverage* CreateGlowCoverage(int32_t side);
// Frees the record; nullptr is left alone.
void DestroyGlowCoverage(GlowCoverage* coverage);

// What the glow pass calls each frame, in this order. Each takes nullptr, meaning the
// whole viewport once without the scissor.
// Reads the half-size image back from the frame's lower left and marks its lit pixels.
void MeasureGlowLight(GlowCoverage* coverage);
// Copies the side by side square at the frame's lower left into the bound texture,
// whose image has that size, through client memory in bands of the read-back rows: the
// texels glCopyTexSubImage2D would give. side is at most 64 times the coverage's own
// (the glow pass copies squares of twice and of once it).
void CopyFrameThroughMemory(GlowCoverage* coverage, int32_t side);
// The boxes of a pass reaching reachX pixels across and reachY up and down: widened from
// the lit pixels when `fromLight`, otherwise from the previous pass's reach.
void PlaceGlowBoxes(GlowCoverage* coverage, bool fromLight, int32_t reachX, int32_t reachY);
// True when the pass draws inside boxes, false when it draws everything once.
bool GlowBoxesCut(const GlowCoverage* coverage);
int32_t GlowBoxCount(const GlowCoverage* coverage);
void BeginGlowBoxes(const GlowCoverage* coverage);  // scissor test on when cut
void EndGlowBoxes(const GlowCoverage* coverage);
// The rectangle around all boxes, in the image's pixels (x, y from the lower left, width,
// height); false when the pass draws everything.
bool GlowBoxesBounds(const GlowCoverage* coverage, int32_t* x, int32_t* y, int32_t* width,
                     int32_t* height);
// Box i as the scissor, in the half-size image's own pixels.
void SelectGlowBox(const GlowCoverage* coverage, int32_t i);
// Box i stretched over a w by h window as the scissor.
void SelectStretchedGlowBox(const GlowCoverage* coverage, int32_t i, int32_t w, int32_t h);

// The bitmap steps behind PlaceGlowBoxes (glow_coverage_bitmap.cpp, no OpenGL).
// Sets the lit bits of `count` rows of 4-byte pixels (colour in the first three bytes,
// alpha, ignored, in the last), starting at image row `firstRow`. Call ClearGlowLit
// first, then once per band of rows.
void ClearGlowLit(GlowCoverage* coverage);
void MarkGlowLit(GlowCoverage* coverage, const uint32_t* pixels, int32_t firstRow, int32_t count);

// Sets `reached` to the pixels within reachX pixels across and reachY pixels up or down
// of a pixel set in `from` (lit, or reached itself: widening is done in place), then
// `tileReached` to the tiles holding a reached pixel.
void WidenGlowPixels(GlowCoverage* coverage, const uint64_t* from, int32_t reachX, int32_t reachY);

// Also marks every run of at most `gap` unmarked tiles between two marked ones in
// `tileReached`, along the rows and then the columns. Each rectangle costs a draw and a
// state change, which cost more than the few dark tiles a filled gap adds; drawing a
// dark tile is harmless.
void FillGlowGaps(GlowCoverage* coverage, int32_t gap);

// Cuts the `tileReached` tiles into disjoint rectangles (rects, rectCount); rectCount is
// -1 when they need more than kGlowMaxRects.
void CutGlowRects(GlowCoverage* coverage);
