// Each EGL step of making an off-screen context failing on request: stand-ins for the EGL calls
// in this test program take the place of the library's for the module's code, and pass every
// other call to the real one.

#include "gl/OffscreenContext.h"

#include <EGL/egl.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <dlfcn.h>

#include "gl/GlCalls.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

enum class Fail { Nothing, ChooseConfig, FirstConfigsNotFound, Pbuffer, Context, MakeCurrent };
Fail g_fail = Fail::Nothing;
int g_configsNotFound = 0; // with FirstConfigsNotFound: how many more calls find nothing
const char* g_version = nullptr; // the GL version the context claims, when set
bool g_noPlatformDisplay = false; // the surfaceless platform's display is not offered
bool g_initializeFails = false;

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

extern "C" __eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name)
{
    if (g_noPlatformDisplay && std::string_view(name) == "eglGetPlatformDisplayEXT")
        return nullptr;
    using Fn = __eglMustCastToProperFunctionPointerType (*)(const char*);
    return Real<Fn>("eglGetProcAddress")(name);
}

extern "C" EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor)
{
    if (g_initializeFails)
        return EGL_FALSE;
    using Fn = EGLBoolean (*)(EGLDisplay, EGLint*, EGLint*);
    return Real<Fn>("eglInitialize")(display, major, minor);
}

extern "C" const GLubyte* glGetString(GLenum name)
{
    if (name == GL_VERSION && g_version)
        return reinterpret_cast<const GLubyte*>(g_version);
    using Fn = const GLubyte* (*)(GLenum);
    return Real<Fn>("glGetString")(name);
}

namespace {

class EglFailure : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_fail = Fail::Nothing;
        g_version = nullptr;
    }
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

// A GL 3.0 context already makes its own levels: a picture uploaded with a plain linear filter
// keeps its size and gets no lower level (the older path rescales and makes every level).
TEST_F(EglFailure, AGlThreeContextTakesThePictureAtItsOwnSize)
{
    gl::OffscreenContext context;
    ASSERT_TRUE(context.Create(4, 4)) << context.Error();
    const char* real = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_TRUE(real);
    if (std::atoi(real) < 3)
        GTEST_SKIP() << "the driver has no glGenerateMipmap";
    g_version = "3.0 Mesa";
    std::vector<uint32_t> picture(5 * 3, 0xFF336699u);
    gl::GlCalls& calls = gl::Calls();
    GLuint name = 0;
    calls.GenTextures(1, &name);
    calls.BindTexture(GL_TEXTURE_2D, name);
    calls.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    calls.Build2DMipmaps(5, 3, picture.data());
    GLint width = -1, levelOne = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOne);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(levelOne, 0);
    calls.DeleteTextures(1, &name);
}

// The display is made once a process, at its first context: when that fails, every Create of
// the process fails with the reason. Each case runs in a fresh copy of the program.
TEST(EglDisplayFailure, AFailedDisplayFailsEveryCreateOfTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        bool* fault;
        const char* error;
    } cases[] = {
        { &g_noPlatformDisplay, "no EGL display on the surfaceless platform" },
        { &g_initializeFails, "eglInitialize failed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EXIT(
            {
                *c.fault = true;
                gl::OffscreenContext context;
                bool ok = !context.Create(8, 6) && context.Error() == c.error && !context.Exists();
                *c.fault = false;
                ok = ok && !context.Create(8, 6) && context.Error() == c.error && !context.Exists();
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
