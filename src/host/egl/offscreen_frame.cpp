// The frame sequence of the saver, drawn into the current (offscreen) context.
#include "offscreen_frame.h"

#include "shell/frame_drawing.h"
#include "render/opengl.h"

void DrawOffscreenFrame(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                        GlowCoverage* coverage)
{
    DrawFrame(swarm, textures, lists, coverage);
    glFinish();
}
