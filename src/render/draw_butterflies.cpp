// Drawing every active butterfly once: its own perspective, then per butterfly a
// placement, a tint and either the two-wing model or, without wing lists, a flat square.
#include "render/butterfly_pose.h"
#include "render/draw.h"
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

void DrawModelled(const Butterfly& b, Vec3 at, float size, const DisplayListSet* lists)
{
    glPushMatrix();
    glTranslated(at.x, at.y, at.z);
    glScalef(size, size, size);
    glRotatef(YawFromHeading(b.heading), 0, 1, 0);
    DrawButterflyModel(WingOpeningOf(b.wingPhase), lists);
    glPopMatrix();
}

}  // namespace

void DrawButterflyModel(float wingOpening, const DisplayListSet* lists)
{
    const float angle = WingAngleOf(wingOpening);
    glPushMatrix();
    glTranslatef(0, 0, -0.3f * BodyOffsetOf(wingOpening));
    glRotatef(40, 1, 0, 0);
    glPushMatrix();
    glRotatef(angle, 0, 1, 0);
    glCallList(lists->leftWing);
    glPopMatrix();
    glPushMatrix();
    glRotatef(-angle, 0, 1, 0);
    glCallList(lists->rightWing);
    glPopMatrix();
    glPopMatrix();
}

void DrawButterflies(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                     float frameFade)
{
    glColor4f(1, 1, 1, 0.9f);
    const ViewMultipliers view = ComputeViewMultipliers(swarm->viewWidth, swarm->viewHeight);

    PushIdentityMatrices();
    gluPerspective(35.0, ComputeAspectRatio(swarm->viewWidth, swarm->viewHeight), 0.4, 12.0);
    // The matrix mode stays projection: every placement below composes with the
    // perspective while the modelview stays identity.

    glBindTexture(GL_TEXTURE_2D, textures->sprite);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // light adds up; black sprite texels add nothing
    glEnable(GL_BLEND);

    const float size = swarm->butterflySize;
    for (int32_t i = 0; i < swarm->count; ++i) {
        const Butterfly& b = swarm->butterflies[i];
        if (b.active == 0) continue;
        const Vec3 at = PlaceOnScreen(b.position, view);
        const Vec3 tint =
            BlendButterflyColor(swarm->primaryColor, swarm->secondaryColor, b.colorMix);
        glColor4f(tint.x, tint.y, tint.z, FadeToAlpha(b.fade, frameFade));
        if (lists->baseList != 0) {
            DrawModelled(b, at, size, lists);
        } else {
            DrawFlatSquare(at, size, view);
        }
    }

    PopMatrices();
}
