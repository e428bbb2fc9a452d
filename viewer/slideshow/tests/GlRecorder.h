/*
 * Lets a theme draw without a graphics context: most overrides turn their arguments into one line
 * of text through the two Add overloads, and tests read the lines back with Named or compare the
 * whole list. The texture calls also keep state: a bind sets the name that the next upload fills,
 * and a delete drops that name's picture, so a bind has to come before its upload. Turning keep
 * off stops the text alone; names, bindings and uploads go on, so frames can be skipped without
 * text and the textures still inspected.
 */
#pragma once

// A GL call table for tests: it keeps every call as text ("Rotatef(90,0,1,0)"), hands out texture
// names in order and remembers what was uploaded into each name. Installed on the test's thread.

#include "gl/GlCalls.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace viewer {

namespace slidetest {

class GlRecorder : public gl::GlCalls {
public:
    struct Upload {
        int width { 0 };
        int height { 0 };
        std::vector<uint32_t> pixels;
    };

    GlRecorder()
        : m_scope(*this)
    {
    }

    // Calls whose text starts with `prefix`, in order.
    std::vector<std::string> Named(const std::string& prefix) const
    {
        // The prefix is matched as plain text, so "Clear(" leaves out "ClearColor(...)" while
        // "Clear" takes both. An empty prefix matches every call.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }
    // Drops the text only; the uploads, the bound name and the name counter carry on.
    void Reset() { calls.clear(); }

    void Begin(GLenum mode) override { Add("Begin(" + std::to_string(mode) + ")"); }
    void End() override { Add("End()"); }
    void Normal3f(float x, float y, float z) override { Add("Normal3f", { x, y, z }); }
    void TexCoord2f(float s, float t) override { Add("TexCoord2f", { s, t }); }
    void Vertex3f(float x, float y, float z) override { Add("Vertex3f", { x, y, z }); }
    void Color4f(float r, float g, float b, float a) override { Add("Color4f", { r, g, b, a }); }
    void GenTextures(GLsizei n, GLuint* names) override
    {
        // Counting starts at 1, as GL keeps 0 for no texture, and a deleted name is not handed out
        // again, so a test can tell old textures from new ones by number.
        for (GLsizei i = 0; i < n; ++i)
            names[i] = ++m_lastName;
        Add("GenTextures(" + std::to_string(n) + ")");
    }
    void DeleteTextures(GLsizei n, const GLuint* names) override
    {
        std::string text = "DeleteTextures(";
        for (GLsizei i = 0; i < n; ++i) {
            uploads.erase(names[i]);
            text += (i ? "," : "") + std::to_string(names[i]);
        }
        Add(text + ")");
    }
    void BindTexture(GLenum, GLuint name) override
    {
        m_bound = name;
        Add("BindTexture(" + std::to_string(name) + ")");
    }
    void TexParameteri(GLenum, GLenum name, GLint value) override
    {
        Add("TexParameteri(" + std::to_string(name) + "," + std::to_string(value) + ")");
    }
    void Build2DMipmaps(GLsizei w, GLsizei h, const void* pixels) override
    {
        // Replaces whatever the bound name held before. The buffer must hold w x h x 4 bytes, as
        // that many are read.
        Upload& u = uploads[m_bound];
        u.width = w;
        u.height = h;
        u.pixels.resize(static_cast<size_t>(w) * h);
        std::memcpy(u.pixels.data(), pixels, u.pixels.size() * 4);
        Add("Build2DMipmaps(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) override
    {
        Add("Viewport(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + ","
            + std::to_string(h) + ")");
    }
    void MatrixMode(GLenum mode) override { Add("MatrixMode(" + std::to_string(mode) + ")"); }
    void LoadIdentity() override { Add("LoadIdentity()"); }
    void Perspective(double fovy, double aspect, double zNear, double zFar) override
    {
        Add("Perspective", { static_cast<float>(fovy), static_cast<float>(aspect), static_cast<float>(zNear),
                               static_cast<float>(zFar) });
    }
    void Translatef(float x, float y, float z) override { Add("Translatef", { x, y, z }); }
    void Rotatef(float a, float x, float y, float z) override { Add("Rotatef", { a, x, y, z }); }
    void Scalef(float x, float y, float z) override { Add("Scalef", { x, y, z }); }
    void PushMatrix() override { Add("PushMatrix()"); }
    void PopMatrix() override { Add("PopMatrix()"); }
    void Enable(GLenum cap) override { Add("Enable(" + std::to_string(cap) + ")"); }
    void Disable(GLenum cap) override { Add("Disable(" + std::to_string(cap) + ")"); }
    void BlendFunc(GLenum, GLenum) override { Add("BlendFunc()"); }
    void Clear(GLbitfield) override { Add("Clear()"); }
    void ClearColor(float r, float g, float b, float a) override { Add("ClearColor", { r, g, b, a }); }
    void ClearDepth(double) override { Add("ClearDepth()"); }
    void DepthFunc(GLenum) override { Add("DepthFunc()"); }
    void CullFace(GLenum) override { Add("CullFace()"); }
    void ShadeModel(GLenum) override { Add("ShadeModel()"); }
    void Hint(GLenum, GLenum) override { Add("Hint()"); }
    void Lightfv(GLenum light, GLenum name, const float* v) override
    {
        // The light and the parameter become part of the name, so one prefix can select a light.
        // Four floats are read from v.
        Add("Lightfv" + std::to_string(light) + "_" + std::to_string(name), { v[0], v[1], v[2], v[3] });
    }
    void ReadPixels(GLint, GLint, GLsizei w, GLsizei h, void* pixels) override
    {
        // Zeroes give the read-back defined bytes, as nothing was drawn.
        std::memset(pixels, 0, static_cast<size_t>(w) * h * 4);
        Add("ReadPixels()");
    }
    void Finish() override { }

    // Long runs need no text: only counts.
    bool keep { true };
    std::vector<std::string> calls;
    std::map<GLuint, Upload> uploads;

private:
    void Add(std::string text)
    {
        if (keep)
            calls.push_back(std::move(text));
    }
    void Add(const std::string& name, std::initializer_list<float> values)
    {
        if (!keep)
            return;
        std::string text = name + "(";
        bool first = true;
        for (float v : values) {
            char buffer[32];
            // Six significant digits: 4 / 3 is written as 1.33333, so an expected text has to be
            // formatted the same way.
            std::snprintf(buffer, sizeof buffer, "%s%.6g", first ? "" : ",", static_cast<double>(v));
            text += buffer;
            first = false;
        }
        calls.push_back(text + ")");
    }

    // Declared after calls and uploads, so it is destroyed while both still exist.
    gl::ScopedCalls m_scope;
    GLuint m_lastName { 0 };
    GLuint m_bound { 0 };
};

} // namespace slidetest

} // namespace viewer
