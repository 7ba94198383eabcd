// The frame sequence of the saver, drawn into the current (offscreen) context.
#include "offscreen_frame.h"

#include "render/draw.h"
#include "render/opengl.h"

void SetUpOffscreenRendering(int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void DrawOffscreenFrame(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawSwarmWithGlow(swarm, textures, lists, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFinish();
}
