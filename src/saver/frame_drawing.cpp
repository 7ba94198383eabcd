// Fixed rendering state and one frame's drawing, shared by every program that draws.
#include "saver/frame_drawing.h"

#include "render/glow_pass.h"
#include "render/opengl.h"

// Sets the GL state that frames rely on, then draws each frame over it. DrawFrame does not itself
// enable texturing or blending, so ApplyFixedRenderingState has to run first in the same context.
void ApplyFixedRenderingState(int32_t width, int32_t height)
{
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void DrawFrame(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
               GlowCoverage* coverage)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    ClearForSwarm(swarm);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // butterflies add up
    DrawSwarmWithGlow(swarm, textures, lists, kFrameFade, coverage);
    // Puts back the blend function ApplyFixedRenderingState chose, so additive blending does not
    // outlast the frame.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
