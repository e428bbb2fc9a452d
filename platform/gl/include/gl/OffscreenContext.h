#pragma once

// An OpenGL context with a pbuffer of a given size, made through EGL on Mesa's surfaceless
// platform: it needs no window and no display server (llvmpipe renders it). Multisampling is
// asked for with 4, then 2 samples, then none. A context is current on one thread at a time.

#include <string>

namespace gl {

class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Makes the display, surface and a compatibility context and makes them current on the
    // calling thread. False (with Error() saying why) when any step fails; nothing is kept.
    bool Create(int width, int height);
    // Gives the context up on this thread and frees it; safe to repeat.
    void Destroy();
    // Makes the context current on the calling thread (after another thread let it go).
    bool MakeCurrent();
    // Lets the context go from the calling thread, kept whole with what it compiled, so that
    // another thread can make it current: a context made and warmed ahead of its user.
    void ReleaseCurrent();
    bool Exists() const { return m_context != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Samples() const { return m_samples; }
    const std::string& Error() const { return m_error; }

    // While `reason` is not empty every Create on any thread fails with it as the error, so
    // the paths taken without OpenGL can be run where Mesa makes any context; empty ends it.
    static void RefuseContexts(const std::string& reason);

private:
    void* m_display { nullptr };
    void* m_surface { nullptr };
    void* m_context { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    int m_samples { 0 };
    std::string m_error;
};

} // namespace gl
