// The frame sequence of the saver, drawn into the current (offscreen) context.
#include "host/egl/offscreen_frame.h"

#include "render/opengl.h"
#include "saver/frame_drawing.h"

void DrawOffscreenFrame(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                        GlowCoverage* coverage)
{
    DrawFrame(swarm, textures, lists, coverage);
    glFinish();
}
