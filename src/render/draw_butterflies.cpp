// Drawing every active butterfly once: its own perspective, then per butterfly a
// placement, a tint and either the two-wing model or, without wing lists, a flat square.
//
// The model's wings are drawn from the wing tables as vertex arrays, each butterfly's
// colour in a colour array under flat shading, so nothing current changes between the
// draws. On Mesa's software renderers a change of a current value (the colour set for
// each butterfly, or the texture coordinate that calling a list leaves behind) costs the
// next draw a copy of the renderer's whole shading state, tens of kilobytes. Flat
// shading gives each wing exactly the colour that the current colour would have given.
#include "render/draw_butterflies.h"

#include "render/butterfly_pose.h"
#include "render/matrix_stacks.h"
#include "render/opengl.h"

namespace {

void DrawFlatSquare(Vec3 at, float size, ViewMultipliers view)
{
    const Vec3 r = Vec3Scale(Vec3UnitX(), size);
    const Vec3 u = Vec3Scale(Vec3UnitY(), size);
    // The x offsets take the vertical multiplier and the y offsets the horizontal one.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex3f(at.x + view.my * (-r.x - u.x), at.y + view.mx * (-r.y - u.y), at.z);
    glTexCoord2f(0, 1);
    glVertex3f(at.x + view.my * (u.x - r.x), at.y + view.mx * (u.y - r.y), at.z);
    glTexCoord2f(1, 0);
    glVertex3f(at.x + view.my * (r.x - u.x), at.y + view.mx * (r.y - u.y), at.z);
    glTexCoord2f(1, 1);
    glVertex3f(at.x + view.my * (r.x + u.x), at.y + view.mx * (r.y + u.y), at.z);
    glEnd();
}

// The colour of every vertex of a wing, read by the colour array.
struct WingColours {
    float rgba[kWingVertices * 4];
};

void SetWingColours(WingColours* colours, Vec3 tint, float alpha)
{
    for (int32_t i = 0; i < kWingVertices; ++i) {
        float* c = &colours->rgba[i * 4];
        c[0] = tint.x;
        c[1] = tint.y;
        c[2] = tint.z;
        c[3] = alpha;
    }
}

// The array state is the caller's again after EndWingArrays; the shade model too.
int32_t BeginWingArrays(const WingColours* colours)
{
    GLint shadeModel = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    glShadeModel(GL_FLAT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colours->rgba);
    return shadeModel;
}

void EndWingArrays(int32_t shadeModel)
{
    glPopClientAttrib();
    glShadeModel(static_cast<GLenum>(shadeModel));
}

void DrawWing(const WingVertex* strip)
{
    glTexCoordPointer(2, GL_FLOAT, sizeof(WingVertex), &strip->s);
    glVertexPointer(3, GL_FLOAT, sizeof(WingVertex), &strip->x);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kWingVertices);
}

// Between BeginWingArrays and EndWingArrays, in the colour the array holds.
void DrawButterflyModel(float wingOpening)
{
    const float angle = WingAngleOf(wingOpening);
    glPushMatrix();
    glTranslatef(0, 0, -0.3f * BodyOffsetOf(wingOpening));
    glRotatef(40, 1, 0, 0);
    glPushMatrix();
    glRotatef(angle, 0, 1, 0);
    DrawWing(kLeftWing);
    glPopMatrix();
    glPushMatrix();
    glRotatef(-angle, 0, 1, 0);
    DrawWing(kRightWing);
    glPopMatrix();
    glPopMatrix();
}

void DrawModelled(const Butterfly& b, Vec3 at, float size)
{
    glPushMatrix();
    glTranslated(at.x, at.y, at.z);
    glScalef(size, size, size);
    glRotatef(YawFromHeading(b.heading), 0, 1, 0);
    DrawButterflyModel(WingOpeningOf(b.wingPhase));
    glPopMatrix();
}

}  // namespace

void DrawButterflies(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                     float frameFade)
{
    // The colour until the first butterfly, and after the last one as its own.
    WingColours colours;
    SetWingColours(&colours, Vec3Set(1, 1, 1), 0.9f);
    glColor4fv(colours.rgba);
    const ViewMultipliers view = ComputeViewMultipliers(swarm->viewWidth, swarm->viewHeight);

    PushIdentityMatrices();
    gluPerspective(35.0, ComputeAspectRatio(swarm->viewWidth, swarm->viewHeight), 0.4, 12.0);
    // The matrix mode stays projection: every placement below composes with the
    // perspective while the modelview stays identity.

    glBindTexture(GL_TEXTURE_2D, textures->sprite);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // light adds up; black sprite texels add nothing
    glEnable(GL_BLEND);

    const bool modelled = lists->baseList != 0;
    const int32_t shadeModel = modelled ? BeginWingArrays(&colours) : 0;
    const float size = swarm->butterflySize;
    for (int32_t i = 0; i < swarm->count; ++i) {
        const Butterfly& b = swarm->butterflies[i];
        if (b.active == 0) continue;
        const Vec3 at = PlaceOnScreen(b.position, view);
        const Vec3 tint =
            BlendButterflyColor(swarm->primaryColor, swarm->secondaryColor, b.colorMix);
        const float alpha = FadeToAlpha(b.fade, frameFade);
        if (modelled) {
            SetWingColours(&colours, tint, alpha);
            DrawModelled(b, at, size);
        } else {
            glColor4f(tint.x, tint.y, tint.z, alpha);
            DrawFlatSquare(at, size, view);
        }
    }
    if (modelled) {
        EndWingArrays(shadeModel);
        glColor4fv(colours.rgba);  // the last butterfly's colour stays current, as drawn
    }

    PopMatrices();
}
