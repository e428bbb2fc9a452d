#include "gl/GlCalls.h"
#include "gl/GlPresent.h"
#include "gl/OffscreenContext.h"

#include <EGL/egl.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A w x h 32-bit DIB selected into a memory DC; top-down when `topDown`.
struct Dib {
    Dib(int w, int h, bool topDown)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = topDown ? -h : h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        width = w;
    }
    ~Dib()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Memory row `row`, column `x`, as 0xRRGGBB.
    uint32_t At(int x, int row) const
    {
        const uint8_t* p = bits + (static_cast<size_t>(row) * width + x) * 4;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    HDC dc { nullptr };
    HBITMAP bitmap { nullptr };
    HGDIOBJ old { nullptr };
    uint8_t* bits { nullptr };
    int width { 0 };
};

// Blue above, red in the bottom rows [0, redRows).
void PaintBlueOverRed(int w, int redRows)
{
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, redRows);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST(OffscreenContext, RendersHeadlessAndPresentsIntoTheDcsBitmap)
{
    gl::OffscreenContext context;
    ASSERT_TRUE(context.Create(8, 6)) << context.Error();
    EXPECT_EQ(context.Width(), 8);
    EXPECT_TRUE(context.Samples() == 4 || context.Samples() == 2 || context.Samples() == 0);
    PaintBlueOverRed(8, 2);

    Dib up(8, 6, false);
    EXPECT_TRUE(gl::SwapBuffers(up.dc));
    EXPECT_EQ(up.At(3, 0), 0xFF0000u) << "a bottom-up DIB holds the bottom row first";
    EXPECT_EQ(up.At(3, 5), 0x0000FFu);

    Dib down(8, 6, true);
    EXPECT_TRUE(gl::SwapBuffers(down.dc));
    EXPECT_EQ(down.At(3, 0), 0x0000FFu) << "a top-down DIB gets the rows turned";
    EXPECT_EQ(down.At(3, 5), 0xFF0000u);
    EXPECT_EQ(down.At(3, 4), 0xFF0000u);
    EXPECT_EQ(down.At(3, 3), 0x0000FFu);

    HDC bare = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(gl::SwapBuffers(bare)) << "no 32-bit DIB selected";
    DeleteDC(bare);
    EXPECT_FALSE(gl::SwapBuffers(nullptr));
    context.Destroy();
    EXPECT_FALSE(context.Exists());
    context.Destroy();
}

TEST(OffscreenContext, RefusesAnEmptySize)
{
    gl::OffscreenContext context;
    EXPECT_FALSE(context.Create(0, 10));
    EXPECT_FALSE(context.Error().empty());
    EXPECT_FALSE(context.Create(10, -1));
    EXPECT_FALSE(context.MakeCurrent());
}

// A refusal fails every Create, on other threads too, and keeps nothing; once lifted,
// contexts are made again.
TEST(OffscreenContext, ARefusalFailsEveryCreateUntilLifted)
{
    gl::OffscreenContext::RefuseContexts("no GPU here");
    gl::OffscreenContext context;
    EXPECT_FALSE(context.Create(8, 6));
    EXPECT_EQ(context.Error(), "no GPU here");
    EXPECT_FALSE(context.Exists());
    EXPECT_EQ(context.Width(), 0);
    EXPECT_FALSE(context.MakeCurrent());
    std::string elsewhere;
    std::thread([&elsewhere] {
        gl::OffscreenContext other;
        if (!other.Create(8, 6))
            elsewhere = other.Error();
    }).join();
    EXPECT_EQ(elsewhere, "no GPU here");
    gl::OffscreenContext::RefuseContexts("");
    EXPECT_TRUE(context.Create(8, 6)) << context.Error();
    EXPECT_TRUE(context.Error().empty());
    EXPECT_TRUE(context.Exists());
}

class CountingCalls : public gl::GlCalls {
public:
    void Begin(GLenum) override { ++count; }
    void End() override { }
    void Normal3f(float, float, float) override { }
    void TexCoord2f(float, float) override { }
    void Vertex3f(float, float, float) override { }
    void Color4f(float, float, float, float) override { }
    void GenTextures(GLsizei, GLuint*) override { }
    void DeleteTextures(GLsizei, const GLuint*) override { }
    void BindTexture(GLenum, GLuint) override { }
    void TexParameteri(GLenum, GLenum, GLint) override { }
    void Build2DMipmaps(GLsizei, GLsizei, const void*) override { }
    void Viewport(GLint, GLint, GLsizei, GLsizei) override { }
    void MatrixMode(GLenum) override { }
    void LoadIdentity() override { }
    void Perspective(double, double, double, double) override { }
    void Translatef(float, float, float) override { }
    void Rotatef(float, float, float, float) override { }
    void Scalef(float, float, float) override { }
    void PushMatrix() override { }
    void PopMatrix() override { }
    void Enable(GLenum) override { }
    void Disable(GLenum) override { }
    void BlendFunc(GLenum, GLenum) override { }
    void Clear(GLbitfield) override { }
    void ClearColor(float, float, float, float) override { }
    void ClearDepth(double) override { }
    void DepthFunc(GLenum) override { }
    void CullFace(GLenum) override { }
    void ShadeModel(GLenum) override { }
    void Hint(GLenum, GLenum) override { }
    void Lightfv(GLenum, GLenum, const float*) override { }
    void ReadPixels(GLint, GLint, GLsizei, GLsizei, void*) override { }
    void Finish() override { }
    int count { 0 };
};

TEST(GlCalls, AnInstalledTableServesOnlyItsThreadAndGoesWithItsScope)
{
    CountingCalls counting;
    gl::GlCalls* real = &gl::Calls();
    {
        gl::ScopedCalls scope(counting);
        EXPECT_EQ(&gl::Calls(), &counting);
        gl::Calls().Begin(GL_QUADS);
        gl::GlCalls* other = nullptr;
        std::thread([&] { other = &gl::Calls(); }).join();
        EXPECT_EQ(other, real);
        {
            CountingCalls inner;
            gl::ScopedCalls nested(inner);
            EXPECT_EQ(&gl::Calls(), &inner);
        }
        EXPECT_EQ(&gl::Calls(), &counting);
    }
    EXPECT_EQ(&gl::Calls(), real);
    EXPECT_EQ(counting.count, 1);
}

// The bound texture drawn once over the whole view, texel (0, 0) at the bottom left.
void DrawTextureOverTheView(gl::GlCalls& calls)
{
    calls.Begin(GL_QUADS);
    calls.TexCoord2f(0, 0);
    calls.Vertex3f(-1, -1, 0);
    calls.TexCoord2f(1, 0);
    calls.Vertex3f(1, -1, 0);
    calls.TexCoord2f(1, 1);
    calls.Vertex3f(1, 1, 0);
    calls.TexCoord2f(0, 1);
    calls.Vertex3f(-1, 1, 0);
    calls.End();
}

// Draws the 3 x 2 picture one texel a pixel and reads it back, into `read` (6 words).
void DrawThreeByTwo(const uint32_t* picture, uint32_t* read)
{
    gl::GlCalls& calls = gl::Calls();
    GLuint name = 0;
    calls.GenTextures(1, &name);
    calls.BindTexture(GL_TEXTURE_2D, name);
    calls.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    calls.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    calls.Build2DMipmaps(3, 2, picture);
    calls.Viewport(0, 0, 3, 2);
    calls.MatrixMode(GL_PROJECTION);
    calls.LoadIdentity();
    calls.MatrixMode(GL_MODELVIEW);
    calls.LoadIdentity();
    calls.ClearColor(0, 0, 0, 1);
    calls.Clear(GL_COLOR_BUFFER_BIT);
    calls.Enable(GL_TEXTURE_2D);
    calls.Color4f(1, 1, 1, 1);
    DrawTextureOverTheView(calls);
    calls.ReadPixels(0, 0, 3, 2, read);
    calls.DeleteTextures(1, &name);
}

} // namespace

// A picture of any size keeps its own texels: drawn one texel a pixel with the nearest filter,
// a 3 x 2 picture comes back unchanged (rescaled to powers of two, its colours would mix).
TEST(GlCalls, MipmappedTexturesKeepThePicturesOwnSize)
{
    gl::OffscreenContext context;
    ASSERT_TRUE(context.Create(3, 2)) << context.Error();
    const uint32_t bgra[6] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u };
    uint32_t read[6] {};
    DrawThreeByTwo(bgra, read);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read[i] & 0xFFFFFFu, bgra[i] & 0xFFFFFFu) << i;
}

// The lower levels exist exactly when the minifying filter set before the upload reads them.
TEST(GlCalls, LowerLevelsAreMadeOnlyForAFilterThatReadsThem)
{
    gl::OffscreenContext context;
    ASSERT_TRUE(context.Create(4, 4)) << context.Error();
    if (std::atoi(reinterpret_cast<const char*>(glGetString(GL_VERSION))) < 3)
        GTEST_SKIP() << "GLU makes every level before GL 3";
    const struct {
        GLint filter;
        GLint levelOneWidth;
    } cases[] = {
        { GL_LINEAR, 0 },
        { GL_NEAREST, 0 },
        { GL_LINEAR_MIPMAP_LINEAR, 2 },
        { GL_NEAREST_MIPMAP_NEAREST, 2 },
        { GL_LINEAR_MIPMAP_NEAREST, 2 },
        { GL_NEAREST_MIPMAP_LINEAR, 2 },
    };
    std::vector<uint32_t> picture(5 * 3, 0xFF336699u);
    gl::GlCalls& calls = gl::Calls();
    for (const auto& c : cases) {
        GLuint name = 0;
        calls.GenTextures(1, &name);
        calls.BindTexture(GL_TEXTURE_2D, name);
        calls.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.filter);
        calls.Build2DMipmaps(5, 3, picture.data());
        GLint width = -1, levelOne = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOne);
        EXPECT_EQ(width, 5) << c.filter;
        EXPECT_EQ(levelOne, c.levelOneWidth) << c.filter;
        calls.DeleteTextures(1, &name);
    }
}

// A context made on one thread and let go there is made current on another with the textures it
// held; a context still current elsewhere cannot be taken.
TEST(OffscreenContext, LetGoOnOneThreadItDrawsOnAnotherWithWhatItHeld)
{
    gl::OffscreenContext context;
    GLuint name = 0;
    std::mutex lock;
    std::condition_variable changed;
    int step = 0; // 1: made and uploaded; 2: let go; 3: the test is done with it
    auto advance = [&](int to) {
        {
            std::lock_guard guard(lock);
            step = to;
        }
        changed.notify_all();
    };
    auto waitFor = [&](int wanted) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return step >= wanted; });
    };
    std::thread maker([&] {
        if (context.Create(2, 2)) {
            const uint32_t green[4] = { 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u };
            gl::GlCalls& calls = gl::Calls();
            calls.GenTextures(1, &name);
            calls.BindTexture(GL_TEXTURE_2D, name);
            calls.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            calls.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            calls.Build2DMipmaps(2, 2, green);
        }
        advance(1);
        waitFor(2);
        context.ReleaseCurrent();
        context.ReleaseCurrent(); // not current here any more: nothing
        advance(3);
        // Stays alive while the test draws: a context left current here would stay taken.
        waitFor(4);
    });
    waitFor(1);
    ASSERT_TRUE(context.Exists()) << context.Error();
    EXPECT_FALSE(context.MakeCurrent()) << "still current on the thread that made it";
    advance(2);
    waitFor(3);
    ASSERT_TRUE(context.MakeCurrent());
    gl::GlCalls& calls = gl::Calls();
    calls.Viewport(0, 0, 2, 2);
    calls.ClearColor(1, 0, 0, 1);
    calls.Clear(GL_COLOR_BUFFER_BIT);
    calls.Enable(GL_TEXTURE_2D);
    calls.BindTexture(GL_TEXTURE_2D, name);
    calls.Color4f(1, 1, 1, 1);
    DrawTextureOverTheView(calls);
    Dib dib(2, 2, false);
    EXPECT_TRUE(gl::SwapBuffers(dib.dc));
    EXPECT_EQ(dib.At(0, 0), 0x00FF00u) << "the texture made on the other thread";
    EXPECT_EQ(dib.At(1, 1), 0x00FF00u);
    context.Destroy();
    advance(4);
    maker.join();
}

// Rows of BGRA words are packed: whatever row alignment the context was left with, a picture
// three pixels wide goes up and comes back without padding between its rows.
TEST(GlCalls, RowsArePackedWhateverAlignmentTheContextWasLeftWith)
{
    gl::OffscreenContext context;
    ASSERT_TRUE(context.Create(3, 2)) << context.Error();
    // Two spare words: read with rows padded to 8 bytes, the picture would reach past its end.
    const uint32_t bgra[8] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0, 0 };
    for (GLint alignment : { 8, 2, 1 }) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        uint32_t read[8] {};
        DrawThreeByTwo(bgra, read);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(read[i] & 0xFFFFFFu, bgra[i] & 0xFFFFFFu) << "alignment " << alignment << ", pixel " << i;
        EXPECT_EQ(read[6], 0u) << "nothing written past the picture";
    }
}

// A thread without a current context uploads nothing and does not fail.
TEST(GlCalls, AnUploadWithoutACurrentContextDoesNothing)
{
    bool ran = false;
    std::thread([&ran] {
        const uint32_t picture[4] = { 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u };
        gl::Calls().Build2DMipmaps(2, 2, picture);
        ran = true;
    }).join();
    EXPECT_TRUE(ran);
}

// Without the system's EGL (no vendor, or no driver) a context is refused with the step that
// failed. Each runs in a fresh process: the display is set up once a process.
TEST(OffscreenContextDeathTest, WithoutTheSystemsEglItSaysWhichStepFailed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* variable;
        const char* value;
        const char* error;
    } cases[] = {
        { "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/vendor.json", "no EGL display on the surfaceless platform" },
        { "LIBGL_DRIVERS_PATH", "/nonexistent", "eglInitialize failed" },
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                setenv(c.variable, c.value, 1);
                gl::OffscreenContext context;
                const bool made = context.Create(8, 6);
                std::fprintf(stderr, "[%s]", context.Error().c_str());
                std::exit(!made && context.Error() == c.error && !context.Exists() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.variable;
    }
}

// An object that holds no context (never made, or already destroyed) leaves the thread's current
// context alone when it goes.
TEST(OffscreenContext, DestroyingAnEmptyOneLeavesTheCurrentContextCurrent)
{
    gl::OffscreenContext current;
    ASSERT_TRUE(current.Create(4, 4)) << current.Error();
    {
        gl::OffscreenContext empty;
        empty.Destroy();
        gl::OffscreenContext refused;
        EXPECT_FALSE(refused.Create(0, 4));
    }
    EXPECT_NE(glGetString(GL_VERSION), nullptr) << "still current";
    EXPECT_TRUE(current.MakeCurrent());
}

// The context has 8 bits a channel and the smallest depth buffer of at least 24 bits, and takes
// the most samples the display offers of 4 and 2.
TEST(OffscreenContext, ChannelsDepthAndSamplesAreTheOnesAskedFor)
{
    gl::OffscreenContext context;
    ASSERT_TRUE(context.Create(4, 4)) << context.Error();
    GLint bits[5] {};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[4]);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 8);
    EXPECT_EQ(bits[4], 24);
    // What the display offers, asked here on its own.
    EGLDisplay display = eglGetCurrentDisplay();
    ASSERT_NE(display, EGL_NO_DISPLAY);
    int offered = 0;
    for (int samples : { 4, 2 }) {
        const EGLint attributes[] = { EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
            EGL_SAMPLE_BUFFERS, 1, EGL_SAMPLES, samples, EGL_NONE };
        EGLConfig config = nullptr;
        EGLint found = 0;
        if (eglChooseConfig(display, attributes, &config, 1, &found) && found == 1) {
            offered = samples;
            break;
        }
    }
    EXPECT_EQ(context.Samples(), offered);
    GLint sampleBuffers = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    EXPECT_EQ(sampleBuffers, offered > 0 ? 1 : 0);
}

// A top-down DIB gets every row turned, the middle ones too: each row checked, for an even and
// an odd height (whose middle row stays).
TEST(OffscreenContext, EveryRowIsTurnedForATopDownDib)
{
    struct Case {
        int height, redRows;
        std::vector<uint32_t> rows; // top to bottom
    };
    const Case cases[] = {
        { 6, 3, { 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000 } },
        { 5, 2, { 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000 } },
        { 8, 5, { 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        gl::OffscreenContext context;
        ASSERT_TRUE(context.Create(4, c.height)) << context.Error();
        PaintBlueOverRed(4, c.redRows);
        Dib down(4, c.height, true);
        ASSERT_TRUE(gl::SwapBuffers(down.dc));
        std::vector<uint32_t> rows;
        for (int row = 0; row < c.height; ++row)
            rows.push_back(down.At(1, row));
        EXPECT_EQ(rows, c.rows);
    }
}
