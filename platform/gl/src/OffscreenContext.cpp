/*
 * Builds an EGL pbuffer and a desktop OpenGL context on a display shared by the whole process, and
 * hands that context between threads. Create works through display, API, configuration, surface
 * and context in that order, stores the handles, then binds them through MakeCurrent. A non-null
 * m_context marks the object as live: MakeCurrent, ReleaseCurrent and Destroy do nothing without
 * it. A thread must let the context go with ReleaseCurrent before another can bind it.
 */
#include "gl/OffscreenContext.h"

#include "win32/ProcessHeap.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>

namespace gl {
namespace {

// One EGL display for the process, initialised once; contexts are per thread.
EGLDisplay SharedDisplay(std::string& error)
{
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static std::once_flag once;
    // The outcome is kept for good: after a failure, later calls skip this block and get the same
    // stored reason with EGL_NO_DISPLAY.
    std::call_once(once, [] {
        // The software rasteriser takes texture and frame storage from malloc: without this every
        // new texture paid a page fault per page of its storage (most of a photo's upload on a
        // virtual machine).
        win32::KeepLargeBlocksInHeap();
        auto getPlatformDisplay
            = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay d = EGL_NO_DISPLAY;
        if (getPlatformDisplay)
            d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) {
            failure = "no EGL display on the surfaceless platform";
            return;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            failure = "eglInitialize failed";
            return;
        }
        // Set only after eglInitialize succeeds, so a display that failed to initialise never
        // reaches Create.
        display = d;
    });
    error = failure;
    return display;
}

std::mutex g_refusalLock;
std::string g_refusal;

} // namespace

void OffscreenContext::RefuseContexts(const std::string& reason)
{
    std::lock_guard guard(g_refusalLock);
    g_refusal = reason;
}

OffscreenContext::~OffscreenContext()
{
    Destroy();
}

bool OffscreenContext::Create(int width, int height)
{
    Destroy();
    m_error.clear();
    if (width <= 0 || height <= 0) {
        m_error = "empty size";
        return false;
    }
    {
        // Tested before SharedDisplay, so a refused Create does not trigger the one-time display
        // setup.
        std::lock_guard guard(g_refusalLock);
        if (!g_refusal.empty()) {
            m_error = g_refusal;
            return false;
        }
    }
    EGLDisplay display = SharedDisplay(m_error);
    if (display == EGL_NO_DISPLAY)
        return false;
    // The bound API is per-thread state that starts as OpenGL ES, and eglReleaseThread resets it,
    // so each Create binds it again before eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        m_error = "no desktop OpenGL through EGL";
        return false;
    }
    EGLConfig config = nullptr;
    int samples = 0;
    for (int wanted : { 4, 2, 0 }) {
        const EGLint attributes[] = { EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
            EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
            EGL_SAMPLE_BUFFERS, wanted > 0 ? 1 : 0, EGL_SAMPLES, wanted, EGL_NONE };
        EGLint found = 0;
        // eglChooseConfig can succeed with no match, hence the test of found. If the request for 4
        // samples finds nothing and the one for 2 does, samples becomes 2.
        if (eglChooseConfig(display, attributes, &config, 1, &found) && found == 1) {
            samples = wanted;
            break;
        }
        config = nullptr;
    }
    if (!config) {
        m_error = "no pbuffer configuration";
        return false;
    }
    const EGLint surfaceAttributes[] = { EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE };
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        m_error = "no pbuffer of that size";
        return false;
    }
    // GL 1.1 immediate mode needs a compatibility context.
    const EGLint contextAttributes[]
        = { EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE };
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglDestroySurface(display, surface);
        m_error = "no OpenGL context";
        return false;
    }
    // Stored before binding because MakeCurrent reads these members, and Destroy needs them to
    // free everything if binding fails.
    m_display = display;
    m_surface = surface;
    m_context = context;
    m_width = width;
    m_height = height;
    m_samples = samples;
    if (!MakeCurrent()) {
        Destroy();
        m_error = "the context cannot be made current";
        return false;
    }
    return true;
}

bool OffscreenContext::MakeCurrent()
{
    if (!m_context)
        return false;
    return eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
}

void OffscreenContext::ReleaseCurrent()
{
    // A context current on another thread, or on none, is left as it is.
    if (!m_context || eglGetCurrentContext() != m_context)
        return;
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglReleaseThread();
}

void OffscreenContext::Destroy()
{
    if (!m_context)
        return;
    // The display is shared with other contexts, so it is forgotten here but not terminated.
    // m_error is left alone too.
    EGLDisplay display = m_display;
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, m_context);
    eglDestroySurface(display, m_surface);
    // The thread's EGL state (kept by the library for the current API) goes with it.
    eglReleaseThread();
    m_context = nullptr;
    m_surface = nullptr;
    m_display = nullptr;
    m_width = m_height = m_samples = 0;
}

} // namespace gl
