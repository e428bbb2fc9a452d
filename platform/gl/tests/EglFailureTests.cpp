// Each EGL step of making an off-screen context failing on request: stand-ins for the EGL calls
// in this test program take the place of the library's for the module's code, and pass every
// other call to the real one.

#include "gl/OffscreenContext.h"

#include <EGL/egl.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

enum class Fail { Nothing, ChooseConfig, FirstConfigsNotFound, Pbuffer, Context, MakeCurrent };
Fail g_fail = Fail::Nothing;
int g_configsNotFound = 0; // with FirstConfigsNotFound: how many more calls find nothing

template <class F> F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" EGLBoolean eglChooseConfig(
    EGLDisplay display, const EGLint* attributes, EGLConfig* configs, EGLint size, EGLint* found)
{
    if (g_fail == Fail::ChooseConfig)
        return EGL_FALSE;
    if (g_fail == Fail::FirstConfigsNotFound && g_configsNotFound > 0) {
        --g_configsNotFound;
        *found = 0;
        return EGL_TRUE;
    }
    using Fn = EGLBoolean (*)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*);
    return Real<Fn>("eglChooseConfig")(display, attributes, configs, size, found);
}

extern "C" EGLSurface eglCreatePbufferSurface(EGLDisplay display, EGLConfig config, const EGLint* attributes)
{
    if (g_fail == Fail::Pbuffer)
        return EGL_NO_SURFACE;
    using Fn = EGLSurface (*)(EGLDisplay, EGLConfig, const EGLint*);
    return Real<Fn>("eglCreatePbufferSurface")(display, config, attributes);
}

extern "C" EGLContext eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes)
{
    if (g_fail == Fail::Context)
        return EGL_NO_CONTEXT;
    using Fn = EGLContext (*)(EGLDisplay, EGLConfig, EGLContext, const EGLint*);
    return Real<Fn>("eglCreateContext")(display, config, share, attributes);
}

extern "C" EGLBoolean eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
{
    // Only binding fails; letting go still works.
    if (g_fail == Fail::MakeCurrent && context != EGL_NO_CONTEXT)
        return EGL_FALSE;
    using Fn = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLSurface, EGLContext);
    return Real<Fn>("eglMakeCurrent")(display, draw, read, context);
}

namespace {

class EglFailure : public ::testing::Test {
protected:
    void TearDown() override { g_fail = Fail::Nothing; }
};

// Each failing step gives its own error, keeps nothing, and the next Create works again.
TEST_F(EglFailure, EachStepFailsWithItsOwnErrorAndKeepsNothing)
{
    const struct {
        Fail step;
        const char* error;
    } cases[] = {
        { Fail::ChooseConfig, "no pbuffer configuration" },
        { Fail::Pbuffer, "no pbuffer of that size" },
        { Fail::Context, "no OpenGL context" },
        { Fail::MakeCurrent, "the context cannot be made current" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        gl::OffscreenContext context;
        g_fail = c.step;
        EXPECT_FALSE(context.Create(8, 6));
        EXPECT_EQ(context.Error(), c.error);
        EXPECT_FALSE(context.Exists());
        EXPECT_EQ(context.Width(), 0);
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
        g_fail = Fail::Nothing;
        EXPECT_TRUE(context.Create(8, 6)) << context.Error();
        EXPECT_TRUE(context.Exists());
        context.Destroy();
    }
}

// Without a 4-sample configuration the context takes 2 samples, and without that none.
TEST_F(EglFailure, FewerSamplesWhenTheMoreAreNotOffered)
{
    for (const auto& [missing, samples] : { std::pair(1, 2), std::pair(2, 0) }) {
        SCOPED_TRACE(missing);
        gl::OffscreenContext context;
        g_fail = Fail::FirstConfigsNotFound;
        g_configsNotFound = missing;
        ASSERT_TRUE(context.Create(8, 6)) << context.Error();
        EXPECT_EQ(context.Samples(), samples);
        g_fail = Fail::Nothing;
    }
    gl::OffscreenContext none;
    g_fail = Fail::FirstConfigsNotFound;
    g_configsNotFound = 3;
    EXPECT_FALSE(none.Create(8, 6));
    EXPECT_EQ(none.Error(), "no pbuffer configuration");
}

} // namespace
