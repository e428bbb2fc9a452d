#pragma once

// The OpenGL 1.1 and GLU calls the slideshow draws with, as one table. Drawing code calls
// gl::Calls(); by default that forwards to the context current on the thread. A test installs
// a recorder on its own thread (ScopedCalls) to read back the geometry a frame draws.

// The platform's types first: GL then keeps its APIENTRY.
#include "wintypes.h"

#include <GL/gl.h>

namespace gl {

class GlCalls {
public:
    virtual ~GlCalls() = default;
    virtual void Begin(GLenum mode) = 0;
    virtual void End() = 0;
    virtual void Normal3f(float x, float y, float z) = 0;
    virtual void TexCoord2f(float s, float t) = 0;
    virtual void Vertex3f(float x, float y, float z) = 0;
    virtual void Color4f(float r, float g, float b, float a) = 0;
    virtual void GenTextures(GLsizei n, GLuint* names) = 0;
    virtual void DeleteTextures(GLsizei n, const GLuint* names) = 0;
    virtual void BindTexture(GLenum target, GLuint name) = 0;
    virtual void TexParameteri(GLenum target, GLenum name, GLint value) = 0;
    // gluBuild2DMipmaps with 4 components, GL_BGRA_EXT and GL_UNSIGNED_BYTE. On GL 3 or later the
    // picture keeps its size, and the lower levels are made only when the bound texture's
    // minifying filter reads them (set the filter first).
    virtual void Build2DMipmaps(GLsizei width, GLsizei height, const void* bgraPixels) = 0;
    virtual void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) = 0;
    virtual void MatrixMode(GLenum mode) = 0;
    virtual void LoadIdentity() = 0;
    virtual void Perspective(double fovy, double aspect, double zNear, double zFar) = 0;
    virtual void Translatef(float x, float y, float z) = 0;
    virtual void Rotatef(float angle, float x, float y, float z) = 0;
    virtual void Scalef(float x, float y, float z) = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Enable(GLenum cap) = 0;
    virtual void Disable(GLenum cap) = 0;
    virtual void BlendFunc(GLenum src, GLenum dst) = 0;
    virtual void Clear(GLbitfield mask) = 0;
    virtual void ClearColor(float r, float g, float b, float a) = 0;
    virtual void ClearDepth(double depth) = 0;
    virtual void DepthFunc(GLenum func) = 0;
    virtual void CullFace(GLenum mode) = 0;
    virtual void ShadeModel(GLenum mode) = 0;
    virtual void Hint(GLenum target, GLenum mode) = 0;
    virtual void Lightfv(GLenum light, GLenum name, const float* values) = 0;
    // GL_BGRA, GL_UNSIGNED_BYTE, rows bottom first.
    virtual void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, void* bgraPixels) = 0;
    virtual void Finish() = 0;
};

// The table of the calling thread: a recorder installed there, else the real calls.
GlCalls& Calls();

// Installs `calls` for the current thread while it lives.
class ScopedCalls {
public:
    explicit ScopedCalls(GlCalls& calls);
    ~ScopedCalls();
    ScopedCalls(const ScopedCalls&) = delete;
    ScopedCalls& operator=(const ScopedCalls&) = delete;

private:
    GlCalls* m_previous;
};

} // namespace gl
