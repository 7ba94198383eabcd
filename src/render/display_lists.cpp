// The wing tables and the two wing display lists: unit squares either side of the hinge
// (the y axis), textured with the sprite's root along the hinge and its first row at the
// top. The butterflies are drawn from the tables as vertex arrays (draw_butterflies.cpp:
// calling a list would change the current texture coordinate between draws); the lists
// hold the same strips, and their first name is the flag that the model exists.
#include "render/display_lists.h"

#include "render/opengl.h"

// Strip order. The coordinates keep 0.01 clear of the sprite's edges, which would
// otherwise mix in the opposite edge through GL_REPEAT and linear filtering.
const WingVertex kLeftWing[kWingVertices] = {
    {0.99f, 0.99f, -1, 0, 0},
    {0.99f, 0.01f, -1, 1, 0},
    {0.01f, 0.99f, 0, 0, 0},
    {0.01f, 0.01f, 0, 1, 0},
};
const WingVertex kRightWing[kWingVertices] = {
    {0.01f, 0.99f, 0, 0, 0},
    {0.01f, 0.01f, 0, 1, 0},
    {0.99f, 0.99f, 1, 0, 0},
    {0.99f, 0.01f, 1, 1, 0},
};

namespace {

void CompileWing(uint32_t name, const WingVertex* strip)
{
    glNewList(name, GL_COMPILE);
    glBegin(GL_TRIANGLE_STRIP);
    for (int32_t i = 0; i < kWingVertices; ++i) {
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
    CompileWing(lists->leftWing, kLeftWing);
    CompileWing(lists->rightWing, kRightWing);
}

void DestroyDisplayLists(DisplayListSet* lists)
{
    if (lists->baseList != 0) glDeleteLists(lists->baseList, 3);
    *lists = DisplayListSet{};
}
