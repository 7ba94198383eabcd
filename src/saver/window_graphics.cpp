// A window's GL objects and fixed state, created and destroyed in one place.
#include "saver/window_graphics.h"

#include "saver/frame_drawing.h"

void CreateWindowGraphics(WindowGraphics* graphics, int32_t width, int32_t height)
{
    CreateTextures(&graphics->textures, width, height);
    CreateDisplayLists(&graphics->lists);
    graphics->coverage = CreateWindowGlowCoverage(width, height);
    ApplyFixedRenderingState(width, height);
}

void DestroyWindowGraphics(WindowGraphics* graphics)
{
    DestroyGlowCoverage(graphics->coverage);
    graphics->coverage = nullptr;
    DestroyDisplayLists(&graphics->lists);
    DestroyTextures(&graphics->textures);
}
