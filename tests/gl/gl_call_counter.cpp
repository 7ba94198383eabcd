// Wrappers for gluPerspective, the two frame copies, uploads into the glow targets,
// glColor4f(v) and glCallList. Defined in the test program,
// they take precedence over libGL's and libGLU's functions for every caller linked into
// it (the core library included), count, and forward to the real function.
#include "gl_call_counter.h"

#include <dlfcn.h>

#include "render/opengl.h"

namespace {

GlCallCounts gCounts;
uint32_t gTargetA;
uint32_t gTargetB;

// Adds one to `a` or `b` when glowTargetA or glowTargetB is bound.
void CountInto(int32_t* a, int32_t* b)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (static_cast<uint32_t>(bound) == gTargetA) ++*a;
    if (static_cast<uint32_t>(bound) == gTargetB) ++*b;
}

void CountCopy() { CountInto(&gCounts.copiesIntoA, &gCounts.copiesIntoB); }

// The real function: the next definition after this program's, or, when the linker
// dropped the library because this program defines all it used of it, the library's.
template <typename Fn>
Fn Real(const char* name, const char* library)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
        if (handle != nullptr) symbol = dlsym(handle, name);
    }
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

void ResetGlCallCounts(uint32_t glowTargetA, uint32_t glowTargetB)
{
    gCounts = GlCallCounts{};
    gTargetA = glowTargetA;
    gTargetB = glowTargetB;
}

GlCallCounts TakeGlCallCounts() { return gCounts; }

extern "C" {

void GLAPIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    using Fn = void (*)(GLdouble, GLdouble, GLdouble, GLdouble);
    static Fn real = Real<Fn>("gluPerspective", "libGLU.so.1");
    if (gCounts.butterflyRenders < 4)
        glGetIntegerv(GL_VIEWPORT, gCounts.renderViewports[gCounts.butterflyRenders]);
    ++gCounts.butterflyRenders;
    real(fovy, aspect, zNear, zFar);
}

void GLAPIENTRY glCopyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x,
                                 GLint y, GLsizei width, GLsizei height, GLint border)
{
    using Fn = void (*)(GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint);
    static Fn real = Real<Fn>("glCopyTexImage2D", "libGL.so.1");
    CountCopy();
    real(target, level, internalFormat, x, y, width, height, border);
}

void GLAPIENTRY glCopyTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset,
                                    GLint x, GLint y, GLsizei width, GLsizei height)
{
    using Fn = void (*)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei);
    static Fn real = Real<Fn>("glCopyTexSubImage2D", "libGL.so.1");
    CountCopy();
    real(target, level, xOffset, yOffset, x, y, width, height);
}

void GLAPIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset,
                                GLsizei width, GLsizei height, GLenum format, GLenum type,
                                const void* pixels)
{
    using Fn = void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
    static Fn real = Real<Fn>("glTexSubImage2D", "libGL.so.1");
    CountInto(&gCounts.uploadsIntoA, &gCounts.uploadsIntoB);
    real(target, level, xOffset, yOffset, width, height, format, type, pixels);
}

void GLAPIENTRY glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    using Fn = void (*)(GLfloat, GLfloat, GLfloat, GLfloat);
    static Fn real = Real<Fn>("glColor4f", "libGL.so.1");
    ++gCounts.colourSets;
    real(red, green, blue, alpha);
}

void GLAPIENTRY glColor4fv(const GLfloat* rgba)
{
    using Fn = void (*)(const GLfloat*);
    static Fn real = Real<Fn>("glColor4fv", "libGL.so.1");
    ++gCounts.colourSets;
    real(rgba);
}

void GLAPIENTRY glCallList(GLuint list)
{
    using Fn = void (*)(GLuint);
    static Fn real = Real<Fn>("glCallList", "libGL.so.1");
    ++gCounts.listCalls;
    real(list);
}

}  // extern "C"
