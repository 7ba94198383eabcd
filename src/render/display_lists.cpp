// The two wing display lists: unit squares either side of the hinge (the y axis),
// textured with the sprite's root along the hinge and its first row at the top.
#include "render/display_lists.h"

#include "render/opengl.h"

namespace {

struct WingVertex {
    float s, t;
    float x, y, z;
};

// Strip order. The coordinates keep 0.01 clear of the sprite's edges, which would
// otherwise mix in the opposite edge through GL_REPEAT and linear filtering.
//
// Both strips end on the same texture coordinate: a list leaves its last vertex's
// coordinate as the current one, and on Mesa's software renderers a change of a current
// value between draws costs the next draw a fresh copy of the renderer's whole shading
// state (tens of kilobytes). So the right wing ends with a fifth vertex on the fourth's
// position, carrying the left wing's last coordinate: its triangle has no area and
// draws nothing, and the wings of a butterfly are drawn under one state.
const int32_t kLeftWingVertices = 4;
const int32_t kRightWingVertices = 5;
const WingVertex kLeftWing[kLeftWingVertices] = {
    {0.99f, 0.99f, -1, 0, 0},
    {0.99f, 0.01f, -1, 1, 0},
    {0.01f, 0.99f, 0, 0, 0},
    {0.01f, 0.01f, 0, 1, 0},
};
const WingVertex kRightWing[kRightWingVertices] = {
    {0.01f, 0.99f, 0, 0, 0},
    {0.01f, 0.01f, 0, 1, 0},
    {0.99f, 0.99f, 1, 0, 0},
    {0.99f, 0.01f, 1, 1, 0},
    {0.01f, 0.01f, 1, 1, 0},
};

void CompileWing(uint32_t name, const WingVertex* strip, int32_t count)
{
    glNewList(name, GL_COMPILE);
    glBegin(GL_TRIANGLE_STRIP);
    for (int32_t i = 0; i < count; ++i) {
        glTexCoord2f(strip[i].s, strip[i].t);
        glVertex3f(strip[i].x, strip[i].y, strip[i].z);
    }
    glEnd();
    glEndList();
}

}  // namespace

void CreateDisplayLists(DisplayListSet* lists)
{
    const GLuint base = glGenLists(3);
    if (base == 0) {  // no lists: the butterflies are drawn as flat squares
        lists->baseList = lists->leftWing = lists->rightWing = 0;
        return;
    }
    lists->baseList = base;
    lists->leftWing = base + 1;
    lists->rightWing = base + 2;
    CompileWing(lists->leftWing, kLeftWing, kLeftWingVertices);
    CompileWing(lists->rightWing, kRightWing, kRightWingVertices);
}
