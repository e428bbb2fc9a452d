#include "gl/GlCalls.h"

#include <EGL/egl.h>
#include <GL/glu.h>

#include <cstdlib>

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

namespace gl {
namespace {

using GenerateMipmapFn = void (*)(GLenum);

// glGenerateMipmap when the context, of version `version`, is GL 3 or later (which also takes
// pictures of any size), else null.
GenerateMipmapFn NativeMipmaps(const char* version)
{
    static const GenerateMipmapFn generate
        = reinterpret_cast<GenerateMipmapFn>(eglGetProcAddress("glGenerateMipmap"));
    if (!generate)
        return nullptr;
    const int major = std::atoi(version);
    return major >= 3 ? generate : nullptr;
}

// Whether the bound texture's minifying filter samples the levels below the first.
bool ReadsLevels()
{
    GLint filter = GL_NEAREST_MIPMAP_LINEAR;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    return filter != GL_LINEAR && filter != GL_NEAREST;
}

class RealCalls final : public GlCalls {
public:
    void Begin(GLenum mode) override { glBegin(mode); }
    void End() override { glEnd(); }
    void Normal3f(float x, float y, float z) override { glNormal3f(x, y, z); }
    void TexCoord2f(float s, float t) override { glTexCoord2f(s, t); }
    void Vertex3f(float x, float y, float z) override { glVertex3f(x, y, z); }
    void Color4f(float r, float g, float b, float a) override { glColor4f(r, g, b, a); }
    void GenTextures(GLsizei n, GLuint* names) override { glGenTextures(n, names); }
    void DeleteTextures(GLsizei n, const GLuint* names) override { glDeleteTextures(n, names); }
    void BindTexture(GLenum target, GLuint name) override { glBindTexture(target, name); }
    void TexParameteri(GLenum target, GLenum name, GLint value) override { glTexParameteri(target, name, value); }
    void Build2DMipmaps(GLsizei width, GLsizei height, const void* pixels) override
    {
        // GLU rescales the picture to powers of two and makes every level on the CPU, the
        // slowest step of a photo change. A context of GL 3 or later takes the picture at its
        // own size and makes the levels itself.
        // Without a current context there is nothing to upload into (and GLU would read the
        // missing version string).
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version)
            return;
        // Rows of BGRA words are packed, whatever the context was left with.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (const GenerateMipmapFn generate = NativeMipmaps(version)) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
            // Levels a plain linear or nearest filter never reads are not made: on llvmpipe they
            // cost more than the upload itself.
            if (ReadsLevels())
                generate(GL_TEXTURE_2D);
            return;
        }
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
    }
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) override { glViewport(x, y, width, height); }
    void MatrixMode(GLenum mode) override { glMatrixMode(mode); }
    void LoadIdentity() override { glLoadIdentity(); }
    void Perspective(double fovy, double aspect, double zNear, double zFar) override
    {
        gluPerspective(fovy, aspect, zNear, zFar);
    }
    void Translatef(float x, float y, float z) override { glTranslatef(x, y, z); }
    void Rotatef(float angle, float x, float y, float z) override { glRotatef(angle, x, y, z); }
    void Scalef(float x, float y, float z) override { glScalef(x, y, z); }
    void PushMatrix() override { glPushMatrix(); }
    void PopMatrix() override { glPopMatrix(); }
    void Enable(GLenum cap) override { glEnable(cap); }
    void Disable(GLenum cap) override { glDisable(cap); }
    void BlendFunc(GLenum src, GLenum dst) override { glBlendFunc(src, dst); }
    void Clear(GLbitfield mask) override { glClear(mask); }
    void ClearColor(float r, float g, float b, float a) override { glClearColor(r, g, b, a); }
    void ClearDepth(double depth) override { glClearDepth(depth); }
    void DepthFunc(GLenum func) override { glDepthFunc(func); }
    void CullFace(GLenum mode) override { glCullFace(mode); }
    void ShadeModel(GLenum mode) override { glShadeModel(mode); }
    void Hint(GLenum target, GLenum mode) override { glHint(target, mode); }
    void Lightfv(GLenum light, GLenum name, const float* values) override { glLightfv(light, name, values); }
    void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, void* pixels) override
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
    }
    void Finish() override { glFinish(); }
};

RealCalls g_real;
thread_local GlCalls* t_installed = nullptr;

} // namespace

GlCalls& Calls()
{
    return t_installed ? *t_installed : static_cast<GlCalls&>(g_real);
}

ScopedCalls::ScopedCalls(GlCalls& calls)
    : m_previous(t_installed)
{
    t_installed = &calls;
}

ScopedCalls::~ScopedCalls()
{
    t_installed = m_previous;
}

} // namespace gl
