/*
 * Runs the OpenGL slideshow themes against a recorder and checks the calls, texture contents,
 * frame counters and percentages they produce. Most tests build a GlShow, which ties a theme to
 * fake photos, an output surface and the recorder; Start sets the theme up, Render advances it and
 * the destructor releases it. To look at one frame, a test turns keep off, renders up to that
 * frame, turns keep on, clears the text and renders once more. Photo numbers are stored in the
 * pixel colours, so PhotoIn can tell which photo a texture holds. Random sources are installed
 * before the show starts.
 */
#include "GlRecorder.h"
#include "SlideshowTestSupport.h"

#include "slideshow/themes/CZPESlideThemeKenBurns.h"
#include "slideshow/themes/CZPESlideThemeMemento.h"
#include "slideshow/themes/CZPESlideThemeOrigami.h"
#include "slideshow/themes/CZPESlideThemePhotoFly.h"
#include "slideshow/themes/CZPESlideThemePhotoHanging.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"
#include "slideshow/themes/ThemeWarmUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <thread>

namespace viewer {

using namespace slideshow;
using slidetest::GlRecorder;
using slidetest::Photo;

namespace {

// Photo n (1-based) of a made-up show: a colour that names it.
uint32_t Colour(int n)
{
    // The number lives in the low byte alone: photo 3 becomes 0xFF00001E, and PhotoIn gets it back
    // as 30 / 10. Photo 25 (250) is the last that fits; 26 would carry into the next byte and read
    // back as 0.
    return 0xFF000000u | static_cast<uint32_t>(n * 10);
}

// Numbers start at 1, so that 0 is free to mean no photo. The default 8 x 6 is landscape and has
// the 4 : 3 shape of the default 64 x 48 output.
std::vector<Photo> Photos(int count, int w = 8, int h = 6)
{
    std::vector<Photo> photos;
    for (int n = 1; n <= count; ++n)
        photos.push_back({ w, h, Colour(n) });
    return photos;
}

// The numbers of a recorded call such as "Vertex3f(1,2,3)".
std::vector<float> Numbers(const std::string& call)
{
    std::vector<float> out;
    // Each pass starts on the opening bracket or a comma and steps over it; strtof then stops at
    // the next comma or at the closing bracket, which ends the loop. Text without a bracket gives
    // an empty list, and a call without arguments, such as "End()", gives a single 0.
    const char* p = std::strchr(call.c_str(), '(');
    while (p && *p && *p != ')') {
        char* end = nullptr;
        out.push_back(std::strtof(p + 1, &end));
        p = end;
    }
    return out;
}

// A GL theme fed by a fake resource, its calls going to a recorder.
template <typename Theme>
struct GlShow {
    // Only prepares the settings; Init waits for Start, so a test can still change the resource or
    // a parameter in between. A negative framesPerPhoto sends no parameter and leaves the theme at
    // its own value.
    explicit GlShow(std::vector<Photo> photos, int w = 64, int h = 48, std::u16string caption = {},
        int framesPerPhoto = -1, bool sink = false)
        : resource(std::move(photos))
    {
        output.Create(w, h, false);
        init.width = w;
        init.height = h;
        init.hdc = output.DC();
        init.caption = std::move(caption);
        init.resource = &resource;
        // Null unless the test asks for a sink, so the other shows run without an export.
        init.exportSink = sink ? &frames : nullptr;
        if (framesPerPhoto >= 0)
            SetFramesPerPhoto(framesPerPhoto);
    }
    void Start() { theme.Init(init); }
    // Runs also after a test has released the theme itself, so Release has to bear a second call.
    ~GlShow() { theme.Release(); }
    // Returns the percentage of the last frame drawn, or 0 when n is 0, which happens where a
    // test's step comes to no frames.
    int Render(int n)
    {
        int percent = 0;
        for (int i = 0; i < n; ++i)
            percent = theme.RenderFrame();
        return percent;
    }
    void SetFramesPerPhoto(int32_t frames)
    {
        // The parameter points at this function's own copy of the number, so the pointer holds
        // only while SetParam runs.
        SlideThemeParam p { kParamFramesPerPhoto, 4, &frames };
        theme.SetParam(&p);
    }
    // The photo number a texture name holds (0 when none).
    int PhotoIn(GLuint name)
    {
        // Looked up with find, as operator[] would add an empty entry and upset later checks that
        // a name has no upload. The first pixel speaks for the whole picture, since a made-up
        // photo has one colour. A white caption or piece of art reads as 255 / 10 = 25, not as 0.
        auto it = gl.uploads.find(name);
        if (it == gl.uploads.end() || it->second.pixels.empty())
            return 0;
        return static_cast<int>(it->second.pixels[0] & 0xFF) / 10;
    }

    // First member, so the recorder is in place before the theme is constructed and outlives it;
    // the theme, declared last, is destroyed first.
    GlRecorder gl;
    slidetest::FakePhotoResource resource;
    slidetest::CountingSink frames;
    GdiFrameSurface output;
    SlideThemeInit init;
    Theme theme;
};

// dynamic_cast gives null both for another class and for a null pointer, so an id without a theme
// fails here as well. The themes are made and destroyed without Init, and no recorder is installed
// for them. They go back through DestroyTheme, since the registry made them.
TEST(GlThemeRegistry, MakesEachOpenGlThemeOfItsId)
{
    CZPESlideThemeRegistry& r = CZPESlideThemeRegistry::GetInstance();
    IZPESlideTheme* memento = r.CreateTheme(2);
    EXPECT_NE(dynamic_cast<CZPESlideThemeMemento*>(memento), nullptr);
    IZPESlideTheme* fly = r.CreateTheme(6);
    EXPECT_NE(dynamic_cast<CZPESlideThemePhotoFly*>(fly), nullptr);
    IZPESlideTheme* hanging = r.CreateTheme(7);
    EXPECT_NE(dynamic_cast<CZPESlideThemePhotoHanging*>(hanging), nullptr);
    IZPESlideTheme* origami = r.CreateTheme(8);
    EXPECT_NE(dynamic_cast<CZPESlideThemeOrigami*>(origami), nullptr);
    IZPESlideTheme* kenBurns = r.CreateTheme(9);
    EXPECT_NE(dynamic_cast<CZPESlideThemeKenBurns*>(kenBurns), nullptr);
    for (IZPESlideTheme* t : { memento, fly, hanging, origami, kenBurns })
        r.DestroyTheme(t);
}

// A cycle is 30 frames of transition plus the frames per photo, and the latter count as at least
// 10: 5 gives 10 + 30 = 40, 40 gives 70 and 90 gives 120. Frame is the number of the frame to be
// drawn next, so it reads cycle - 1 before the last frame and 0 after it.
TEST(MementoTheme, CycleLengthFollowsFramesPerPhotoWithAFloorOfTen)
{
    struct Case {
        int framesPerPhoto, cycle;
    };
    for (const Case c : { Case { 5, 40 }, Case { 9, 40 }, Case { 10, 40 }, Case { 40, 70 }, Case { 90, 120 } }) {
        // Made before the show and destroyed after it, so the random choices of the show's whole
        // life fall under it.
        slidetest::FixedRandom fixed(0);
        GlShow<CZPESlideThemeMemento> show(Photos(3), 64, 48, {}, c.framesPerPhoto);
        show.gl.keep = false;
        show.Start();
        EXPECT_EQ(show.theme.CycleLength(), c.cycle) << c.framesPerPhoto;
        show.Render(c.cycle - 1);
        EXPECT_EQ(show.theme.Frame(), c.cycle - 1);
        show.Render(1);
        EXPECT_EQ(show.theme.Frame(), 0) << "the cycle ends after " << c.cycle << " frames";
    }
}

// A cycle is 70 frames here: 30 of transition and the theme's own 40 for the photo. The frame that
// ends a cycle also sets up the next pair, so the five pairs are the start and the state after
// each of the four cycles; the last, 4 to 1, shows the walk wrapping. The percentages are the
// photo number x 100 / 4.
TEST(MementoTheme, FourPhotosLoadInPairsAndReachOneHundredOnTheLastCycle)
{
    slidetest::FixedRandom fixed(2); // mode 3
    GlShow<CZPESlideThemeMemento> show(Photos(4));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.theme.Mode(), 3);
    EXPECT_EQ(show.resource.decodes, 1) << "the first photo fills both sets from one decode";
    // The first cycle turns photo 1 into itself, then 1 to 2, 2 to 3, 3 to 4.
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> percents;
    // Texture 5 of each set is the whole picture; before the first still only the sheets are
    // up, and these dark photos lie in the darkest (4).
    auto look = [&](int sheet) {
        pairs.emplace_back(
            show.PhotoIn(show.theme.Outgoing()[sheet]), show.PhotoIn(show.theme.Incoming()[sheet]));
    };
    look(kLayerCount - 1);
    int last = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        for (int f = 0; f < 70; ++f)
            last = show.theme.RenderFrame();
        // After a change the whole pictures of both photos are already up, unlike at the start, so
        // they can be read directly instead of the darkest sheet.
        look(kLayerCount);
        percents.push_back(last);
    }
    const std::vector<std::pair<int, int>> expectedPairs { { 1, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 1 } };
    EXPECT_EQ(pairs, expectedPairs);
    EXPECT_EQ(show.theme.FirstPhoto(), false);
    const std::vector<int> expected { 25, 50, 75, 100 };
    EXPECT_EQ(percents, expected) << "the value the frame that ends each cycle returns";
}

// While the first photo turns into itself both sets are the same six names, so one upload serves
// for both; from the first change on they are apart. The text is cleared before the first frame,
// so the later check for no uploads covers all 30 frames of the transition, not just the last 29.
TEST(MementoTheme, TheFirstPhotoGoesUpAsOneSetDrawnAsBothAndTheNextChangeFillsTwo)
{
    slidetest::FixedRandom fixed(0); // mode 1: a flip draws both sets' sheets
    GlShow<CZPESlideThemeMemento> show(Photos(3));
    show.Start();
    EXPECT_EQ(show.gl.Named("Build2DMipmaps").size(), 5u) << "the five sheets, once; the whole photo waits";
    ASSERT_EQ(show.theme.Mode(), 1);
    EXPECT_EQ(show.theme.Outgoing(), show.theme.Incoming());
    EXPECT_EQ(show.theme.OutgoingSize().width, 8);
    EXPECT_EQ(show.theme.OutgoingSize().height, 6);
    for (int k = 0; k < kLayerCount; ++k)
        EXPECT_EQ(show.gl.uploads.count(show.theme.Outgoing()[k]), 1u) << k;
    EXPECT_EQ(show.gl.uploads.count(show.theme.Outgoing()[kLayerCount]), 0u);
    // A flip frame binds each sheet of the one set twice: as the front and as the mirrored back.
    show.gl.Reset();
    show.Render(1);
    const std::vector<std::string> binds = show.gl.Named("BindTexture");
    ASSERT_EQ(binds.size(), 2u * kLayerCount);
    for (int k = 0; k < kLayerCount; ++k) {
        const std::string sheet = "BindTexture(" + std::to_string(show.theme.Incoming()[k]) + ")";
        EXPECT_EQ(binds[2 * k], sheet);
        EXPECT_EQ(binds[2 * k + 1], sheet);
    }
    // The whole photo goes up in the first frame that draws it: the still after the transition.
    show.Render(CZPESlideThemeMemento::kTransitionFrames - 1);
    EXPECT_EQ(show.gl.Named("Build2DMipmaps").size(), 0u) << "the transition draws sheets only";
    show.gl.Reset();
    show.Render(1);
    const GLuint whole = show.theme.Incoming()[kLayerCount];
    EXPECT_EQ(show.gl.Named("Build2DMipmaps").size(), 1u);
    EXPECT_EQ(show.PhotoIn(whole), 1);
    const std::vector<std::string> still = show.gl.Named("BindTexture");
    ASSERT_FALSE(still.empty());
    // The upload binds the name too, so the last bind is the one to look at: the incoming photo is
    // drawn last.
    EXPECT_EQ(still.back(), "BindTexture(" + std::to_string(whole) + ")");
    show.gl.Reset();
    show.Render(1);
    EXPECT_TRUE(show.gl.Named("Build2DMipmaps").empty()) << "once";
    // The change to photo 2 fills both sets again, apart.
    show.gl.keep = false;
    // 1 + 29 + 1 + 1 = 32 frames are behind, so 88 more make 120. That is past the change at 70
    // and past the second photo's first still at 100.
    show.Render(90 - 2);
    EXPECT_FALSE(show.theme.FirstPhoto());
    EXPECT_NE(show.theme.Outgoing(), show.theme.Incoming());
    EXPECT_EQ(show.PhotoIn(show.theme.Outgoing()[kLayerCount]), 1);
    EXPECT_EQ(show.PhotoIn(show.theme.Incoming()[kLayerCount]), 2);
    show.gl.keep = true;
    show.gl.Reset();
    show.theme.Release();
    // The whole list is compared, so a name deleted twice or any further call during the release
    // would fail.
    EXPECT_EQ(show.gl.calls,
        (std::vector<std::string> { "DeleteTextures(1,2,3,4,5,6)", "DeleteTextures(7,8,9,10,11,12)" }));
}

// anyThread is set before Start, because the first photo is already decoded there. The count then
// goes from 1 to 3, as the change decodes both of its photos, the outgoing one for a second time.
// None of the three decodes may run on the test's own thread.
TEST(MementoTheme, WithWorkersAChangeDecodesBothPhotosOffTheRenderThread)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeMemento> show(Photos(3));
    show.resource.anyThread = true;
    show.Start();
    EXPECT_EQ(show.resource.decodes, 1) << "the first photo, for the first frame";
    show.gl.keep = false;
    show.Render(show.theme.CycleLength());
    EXPECT_FALSE(show.theme.FirstPhoto());
    EXPECT_EQ(show.resource.decodes, 3);
    EXPECT_EQ(show.resource.DecodesOn(std::this_thread::get_id()), 0) << "the change's two photos";
    EXPECT_EQ(show.resource.GetCurrentIndex(), 2);
    for (int k = 0; k < kLayeredSetSize; ++k) {
        EXPECT_EQ(show.gl.uploads.count(show.theme.Outgoing()[k]), 1u) << k;
        EXPECT_EQ(show.gl.uploads.count(show.theme.Incoming()[k]), 1u) << k;
    }
    EXPECT_EQ(show.PhotoIn(show.theme.Outgoing()[kLayerCount]), 1);
    EXPECT_EQ(show.PhotoIn(show.theme.Incoming()[kLayerCount]), 2);
    EXPECT_EQ(show.theme.IncomingSize().width, 8);
    EXPECT_EQ(show.theme.IncomingSize().height, 6);
}

// The caption runs as mode 0 for 60 frames. Then the first photo takes over as if the show began
// there: one set drawn as both, with the whole picture still to come, which is why its last
// texture reads 0. Name 6 reading 0 proves the deletion, since the white caption would read 25.
TEST(MementoTheme, CaptionIntroIsSixtyFramesOfGreenOnWhiteThenTheFirstPhotoIntoItself)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeMemento> show(Photos(2), 64, 48, u"Hi");
    show.Start();
    EXPECT_EQ(show.theme.Mode(), 0);
    EXPECT_EQ(show.theme.CycleLength(), 60);
    EXPECT_EQ(show.resource.decodes, 0) << "no photo is loaded for the intro";
    // The whole caption picture (texture 6): white with green text somewhere.
    const auto& caption = show.gl.uploads[6];
    ASSERT_EQ(caption.width, 640);
    ASSERT_EQ(caption.height, 400);
    size_t green = 0;
    // Alpha is masked off and only pure green counts, so blended pixels at the edges of the
    // letters are left out.
    for (uint32_t p : caption.pixels)
        green += (p & 0xFFFFFF) == 0x00FF00 ? 1 : 0;
    EXPECT_EQ(caption.pixels[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(green, 100u);
    show.gl.keep = false;
    show.Render(60);
    EXPECT_EQ(show.theme.Frame(), 0);
    EXPECT_TRUE(show.theme.FirstPhoto()) << "the intro leaves the first-photo flag set";
    // The dark photo's sheet (the whole picture goes up at the still).
    EXPECT_EQ(show.PhotoIn(show.theme.Outgoing()[kLayerCount - 1]), 1);
    EXPECT_EQ(show.PhotoIn(show.theme.Incoming()[kLayerCount - 1]), 1);
    EXPECT_EQ(show.PhotoIn(show.theme.Incoming()[kLayerCount]), 0);
    EXPECT_EQ(show.PhotoIn(6), 0) << "the caption's sheets are gone";
    EXPECT_EQ(show.theme.Mode(), 1);
}

// Sheet k stands at 18 x k degrees when the fan is open, so sheet 2 is at 36 and sheet 4 at 72.
// While it closes, each remaining frame up to 30 is worth 1.5 x k degrees: at c = 19 sheet 4 has
// 11 x 1.5 x 4 = 66, and at c = 29 it has 6 while sheet 1 has 1.5.
TEST(MementoTheme, FanOpensAndClosesSheetByAngleTable)
{
    struct Case {
        int c, k;
        float angle;
    };
    const Case cases[] = { { 0, 4, 0 }, { 9, 2, 36 }, { 10, 2, 36 }, { 18, 4, 72 }, { 19, 4, 66 }, { 29, 1, 1.5f },
        { 29, 4, 6 } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CZPESlideThemeMemento::FanAngle(c.c, c.k), c.angle) << c.c << " " << c.k;
}

// The flip turns 6 degrees a frame, so c = 15 stands at 90 and c = 30, the first still, at 180.
// Fifteen frames skipped, one recorded, fourteen skipped and one recorded reach exactly those two.
TEST(MementoTheme, FlipStandsEdgeOnHalfwayAndShowsOnlyTheIncomingPhotoAfterwards)
{
    slidetest::FixedRandom fixed(0); // mode 1
    GlShow<CZPESlideThemeMemento> show(Photos(2));
    show.Start();
    ASSERT_EQ(show.theme.Mode(), 1);
    show.gl.keep = false;
    show.Render(15);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Rotatef")[0], "Rotatef(90,0,1,0)") << "at c = 15 the stack stands edge-on";
    show.gl.keep = false;
    show.Render(14);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    // The still picture: the outgoing whole picture turned away, the incoming one mirrored; the
    // first photo turns into itself, one set drawn as both. Its whole picture goes up first.
    EXPECT_EQ(show.gl.Named("Rotatef"), std::vector<std::string> { "Rotatef(180,0,1,0)" });
    EXPECT_EQ(show.gl.Named("BindTexture"),
        (std::vector<std::string> { "BindTexture(12)", "BindTexture(12)", "BindTexture(12)" }));
    EXPECT_EQ(show.gl.Named("Build2DMipmaps").size(), 1u);
    // An 8 x 6 photo: half-width 5 x 8 / 6 units, half-height 5; the mirrored quad runs backward.
    const float g = ViewUnit(), a = 5 * 8 / 6.0f;
    const auto v = show.gl.Named("Vertex3f");
    // Vertices 0 and 2 are opposite corners of a quad, so two of them fix its rectangle; the
    // second quad begins at vertex 4. Both quads have the same size and differ in the direction
    // their x values run.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_NEAR(Numbers(v[0])[0], -a * g, 1e-5);
    EXPECT_NEAR(Numbers(v[0])[1], -5 * g, 1e-5);
    EXPECT_NEAR(Numbers(v[2])[0], a * g, 1e-5);
    EXPECT_NEAR(Numbers(v[2])[1], 5 * g, 1e-5);
    EXPECT_NEAR(Numbers(v[4])[0], a * g, 1e-5);
    EXPECT_NEAR(Numbers(v[6])[0], -a * g, 1e-5);
    EXPECT_EQ(show.gl.Named("TexCoord2f")[2], "TexCoord2f(0.999,0.999)");
}

// A recorded call's text for the given numbers, as the recorder writes it.
std::string Call(const std::string& name, std::initializer_list<double> values)
{
    // The values are narrowed to float before printing, as the recorder only receives floats;
    // printing the double itself could differ in the sixth digit and fail a comparison of exact
    // texts.
    std::string text = name + "(";
    bool first = true;
    for (double v : values) {
        char buffer[32];
        // + 0.0 writes a negative zero as the code's plain 0.
        std::snprintf(buffer, sizeof buffer, "%s%.6g", first ? "" : ",", static_cast<double>(static_cast<float>(v)) + 0.0);
        text += buffer;
        first = false;
    }
    return text + ")";
}

// The calls of one frame that place and pick the sheets.
std::vector<std::string> Placement(const GlRecorder& gl)
{
    // Vertices, colours and state changes are left out, so what stays is the matrix work and the
    // order of the textures. The search looks at position 0 alone, and since none of the listed
    // names starts another one, a call is taken once at most. The outer loop runs over the calls,
    // which keeps their order.
    std::vector<std::string> out;
    for (const std::string& c : gl.calls)
        for (const char* name : { "Translatef", "Rotatef", "BindTexture", "PushMatrix", "PopMatrix" })
            if (c.rfind(name, 0) == 0)
                out.push_back(c);
    return out;
}

// Builds the calls each style must make in its frame 10 and compares them as one list, so values
// and order both count. With s3 = 0.5, c3 = 0.866 and s6 = 0.866 the numbers can be checked by
// hand. Each style gets a show of its own, because the style is chosen when a show starts.
TEST(MementoTheme, EachStyleMovesItsSheetsAsItsTableSays)
{
    // Frame c = 10 of each style: drift at 30 degrees, flip and fan at 60. Incoming sheets are
    // names 7..11 (12 the whole); the first photo turns into itself, so its outgoing sheets are
    // the same, but after the caption (style 0), whose sheets are names 1..5 (6 the whole).
    const double pi = 3.1415927410125732;
    const int c = 10;
    const float g = ViewUnit();
    const double s3 = static_cast<float>(std::sin(static_cast<float>(3 * c) * pi / 180));
    const double c3 = static_cast<float>(std::cos(static_cast<float>(3 * c) * pi / 180));
    const double s6 = static_cast<float>(std::sin(static_cast<float>(6 * c) * pi / 180));
    for (int mode = 0; mode <= 6; ++mode) {
        // Style m comes from the random value m - 1, so 1 needs 0 and 6 needs 5. For mode 0 the
        // caption decides, and the value has no say in the frames looked at here.
        slidetest::FixedRandom fixed((mode + 5) % 6);
        GlShow<CZPESlideThemeMemento> show(Photos(2), 64, 48, mode == 0 ? u"Hi" : u"");
        show.Start();
        ASSERT_EQ(show.theme.Mode(), mode);
        show.gl.keep = false;
        show.Render(c);
        show.gl.keep = true;
        show.gl.Reset();
        show.Render(1);
        const int out = mode == 0 ? 1 : 7;
        std::vector<std::string> expected { Call("Translatef", { 0, 0, -4 }) };
        std::vector<bool> mirrored; // per quad, in drawing order
        if (mode == 0 || mode == 2 || mode == 5) {
            // Mode 5 is mode 2 with the depth reversed. The outgoing stack stands at -15 in modes
            // 0 and 2 and at +15 in mode 5, with sheet 4 another 4 x 3 x 0.5 = 6 units further the
            // same way; the incoming stack comes from the opposite side.
            const double sign = mode == 5 ? 1 : -1;
            expected.push_back(Call("Translatef", { 0, 0, sign * 30 * s3 }));
            for (int k = 0; k < 5; ++k) {
                expected.push_back("PushMatrix()");
                expected.push_back(Call("Translatef", { 0, 0, sign * 3 * k * s3 }));
                expected.push_back("BindTexture(" + std::to_string(out + k) + ")");
                expected.push_back("PopMatrix()");
                expected.push_back("PushMatrix()");
                // The moves by -5g and back by 5g put the turn's axis on the picture's lower edge,
                // so the sheet tips about that edge by 60 x 0.866 = 51.96 degrees; without them it
                // would turn about its middle. In mode 2 sheet 4 stands at a depth of 30 - 12 x
                // 0.866 = 19.61.
                expected.push_back(Call("Translatef", { 0, -5 * g, mode == 5 ? 3 * k * c3 - 30 : 30 - 3 * k * c3 }));
                expected.push_back(Call("Rotatef", { 60 * c3, 1, 0, 0 }));
                expected.push_back(Call("Translatef", { 0, 5 * g, 0 }));
                expected.push_back("BindTexture(" + std::to_string(7 + k) + ")");
                expected.push_back("PopMatrix()");
                mirrored.insert(mirrored.end(), { false, false });
            }
        } else if (mode == 1 || mode == 4) {
            // The flip moves and turns the whole stack once, before the sheets, which are then
            // spread in depth alone, by 3 x 0.866 = 2.6 units each. Front and back of a sheet
            // share one matrix; the back is mirrored so that it reads the right way round once the
            // stack has turned past 90 degrees.
            expected.push_back(Call("Translatef", { 0, 0, -10 * s6 }));
            expected.push_back(Call("Rotatef", { 60, 0, mode == 1 ? 1.0 : -1.0, 0 }));
            for (int k = 0; k < 5; ++k) {
                expected.push_back("PushMatrix()");
                expected.push_back(Call("Translatef", { 0, 0, -3 * k * s6 }));
                expected.push_back("BindTexture(" + std::to_string(out + k) + ")");
                expected.push_back("BindTexture(" + std::to_string(7 + k) + ")");
                expected.push_back("PopMatrix()");
                mirrored.insert(mirrored.end(), { false, true });
            }
        } else {
            // The tilt comes before the turn, so it stays fixed to the viewer while the sheets
            // turn inside it; the other order would carry the tilt's axis round with them.
            expected.push_back(Call("Translatef", { 0, 0, -10 * s6 }));
            expected.push_back(Call("Rotatef", { 60 * s6, 1, 0, 0 }));
            expected.push_back(Call("Rotatef", { 60, 0, mode == 3 ? 1.0 : -1.0, 0 }));
            for (int k = 0; k < 5; ++k) {
                expected.push_back("BindTexture(" + std::to_string(out + k) + ")");
                expected.push_back("PushMatrix()");
                // The hinge lies at x = -8g, which is 8 - 6.67 = 1.33 units left of an 8 x 6
                // photo's edge, like a spine beside the page. At c = 10 the fan is fully open, so
                // each sheet has its full 18 x k degrees.
                expected.push_back(Call("Translatef", { -8 * g, 0, 0 }));
                expected.push_back(Call("Rotatef", { 18.0 * k, 0, 1, 0 }));
                expected.push_back(Call("Translatef", { 8 * g, 0, 0 }));
                expected.push_back("BindTexture(" + std::to_string(7 + k) + ")");
                expected.push_back("PopMatrix()");
                mirrored.insert(mirrored.end(), { false, true });
            }
        }
        EXPECT_EQ(Placement(show.gl), expected) << "mode " << mode;
        const auto vertices = show.gl.Named("Vertex3f");
        ASSERT_EQ(vertices.size(), mirrored.size() * 4) << "mode " << mode;
        // A quad whose first corner has a positive x runs from right to left, which marks it as
        // mirrored. Four vertices make a quad, so quad q starts at vertex q x 4.
        for (size_t q = 0; q < mirrored.size(); ++q)
            EXPECT_EQ(Numbers(vertices[q * 4])[0] > 0, mirrored[q]) << "mode " << mode << " quad " << q;

        // Every frame starts the same way; only the fans keep the depth test, and the intro blends nothing.
        const std::string depth = "Disable(" + std::to_string(GL_DEPTH_TEST) + ")";
        const std::string blendOff = "Disable(" + std::to_string(GL_BLEND) + ")";
        EXPECT_EQ(show.gl.calls[0], "Clear()");
        EXPECT_EQ(show.gl.calls[1], "LoadIdentity()");
        // The list is compared whole, so enabling anything besides blending within the frame would
        // fail.
        EXPECT_EQ(show.gl.Named("Enable"), std::vector<std::string> { "Enable(" + std::to_string(GL_BLEND) + ")" });
        EXPECT_EQ(show.gl.Named(depth).size(), mode == 3 || mode == 6 ? 0u : 1u) << "mode " << mode;
        EXPECT_EQ(show.gl.Named(blendOff).size(), mode == 0 ? 1u : 0u) << "mode " << mode;
        EXPECT_EQ(show.gl.Named("Disable(" + std::to_string(GL_LIGHTING) + ")").size(), 1u);

        // From c = 30 the drift shows the incoming whole picture alone, facing the camera.
        if (mode == 0 || mode == 2 || mode == 5) {
            show.gl.keep = false;
            // Frames 0 to 10 are drawn, so 19 more leave frame 30 as the next one to record.
            show.Render(29 - c);
            show.gl.keep = true;
            show.gl.Reset();
            show.Render(1);
            // The first still of the first photo uploads its whole picture (a bind) before it
            // draws it; the caption's went up whole at the start.
            std::vector<std::string> placement { Call("Translatef", { 0, 0, -4 }), "BindTexture(12)" };
            if (mode != 0)
                placement.insert(placement.begin(), "BindTexture(12)");
            EXPECT_EQ(Placement(show.gl), placement) << "mode " << mode;
            ASSERT_EQ(show.gl.Named("Vertex3f").size(), 4u);
            EXPECT_LT(Numbers(show.gl.Named("Vertex3f")[0])[0], 0.0f);
        }
    }
}

// The helper only tells whether a call occurs somewhere in the start, while the lists compared
// whole also fix how often. With one photo each change loads it into both sets, so names 6 and 12
// hold photo 1 after every cycle, the first included, although one set had served for both until
// then.
TEST(MementoTheme, StartsItsStateAndReleasesBothSets)
{
    slidetest::FixedRandom fixed(1);
    GlShow<CZPESlideThemeMemento> show(Photos(1), 80, 60);
    show.Start();
    const auto& calls = show.gl.calls;
    const auto at = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    EXPECT_EQ(show.gl.Named("Viewport"), std::vector<std::string> { "Viewport(0,0,80,60)" });
    EXPECT_EQ(show.gl.Named("Perspective"), std::vector<std::string> { "Perspective(30,1.33333,0.1,100)" });
    EXPECT_TRUE(at("Enable(" + std::to_string(GL_TEXTURE_2D) + ")"));
    EXPECT_TRUE(at("Enable(" + std::to_string(GL_CULL_FACE) + ")"));
    EXPECT_TRUE(at("Enable(" + std::to_string(GL_DEPTH_TEST) + ")"));
    EXPECT_EQ(show.gl.Named("ClearColor"), std::vector<std::string> { "ClearColor(1,1,1,0.5)" }) << "white";
    EXPECT_EQ(show.gl.Named("GenTextures"), (std::vector<std::string> { "GenTextures(6)", "GenTextures(6)" }));

    // One photo: every cycle turns it into itself.
    show.gl.keep = false;
    for (int cycle = 0; cycle < 3; ++cycle) {
        show.Render(70);
        EXPECT_EQ(show.PhotoIn(6), 1);
        EXPECT_EQ(show.PhotoIn(12), 1);
    }
    show.gl.keep = true;
    show.gl.Reset();
    show.theme.Release();
    EXPECT_EQ(show.gl.calls,
        (std::vector<std::string> { "DeleteTextures(1,2,3,4,5,6)", "DeleteTextures(7,8,9,10,11,12)" }));
    show.gl.Reset();
    show.theme.Release();
    EXPECT_TRUE(show.gl.calls.empty()) << "a second release deletes nothing";
}

// A colour of 0 stands for a photo without a picture. Name 12 held photo 1 until the first change
// and must read 0 afterwards, or the old picture would show in place of the one that failed. The
// failed photo still takes its turn: the second cycle reports 2 x 100 / 2 = 100, and then it moves
// on to the outgoing set, which is empty in its place.
TEST(MementoTheme, APhotoWithoutAPictureLeavesItsSetEmptyAndTheCycleRunsOn)
{
    slidetest::FixedRandom fixed(1);
    // Photo 2 cannot be decoded.
    GlShow<CZPESlideThemeMemento> show({ { 8, 6, Colour(1) }, { 8, 6, 0 } });
    show.gl.keep = false;
    show.Start();
    show.Render(70);
    EXPECT_EQ(show.PhotoIn(6), 1);
    EXPECT_EQ(show.PhotoIn(12), 0) << "deleted and not filled again";
    EXPECT_EQ(show.Render(70), 100);
    EXPECT_EQ(show.PhotoIn(6), 0);
    EXPECT_EQ(show.PhotoIn(12), 1);
}

// At step 59 a 900 x 600 photo loses 59 x 0.0005 = 0.0295 of its height, or 900 / 600 = 1.5 times
// that, 0.04425, of its width. The direction says which edge stays put: 0 keeps s = 1, 1 keeps s =
// 0, 2 keeps t = 0 and 3 keeps t = 1. Across that direction the loss is split evenly, as in the
// 0.01475 at either end of t for direction 0.
TEST(KenBurnsTheme, ZoomWindowsByDirection)
{
    const TexRect d2 = CZPESlideThemeKenBurns::ZoomWindow(2, 900, 600, 59);
    EXPECT_FLOAT_EQ(d2.t0, 0.0f);
    EXPECT_NEAR(d2.t1, 0.9705f, 1e-6);
    const TexRect d0 = CZPESlideThemeKenBurns::ZoomWindow(0, 900, 600, 59);
    EXPECT_NEAR(d0.s0, 0.04425f, 1e-6);
    EXPECT_FLOAT_EQ(d0.s1, 1.0f);
    EXPECT_NEAR(d0.t0, 0.01475f, 1e-6);
    EXPECT_NEAR(d0.t1, 1 - 0.01475f, 1e-6);
    const TexRect d1 = CZPESlideThemeKenBurns::ZoomWindow(1, 900, 600, 59);
    EXPECT_FLOAT_EQ(d1.s0, 0.0f);
    EXPECT_NEAR(d1.s1, 1 - 0.04425f, 1e-6);
    const TexRect d3 = CZPESlideThemeKenBurns::ZoomWindow(3, 900, 600, 59);
    EXPECT_NEAR(d3.s0, 0.022125f, 1e-6);
    EXPECT_NEAR(d3.t0, 0.0295f, 1e-6);
    EXPECT_FLOAT_EQ(d3.t1, 1.0f);
}

// The 100 frames per photo given to the show have no effect: a cycle stays at 60. The vector
// starts with one entry, so both clearing it and adding to it would show in its size. With four
// photos 25 comes back twice, so it takes five cycles, not four, to reach 100.
TEST(KenBurnsTheme, IgnoresParametersAndCyclesEverySixtyFrames)
{
    slidetest::FixedRandom fixed(3);
    GlShow<CZPESlideThemeKenBurns> show(Photos(4), 64, 48, {}, 100);
    show.gl.keep = false;
    EXPECT_EQ(show.theme.SetParam(nullptr), 1);
    std::vector<SlideThemeParam*> params { nullptr };
    EXPECT_EQ(show.theme.GetParams(&params), 1);
    EXPECT_EQ(params.size(), 1u) << "the vector is left as it was";
    show.Start();
    EXPECT_EQ(show.theme.Direction(), 3);
    std::vector<int> percents;
    for (int cycle = 0; cycle < 5; ++cycle) {
        show.Render(59);
        EXPECT_EQ(show.theme.Frame(), 59);
        percents.push_back(show.Render(1));
        EXPECT_EQ(show.theme.Frame(), 0);
    }
    EXPECT_EQ(percents, (std::vector<int> { 25, 25, 50, 75, 100 }));
}

// In frame c of a cycle the new photo has the opacity c / 20 and the old one 1 - c / 20: at c = 19
// they are 0.95 and 0.05, and from c = 20 the old one is no longer drawn. The first cycle has no
// old photo, so a single colour call appears there. The old photo is drawn first, under the new
// one.
TEST(KenBurnsTheme, NewPhotoFadesInOverTwentyFramesWhileThePreviousFadesOut)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeKenBurns> show(Photos(2, 15, 10));
    show.Start();
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Color4f"), std::vector<std::string> { "Color4f(1,1,1,0)" })
        << "the first photo fades in from black, nothing before it";
    show.gl.keep = false;
    show.Render(59);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Color4f"), (std::vector<std::string> { "Color4f(1,1,1,1)", "Color4f(1,1,1,0)" }));
    show.gl.keep = false;
    show.Render(18);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Color4f"), (std::vector<std::string> { "Color4f(1,1,1,0.05)", "Color4f(1,1,1,0.95)" }));
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Color4f"), std::vector<std::string> { "Color4f(1,1,1,1)" });
    // The quad: the photo at its own aspect, exactly as high as the view.
    const float g = ViewUnit();
    const auto v = show.gl.Named("Vertex3f");
    ASSERT_EQ(v.size(), 4u);
    char expected[64];
    // At the output's height the photo is 48 x 15 / 10 = 72 pixels wide. The 64 pixels of the
    // output span 10 x 64 / 48 = 13.33 units, which makes half the photo's width 7.5 units, more
    // than the view's 6.67, so its sides are cut off.
    std::snprintf(expected, sizeof expected, "Vertex3f(%.6g,%.6g,0)", double(-72 * (10.0f * 64 / 48) * 0.5f * g / 64),
        double(-5 * g));
    EXPECT_EQ(v[0], expected);
}

// Each seeded choice takes the next of the given values.
struct SeededSequence {
    // Hands out the values one by one and starts again when they are used up, so { 3, 1, 2 } gives
    // 3, 1, 2, 3. The seed is ignored and the clock stands still. The stored function keeps a
    // pointer to this object, so the object must stay where it is until its destructor resets the
    // source.
    explicit SeededSequence(std::vector<int> values)
        : values(std::move(values))
    {
        RandomSource s;
        s.nowSeconds = [] { return int64_t { 1000 }; };
        s.firstAfterSeed = [this](uint32_t) { return this->values[taken++ % this->values.size()]; };
        SetRandomSource(std::move(s));
    }
    ~SeededSequence() { ResetRandomSource(); }
    std::vector<int> values;
    size_t taken { 0 };
};

// Name 1 holds the current photo and name 2 the previous one; at a change photo 1 goes over to
// name 2 and photo 2 fills name 1. The previous photo's zoom goes on counting, so in frame 5 of
// the second cycle it stands at step 60 + 5 = 65 and does not jump when the fade begins.
TEST(KenBurnsTheme, ThePreviousPhotoKeepsItsTextureDirectionAndZoomWhileItFades)
{
    SeededSequence directions({ 0, 1, 2 });
    GlShow<CZPESlideThemeKenBurns> show(Photos(3, 15, 10));
    show.Start();
    EXPECT_EQ(show.gl.Named("Viewport"), std::vector<std::string> { "Viewport(0,0,64,48)" });
    EXPECT_EQ(show.gl.Named("Perspective"), std::vector<std::string> { "Perspective(30,1.33333,0.1,100)" });
    EXPECT_EQ(show.gl.Named("ClearColor"), std::vector<std::string> { "ClearColor(0,0,0,0.5)" }) << "black";
    for (GLenum cap : { GL_TEXTURE_2D, GL_CULL_FACE, GL_DEPTH_TEST })
        EXPECT_EQ(show.gl.Named("Enable(" + std::to_string(cap) + ")").size(), 1u) << cap;
    EXPECT_EQ(show.gl.Named("GenTextures"), std::vector<std::string> { "GenTextures(2)" });
    EXPECT_EQ(show.theme.Direction(), 0);
    show.gl.keep = false;
    show.Render(60);
    EXPECT_EQ(show.theme.Direction(), 1);
    EXPECT_EQ(show.theme.PreviousDirection(), 0);
    EXPECT_EQ(show.PhotoIn(2), 1) << "the photo that was current is now in the previous name";
    EXPECT_EQ(show.PhotoIn(1), 2);
    show.Render(5);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    // c = 5: the previous photo (name 2) at 75 %, 65 frames into its zoom toward the right edge; then
    // the current one (name 1) at 25 %, 5 frames into its zoom toward the left edge.
    EXPECT_EQ(show.gl.Named("BindTexture"), (std::vector<std::string> { "BindTexture(2)", "BindTexture(1)" }));
    EXPECT_EQ(show.gl.Named("Color4f"), (std::vector<std::string> { "Color4f(1,1,1,0.75)", "Color4f(1,1,1,0.25)" }));
    const auto coords = show.gl.Named("TexCoord2f");
    ASSERT_EQ(coords.size(), 8u);
    const int p = 48 * 15 / 10;
    const TexRect previous = CZPESlideThemeKenBurns::ZoomWindow(0, p, 48, 65);
    const TexRect current = CZPESlideThemeKenBurns::ZoomWindow(1, p, 48, 5);
    // Each quad gives four coordinates, the previous photo's first. The corners 0 and 2 of a quad
    // are opposite ones and together hold its whole window.
    EXPECT_EQ(coords[0], Call("TexCoord2f", { previous.s0, previous.t0 }));
    EXPECT_EQ(coords[2], Call("TexCoord2f", { previous.s1, previous.t1 }));
    EXPECT_EQ(coords[4], Call("TexCoord2f", { current.s0, current.t0 }));
    EXPECT_EQ(coords[6], Call("TexCoord2f", { current.s1, current.t1 }));
    EXPECT_GT(previous.s0, 0.0f);
    EXPECT_LT(current.s1, 1.0f);

    show.gl.Reset();
    show.theme.Release();
    EXPECT_EQ(show.gl.calls, std::vector<std::string> { "DeleteTextures(1,2)" });
    show.gl.Reset();
    show.theme.Release();
    EXPECT_TRUE(show.gl.calls.empty());
}

// Start takes direction 3, the first two changes take 1 and 2, and the fourth choice wraps round
// to 3. With a single photo both names hold it after each change, so what the fade blends is two
// zooms of one picture.
TEST(KenBurnsTheme, OnePhotoCrossfadesIntoItselfWithANewDirection)
{
    SeededSequence directions({ 3, 1, 2 });
    GlShow<CZPESlideThemeKenBurns> show(Photos(1));
    show.gl.keep = false;
    show.Start();
    for (int expected : { 1, 2, 3 }) {
        show.Render(60);
        EXPECT_EQ(show.theme.Direction(), expected);
        EXPECT_EQ(show.PhotoIn(1), 1);
        EXPECT_EQ(show.PhotoIn(2), 1);
    }
}

// A quad begins with Begin, so an empty list shows that nothing at all was drawn, not even a quad
// with an empty texture.
TEST(KenBurnsTheme, AnUndecodablePhotoIsNotDrawn)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeKenBurns> show({ { 8, 6, 0 } });
    show.Start();
    show.gl.Reset();
    show.Render(1);
    EXPECT_TRUE(show.gl.Named("Begin").empty());
}

const ThemeFrameRecord* Frames()
{
    // Each record adds 32 pixels to the art's width and height, so frame 2 (302 x 219) is laid out
    // as 334 x 251. Frames 0 and 1 are the large portrait and landscape ones, 2 to 5 are landscape
    // and 6 to 10 portrait. The array is static, so the pointer stays valid after the call.
    static ThemeFrameRecord frames[11];
    const int sizes[11][2] = { { 445, 600 }, { 600, 445 }, { 302, 219 }, { 227, 169 }, { 130, 93 }, { 66, 47 },
        { 219, 302 }, { 169, 227 }, { 79, 105 }, { 55, 76 }, { 47, 67 } };
    for (int i = 0; i < 11; ++i)
        frames[i] = { sizes[i][0], sizes[i][1], { 18, 18, 18, 18 }, sizes[i][0] + 32, sizes[i][1] + 32 };
    return frames;
}

// 56 is the number of possible keys: for n photos there are n rows that start with a portrait
// print (0 to n - 1 landscape ones) and n that start with a landscape print (1 to n), and 2 x (1 +
// ... + 7) = 56. The set of keys having the same size as the table shows that no key occurs twice.
TEST(PhotoFlyTheme, LayoutTableHasOneRowPerKeyWithMatchingSlots)
{
    const auto& rows = CZPESlideThemePhotoFly::LayoutTable();
    ASSERT_EQ(rows.size(), 56u);
    std::set<std::tuple<int, bool, int>> keys;
    for (const FlyLayoutRow& row : rows) {
        keys.insert({ row.photos, row.firstLandscape, row.landscapePhotos });
        ASSERT_EQ(static_cast<int>(row.slots.size()), row.photos);
        EXPECT_EQ(row.slots[0].landscape, row.firstLandscape);
        EXPECT_EQ(row.slots[0].frame, row.firstLandscape ? 2 : 6);
        int landscapes = 0;
        for (size_t j = 0; j < row.slots.size(); ++j) {
            landscapes += row.slots[j].landscape ? 1 : 0;
            EXPECT_EQ(row.slots[j].landscape, row.slots[j].frame >= 2 && row.slots[j].frame <= 5);
            if (j > 0) {
                // A slot may lean only on one placed before it, so the layout can be worked out in
                // a single pass over the slots.
                EXPECT_LT(row.slots[j].anchor, static_cast<int>(j));
            }
        }
        EXPECT_EQ(landscapes, row.landscapePhotos) << row.photos;
    }
    EXPECT_EQ(keys.size(), 56u);
    for (int n = 1; n <= 7; ++n)
        for (int l = 0; l <= n; ++l) {
            // A batch that starts with a portrait print cannot be all landscape, and one that
            // starts with a landscape print has at least one; the two conditions leave out just
            // these impossible keys.
            if (l < n) {
                EXPECT_NE(CZPESlideThemePhotoFly::FindLayout(n, false, l), nullptr) << n << " " << l;
            }
            if (l > 0) {
                EXPECT_NE(CZPESlideThemePhotoFly::FindLayout(n, true, l), nullptr) << n << " " << l;
            }
        }
}

// Frames 2 and 4 are 334 x 251 and 162 x 125 with their padding, so the second print goes to x =
// (162 + 334) / 2 + 3 = 251 and y = (251 - 125) / 2 = 63. Its right edge, 332, passes the first
// one's 167 by 165, and half of that, 82.5, is taken off both places. The box then runs from
// -249.5 to 249.5, a width of 499.
TEST(PhotoFlyTheme, LayoutPlacesAndRecentres)
{
    // Two landscape prints, one pixel per unit: L2 at the origin, L4 right-top of it, then both
    // moved left by half the overhang.
    FlyPrint prints[2];
    prints[0].size = { 40, 30 };
    prints[1].size = { 30, 30 };
    int w = 0, h = 0;
    ASSERT_TRUE(CZPESlideThemePhotoFly::Layout(prints, 2, Frames(), 1.0f, w, h));
    EXPECT_EQ(prints[0].frame, 2);
    EXPECT_EQ(prints[1].frame, 4);
    EXPECT_FLOAT_EQ(prints[0].x, -82.5f);
    EXPECT_FLOAT_EQ(prints[0].y, 0.0f);
    EXPECT_FLOAT_EQ(prints[1].x, 168.5f);
    EXPECT_FLOAT_EQ(prints[1].y, 63.0f);
    EXPECT_FLOAT_EQ(prints[0].z, -6.0f);
    EXPECT_EQ(w, 499);
    EXPECT_EQ(h, 251);

    // One portrait print: frame 6 at the centre. A square print counts as landscape.
    FlyPrint one[1];
    one[0].size = { 30, 40 };
    // The box comes back in pixels, 251 x 334, although a pixel is worth 0.5 units here.
    ASSERT_TRUE(CZPESlideThemePhotoFly::Layout(one, 1, Frames(), 0.5f, w, h));
    EXPECT_EQ(one[0].frame, 6);
    EXPECT_EQ(w, 251);
    EXPECT_EQ(h, 334);
    one[0].size = { 30, 30 };
    ASSERT_TRUE(CZPESlideThemePhotoFly::Layout(one, 1, Frames(), 0.5f, w, h));
    EXPECT_EQ(one[0].frame, 2);

    // Three prints, portrait first with one landscape: P6; P8 right-top of 0; L5 left-bottom of 0.
    // The landscape print (loaded second) takes the third slot.
    FlyPrint three[3];
    three[0].size = { 30, 40 };
    three[1].size = { 40, 30 };
    three[2].size = { 20, 40 };
    ASSERT_TRUE(CZPESlideThemePhotoFly::Layout(three, 3, Frames(), 1.0f, w, h));
    EXPECT_EQ(three[0].frame, 6);
    EXPECT_EQ(three[2].frame, 8);
    EXPECT_EQ(three[1].frame, 5);
    // Slot 1 (frame 8, 111 x 137): x = (111 + 251) / 2 + 3 = 184, y = (334 - 137) / 2 = 98
    // (truncated); it reaches 239.5 against the box's 125.5: everything moves 57 left.
    // Slot 2 (frame 5, 98 x 79) against slot 0 at -57: x = -57 - ((98 + 251) / 2 + 3) = -234,
    // y = -(334 - 79) / 2 = -127; it reaches -283 against -182.5: everything moves 50.25 right;
    // its bottom -166.5 stays inside -167.
    EXPECT_FLOAT_EQ(three[0].x, -6.75f);
    EXPECT_FLOAT_EQ(three[0].y, 0.0f);
    EXPECT_FLOAT_EQ(three[2].x, 177.25f);
    EXPECT_FLOAT_EQ(three[2].y, 98.0f);
    EXPECT_FLOAT_EQ(three[1].x, -183.75f);
    EXPECT_FLOAT_EQ(three[1].y, -127.0f);
    EXPECT_EQ(w, 465);
    EXPECT_EQ(h, 334);
}

// The print with the farthest to go leads: at 0 degrees the batch comes from the left, so the
// largest x is first, and at 90 it comes from above, so the smallest y is. Exactly 90 and 270 sort
// by y, the other angles here by x, and 375 counts as 15. Of equal places the lower index goes
// first, which the two prints at x = 3 check.
TEST(PhotoFlyTheme, FlyOrderFollowsTheDirection)
{
    FlyPrint p[3];
    p[0].x = 1;
    p[0].y = 5;
    p[1].x = 3;
    p[1].y = -2;
    p[2].x = 3;
    p[2].y = 0;
    struct Case {
        int angle;
        std::vector<int> order;
    };
    const Case cases[] = {
        { 0, { 1, 2, 0 } }, // largest x first; equal x: the lower index
        { 89, { 1, 2, 0 } },
        { 90, { 1, 2, 0 } }, // smallest y first
        { 91, { 0, 1, 2 } }, // smallest x first
        { 269, { 0, 1, 2 } },
        { 270, { 0, 2, 1 } }, // largest y first
        { 271, { 1, 2, 0 } },
        { 375, { 1, 2, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZPESlideThemePhotoFly::FlyOrder(p, 3, c.angle), c.order) << c.angle;
}

// A batch of n prints lasts n x 110 + 41 frames, 811 for seven and 371 for three. The angle is
// static, so one left behind by an earlier show must not reach this one; it grows by 15 degrees
// from the first batch to the second. After the last photo the plain value would fall back to 0,
// and 100 is returned instead.
TEST(PhotoFlyTheme, BatchesOfSevenAndPercent)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(10));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(CZPESlideThemePhotoFly::FlyAngle(), 0) << "the first batch comes in at 0 degrees";
    EXPECT_EQ(show.theme.BatchSize(), 7);
    EXPECT_EQ(show.resource.GetCurrentIndex(), 7);
    const int first = show.theme.BatchFrames();
    EXPECT_EQ(first, 7 * 110 + 41);
    int percent = show.Render(first - 1);
    EXPECT_EQ(percent, 70) << "the first batch ends at 70 percent";
    show.Render(1);
    EXPECT_EQ(show.theme.Frame(), 0);
    EXPECT_EQ(show.theme.BatchSize(), 3);
    EXPECT_EQ(CZPESlideThemePhotoFly::FlyAngle(), 15);
    percent = show.Render(3 * 110 + 40);
    EXPECT_EQ(percent, 100);
    show.Render(1);
    EXPECT_EQ(show.theme.BatchSize(), 7) << "after the last photo the show starts over";
    EXPECT_EQ(show.Render(1), 100) << "a smaller value after the wrap reports 100";
}

// One print gives 110 + 41 = 151 frames. The percentage is counted over 150, so it reaches 100 one
// frame before the batch ends, and the wrap leads back to the same photo.
TEST(PhotoFlyTheme, OneLandscapePhotoLastsOneHundredFiftyOneFrames)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(1));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.theme.BatchSize(), 1);
    EXPECT_EQ(show.theme.Print(0).frame, 2);
    EXPECT_FLOAT_EQ(show.theme.Print(0).x, 0.0f);
    EXPECT_EQ(show.Render(150), 100);
    EXPECT_EQ(show.theme.Frame(), 150);
    show.Render(1);
    EXPECT_EQ(show.theme.Frame(), 0);
    EXPECT_EQ(show.theme.BatchSize(), 1) << "the same photo again";
}

TEST(PhotoFlyTheme, BatchesFlyInFromTheirAngleAndOutTheOtherSide)
{
    // One print on a 64 x 48 output: the layout is its frame's padded 32 pixels (no frame art
    // sizes here), the travel half of 64 + 32 pixels at tan(30) x 12 / 48 units each.
    GlShow<CZPESlideThemePhotoFly> show(Photos(1));
    show.Start();
    auto offset = [&](float x, float y) {
        show.gl.keep = true;
        show.gl.Reset();
        show.Render(1);
        show.gl.keep = false;
        // The background's move first, then the print's offset.
        float ox = 99, oy = 99, oz = 99;
        // A number that cannot be read keeps its start value of 99, so a failed scan cannot pass
        // for a 0.
        std::sscanf(show.gl.Named("Translatef")[1].c_str(), "Translatef(%f,%f,%f)", &ox, &oy, &oz);
        EXPECT_NEAR(ox, x, 1e-4);
        EXPECT_NEAR(oy, y, 1e-4);
        EXPECT_EQ(oz, 0.0f);
    };
    SCOPED_TRACE("f = 0: at 0 degrees the batch comes from the left");
    offset(-6.9282f, 0);
    show.Render(9);
    SCOPED_TRACE("f = 10: (1 - sin 45 degrees) of the way");
    offset(-6.9282f * 0.29289322f, 0);
    // Frames 0 to 10 are drawn, so 119 more leave frame 130 as the next: 20 frames of flying in
    // and the single print's 110 are then over.
    show.Render(20 + 110 - 11);
    SCOPED_TRACE("f = 130: the fly-out starts in place");
    offset(0, 0);
    show.Render(19);
    SCOPED_TRACE("f = 150: gone to the right");
    offset(6.9282f, 0);
    SCOPED_TRACE("the second batch comes in at 15 degrees: from the left and above");
    offset(-6.69213f, 1.79315f);
    EXPECT_EQ(show.theme.Frame(), 1);
}

// A batch of one lasts 151 frames and each batch adds 15 degrees, so after six of them the angle
// is 90. The travel is then vertical and follows the output's height instead of its width: (48 +
// 32) / 2 = 40 pixels, about 5.77 units.
TEST(PhotoFlyTheme, TheSeventhBatchComesFromAboveAndLeavesDownward)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(1));
    show.Start();
    show.gl.keep = false;
    show.Render(6 * 151);
    ASSERT_EQ(CZPESlideThemePhotoFly::FlyAngle(), 90);
    // One print: the layout is its 32-pixel padded frame; the travel half of 48 + 32 pixels.
    const float s = static_cast<float>(std::tan(static_cast<double>(0.5235987901687622f))) * 12 / 48;
    auto offset = [&] {
        show.gl.keep = true;
        show.gl.Reset();
        show.Render(1);
        show.gl.keep = false;
        return show.gl.Named("Translatef")[1];
    };
    EXPECT_EQ(offset(), Call("Translatef", { 0, (48 + 32) * s / 2, 0 })) << "f = 0: above the output";
    show.Render(149);
    EXPECT_EQ(offset(), Call("Translatef", { 0, -(48 + 32) * s / 2, 0 })) << "f = 150: below it";
}

// The background takes four vertices, the picture four and the pieces 32, so piece k starts at
// vertex 8 + 4k and v[30] is the far corner of piece 5. Places are in pixels from the print's
// middle. The 302 x 219 picture runs from -151 to 151 and, its height being odd, from -109 to 110;
// the padded 334 x 251 frame has its odd pixel below and runs from -126 to 125.
TEST(PhotoFlyTheme, APrintIsItsPictureInsideEightFramePieces)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(1));
    // Id 17 is frame 2, as the frame sizes start at id 15; the others stay without a size, which a
    // single landscape print does not need.
    show.resource.frameSizes = { { 17, { 302, 219 } } };
    show.Start();
    show.gl.keep = false;
    show.Render(20);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // f = 20: the print at its place in frame 2 (334 x 251 padded)
    const float u = static_cast<float>(std::tan(static_cast<double>(0.5235987901687622f))) * 6 * 2 / 48;
    const auto v = show.gl.Named("Vertex3f");
    ASSERT_EQ(v.size(), 4u + 4u + 8 * 4u);
    auto at = [&](size_t i, float x, float y) {
        EXPECT_NEAR(Numbers(v[i])[0], x * u, 1e-4) << i;
        EXPECT_NEAR(Numbers(v[i])[1], y * u, 1e-4) << i;
    };
    at(4, -151, -109); // the picture: odd pixels right and up
    at(6, 151, 110);
    at(8, -167, -126 + 18); // the left edge, between the corners
    at(10, -149, 125 - 18);
    at(16, -149, 125 - 18); // the top edge
    at(18, 149, 125);
    at(20, -149, -126); // the bottom edge: odd pixels down
    at(30, 167, 125); // the top-right corner
    at(36, -167, -126); // the bottom-left corner
    at(38, -149, -108);
    std::vector<std::string> pieces;
    for (int k = 0; k < 8; ++k)
        pieces.push_back("BindTexture(" + std::to_string(show.theme.ArtTexture(k)) + ")");
    const auto binds = show.gl.Named("BindTexture");
    // The last eight binds are the pieces in their own order, so the frame is drawn after the
    // picture and lies over its rim.
    EXPECT_EQ(std::vector<std::string>(binds.end() - 8, binds.end()), pieces);
}

// The fly-in takes 20 frames, so frame 70 is step g = 50 of the first print. Its zoom starts at
// step 15, and 35 steps of 0.0005 move the window's corner in by 0.0175. The featured print is
// drawn last, over the others, so its coordinates begin at 4 + 36 = 40. Each print sets two
// colours, which puts the featured one's first at index 2.
TEST(PhotoFlyTheme, FeaturedPrintGrowsToTheMiddleAndZooms)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(2, 8, 6));
    show.Start();
    show.gl.keep = false;
    show.Render(20 + 50);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // g = 50 of print 0: inset 35 x 0.0005
    const auto tex = show.gl.Named("TexCoord2f");
    // Background (4), print 1 (picture 4 + border 32), then print 0's picture.
    ASSERT_GE(tex.size(), 4u + 36u + 1u);
    EXPECT_EQ(tex[40], "TexCoord2f(0.0175,0.0175)");
    const auto colours = show.gl.Named("Color4f");
    EXPECT_EQ(colours[0], "Color4f(1,1,1,0)") << "the others vanish";
    EXPECT_EQ(colours[2], "Color4f(1,1,1,1)");
}

// The PhotoFly show of the frame sizes of the package: frame 0 445 x 600 .. frame 10.
void FlyFrames(GlShow<CZPESlideThemePhotoFly>& show)
{
    // The id of a frame's size is 15 plus the frame's number. The callers run this before Start,
    // as the layout made there needs the sizes.
    const ThemeFrameRecord* frames = Frames();
    for (int k = 0; k < 11; ++k)
        show.resource.frameSizes[15 + k] = { frames[k].artWidth, frames[k].artHeight };
}

// Looks at the featured print at rest (g = 2), growing (10), shrinking (100) and home again (107).
// Growing runs over steps 5 to 15 and shrinking over 95 to 105, each along a sine, so 10 and 100
// both give sin 45 degrees = 0.7071. At step 100 the other print has come back to an opacity of 1
// - 0.7071 = 0.29.
TEST(PhotoFlyTheme, TheFeaturedPrintMovesInGrowsAndGoesBackWhileTheOthersFade)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(2, 8, 6));
    FlyFrames(show);
    show.Start();
    const FlyPrint home = show.theme.Print(0);
    ASSERT_EQ(home.frame, 2); // 302 x 219, padded 334 x 251; frame 1 (the target) is 632 x 477 padded
    ASSERT_NE(home.x, 0.0f);
    const float u = static_cast<float>(std::tan(static_cast<double>(0.5235987901687622f))) * 6 * 2 / 48;
    const float pi = 3.1415927f;
    struct Case {
        int g;
        float e; // how far print 0 is toward the middle
        float others; // the other print's opacity
    };
    const float grow = std::sin(5.0f / 10 * pi / 2), shrink = std::sin(5.0f / 10 * pi / 2 + pi / 2);
    const Case cases[] = { { 2, 0, 1 }, { 10, grow, 1 }, { 100, shrink, 1 - shrink }, { 107, 0, 1 } };
    int f = 0;
    for (const Case& c : cases) {
        show.gl.keep = false;
        // f is the next frame to be drawn, so this skips exactly to frame 20 + g; the cases have
        // to stand in rising order.
        show.Render(20 + c.g - f);
        show.gl.keep = true;
        show.gl.Reset();
        show.Render(1);
        f = 20 + c.g + 1;
        // The other print first, then print 0 at full opacity.
        const auto colours = show.gl.Named("Color4f");
        ASSERT_EQ(colours.size(), 4u) << c.g;
        EXPECT_EQ(colours[0], Call("Color4f", { 1, 1, 1, c.others })) << c.g;
        EXPECT_EQ(colours[2], "Color4f(1,1,1,1)") << c.g;
        const auto moves = show.gl.Named("Translatef");
        ASSERT_EQ(moves.size(), 5u);
        EXPECT_EQ(moves[4], Call("Translatef", { home.x * (1 - c.e), home.y * (1 - c.e), -6 })) << c.g;
        // The size goes from frame 2's padded 334 x 251 toward frame 1's 632 x 477 and then loses
        // the 32 of padding. At e = 0.7071 the width is 334 + 210 - 32 = 512 and the height 251 +
        // 159 - 32 = 378; the growth is cut to whole pixels before it is added.
        const int w = 334 + static_cast<int>(c.e * (632 - 334)) - 32, h = 251 + static_cast<int>(c.e * (477 - 251)) - 32;
        const auto v = show.gl.Named("Vertex3f");
        ASSERT_EQ(v.size(), 4u + 2 * 36u);
        EXPECT_NEAR(Numbers(v[40])[0], -(w / 2) * u, 1e-4) << c.g;
        EXPECT_NEAR(Numbers(v[40])[1], -(h / 2) * u, 1e-4) << c.g;
        EXPECT_NEAR(Numbers(v[42])[0], (w - w / 2) * u, 1e-4) << c.g;
        EXPECT_EQ(show.gl.Named("TexCoord2f")[40], "TexCoord2f(0,0)") << "no zoom outside 15..95";
        EXPECT_FLOAT_EQ(show.theme.Print(0).x, home.x) << "the layout place is kept";
    }
}

// Frame 35 is step 15, where the growth is complete, so the print has taken the large portrait
// frame's 445 x 600. Half of 445 is cut to 222, which leaves 223 for the right side. Vertices and
// coordinates 0 to 3 belong to the background, and the only print starts at 4.
TEST(PhotoFlyTheme, APortraitPrintGrowsToTheLargePortraitFrame)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(1, 6, 8));
    FlyFrames(show);
    show.Start();
    ASSERT_EQ(show.theme.Print(0).frame, 6);
    show.gl.keep = false;
    show.Render(20 + 15);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // g = 15: in the middle at frame 0's size (445 x 600), the zoom not yet begun
    const float u = static_cast<float>(std::tan(static_cast<double>(0.5235987901687622f))) * 6 * 2 / 48;
    const auto v = show.gl.Named("Vertex3f");
    ASSERT_GE(v.size(), 8u);
    EXPECT_NEAR(Numbers(v[4])[0], -222 * u, 1e-4);
    EXPECT_NEAR(Numbers(v[4])[1], -300 * u, 1e-4);
    EXPECT_NEAR(Numbers(v[6])[0], 223 * u, 1e-4) << "the odd pixel on the right";
    EXPECT_EQ(show.gl.Named("Translatef")[2], "Translatef(0,0,-6)");
    EXPECT_EQ(show.gl.Named("TexCoord2f")[4], "TexCoord2f(0,0)");
}

// A batch of two lasts 2 x 110 + 41 = 261 frames, parameter or not. Even in frame 0, where the
// prints are still outside, their quads are sent: one for the background and, for each print, one
// picture and eight pieces, 19 in all. Six commas in the last deletion stand for seven names, one
// for each place of a full batch, though this show fills only two.
TEST(PhotoFlyTheme, StartsItsStateDrawsTheBackgroundOverTheOutputAndReleases)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(2), 64, 48, u"a caption is not drawn");
    show.resource.art[CZPESlideThemePhotoFly::kBackgroundArt] = { 4, 2, 0xFF00FF00 };
    show.SetFramesPerPhoto(5);
    show.Start();
    EXPECT_EQ(show.theme.BatchFrames(), 2 * 110 + 41) << "frames per photo is not used";
    EXPECT_EQ(show.gl.Named("Perspective"), std::vector<std::string> { "Perspective(60,1.33333,0.1,100)" });
    EXPECT_EQ(show.gl.Named("ClearColor"), std::vector<std::string> { "ClearColor(0,0,0,0)" });
    EXPECT_EQ(show.gl.Named("ShadeModel").size(), 1u);
    for (GLenum cap : { GL_TEXTURE_2D, GL_DEPTH_TEST })
        EXPECT_EQ(show.gl.Named("Enable(" + std::to_string(cap) + ")").size(), 1u) << cap;
    // The background is the first name made, uploaded with linear filters.
    ASSERT_EQ(show.gl.uploads[1].pixels.size(), 8u);
    EXPECT_EQ(show.gl.uploads[1].pixels[0], 0xFF00FF00u);
    const float s = static_cast<float>(std::tan(static_cast<double>(0.5235987901687622f))) * 12 / 48;
    EXPECT_FLOAT_EQ(show.theme.PixelSize(), s);

    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.calls[0], "Clear()");
    EXPECT_EQ(show.gl.Named("Translatef")[0], "Translatef(0,0,-6)");
    EXPECT_EQ(show.gl.Named("BindTexture")[0], "BindTexture(1)");
    const auto v = show.gl.Named("Vertex3f");
    // 64 x 48 pixels centred on the origin run from -32 to 32 and from -24 to 24, each pixel being
    // s units.
    EXPECT_EQ(v[0], Call("Vertex3f", { -32 * s, -24 * s, 0 })) << "the background fills the output exactly";
    EXPECT_EQ(v[2], Call("Vertex3f", { 32 * s, 24 * s, 0 }));
    EXPECT_EQ(show.gl.Named("TexCoord2f")[2], "TexCoord2f(1,1)");
    EXPECT_EQ(show.gl.Named("Begin").size(), 1u + 2 * 9u) << "a caption adds nothing";

    show.gl.Reset();
    EXPECT_EQ(show.theme.Release(), 0);
    const auto deleted = show.gl.Named("DeleteTextures");
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(deleted[1], "DeleteTextures(1)") << "the frame pieces, then the background";
    EXPECT_EQ(std::count(deleted[2].begin(), deleted[2].end(), ','), 6) << "all seven photo names";
}

// Within a batch the share is prints x frames drawn x 100 / (810 x photos): 7 x 400 x 100 / 8100
// gives 34. The second batch adds 70 for the seven photos before it to its own 3 x 185 x 100 /
// 3700 = 15, which makes 85. The divisor uses one frame less than the batch lasts, so the full
// share is reached just before its end.
TEST(PhotoFlyTheme, PercentWithinABatchCountsThePhotosBeforeIt)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(10));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.Render(400), 7 * 400 * 100 / (810 * 10));
    show.Render(7 * 110 + 41 - 400);
    EXPECT_EQ(show.theme.BatchSize(), 3);
    EXPECT_EQ(show.Render(185), 3 * 185 * 100 / (370 * 10) + 70) << "photos 1 to 7 are before this batch";
}

// PrintDecoded turns true for the photo without a picture as well: it tells that the print's turn
// has come, not that its texture is filled. A size of 0 x 0 counts as landscape, so the pair is
// laid out as two landscape prints, in frames 2 and 4.
TEST(PhotoFlyTheme, APhotoWithoutAPictureKeepsAnEmptyTextureAndItsPlace)
{
    GlShow<CZPESlideThemePhotoFly> show({ { 8, 6, Colour(1) }, { 8, 6, 0 } });
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.theme.BatchSize(), 2);
    show.Render(CZPESlideThemePhotoFly::kFlyFrames);
    EXPECT_TRUE(show.theme.PrintDecoded(0) && show.theme.PrintDecoded(1)) << "both prints have flown in";
    // Names: 1 the background, 2..9 the frame pieces, 10 and 11 the photos.
    EXPECT_EQ(show.gl.uploads.count(10), 1u);
    EXPECT_EQ(show.gl.uploads.count(11), 0u) << "the second photo's name stays empty";
    EXPECT_EQ(show.theme.Print(1).size.width, 0) << "0 x 0 counts as landscape";
    EXPECT_EQ(show.theme.Print(1).frame, 4);
    EXPECT_EQ(show.Render(2 * 110 + 40 - CZPESlideThemePhotoFly::kFlyFrames), 100);
}

// Frame art of w x h for every frame (ids 15..25), so that prints are small beside the output.
void SmallFlyFrames(GlShow<CZPESlideThemePhotoFly>& show, int w, int h)
{
    // With its padding a 40 x 30 frame is laid out as 72 x 62 pixels, a small part of the 320 x
    // 240 output that the callers use. It has to run before Start, like FlyFrames.
    for (int id = 15; id <= 25; ++id)
        show.resource.frameSizes[id] = { w, h };
}

// The sizes of the whole batch are read at the start, since the layout row depends on the number
// of landscape prints and on the first print's shape; the pixels can wait. In each frame the
// decodes must equal the number of prints marked as decoded, so one made too early or twice would
// show at once.
TEST(PhotoFlyTheme, PhotosAreLaidOutFromTheirSizesAndDecodedAsTheirPrintsFlyIntoView)
{
    // Landscape, portrait, landscape, portrait: the layout row depends on each orientation.
    GlShow<CZPESlideThemePhotoFly> show({ { 8, 6, Colour(1) }, { 6, 8, Colour(2) }, { 8, 6, Colour(3) },
                                            { 6, 8, Colour(4) } },
        320, 240);
    SmallFlyFrames(show, 40, 30);
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.resource.decodes, 0) << "Init decodes nothing";
    EXPECT_EQ(show.resource.sizeReads, 4);
    EXPECT_EQ(show.resource.GetCurrentIndex(), 4) << "the walk has passed the batch";
    const FlyLayoutRow* row = CZPESlideThemePhotoFly::FindLayout(4, true, 2);
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(show.theme.Print(i).Landscape(), i % 2 == 0) << i;
    EXPECT_EQ(show.theme.Print(0).frame, row->slots[0].frame);
    show.Render(1);
    EXPECT_EQ(show.resource.decodes, 0) << "frame 0 shows the background alone";
    // The prints come in one after another, each decoded in the first frame it can be seen.
    int decoded = 0;
    for (int f = 1; f < CZPESlideThemePhotoFly::kFlyFrames; ++f) {
        show.Render(1);
        int now = 0;
        for (int i = 0; i < 4; ++i)
            now += show.theme.PrintDecoded(i) ? 1 : 0;
        EXPECT_GE(now, decoded) << f;
        decoded = now;
        EXPECT_EQ(show.resource.decodes, now) << f;
        if (f == 1)
            EXPECT_LT(now, 4) << "not every print is in view one frame in";
    }
    EXPECT_EQ(decoded, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(show.PhotoIn(show.theme.PhotoTexture(i)), i + 1) << "print " << i;
    // This ends the batch and sets up the next one, whose prints are not in view yet, so the count
    // must still be 4.
    show.Render(show.theme.BatchFrames() - CZPESlideThemePhotoFly::kFlyFrames);
    EXPECT_EQ(show.resource.decodes, 4) << "each photo is decoded once a batch";
}

// Here decoding and uploading come apart: after the wait all four pictures are ready, yet
// PrintDecoded stays false until a print's texture is filled in its own frame. Until then the
// texture is empty and PhotoIn reads 0. The count stays at 4 to the end, so the prints use the
// workers' pictures and nothing is decoded again.
TEST(PhotoFlyTheme, WithWorkersTheBatchIsDecodedAheadAndEachPrintGoesUpAsItFliesIn)
{
    GlShow<CZPESlideThemePhotoFly> show({ { 8, 6, Colour(1) }, { 6, 8, Colour(2) }, { 8, 6, Colour(3) },
                                            { 6, 8, Colour(4) } },
        320, 240);
    SmallFlyFrames(show, 40, 30);
    show.resource.anyThread = true;
    show.gl.keep = false;
    show.Start();
    ASSERT_TRUE(show.resource.WaitForDecodes(4)) << "the batch is decoded on the workers from its start";
    EXPECT_EQ(show.resource.DecodesOn(std::this_thread::get_id()), 0);
    show.Render(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(show.theme.PrintDecoded(i)) << "frame 0 shows the background alone: " << i;
    // Each print goes up in the first frame it can be seen, as without workers.
    bool someLater = false;
    for (int f = 1; f < CZPESlideThemePhotoFly::kFlyFrames; ++f) {
        show.Render(1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(show.PhotoIn(show.theme.PhotoTexture(i)), show.theme.PrintDecoded(i) ? i + 1 : 0) << f;
            someLater = someLater || (f == 1 && !show.theme.PrintDecoded(i));
        }
    }
    EXPECT_TRUE(someLater) << "not every print is in view one frame in";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(show.theme.PrintDecoded(i)) << i;
    EXPECT_EQ(show.resource.decodes, 4);
}

// An edge has to lie strictly inside 50 + 1 = 51 columns or 40 + 1 = 41 rows. A picture 10 wide at
// -56 ends at -51 and is out; at -55.9 it ends at -50.9 and is in. One that is 11 wide has 5
// pixels to the left of its middle and 6 to the right, so at -56.5 it reaches -50.5 and is in,
// while at 56 its left edge lies on 51 and it is out.
TEST(PhotoFlyTheme, APictureIsInViewWhenItReachesIntoTheOutputOrItsSparePixel)
{
    // A 100 x 80 output: 50 and 40 pixels each way from the middle, one more to spare.
    struct Case {
        const char* name;
        float cx, cy;
        int w, h;
        bool inView;
    };
    const Case cases[] = {
        { "in the middle", 0, 0, 10, 10, true },
        { "right edge on the spare pixel's left", -56, 0, 10, 10, false },
        { "right edge just inside", -55.9f, 0, 10, 10, true },
        { "left edge on the spare pixel's right", 56, 0, 10, 10, false },
        { "left edge just inside", 55.9f, 0, 10, 10, true },
        { "odd width: the odd pixel on the right", -56.5f, 0, 11, 10, true },
        { "odd width: the left half is the smaller", 55.5f, 0, 11, 10, true },
        { "odd width, left edge on the spare pixel", 56, 0, 11, 10, false },
        { "top edge on the spare pixel below", 0, -46, 10, 10, false },
        { "top edge just inside", 0, -45.9f, 10, 10, true },
        { "bottom edge on the spare pixel above", 0, 46, 10, 10, false },
        { "bottom edge just inside", 0, 45.9f, 10, 10, true },
        { "odd height: the odd pixel at the top", 0, -46.5f, 10, 11, true },
        { "odd height, bottom edge on the spare pixel", 0, 46, 10, 11, false },
        { "beside the output but in its rows", 200, 0, 10, 10, false },
        { "above the output but in its columns", 0, 200, 10, 10, false },
        { "larger than the output", 0, 0, 400, 400, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZPESlideThemePhotoFly::PictureInView(c.cx, c.cy, c.w, c.h, 100, 80), c.inView) << c.name;
}

// The swing is (r % 8) x 300 - 1200, except that a remainder of 4, which would give 0, becomes
// 1200, so a print does not hang still. The tilt is r % 6 - 2, so 11 gives 5 - 2 = 3, and the
// clamp's place is 0.3 + 0.1 x (r % 6), so 9 gives 0.6. The last case, 12, wraps both remainders,
// to 4 and 0.
TEST(PhotoHangingTheme, PosesFromTheRandomDraws)
{
    struct Case {
        int r, swing, tilt;
        float clamp;
    };
    const Case cases[] = { { 0, -1200, -2, 0.3f }, { 4, 1200, 2, 0.7f }, { 7, 900, -1, 0.4f }, { 9, -900, 1, 0.6f },
        { 11, -300, 3, 0.8f }, { 12, 1200, -2, 0.3f } };
    for (const Case& c : cases) {
        EXPECT_EQ(CZPESlideThemePhotoHanging::SwingFor(c.r), c.swing) << c.r;
        EXPECT_EQ(CZPESlideThemePhotoHanging::TiltFor(c.r), c.tilt) << c.r;
        EXPECT_FLOAT_EQ(CZPESlideThemePhotoHanging::ClampPlaceFor(c.r), c.clamp) << c.r;
    }
}

struct HangingRandom {
    // The seeded values are simply 0, 1, 2 and so on. Print i takes two of them, 2i for the swing
    // and 2i + 1 for the tilt and the clamp: print 3 has 6 and 7, a swing of 6 x 300 - 1200 = 600
    // and a tilt of 7 % 6 - 2 = -1.
    HangingRandom()
    {
        RandomSource s;
        s.nowSeconds = [] { return int64_t { 7 }; };
        s.seededValues = [](uint32_t, int count) {
            std::vector<int> v;
            for (int i = 0; i < count; ++i)
                v.push_back(i);
            return v;
        };
        SetRandomSource(std::move(s));
    }
    ~HangingRandom() { ResetRandomSource(); }
};

// Wall, line, clamp, big frames and the small frames, with the frames' borders.
void HangingArt(GlShow<CZPESlideThemePhotoHanging>& show)
{
    // The art ids 26 to 32 end up in the textures 11 to 17, after the ten photos, so the name is
    // the id less 15. The widths differ from id to id, so a test can tell by the width which art a
    // texture holds. Both metrics belong to portrait frames, 16 pixels of border for the large one
    // and 8 for the small one.
    show.resource.art = { { 26, { 8, 6, 0xFF808080 } }, { 27, { 4, 6, 0xFF000000 } }, { 28, { 24, 40, 0xFFFFFFFF } },
        { 29, { 30, 22, 0xFFFFFFFF } }, { 30, { 22, 30, 0xFFFFFFFF } }, { 31, { 150, 110, 0xFFFFFFFF } },
        { 32, { 110, 150, 0xFFFFFFFF } } };
    show.resource.metrics = { { 30, 16 }, { 32, 8 } };
}

// A group hangs ten prints, so three photos go round, and each place decodes its own picture, ten
// decodes in all. The percentage is frames x 1000 / (10 x 710): 10 frames give 1, 709 give 99 and
// 710 give 100. The divisor has ten photos, not three, or the value would pass 100 long before the
// group ends.
TEST(PhotoHangingTheme, ThreePhotosFillTenPrintsAndReachOneHundredAtTheGroupsEnd)
{
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(Photos(3));
    HangingArt(show);
    show.gl.keep = false;
    show.Start();
    // The prints have slid in by frame 10, each decoded once.
    EXPECT_EQ(show.Render(10), 10 * 1000 / (10 * 710));
    std::vector<int> hung;
    for (int i = 0; i < 10; ++i)
        hung.push_back(show.PhotoIn(show.theme.PhotoTexture(i)));
    EXPECT_EQ(hung, (std::vector<int> { 1, 2, 3, 1, 2, 3, 1, 2, 3, 1 }));
    EXPECT_EQ(show.resource.decodes, 10);
    // Print 1 drew 2 and 3: swing (2 % 8) x 300 - 1200, tilt 3 % 6 - 2, clamp 0.6.
    EXPECT_EQ(show.theme.Swing(1), -600);
    EXPECT_EQ(show.theme.Tilt(1), 1);
    EXPECT_FLOAT_EQ(show.theme.ClampPlace(1), 0.6f);
    EXPECT_EQ(show.Render(699), 99);
    EXPECT_EQ(show.Render(1), 100);
    EXPECT_EQ(show.theme.Frame(), 0);
    EXPECT_EQ(show.Render(1), 100) << "the next group starts lower: 100 stays";
}

// Whether a print swinging from its clamp can reach into the output: its farthest corner from
// the clamp, on either side, against the output's half width.
TEST(PhotoHangingTheme, APrintMayShowWhenItsFarthestCornerCanReachTheOutput)
{
    // A print may show when the clamp's distance from the middle, less the reach of its farthest
    // corner, is below the half width. left and right are places, not lengths: 7.5 to 8.5 around a
    // clamp at 8 reaches 0.5, and 8 - 0.5 = 7.5 is not below 7.5. The cases with a negative clampX
    // are the same ones mirrored.
    const struct {
        float clampX, left, right, height, halfWidth;
        bool shows;
    } cases[] = {
        { 0, -1, 1, 2, 5, true },
        { 8, 7.5f, 8.5f, 0, 7.5f, false }, // reaches the right edge exactly
        { 8, 7.5f, 8.5f, 0, 7.51f, true },
        { -8, -8.5f, -7.5f, 0, 7.5f, false }, // the left edge
        { -8, -8.5f, -7.5f, 0, 7.51f, true },
        { 10, 9, 10, 3, 7, true }, // 10 - hypot(1, 3) = 6.84
        { 10, 9, 10, 3, 6.8f, false },
        { 10, 6, 10.5f, 3, 5.5f, true }, // the farther side: hypot(4, 3) = 5
        { 10, 6, 10.5f, 3, 5, false },
        { -10, -10.5f, -6, 3, 5.5f, true },
        { -10, -10.5f, -6, 3, 5, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZPESlideThemePhotoHanging::MayShow(c.clampX, c.left, c.right, c.height, c.halfWidth), c.shows)
            << c.clampX << " " << c.left << ".." << c.right << " " << c.height << " in " << c.halfWidth;
}

// Init walks the group without decoding; each print is decoded in the frame it can first show
// while the lines slide in (64 x 48: 6.67 units each side), the large frames' art at the first
// large print.
TEST(PhotoHangingTheme, PrintsAreDecodedAsTheySlideIntoView)
{
    // Prints 0 to 4 hang on the upper line, which comes from the right, and 5 to 9 on the lower
    // one, which comes from the left. So 0 and 1 enter first above and 9 and 8 below, while 5 and
    // 4, at the trailing ends, come last. The decodes equal the listed prints at each step, so
    // nothing is decoded ahead of its frame.
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(Photos(12), 64, 48);
    HangingArt(show);
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.resource.decodes, 0);
    EXPECT_EQ(show.resource.GetCurrentIndex(), 10) << "the walk has passed the group";
    const struct {
        int frames;
        std::vector<int> decoded;
    } steps[] = {
        { 1, { 0, 1, 8, 9 } },
        { 2, { 0, 1, 2, 7, 8, 9 } },
        { 3, { 0, 1, 2, 7, 8, 9 } },
        { 4, { 0, 1, 2, 3, 6, 7, 8, 9 } },
        { 6, { 0, 1, 2, 3, 5, 6, 7, 8, 9 } },
        { 7, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    };
    int rendered = 0;
    for (const auto& step : steps) {
        show.Render(step.frames - rendered);
        rendered = step.frames;
        std::vector<int> decoded;
        for (int i = 0; i < 10; ++i)
            if (show.theme.PrintDecoded(i))
                decoded.push_back(i);
        EXPECT_EQ(decoded, step.decoded) << "after " << step.frames << " frames";
        EXPECT_EQ(show.resource.decodes, static_cast<int>(step.decoded.size()));
        for (int i : step.decoded)
            EXPECT_EQ(show.PhotoIn(show.theme.PhotoTexture(i)), i + 1) << "print " << i;
    }
    // Names 1..10 are the photos, 11..17 the art: the large frames are 14 and 15.
    show.Render(50 - rendered);
    EXPECT_FALSE(show.theme.LargeFramesLoaded()) << "frames 0 to 49 show no large print";
    EXPECT_EQ(show.gl.uploads.count(14) + show.gl.uploads.count(15), 0u);
    EXPECT_EQ(show.gl.uploads[13].width, 24) << "the clamp is there from the start";
    show.Render(1);
    EXPECT_TRUE(show.theme.LargeFramesLoaded());
    EXPECT_EQ(show.gl.uploads[14].width, 30);
    EXPECT_EQ(show.gl.uploads[15].width, 22);
    EXPECT_EQ(show.resource.decodes, 10);
}

TEST(PhotoHangingTheme, WithWorkersTheGroupIsDecodedAheadAndEachPrintGoesUpAsItSlidesIn)
{
    // PrintDecoded stands for a filled texture here, not for a worker's decode: ten decodes are
    // done before the first frame, yet the flags are all false and no photo is up. The steps
    // repeat those of the test without workers, so what is on the screen does not depend on where
    // the decoding runs.
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(Photos(12), 64, 48);
    HangingArt(show);
    show.resource.anyThread = true;
    show.gl.keep = false;
    show.Start();
    // The ten photos are decoded on the workers from the group's start, before frame 0 is drawn.
    ASSERT_TRUE(show.resource.WaitForDecodes(10));
    EXPECT_EQ(show.resource.DecodesOn(std::this_thread::get_id()), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(show.theme.PrintDecoded(i)) << "nothing goes up before its frame: " << i;
    EXPECT_EQ(show.gl.uploads.count(show.theme.PhotoTexture(0)), 0u);
    // The uploads keep their frames.
    const struct {
        int frames;
        std::vector<int> decoded;
    } steps[] = {
        { 1, { 0, 1, 8, 9 } },
        { 4, { 0, 1, 2, 3, 6, 7, 8, 9 } },
        { 7, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    };
    int rendered = 0;
    for (const auto& step : steps) {
        show.Render(step.frames - rendered);
        rendered = step.frames;
        std::vector<int> decoded;
        for (int i = 0; i < 10; ++i)
            if (show.theme.PrintDecoded(i))
                decoded.push_back(i);
        EXPECT_EQ(decoded, step.decoded) << "after " << step.frames << " frames";
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(show.PhotoIn(show.theme.PhotoTexture(i)), show.theme.PrintDecoded(i) ? i + 1 : 0) << i;
    }
    // The next group is decoded ahead too: photos 11, 12, then the walk wraps.
    show.Render(CZPESlideThemePhotoHanging::kGroupFrames + 1 - rendered);
    ASSERT_TRUE(show.resource.WaitForDecodes(20));
    EXPECT_EQ(show.resource.DecodesOn(std::this_thread::get_id()), 0);
    show.Render(1);
    EXPECT_EQ(show.PhotoIn(show.theme.PhotoTexture(0)), 11);
    EXPECT_EQ(show.PhotoIn(show.theme.PhotoTexture(9)), 8);
}

// The last frame of a turn, 109 for the first one, is drawn max(1, framesPerPhoto - 60) times:
// once for 40, 60 and 61, twice for 62 and ninety times for 150. The first turn starts at frame
// 50, so 50 + 59 frames lead up to it. Frame stands still during the hold, and HoldCount is back
// at 0 once the show moves on.
TEST(PhotoHangingTheme, LongPhotoTimesHoldTheLastFrameOfEachTurn)
{
    struct Case {
        int framesPerPhoto, draws;
    };
    for (const Case c : { Case { 40, 1 }, Case { 60, 1 }, Case { 61, 1 }, Case { 62, 2 }, Case { 150, 90 } }) {
        HangingRandom random;
        GlShow<CZPESlideThemePhotoHanging> show(Photos(3), 64, 48, {}, c.framesPerPhoto);
        show.gl.keep = false;
        show.Start();
        show.Render(50 + 59);
        ASSERT_EQ(show.theme.Frame(), 109);
        show.Render(c.draws - 1);
        EXPECT_EQ(show.theme.Frame(), 109) << c.framesPerPhoto;
        show.Render(1);
        EXPECT_EQ(show.theme.Frame(), 110) << c.framesPerPhoto;
        EXPECT_EQ(show.theme.HoldCount(), 0);
    }
}

// Takes one show through frames 10, 55, 120 and 445; the skipped counts 44, 64 and 324 follow from
// these, as each recorded frame counts too. Print 0 is the first after the wall and the lines, so
// its photo starts at vertex 12, its frame at 16 and its clamp at 20.
TEST(PhotoHangingTheme, PrintsHangFromTheLineInTheirFramesWithTheClampOnTop)
{
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(Photos(3));
    // Wall, line, clamp, big frames and the small frames with their borders.
    show.resource.art = { { 26, { 8, 6, 0xFF808080 } }, { 27, { 4, 6, 0xFF000000 } }, { 28, { 24, 40, 0xFFFFFFFF } },
        { 29, { 30, 22, 0xFFFFFFFF } }, { 30, { 22, 30, 0xFFFFFFFF } }, { 31, { 150, 110, 0xFFFFFFFF } },
        { 32, { 110, 150, 0xFFFFFFFF } } };
    show.resource.metrics = { { 30, 16 }, { 32, 8 } };
    show.Start();
    show.gl.keep = false;
    show.Render(10);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // f = 10: the lines are in place, the prints still swing
    const float u = ViewUnit();
    const auto vertices = show.gl.Named("Vertex3f");
    // Wall and two lines (12 vertices), then print 0: photo, frame, clamp.
    ASSERT_GE(vertices.size(), 24u);
    // A portrait place: the small portrait frame, 2 units wide, 2 x 150 / 110 high, top on the line.
    EXPECT_NEAR(Numbers(vertices[16])[0], -5.6f * u, 1e-5);
    EXPECT_NEAR(Numbers(vertices[16])[1], (3.5f - 2 * 150.0f / 110) * u, 1e-5);
    EXPECT_NEAR(Numbers(vertices[18])[0], -3.6f * u, 1e-5);
    EXPECT_NEAR(Numbers(vertices[18])[1], 3.5f * u, 1e-5);
    // The picture window inside the 8-pixel border.
    const float bx = 8 * 2 / 110.0f, by = 8 * (2 * 150.0f / 110) / 150;
    // The border is scaled with the frame: 8 of 110 pixels across 2 units and 8 of 150 pixels
    // across 2.73 units are both 0.145 units.
    EXPECT_NEAR(Numbers(vertices[12])[0], (-5.6f + bx) * u, 1e-5);
    EXPECT_NEAR(Numbers(vertices[14])[1], (3.5f - by) * u, 1e-5);
    // The clamp: its lower left corner at 0.4 of the window's width on its top edge, at 10/1080
    // units per pixel.
    const float clampX = (-5.6f + bx + 0.4f * (2 - 2 * bx)) * u, clampY = (3.5f - by) * u;
    EXPECT_NEAR(Numbers(vertices[20])[0], clampX, 1e-5);
    EXPECT_NEAR(Numbers(vertices[20])[1], clampY, 1e-5);
    EXPECT_NEAR(Numbers(vertices[22])[0], clampX + 24 * 10 / 1080.0f * u, 1e-5);
    EXPECT_NEAR(Numbers(vertices[22])[1], clampY + 40 * 10 / 1080.0f * u, 1e-5);
    // The photo (8 x 6) cropped to the window's 94 : 134: a 4 x 6 middle.
    const auto tex = show.gl.Named("TexCoord2f");
    // The window is 110 - 16 = 94 by 150 - 16 = 134 pixels. At the photo's full height of 6 rows
    // that is 4.2 columns, cut to 4, so 2 of the 8 are left out on each side: 0.25 to 0.75.
    EXPECT_EQ(tex[12], "TexCoord2f(0.25,0)");
    EXPECT_EQ(tex[14], "TexCoord2f(0.75,1)");
    // Print 0 drew 0 and 1: tilt -1, swing -1200 scaled by 1 - S[10].
    const auto turns = show.gl.Named("Rotatef");
    ASSERT_GE(turns.size(), 2u);
    EXPECT_EQ(turns[0], "Rotatef(-1,0,0,1)");
    // The swing has nearly died down by frame 10: 0.012426 x -1200 leaves about -14.9 degrees.
    EXPECT_NEAR(Numbers(turns[1])[0], (1 - 0.987574f) * -1200, 1e-3);
    // Lower line prints start 10 units to the left, upper ones to the right, moving in.
    show.gl.keep = false;
    show.Render(44);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // f = 55: the first large print grows by sin(5 pi / 20)
    EXPECT_NEAR(Numbers(show.gl.Named("Scalef")[0])[0], 0.7071068f, 1e-5);
    EXPECT_EQ(show.gl.Named("Enable(" + std::to_string(GL_LIGHTING)).size(), 1u) << "the wall is dimmed";
    EXPECT_EQ(show.gl.Named("Disable(" + std::to_string(GL_LIGHTING)).size(), 1u) << "not the large print";
    show.gl.keep = false;
    show.Render(64);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // f = 120: the second print of the upper line stands alone
    EXPECT_EQ(show.gl.Named("Scalef"), std::vector<std::string> { "Scalef(1,1,1)" });
    show.gl.keep = false;
    show.Render(324);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // f = 445: lower line, k = 5 of print 6's turn
    // Print 5 (portrait, 8 x 22 / 30 units) shrinks by cos 45 degrees and moves left by its width;
    // print 6 (landscape, 5 x 30 / 22 units) grows by sin 45 degrees and moves right.
    const auto moves = show.gl.Named("Translatef");
    const auto scales = show.gl.Named("Scalef");
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_NEAR(Numbers(scales[0])[0], 0.7071068f, 1e-5);
    EXPECT_NEAR(Numbers(scales[1])[0], 0.7071068f, 1e-5);
    std::vector<float> offsets;
    // Keeps the moves that are purely sideways, in drawing order. The large prints are drawn last,
    // so theirs are the last two: about -4.15 and 4.82 units.
    for (const std::string& m : moves)
        if (Numbers(m)[1] == 0 && Numbers(m)[2] == 0 && Numbers(m)[0] != 0)
            offsets.push_back(Numbers(m)[0]);
    ASSERT_GE(offsets.size(), 2u);
    EXPECT_NEAR(offsets[offsets.size() - 2], -8 * 22 / 30.0f * 0.7071068f * u, 1e-5);
    EXPECT_NEAR(offsets.back(), 5 * 30 / 22.0f * 0.7071068f * u, 1e-5);
}

// The sideways moves of the large prints in the last recorded frame.
std::vector<float> LargeOffsets(const GlRecorder& gl)
{
    // A large print standing in the middle does not move sideways and adds nothing, so an empty
    // result means that no large print is sliding.
    std::vector<float> offsets;
    for (const std::string& m : gl.Named("Translatef"))
        if (Numbers(m)[1] == 0 && Numbers(m)[2] == 0 && Numbers(m)[0] != 0)
            offsets.push_back(Numbers(m)[0]);
    return offsets;
}

// The upper line's five large prints take turns from frame 50 and the lower line's from 380, 60
// frames each, with 10 frames of change at the start of a turn and after the last one. So 115 is
// step 5 of the second turn and 355 step 5 of the upper line's end, 365 lies in the pause, and 385
// and 685 are the beginning and the end of the lower line.
TEST(PhotoHangingTheme, LinesSlideInAndLargePrintsTakeTurnsThenLeave)
{
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(Photos(3));
    HangingArt(show);
    show.Start();
    const float u = ViewUnit();
    int f = 0;
    // f is the next frame to be drawn, so at must not be below it and the calls below run in
    // rising order.
    auto frame = [&](int at) {
        show.gl.keep = false;
        show.Render(at - f);
        show.gl.keep = true;
        show.gl.Reset();
        show.Render(1);
        f = at + 1;
    };
    frame(3);
    // Wall and lines take 12 vertices, each print 12 (photo, frame, clamp): the frames' left edges.
    const auto v = show.gl.Named("Vertex3f");
    // The wall and both lines come first, then the prints in order; the added 4 skips a print's
    // photo and lands on its frame. The lines start 10 units out and come in by one unit a frame,
    // so 7 are left in frame 3.
    ASSERT_EQ(v.size(), 12u + 10 * 12u);
    EXPECT_NEAR(Numbers(v[12 + 4])[0], (-5.6f + 7) * u, 1e-5) << "the upper line comes from the right";
    EXPECT_NEAR(Numbers(v[12 + 5 * 12 + 4])[0], (-5.6f - 7) * u, 1e-5) << "the lower line from the left";
    EXPECT_NEAR(Numbers(v[12 + 3 * 12 + 4])[0], (0.8f + 7) * u, 1e-5);
    EXPECT_TRUE(show.gl.Named("Scalef").empty()) << "no large print before f = 50";

    const float half = 0.70710677f; // sin and cos of 45 degrees: k = 5 of a turn
    frame(115); // upper line, turn 1: print 0 leaves left, print 1 comes from the right
    // In the upper line's change both prints keep their full size and only slide, by 10 x 0.7071 =
    // 7.07 units, one out and one in.
    EXPECT_EQ(show.gl.Named("Scalef"), (std::vector<std::string> { "Scalef(1,1,1)", "Scalef(1,1,1)" }));
    auto offsets = LargeOffsets(show.gl);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_NEAR(offsets[0], -10 * half * u, 1e-5);
    EXPECT_NEAR(offsets[1], 10 * half * u, 1e-5);

    frame(355); // the last of the upper line shrinks away in place
    ASSERT_EQ(show.gl.Named("Scalef").size(), 1u);
    EXPECT_NEAR(Numbers(show.gl.Named("Scalef")[0])[0], half, 1e-5);
    EXPECT_TRUE(LargeOffsets(show.gl).empty());
    EXPECT_EQ(show.gl.Named("Enable(" + std::to_string(GL_LIGHTING)).size(), 1u);

    frame(365); // the wall alone, undimmed
    EXPECT_TRUE(show.gl.Named("Scalef").empty());
    EXPECT_TRUE(show.gl.Named("Enable(" + std::to_string(GL_LIGHTING)).empty());

    frame(385); // the lower line's first print grows in the middle
    ASSERT_EQ(show.gl.Named("Scalef").size(), 1u);
    EXPECT_NEAR(Numbers(show.gl.Named("Scalef")[0])[0], half, 1e-5);
    EXPECT_TRUE(LargeOffsets(show.gl).empty());

    frame(685); // and its last shrinks away in place
    ASSERT_EQ(show.gl.Named("Scalef").size(), 1u);
    EXPECT_NEAR(Numbers(show.gl.Named("Scalef")[0])[0], half, 1e-5);
    EXPECT_TRUE(LargeOffsets(show.gl).empty());
    frame(695);
    EXPECT_TRUE(show.gl.Named("Scalef").empty());
}

// The percentage is frames x 1000 / (12 x 710), so 709 and 710 frames both give 83. The second
// group takes photos 11 and 12 and wraps on to 1 to 8, so the current number falls from 10 to 8
// and the value with it, which is when 100 is reported instead.
TEST(PhotoHangingTheme, StartsItsStateAndTwelvePhotosWrapIntoTheSecondGroup)
{
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(Photos(12), 64, 48);
    HangingArt(show);
    show.Start();
    EXPECT_EQ(show.gl.Named("Perspective"), std::vector<std::string> { "Perspective(30,1.33333,0.1,100)" });
    EXPECT_EQ(show.gl.Named("ClearColor"), std::vector<std::string> { "ClearColor(0.5,0.5,0.4,0.5)" });
    const std::string light = "Lightfv" + std::to_string(GL_LIGHT1) + "_";
    EXPECT_EQ(show.gl.Named(light),
        (std::vector<std::string> { light + std::to_string(GL_POSITION) + "(0,0,20,1)",
            light + std::to_string(GL_AMBIENT) + "(0.5,0.5,0.5,1)",
            light + std::to_string(GL_DIFFUSE) + "(0.5,0.5,0.5,1)" }));
    EXPECT_EQ(show.gl.Named("Enable(" + std::to_string(GL_LIGHT1) + ")").size(), 1u);
    // Names 1..10 are the photos, 11..17 the art: the line (12) sharp, the rest (the wall, 11) smooth, all clamped.
    const auto& calls = show.gl.calls;
    for (const auto& [name, filter] : { std::pair { 11, GL_LINEAR }, std::pair { 12, GL_NEAREST } }) {
        const auto bind = std::find(calls.begin(), calls.end(), "BindTexture(" + std::to_string(name) + ")");
        ASSERT_LT(bind + 4, calls.end()) << name;
        // The calls right after a bind set that texture's parameters, the magnifying filter first
        // and the wrap along T fourth. find stops at the first bind of the name, which is the one
        // made for its set-up.
        EXPECT_EQ(bind[1], "TexParameteri(" + std::to_string(GL_TEXTURE_MAG_FILTER) + "," + std::to_string(filter) + ")");
        EXPECT_EQ(bind[4], "TexParameteri(" + std::to_string(GL_TEXTURE_WRAP_T) + "," + std::to_string(GL_CLAMP) + ")");
    }
    // The line repeats across the output at its own pixel width: 64 / 4.
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("TexCoord2f")[6], "TexCoord2f(16,1)");

    show.gl.keep = false;
    EXPECT_EQ(show.Render(708), 709 * 1000 / (12 * 710));
    EXPECT_EQ(show.Render(1), 710 * 1000 / (12 * 710)) << "photo 10 is current: nothing before the group";
    EXPECT_EQ(show.resource.decodes, 10);
    EXPECT_EQ(show.Render(1), 100) << "photo 8 is current: the value falls, so 100 stays";
    // The second group's prints slide in like the first one's, the last of them in the seventh
    // frame, so ten more frames bring all of them up.
    show.Render(10);
    std::vector<int> hung;
    for (int i = 0; i < 10; ++i)
        hung.push_back(show.PhotoIn(show.theme.PhotoTexture(i)));
    EXPECT_EQ(hung, (std::vector<int> { 11, 12, 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(show.resource.decodes, 20);

    show.gl.keep = true;
    show.gl.Reset();
    EXPECT_EQ(show.theme.Release(), 1);
    const auto deleted = show.gl.Named("DeleteTextures");
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(std::count(deleted[0].begin(), deleted[0].end(), ','), 9) << "ten photos";
    EXPECT_EQ(std::count(deleted[1].begin(), deleted[1].end(), ','), 6) << "seven pieces of art";
}

// A print's texture is at most the output's longer side (64 here): larger photos are drawn
// down to it, smaller ones keep their size.
TEST(PhotoHangingTheme, PrintTexturesAreCappedAtTheOutputsLongerSide)
{
    // The longer side is brought to 64 and the other follows, cut to a whole number: 80 x 60
    // becomes 64 x 48, 40 x 100 becomes 25 x 64 (from 25.6) and 65 x 10 becomes 64 x 9 (from
    // 9.85). 64 x 30 is exactly at the limit and 30 x 20 below it, so both stay. Ten frames are
    // rendered first because a print is uploaded only as it slides in.
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(
        { { 80, 60, Colour(1) }, { 40, 100, Colour(2) }, { 64, 30, Colour(3) }, { 30, 20, Colour(4) },
            { 65, 10, Colour(5) } },
        64, 48);
    HangingArt(show);
    show.Start();
    show.Render(10);
    const struct {
        int print, width, height;
    } cases[] = { { 0, 64, 48 }, { 1, 25, 64 }, { 2, 64, 30 }, { 3, 30, 20 }, { 4, 64, 9 } };
    for (const auto& c : cases) {
        const auto& upload = show.gl.uploads[show.theme.PhotoTexture(c.print)];
        EXPECT_EQ(upload.width, c.width) << c.print;
        EXPECT_EQ(upload.height, c.height) << c.print;
    }
}

// 355 frames give 355 x 1000 / 17750 = 20. The second group adds 10 x 100 / 25 = 40 for the photos
// before it, while its own first frame rounds down to 0. The index is already 20 at that point, as
// the set-up has walked past the whole group, so the index alone would count ten photos too many.
TEST(PhotoHangingTheme, PercentCountsThePhotosBeforeTheGroup)
{
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(Photos(25));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.Render(355), 355 * 1000 / (25 * 710));
    show.Render(710 - 355);
    ASSERT_EQ(show.resource.GetCurrentIndex(), 20);
    EXPECT_EQ(show.Render(1), 1000 / (25 * 710) + 10 * 100 / 25) << "photos 1 to 10 are before the second group";
}

// The frame pieces' art starts at id 7 and the frame sizes at id 15, so record 10 is id 25 with a
// padded height of 67 + 32 = 99. A piece whose art the resource lacks still gets a name, which
// stays without an upload and is deleted with the others: the eight names 2 to 9 go in one call.
TEST(GlThemes, ThemeArtGoesIntoSharpClampedTexturesAndFrameRecords)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(1));
    show.resource.art = { { 6, { 8, 8, 0xFF102030 } }, { 7, { 4, 6, 0xFFFF0000 } } };
    show.resource.frameSizes = { { 15, { 445, 600 } }, { 25, { 47, 67 } } };
    show.Start();
    const ThemeFrameRecord& first = show.theme.FrameRecord(0);
    EXPECT_EQ(first.artWidth, 445);
    EXPECT_EQ(first.paddedWidth, 477);
    EXPECT_EQ(first.paddedHeight, 632);
    EXPECT_EQ(first.insets[3], 18);
    EXPECT_EQ(show.theme.FrameRecord(10).paddedHeight, 99);
    EXPECT_EQ(show.theme.FrameRecord(5).paddedWidth, 32) << "no size for that id: 0 plus the padding";
    EXPECT_EQ(show.theme.ArtTextureSize(0).height, 6);
    EXPECT_EQ(show.gl.uploads.count(show.theme.ArtTexture(0)), 1u);
    EXPECT_EQ(show.gl.uploads.count(show.theme.ArtTexture(1)), 0u) << "missing art leaves its texture empty";
    const auto& calls = show.gl.calls;
    const auto bind = std::find(calls.begin(), calls.end(), "BindTexture(" + std::to_string(show.theme.ArtTexture(0)) + ")");
    ASSERT_NE(bind, calls.end());
    EXPECT_EQ(bind[1], "TexParameteri(" + std::to_string(GL_TEXTURE_MAG_FILTER) + "," + std::to_string(GL_NEAREST) + ")");
    EXPECT_EQ(bind[3], "TexParameteri(" + std::to_string(GL_TEXTURE_WRAP_S) + "," + std::to_string(GL_CLAMP) + ")");
    show.gl.Reset();
    show.theme.Release();
    EXPECT_EQ(show.gl.Named("DeleteTextures")[0], "DeleteTextures(2,3,4,5,6,7,8,9)") << "the art goes first";
    EXPECT_EQ(show.gl.Named("DeleteTextures")[1], "DeleteTextures(1)") << "then the background";
}

// The group count is taken as each scene starts, before a frame of it is drawn. A scene lasts 100
// frames, the seventh 10; in scenes 2 and 3 the first frame is recorded and 99 more complete them.
// The deleted names are compared as a set, since photos carry their textures to other slots and
// the order need not be 1 to 10 any more.
TEST(OrigamiTheme, ScenesBuildTheirGroupsAndReleaseFreesTheTenSlots)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(12));
    show.Start();
    EXPECT_EQ(show.gl.Named("GenTextures"), std::vector<std::string> { "GenTextures(10)" });
    show.gl.keep = false;
    std::vector<size_t> groups;
    for (int scene = 1; scene <= 7; ++scene) {
        groups.push_back(show.theme.Groups().size());
        if (scene == 2 || scene == 3) {
            // Scene 2 opens with the left photo, the two quarters, the unfolded left half, then
            // the first fold: slots 0, 2, 3, then 1 twice. Scene 3: the left photo, the zooming
            // right one, then the two quarters sliding over.
            show.gl.keep = true;
            show.gl.Reset();
            show.Render(1);
            show.gl.keep = false;
            std::vector<std::string> expected;
            for (int slot : scene == 2 ? std::vector<int> { 0, 2, 3, 1, 1 } : std::vector<int> { 2, 3, 0, 1 })
                expected.push_back("BindTexture(" + std::to_string(show.theme.SlotTexture(slot)) + ")");
            EXPECT_EQ(show.gl.Named("BindTexture"), expected) << "scene " << scene;
            show.Render(99);
            continue;
        }
        show.Render(scene == 7 ? 10 : 100);
    }
    EXPECT_EQ(groups, (std::vector<size_t> { 2, 9, 4, 4, 4, 8, 3 }));
    show.gl.keep = true;
    show.gl.Reset();
    show.theme.Release();
    const auto deleted = show.gl.Named("DeleteTextures");
    ASSERT_EQ(deleted.size(), 1u);
    const std::vector<float> names = Numbers(deleted[0]);
    EXPECT_EQ(std::set<float>(names.begin(), names.end()), (std::set<float> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
}

// Each run has a recorder of its own, which lives until after Release, as the theme's last calls
// go there too. The start value of -1 cannot pass for a result. Without photos four of the themes
// report 0, while Origami's value comes from its scene, 3 x 100 / 7 = 42.
TEST(GlThemes, ThemesWithoutAResourceDrawWithoutPhotos)
{
    slidetest::FixedRandom fixed(0);
    auto run = [](IZPESlideTheme& theme, int expectedPercent) {
        GlRecorder gl;
        gl.keep = false;
        SlideThemeInit init;
        init.width = 32;
        init.height = 24;
        EXPECT_EQ(theme.Init(init), 1);
        int percent = -1;
        for (int i = 0; i < 200; ++i)
            percent = theme.RenderFrame();
        EXPECT_EQ(percent, expectedPercent) << theme.GetThemeId();
        theme.Release();
    };
    CZPESlideThemeMemento memento;
    run(memento, 0);
    CZPESlideThemeKenBurns kenBurns;
    run(kenBurns, 0);
    CZPESlideThemePhotoFly fly;
    run(fly, 0);
    CZPESlideThemePhotoHanging hanging;
    run(hanging, 0);
    // Small shows report Origami's scene: 200 frames reach scene 3.
    CZPESlideThemeOrigami origami;
    run(origami, 42);
}

// The viewport is 576 x 1.2 = 691 pixels wide and starts at (720 - 691) / 2 = 14. The two lights
// stand on either side of the picture, at z = -20 and z = 20. A cycle is 610 frames, six scenes of
// 100 and one of 10, and no frame in it may turn the lighting off.
TEST(OrigamiTheme, TwoLightsShadeTheFoldsForTheWholeShow)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(2), 720, 576);
    show.Start();
    EXPECT_EQ(show.gl.Named("ClearColor"), std::vector<std::string> { "ClearColor(0,0,0,0.5)" });
    EXPECT_EQ(show.gl.Named("Viewport"), std::vector<std::string> { "Viewport(14,0,691,576)" });
    std::vector<std::string> lights;
    for (GLenum light : { GL_LIGHT1, GL_LIGHT2 }) {
        const std::string name = "Lightfv" + std::to_string(light) + "_";
        lights.push_back(name + std::to_string(GL_POSITION) + (light == GL_LIGHT1 ? "(0,0,-20,1)" : "(0,0,20,1)"));
        lights.push_back(name + std::to_string(GL_AMBIENT) + "(0.5,0.5,0.5,1)");
        lights.push_back(name + std::to_string(GL_DIFFUSE) + "(1,1,1,1)");
    }
    EXPECT_EQ(show.gl.Named("Lightfv"), lights);
    for (GLenum cap : { GL_LIGHT1, GL_LIGHT2, GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_TEXTURE_2D })
        EXPECT_EQ(show.gl.Named("Enable(" + std::to_string(cap) + ")").size(), 1u) << cap;
    EXPECT_EQ(show.gl.Named("GenTextures"), std::vector<std::string> { "GenTextures(10)" });
    show.gl.Reset();
    show.Render(610);
    EXPECT_TRUE(show.gl.Named("Disable(" + std::to_string(GL_LIGHTING)).empty()) << "a whole cycle stays lit";
    EXPECT_GT(show.gl.Named("Begin").size(), 610u);
}

// Each case is frame f of a scene, which is frame 100 x (scene - 1) + f of the show; the list has
// to rise, as the show only runs forward. The binds give the photo slots in drawing order, a slot
// twice where two quads use it. Culling goes off for each fold that shows both faces and must come
// back on as often, or later panels would show their backs.
TEST(OrigamiTheme, EachSceneDrawsItsGroupsInTheirPhases)
{
    struct Case {
        int scene, f;
        std::vector<int> slots; // the photo slots bound, in order
        size_t cullingOff; // folds drawn with both faces
    };
    const Case cases[] = {
        { 1, 50, { 0, 1 }, 0 },
        { 2, 5, { 0, 2, 3, 1, 1 }, 1 }, // the left half waits while the right half folds
        { 2, 20, { 0, 2, 3, 1 }, 1 }, // the folded right half turns over onto the left
        { 2, 28, { 0, 2, 3, 1, 4, 1, 4 }, 1 }, // the two phases meet
        { 2, 30, { 0, 2, 3, 4, 1, 4 }, 0 }, // the last flap shows its front or its back
        { 2, 50, { 0, 2, 3, 4 }, 0 },
        { 3, 5, { 2, 3, 0, 1 }, 0 },
        { 3, 50, { 2, 3, 0, 1 }, 0 },
        { 4, 5, { 4, 0, 5, 6, 1, 3 }, 0 },
        { 4, 15, { 4, 0, 5, 6, 3 }, 0 }, // the bottom quarter is covered from f = 10
        { 5, 50, { 0, 0, 2, 3, 1, 4, 4 }, 0 },
        { 6, 5, { 4, 3, 2, 0, 0, 1 }, 1 },
        { 6, 20, { 4, 3, 0, 0, 1 }, 1 },
        { 6, 30, { 4, 3, 0, 1, 4 }, 0 },
        { 6, 50, { 4, 3 }, 0 },
        { 7, 5, { 1, 2, 0 }, 0 },
    };
    GlShow<CZPESlideThemeOrigami> show(Photos(12));
    show.Start();
    int t = 0;
    for (const Case& c : cases) {
        const int at = 100 * (c.scene - 1) + c.f;
        show.gl.keep = false;
        show.Render(at - t);
        ASSERT_EQ(show.theme.Scene(), c.scene);
        // The names are read in the scene itself, since a photo that is kept takes its texture
        // along to another slot when the scene changes.
        std::vector<std::string> expected;
        for (int slot : c.slots)
            expected.push_back("BindTexture(" + std::to_string(show.theme.SlotTexture(slot)) + ")");
        show.gl.keep = true;
        show.gl.Reset();
        show.Render(1);
        t = at + 1;
        EXPECT_EQ(show.gl.Named("BindTexture"), expected) << "scene " << c.scene << " f " << c.f;
        const std::string cull = std::to_string(GL_CULL_FACE) + ")";
        EXPECT_EQ(show.gl.Named("Disable(" + cull).size(), c.cullingOff) << "scene " << c.scene << " f " << c.f;
        EXPECT_EQ(show.gl.Named("Enable(" + cull).size(), c.cullingOff) << "culling comes back on";
    }
    // Scene 7 lasts ten frames: the eleventh set-up is scene 1 again.
    show.gl.keep = false;
    // The last case drew frame 605, so four more frames finish the cycle of 610.
    show.Render(610 - t);
    EXPECT_EQ(show.theme.Scene(), 1);
    EXPECT_EQ(show.theme.Frame(), 0);
}

// Looks at the groups as a scene's set-up leaves them, at step 0 and before any turn. Places are
// in layout units, where the picture runs from -6 to 6 and from -5 to 5, and are multiplied by u
// for the comparison. The three groups of scene 5 have axes of opposite sign in turn, -1, 1 and
// -1, so neighbouring folds turn against each other.
TEST(OrigamiTheme, FoldingGroupsTurnAboutTheirOwnAxesAndCreases)
{
    struct Case {
        int scene;
        size_t group;
        float axis[3];
        float pivots[4]; // x0, x1, y3, y2 in layout units
        float x0, x1, y0, y1; // the group's first panel; a backward range is a flap's back
    };
    const Case cases[] = {
        { 2, 3, { 0, -1, 0 }, { 3, 6, -5, 5 }, 3, 6, -5, 5 },
        { 2, 5, { 0, -1, 0 }, { 0, 3, -5, 5 }, 3, 0, -5, 5 },
        { 2, 7, { 0, -1, 0 }, { -3, 0, -5, 5 }, -3, 0, -5, 5 },
        { 4, 1, { 1, 0, 0 }, { -6, 0, 0, 5 }, -6, 0, 0, 5 },
        { 5, 0, { 0, -1, 0 }, { 3, 6, 0, 5 }, 3, 6, -5, 5 },
        { 5, 1, { 0, 1, 0 }, { 0, 3, 0, 5 }, 0, 3, -5, 5 },
        { 5, 2, { 0, -1, 0 }, { -12, 0, -5, 5 }, -6, -3, -5, 0 },
        { 6, 0, { 0, 1, 0 }, { 0, 3, -5, 0 }, 0, 3, -5, 0 },
        { 6, 1, { -1, 0, 0 }, { 3, 6, -5, 0 }, 6, 3, -5, 0 },
        { 6, 2, { 0, -1, 0 }, { 3, 6, 0, 5 }, 6, 3, 5, 0 },
    };
    GlShow<CZPESlideThemeOrigami> show(Photos(12));
    show.gl.keep = false;
    show.Start();
    const float u = ViewUnit();
    int scene = 1;
    for (const Case& c : cases) {
        // Scenes 1 to 6 last 100 frames each, so one block moves the show on by one scene; the
        // cases have to be sorted by scene.
        while (scene < c.scene) {
            show.Render(100);
            ++scene;
        }
        ASSERT_EQ(show.theme.Scene(), c.scene);
        // A reference into the theme's present groups, so it is used only before the show moves on
        // to another scene.
        const PanelGroup& g = show.theme.Groups()[c.group];
        const std::string at = "scene " + std::to_string(c.scene) + " group " + std::to_string(c.group);
        EXPECT_EQ((std::vector<float> { g.axisX, g.axisY, g.axisZ }),
            (std::vector<float> { c.axis[0], c.axis[1], c.axis[2] })) << at;
        EXPECT_FLOAT_EQ(g.pivotX0, c.pivots[0] * u) << at;
        EXPECT_FLOAT_EQ(g.pivotX1, c.pivots[1] * u) << at;
        EXPECT_FLOAT_EQ(g.pivotY3, c.pivots[2] * u) << at;
        EXPECT_FLOAT_EQ(g.pivotY2, c.pivots[3] * u) << at;
        EXPECT_EQ(g.step, 0) << at;
        const Panel& p = g.panels[0];
        EXPECT_FLOAT_EQ(p.x0, c.x0 * u) << at;
        EXPECT_FLOAT_EQ(p.x1, c.x1 * u) << at;
        EXPECT_FLOAT_EQ(p.y0, c.y0 * u) << at;
        EXPECT_FLOAT_EQ(p.y1, c.y1 * u) << at;
    }
}

// A slide is 0.6 units a step. Frame 209 is f = 9 of scene 3, its tenth step, and so 6 units to
// the left. With that frame and the next recorded 211 are drawn, and 393 more lead to frame 604, f
// = 4 of scene 7, whose fifth step stands 3 units to the right.
TEST(OrigamiTheme, QuartersSlideSixUnitsLeftAndTheLastSceneSlidesRight)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(12));
    show.gl.keep = false;
    show.Start();
    const float u = ViewUnit();
    auto slide = [&] {
        show.gl.keep = true;
        show.gl.Reset();
        show.Render(1);
        show.gl.keep = false;
        const auto moves = show.gl.Named("Translatef");
        // The first move belongs to the whole view. A frame without a second one has nothing
        // sliding, which the empty text reports.
        return moves.size() > 1 ? moves[1] : std::string();
    };
    show.Render(209);
    ASSERT_EQ(show.theme.Scene(), 3);
    EXPECT_EQ(slide(), Call("Translatef", { -6 * u, 0, 0 })) << "the tenth step: six units left";
    EXPECT_EQ(slide(), "") << "from f = 10 the quarters lie still on the left";
    show.Render(600 - 211 + 4);
    ASSERT_EQ(show.theme.Scene(), 7);
    EXPECT_EQ(slide(), Call("Translatef", { 5 * 0.6 * u, 0, 0 })) << "f = 4 of scene 7: five steps right";
}

// An output wider than 1.2 : 1 keeps its height and one that is narrower keeps its width. 720 x
// 576 gives a width of 691 (from 691.2) with 14 columns left over on the left; 600 x 600 gives a
// height of 600 / 1.2 = 500 with 50 rows below and above. 600 x 500 fits exactly.
TEST(OrigamiTheme, ViewportIsTheLargestCentredOnePointTwoRectangle)
{
    struct Case {
        int w, h, x, y, cx, cy;
    };
    const Case cases[] = { { 720, 576, 14, 0, 691, 576 }, { 800, 600, 40, 0, 720, 600 },
        { 600, 600, 0, 50, 600, 500 }, { 600, 500, 0, 0, 600, 500 } };
    for (const Case& c : cases) {
        const IntRect r = CZPESlideThemeOrigami::Viewport(c.w, c.h);
        EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(r.cy, c.cy) << c.w << "x" << c.h;
    }
}

// The photos a scene keeps move to its first slots without a new decode, and only the new ones are
// loaded. Up to the ninth set-up that makes 2 + 3 + 1 + 3 + 1 + 1 + 1 + 0 + 3 = 15 decodes, photo
// 1 among them for a second time. The loop's last Render sets up scene 3 once more, which brings
// the sixteenth.
TEST(OrigamiTheme, SlotsCarryOverFromSceneToScene)
{
    // With workers each scene's new photos are decoded off the render thread, into the same slots.
  for (const bool workers : { false, true }) {
    SCOPED_TRACE(workers ? "workers" : "render thread");
    GlShow<CZPESlideThemeOrigami> show(Photos(14));
    show.resource.anyThread = workers;
    show.gl.keep = false;
    show.Start();
    auto slots = [&] {
        std::vector<int> v;
        // The number of slots in use differs from scene to scene, so slots left over from an
        // earlier scene are not read.
        for (int i = 0; i < show.theme.SlotsInUse(); ++i)
            v.push_back(show.PhotoIn(show.theme.SlotTexture(i)));
        return v;
    };
    const std::vector<std::vector<int>> expected {
        { 1, 2 }, // scene 1
        { 1, 2, 3, 4, 5 }, // 2
        { 3, 4, 5, 6 }, // 3
        { 3, 4, 5, 6, 7, 8, 9 }, // 4
        { 6, 7, 8, 9, 10 }, // 5
        { 7, 8, 9, 10, 11 }, // 6
        { 10, 11, 12 }, // 7
        { 12, 10 }, // 1 again: nothing new
        { 12, 10, 13, 14, 1 }, // 2: the walk wraps
    };
    for (size_t scene = 0; scene < expected.size(); ++scene) {
        EXPECT_EQ(show.theme.Scene(), static_cast<int>(scene % 7) + 1);
        EXPECT_EQ(slots(), expected[scene]) << "scene set-up " << scene;
        show.Render(show.theme.Scene() == 7 ? 10 : 100);
    }
    // Fifteen new photos in the scenes above and one more in the third scene after them.
    EXPECT_EQ(show.resource.decodes, 16);
    EXPECT_EQ(show.resource.DecodesOn(std::this_thread::get_id()), 0);
  }
}

// The value is scene x 100 / 7, rounded down: 14 for scene 1, 42 for scene 3 and 100 for scene 7.
// The single frame at the start puts the steps one frame ahead, so each later Render ends on the
// first frame of the next scene, and the last one is back in scene 1 with 14.
TEST(OrigamiTheme, PercentBySceneForSmallShows)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(5));
    show.gl.keep = false;
    show.Start();
    std::vector<int> percents { show.Render(1) };
    for (int scene = 1; scene <= 7; ++scene)
        percents.push_back(show.Render(scene == 7 ? 10 : 100));
    EXPECT_EQ(percents, (std::vector<int> { 14, 28, 42, 57, 71, 85, 100, 14 }));
}

// The value is the photo number x 100 / 13, taken before a set-up loads its own photos: 2 gives
// 15, 5 gives 38 and 12 gives 92. The second pass through scene 2 loads 13, 1 and 2, so the next
// set-up finds 2, less than the 12 before, and reports 100. The one after it finds 3 and reports
// 23.
TEST(OrigamiTheme, PercentFollowsThePhotoNumberForLargeShowsAndMarksTheWrap)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(13));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.Render(1), 1 * 100 / 13) << "the photo number before the set-up loads";
    std::vector<int> percents;
    for (int scene = 1; scene <= 8; ++scene)
        percents.push_back(show.Render(show.theme.Scene() == 7 ? 10 : 100));
    // Photo numbers before each set-up: 2, 5, 6, 9, 10, 11, 12, 12 (scene 1 loaded none).
    EXPECT_EQ(percents, (std::vector<int> { 15, 38, 46, 69, 76, 84, 92, 92 }));
    EXPECT_EQ(show.Render(100), 100) << "the number wrapped to 2";
    EXPECT_EQ(show.Render(100), 3 * 100 / 13) << "the set-up after the wrap reports the ordinary value";
}

// One zoom step of a texture window, as a frame of DrawPanelsZooming takes it.
TexRect Narrowed(TexRect r)
{
    // Each side gives up 1 / 3000 of the window's present width or height, not of the full
    // picture, so the steps grow smaller and have to be applied one after another.
    const float c = (r.s1 - r.s0) / 3000.0f;
    const float d = (r.t1 - r.t0) / 3000.0f;
    return { r.s0 + c, r.s1 - c, r.t0 + d, r.t1 - d };
}

// The last frame of a scene zooms and then sets up the next scene, which replaces the groups. So
// the window is read after 99 frames and the hundredth step is added by hand. Scene 2 cuts that
// window at its middle: group 3 gets the right half from mid on and group 4 the left half up to
// mid, so the picture does not jump when it is split for folding.
TEST(OrigamiTheme, TheZoomingPhotoKeepsItsWindowAcrossScenes)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(12, 12, 10));
    show.gl.keep = false;
    show.Start();
    show.Render(99);
    TexRect zoomed;
    GetPanelTexRect(show.theme.Groups()[1], 0, zoomed);
    EXPECT_GT(zoomed.s0, 0.0f) << "99 zoom steps narrowed the window";
    zoomed = Narrowed(zoomed); // the last frame of the scene zooms once more
    show.Render(1);
    ASSERT_EQ(show.theme.Scene(), 2);
    const auto& g = show.theme.Groups();
    const float mid = (zoomed.s0 + zoomed.s1) / 2;
    TexRect r;
    GetPanelTexRect(g[3], 0, r);
    EXPECT_FLOAT_EQ(r.s0, mid);
    EXPECT_FLOAT_EQ(r.s1, zoomed.s1);
    EXPECT_FLOAT_EQ(r.t0, zoomed.t0);
    GetPanelTexRect(g[4], 0, r);
    EXPECT_FLOAT_EQ(r.s0, zoomed.s0);
    EXPECT_FLOAT_EQ(r.s1, mid);
    GetPanelTexRect(g[7], 0, r);
    EXPECT_FLOAT_EQ(r.s0, mid);
    GetPanelTexRect(g[7], 1, r);
    // A 12 x 10 photo cut to a half page of 6 x 10 keeps 6 of its 12 columns, from 0.25 to 0.75.
    EXPECT_FLOAT_EQ(r.s0, 0.25f) << "the back of the last flap: a fresh photo's left half of its 0.6 crop";
    // Scene 2 ends zooming group 8; scene 3 hands it to its group 1.
    show.Render(99);
    // Read one frame before the scene ends, as above, because the next frame replaces the groups.
    GetPanelTexRect(show.theme.Groups()[8], 0, zoomed);
    zoomed = Narrowed(zoomed);
    show.Render(1);
    ASSERT_EQ(show.theme.Scene(), 3);
    GetPanelTexRect(show.theme.Groups()[1], 0, r);
    EXPECT_FLOAT_EQ(r.s0, zoomed.s0);
    EXPECT_FLOAT_EQ(r.t1, zoomed.t1);
}

// The middle fold turns twice as far as the outer ones and the other way: 2 x 89.9965 = 179.993 at
// step 39 and 180 against 90 at step 40, where the panels lie flat on each other. 400 frames lead
// to the scene and 39 more to its frame 39, so the two recorded frames lie on either side of the
// end of the fold.
TEST(OrigamiTheme, SceneFiveFoldsToNinetyDegreesAtStepForty)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(12));
    show.gl.keep = false;
    show.Start();
    show.Render(400);
    ASSERT_EQ(show.theme.Scene(), 5);
    show.Render(39);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // f = 39: step 39
    auto rotations = show.gl.Named("Rotatef");
    ASSERT_EQ(rotations.size(), 3u);
    EXPECT_EQ(rotations[0], "Rotatef(89.9965,0,-1,0)");
    EXPECT_EQ(rotations[1], "Rotatef(179.993,0,1,0)");
    EXPECT_TRUE(show.gl.Named("Disable(" + std::to_string(GL_DEPTH_TEST)).empty()) << "no zoom before f = 40";
    show.gl.Reset();
    show.Render(1);
    rotations = show.gl.Named("Rotatef");
    EXPECT_EQ(rotations[0], "Rotatef(90,0,-1,0)");
    EXPECT_EQ(rotations[1], "Rotatef(180,0,1,0)");
    EXPECT_EQ(rotations[2], "Rotatef(90,0,-1,0)");
    EXPECT_EQ(show.gl.Named("Disable(" + std::to_string(GL_DEPTH_TEST)).size(), 1u)
        << "the new photo's zoom starts at f = 40";
}

// The show is made with the sink on and the theme's own frames per photo. Each frame arrives as 16
// x 12 pixels of 4 bytes, 768 bytes, and three frames give three entries, the first frame of the
// fade included.
TEST(GlThemes, ExportSinkGetsEveryFrame)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeKenBurns> show(Photos(2), 16, 12, {}, -1, true);
    show.gl.keep = false;
    show.Start();
    show.Render(3);
    EXPECT_EQ(show.frames.lengths, (std::vector<int> { 768, 768, 768 }));
}

} // namespace

// The warm-up runs an OpenGL theme's first frame on its made pictures (12 x 9, sides that are
// not powers of two, as a photo's), and releases everything it made.
TEST(ThemeWarmUp, DrawsEachOpenGlThemesFirstFrameOnMadePicturesAndLeavesNoTexture)
{
    // Frames drawn: up to the first that draws a made picture. PhotoFly's frame 0 is its
    // background alone; PhotoHangings, without the package's frame art here, hangs no print and
    // draws the most (20).
    const std::map<int, size_t> frames { { 2, 1 }, { 6, 2 }, { 7, 20 }, { 8, 1 }, { 9, 1 } };
    for (int id : { 2, 6, 7, 8, 9 }) {
        SCOPED_TRACE(id);
        // A recorder for each theme, made before the warm-up, so that names count from 1 and the
        // counted clears are this theme's alone.
        GlRecorder gl;
        ASSERT_TRUE(WarmUpTheme(id, 64, 48));
        EXPECT_FALSE(gl.Named("Begin(").empty()) << "something was drawn";
        // The bracket in the prefix keeps ClearColor and ClearDepth out of the count.
        EXPECT_EQ(gl.Named("Clear(").size(), frames.at(id)) << "each frame starts with a clear";
        // PhotoHangings hangs no print without its frame art, which the tests' empty package lacks.
        if (id != 7) {
            EXPECT_FALSE(gl.Named("Build2DMipmaps(12,9)").empty()) << "a made picture went up";
        }
        // Rebuilds the names handed out: the recorder numbers them from 1, so each GenTextures(n)
        // stands for the next n numbers. std::includes then asks that each of them was deleted; it
        // needs sorted ranges, which the two sets give. A deleted name that was not handed out
        // does not fail the check.
        std::set<float> made, deleted;
        float next = 1;
        for (const std::string& call : gl.Named("GenTextures("))
            for (int n = static_cast<int>(Numbers(call)[0]); n > 0; --n)
                made.insert(next++);
        for (const std::string& call : gl.Named("DeleteTextures("))
            for (float name : Numbers(call))
                deleted.insert(name);
        EXPECT_FALSE(made.empty());
        EXPECT_TRUE(std::includes(deleted.begin(), deleted.end(), made.begin(), made.end()))
            << made.size() << " made, " << deleted.size() << " deleted";
    }
}

// Four ids that are not OpenGL themes, then a valid id without a width and without a height. The
// empty call list shows that the refusal comes before any GL call, so there is nothing to undo.
TEST(ThemeWarmUp, RefusesWhatIsNoOpenGlThemeOrHasNoSize)
{
    const struct {
        int id, width, height;
    } cases[] = { { 10, 64, 48 }, { 13, 64, 48 }, { 1, 64, 48 }, { 16, 64, 48 }, { 9, 0, 48 }, { 9, 64, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        GlRecorder gl;
        EXPECT_FALSE(WarmUpTheme(c.id, c.width, c.height));
        EXPECT_TRUE(gl.calls.empty());
    }
    EXPECT_TRUE(IsOpenGlTheme(2));
    for (int id : { 1, 3, 5, 10, 15 })
        EXPECT_FALSE(IsOpenGlTheme(id)) << id;
    for (int id : { 6, 9 })
        EXPECT_TRUE(IsOpenGlTheme(id)) << id;
}

} // namespace viewer
