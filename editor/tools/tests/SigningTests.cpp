/*
 * These tests cover the signature stamps themselves and the store behind them: where an anchor
 * puts a stamp, how its box grows, and which text or picture it starts with. A stamp takes its
 * content from its property or from SigningStore, and falls back to sample text or to nothing.
 * Stamping a text signature writes it back to the store, so one signature becomes the start of the
 * next. Rectangles are in canvas coordinates, where the photo does not begin at (0, 0), while
 * flattened surfaces use the photo's own coordinates.
 */
#include "ToolFixture.h"

#include "common/registry/CRegistry.h"
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "tools/canvas/ToolManager.h"
#include "tools/signing/CSigningTextTool.h"
#include "tools/signing/CSigningTool.h"
#include "tools/signing/SigningStore.h"
#include "tools/text/RichTextRtf.h"
#include "WhiteDib.h"
#include "winreg.h"
#include "winutf.h"

#include "gdiplus.h"

#include <algorithm>

using namespace common;

using namespace content;

namespace editor::tools::test {
namespace {

class SigningTest : public ToolTest {
protected:
    std::u16string Picture(const char* name, int width, int height)
    {
        auto surface = MakeFilled(width, height, kBlue);
        CLSID png {};
        EXPECT_TRUE(CZPGdiplusBitmap::EncoderFor(75, &png));
        const std::u16string path = win32::FromUtf8((root() / name).string());
        ToGdiplusBitmap(*surface)->Save(path.c_str(), &png);
        return path;
    }
    // Writes a raw registry value past SigningStore::Save, so that Load can be given texts and
    // sizes that Save might not produce.
    static void Put(const char16_t* name, const char16_t* text)
    {
        CRegistry(HKEY_CURRENT_USER).WriteString(SigningStore::kKey, name, text);
    }
    // Bound to the canvas made by the base fixture. Tools added here stay on the canvas until
    // RemoveAll or the end of the test.
    ToolManager manager { *canvas, nullptr };
};

TEST_F(SigningTest, AnchorsPlaceTheStampOnTheImage)
{
    auto property = std::make_shared<SigningProperty>();
    property->image->imagePath = Picture("sign.png", 100, 50);
    auto* stamp = new CSigningImageTool(canvas.get(), property);
    manager.AddTool(stamp);
    ASSERT_TRUE(stamp->HasImage());
    // Bottom right by default; the image is (200, 150) - (600, 450).
    EXPECT_EQ(RectText(stamp->GetRect()), "500,400,600,450");
    // Each rectangle is 100 by 50 against the photo's 400 by 300. For 704, left is 200 + (400 -
    // 100) / 2 = 350 and top is 150 + (300 - 50) / 2 = 275. An anchor outside 700 to 708 keeps the
    // size but goes to the canvas origin.
    struct Case {
        int anchor;
        const char* rect;
    } cases[] = {
        { 700, "200,150,300,200" },
        { 701, "350,150,450,200" },
        { 702, "500,150,600,200" },
        { 703, "200,275,300,325" },
        { 704, "350,275,450,325" },
        { 705, "500,275,600,325" },
        { 706, "200,400,300,450" },
        { 707, "350,400,450,450" },
        { 708, "500,400,600,450" },
        { 699, "0,0,100,50" },
        { 709, "0,0,100,50" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        stamp->SetAnchor(c.anchor);
        EXPECT_EQ(RectText(stamp->GetRect()), c.rect);
    }
    // The mouse neither moves nor sizes it.
    stamp->SetAnchor(704);
    // The press lands inside the stamp, and the manager reports both events as handled, yet the
    // rectangle must not change.
    EXPECT_TRUE(manager.OnLButtonDown(MK_LBUTTON, { 400, 300 }));
    EXPECT_TRUE(manager.OnMouseMove(MK_LBUTTON, { 300, 200 }));
    EXPECT_EQ(RectText(stamp->GetRect()), "350,275,450,325");
    // After zooming it stays at its anchor at the image's own size.
    canvas->SetZoom(2.0);
    manager.OnMouseMove(0, { 0, 0 });
    const POINT origin = canvas->GetImageOrigin();
    const RECT r = stamp->GetRect();
    // Measured from the image origin because zooming may move it. At zoom 2 the photo is 800 wide
    // and the stamp 200, so the offset is (800 - 200) / 2 = 300.
    EXPECT_EQ(r.left - origin.x, 300);
    EXPECT_EQ(r.right - r.left, 200);
    auto flat = canvas->CreateCanvasSurface();
    // The flattened surface is unzoomed: the stamp covers columns 150 to 249 there, so 200 is
    // inside it and 140 is outside.
    EXPECT_EQ(*flat->GetPixel(200, 150), kBlue);
    EXPECT_EQ(*flat->GetPixel(140, 150), kGrey);
}

TEST_F(SigningTest, AMissingPictureFallsBackToTheStoredOneOrDrawsNothing)
{
    auto property = std::make_shared<SigningProperty>();
    property->image->imagePath = u"/no/such/sign.png";
    // Built while nothing has been saved, so a missing file leaves no image. The later tool gets
    // the same bad path and differs only in what the store holds.
    CSigningImageTool none(canvas.get(), property);
    EXPECT_FALSE(none.HasImage());
    SigningStore::SaveImagePath(Picture("stored.png", 30, 20));
    CSigningImageTool stored(canvas.get(), property);
    EXPECT_TRUE(stored.HasImage());
    // A picture larger than the photo is fitted and centred.
    property->image->imagePath = Picture("large.png", 800, 600);
    CSigningImageTool large(canvas.get(), property);
    const RECT r = large.GetImageRect();
    // The 800 by 600 picture ends up 2 pixels short of the 400 by 300 photo in each direction, not
    // flush with it.
    EXPECT_EQ(r.right - r.left, 398);
    EXPECT_EQ(r.bottom - r.top, 298);
    // A new description without a picture leaves a stamp of no size.
    property->image->imagePath = u"";
    // Unlike construction with a missing file, SetProperty does not bring back a stored picture,
    // although one was saved above.
    large.SetProperty(property);
    EXPECT_FALSE(large.HasImage());
    EXPECT_EQ(large.GetRect().right - large.GetRect().left, 0);
}

TEST_F(SigningTest, TheStoreKeepsTheLastTextSignature)
{
    // An empty store reports a width of 0, which callers can take to mean that there is no saved
    // signature.
    EXPECT_EQ(SigningStore::Load().size.cx, 0);
    RichText text;
    text.SetText(u"홍길동 Sign");
    // Covers just the three Hangul characters, so the text has more than one style and the first
    // run must come back bold.
    text.SetBold(0, 3, true);
    SigningStore::Save({ 347, 40 }, text);
    const SavedSignature saved = SigningStore::Load();
    EXPECT_EQ(saved.size.cx, 347);
    EXPECT_EQ(saved.size.cy, 40);
    ASSERT_TRUE(saved.text);
    EXPECT_EQ(saved.text->GetText(), u"홍길동 Sign");
    EXPECT_TRUE(saved.text->GetRuns().front().style.bold);
    // A row either loads completely or counts as nothing: blank or unreadable text resets the
    // width to 0 even when the stored width is good. A size is read from its leading digits, so
    // "12px" gives 12.
    struct Case {
        const char* name;
        const char16_t* width;
        const char16_t* height;
        const char16_t* stored;
        LONG expectWidth;
    } cases[] = {
        { "white space only is nothing", u"320", u"40", u" \r\n\t ", 0 },
        { "width 0 is nothing", u"0", u"40", u"{\\rtf1 x}", 0 },
        { "digits before other text", u"12px", u"9", u"{\\rtf1 x}", 12 },
        { "unreadable text is nothing", u"320", u"40", u"not rtf", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are rewritten for each row, so nothing from the Save above or from an
        // earlier row can leak in.
        Put(SigningStore::kWidth, c.width);
        Put(SigningStore::kHeight, c.height);
        Put(SigningStore::kText, c.stored);
        const SavedSignature loaded = SigningStore::Load();
        EXPECT_EQ(loaded.size.cx, c.expectWidth);
        // Without a size the text is not even read.
        EXPECT_EQ(loaded.text.has_value(), c.expectWidth != 0);
    }
    // The number does not fit in 32 bits. It must give 0 and not a wrapped or cut-off size.
    EXPECT_EQ(SigningStore::ParseSize(u"99999999999"), 0);
}

} // namespace
} // namespace editor::tools::test

namespace editor::tools::test {
namespace {

// The photo lies at (200, 150) - (600, 450) on the canvas.
class SigningTextTest : public SigningTest {
protected:
    // Adds a text signature with a fresh property and returns it for inspection. The pointer is
    // for use only while the manager holds the tool, so fetch a new one after RemoveAll.
    CSigningTextTool* AddSignature(int anchor = kLastAnchor)
    {
        auto property = std::make_shared<SigningProperty>();
        property->anchor = anchor;
        auto* tool = new CSigningTextTool(canvas.get(), property);
        manager.AddTool(tool);
        return tool;
    }
};

TEST_F(SigningTextTest, AFirstSignatureShowsTheSampleAtTheBottomRight)
{
    CSigningTextTool* sign = AddSignature();
    EXPECT_EQ(sign->GetPanel().GetText(), u"Velora Glimmora로 편집");
    // The sample is 19 UTF-16 units long, so this is a selection of the whole text and typing
    // would replace it.
    EXPECT_EQ(sign->GetPanel().GetSelection(), (std::pair<size_t, size_t> { 0, 19 }));
    const RECT r = sign->GetRect();
    EXPECT_EQ(r.right, 600);
    // The default box is 320 wide and hangs from the photo's right edge: 600 - 320 = 280.
    EXPECT_EQ(r.left, 280);
    EXPECT_EQ(r.bottom, 450);
    // Its height fits the line (1-pixel insets).
    EXPECT_EQ(r.bottom - r.top, sign->GetPanel().GetContentHeight() + 2);
    // The paragraph alignment follows the anchor's column, so right-hand anchors align the text
    // right.
    EXPECT_EQ(sign->GetPanel().GetContent().GetAlignment(0), Alignment::Right);
}

// Light-blue selection pixels the manager paints inside `r` on white.
int SelectionPixels(ToolManager& manager, const RECT& r)
{
    WhiteDib dib(800, 600);
    manager.Paint(dib.dc);
    int n = 0;
    for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(600, r.bottom); ++y)
        for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(800, r.right); ++x) {
            const uint32_t p = dib.At(x, y);
            // Full blue with reduced red: white fails on the red part and black text on the blue
            // one, so neither is counted.
            n += (p & 0xFF) == 0xFF && ((p >> 16) & 0xFF) < 0xC0;
        }
    return n;
}

TEST_F(SigningTextTest, TheSampleStaysSelectedOnScreenWhenThePanelsSettingsArrive)
{
    // The signature panel sends its face, size, styles, colour and place right after adding.
    CSigningTextTool* sign = AddSignature();
    EXPECT_GT(SelectionPixels(manager, sign->GetRect()), 50);
    // None of these setters may end the editing or drop the selection, or the user could no longer
    // type straight over the sample.
    sign->SetFontName(u"DejaVu Sans");
    sign->SetFontSize(12);
    sign->SetBold(true);
    sign->SetUnderline(false);
    sign->SetItalic(false);
    sign->SetStrikeOut(false);
    sign->SetTextColor(RGB(0, 0, 0));
    sign->SetAnchor(kLastAnchor);
    EXPECT_TRUE(sign->GetPanel().IsActive());
    EXPECT_EQ(sign->GetPanel().GetSelection(), (std::pair<size_t, size_t> { 0, 19 }));
    EXPECT_GT(SelectionPixels(manager, sign->GetRect()), 50);
    // The style went to the whole text, and the box still fits it at its anchor.
    EXPECT_TRUE(sign->GetPanel().GetContent().StyleAt(18).bold);
    EXPECT_EQ(sign->GetRect().right, 600);
    EXPECT_EQ(sign->GetRect().bottom, 450);

    // Once it is not being typed into, a setting leaves it so: nothing shows selected.
    manager.OnLButtonDown(MK_LBUTTON, { 10, 10 });
    ASSERT_FALSE(sign->GetPanel().IsActive());
    sign->SetBold(false);
    EXPECT_FALSE(sign->GetPanel().IsActive());
    EXPECT_EQ(SelectionPixels(manager, sign->GetRect()), 0);
}

TEST_F(SigningTextTest, WhatWasStampedStartsTheNextSignature)
{
    {
        CSigningTextTool* sign = AddSignature();
        sign->GetPanel().SetText(u"김 서명");
        sign->GetPanel().SetBold(0, 1, true);
        // Flattening the canvas is the only stamping done here. The test never calls
        // SigningStore::Save, so what Load returns afterwards was saved by the tool.
        auto flat = canvas->CreateCanvasSurface();
        ASSERT_TRUE(flat);
        manager.RemoveAll();
    }
    const SavedSignature saved = SigningStore::Load();
    ASSERT_TRUE(saved.text);
    EXPECT_EQ(saved.text->GetText(), u"김 서명");
    EXPECT_GT(saved.size.cx, 0);
    CSigningTextTool* next = AddSignature(kFirstAnchor);
    EXPECT_EQ(next->GetPanel().GetText(), u"김 서명");
    EXPECT_TRUE(next->GetPanel().GetContent().StyleAt(0).bold);
    // Only index 0 was made bold. Index 2, the first character after the space, checks that the
    // style did not spread when stored and read back.
    EXPECT_FALSE(next->GetPanel().GetContent().StyleAt(2).bold);
    EXPECT_EQ(next->GetRect().left, 200);
    EXPECT_EQ(next->GetRect().top, 150);
    // The alignment comes from the new anchor, even though the text was saved from a bottom right
    // signature.
    EXPECT_EQ(next->GetPanel().GetContent().GetAlignment(0), Alignment::Left);
}

TEST_F(SigningTextTest, AStoredTextOfBlanksOrAZeroSizeGivesTheSample)
{
    struct Case {
        const char16_t* width;
        const char16_t* text;
    } cases[] = { { u"200", u" \r\n\t " }, { u"0", u"{\\rtf1 saved}" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.width));
        Put(SigningStore::kWidth, c.width);
        Put(SigningStore::kHeight, u"40");
        Put(SigningStore::kText, c.text);
        CSigningTextTool* sign = AddSignature();
        EXPECT_EQ(sign->GetPanel().GetText(), u"Velora Glimmora로 편집");
        // In the first row the stored width of 200 is dropped together with the blank text; the
        // sample gets its own 320.
        EXPECT_EQ(sign->GetRect().right - sign->GetRect().left, 320);
        manager.RemoveAll();
    }
}

// The box grows by 30 and by 20. Anchor 702 holds the right edge, so left becomes 200 - 130 = 70.
// Anchor 704 holds the centre, so 15 goes to each side and 10 above and below. An anchor outside
// the grid, 709, leaves the rectangle as it was.
TEST_F(SigningTextTest, ResizingKeepsTheEdgesTheAnchorHolds)
{
    struct Case {
        int anchor;
        RECT expected; // (100, 100, 200, 140) made 130 wide and 60 high
    } cases[] = {
        { 700, { 100, 100, 230, 160 } },
        { 702, { 70, 100, 200, 160 } },
        { 704, { 85, 90, 215, 150 } },
        { 706, { 100, 80, 230, 140 } },
        { 708, { 70, 80, 200, 140 } },
        { 709, { 100, 100, 200, 140 } },
    };
    for (const Case& c : cases) {
        RECT r { 100, 100, 200, 140 };
        CSigningTextTool::ResizeWidthAnchored(r, 130, c.anchor);
        CSigningTextTool::ResizeHeightAnchored(r, 60, c.anchor);
        EXPECT_EQ(RectText(r), RectText(c.expected)) << c.anchor;
    }
}

TEST_F(SigningTextTest, TypingWidensEnterHeightensAndDeletingLowers)
{
    CSigningTextTool* sign = AddSignature();
    RECT box { 400, 400, 500, 450 };
    sign->SetRect(box);
    // Text area (401, 401) - (499, 449): 48 high.
    struct Case {
        const char* name;
        LONG requestHeight;
        bool enter;
        RECT expected;
    } cases[] = {
        { "same height", 48, false, { 400, 400, 500, 450 } },
        { "Enter", 70, true, { 400, 378, 500, 450 } },
        { "wrap", 70, false, { 373, 378, 500, 450 } },
        { "lower", 30, false, { 400, 418, 500, 450 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every case from the same box, since the previous request has changed it.
        sign->SetRect(box);
        const RECT t = sign->TextRectFromBox(box, false);
        sign->OnRequestResize({ t.left, t.top, t.right, t.top + c.requestHeight }, { c.enter, 0 });
        EXPECT_EQ(RectText(sign->GetRect()), RectText(c.expected));
        // A change is what the store keeps next.
        const RECT r = sign->GetRect();
        // Skipped for the unchanged case, which makes no claim about the saved size.
        if (!EqualRect(&r, &box)) {
            EXPECT_EQ(sign->GetSavedSize().cx, r.right - r.left);
            EXPECT_EQ(sign->GetSavedSize().cy, r.bottom - r.top);
        }
    }
}

} // namespace
} // namespace editor::tools::test
