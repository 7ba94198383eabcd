// A window's GL objects and fixed state, set up and torn down in one place.
#include "shell/window_graphics.h"

#include "shell/frame_drawing.h"

void SetUpWindowGraphics(WindowGraphics* graphics, int32_t width, int32_t height)
{
    CreateTextures(&graphics->textures, width, height);
    CreateDisplayLists(&graphics->lists);
    graphics->coverage = CreateWindowGlowCoverage(width, height);
    ApplyFixedRenderingState(width, height);
}

void TearDownWindowGraphics(WindowGraphics* graphics)
{
    ReleaseGlowCoverage(graphics->coverage);
    graphics->coverage = nullptr;
    ReleaseDisplayLists(&graphics->lists);
    ReleaseTextures(&graphics->textures);
}
