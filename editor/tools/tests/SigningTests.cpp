#include "ToolFixture.h"

#include "common/registry/CRegistry.h"
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "tools/canvas/ToolManager.h"
#include "tools/signing/CSigningTool.h"
#include "tools/signing/SigningStore.h"
#include "tools/text/RichTextRtf.h"
#include "winreg.h"
#include "winutf.h"

#include "gdiplus.h"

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
    static void Put(const char16_t* name, const char16_t* text)
    {
        CRegistry(HKEY_CURRENT_USER).WriteString(SigningStore::kKey, name, text);
    }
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
    EXPECT_TRUE(manager.OnLButtonDown(MK_LBUTTON, { 400, 300 }));
    EXPECT_TRUE(manager.OnMouseMove(MK_LBUTTON, { 300, 200 }));
    EXPECT_EQ(RectText(stamp->GetRect()), "350,275,450,325");
    // After zooming it stays at its anchor at the image's own size.
    canvas->SetZoom(2.0);
    manager.OnMouseMove(0, { 0, 0 });
    const POINT origin = canvas->GetImageOrigin();
    const RECT r = stamp->GetRect();
    EXPECT_EQ(r.left - origin.x, 300);
    EXPECT_EQ(r.right - r.left, 200);
    auto flat = canvas->CreateCanvasSurface();
    EXPECT_EQ(*flat->GetPixel(200, 150), kBlue);
    EXPECT_EQ(*flat->GetPixel(140, 150), kGrey);
}

TEST_F(SigningTest, AMissingPictureFallsBackToTheStoredOneOrDrawsNothing)
{
    auto property = std::make_shared<SigningProperty>();
    property->image->imagePath = u"/no/such/sign.png";
    CSigningImageTool none(canvas.get(), property);
    EXPECT_FALSE(none.HasImage());
    SigningStore::SaveImagePath(Picture("stored.png", 30, 20));
    CSigningImageTool stored(canvas.get(), property);
    EXPECT_TRUE(stored.HasImage());
    // A picture larger than the photo is fitted and centred.
    property->image->imagePath = Picture("large.png", 800, 600);
    CSigningImageTool large(canvas.get(), property);
    const RECT r = large.GetImageRect();
    EXPECT_EQ(r.right - r.left, 398);
    EXPECT_EQ(r.bottom - r.top, 298);
    // A new description without a picture leaves a stamp of no size.
    property->image->imagePath = u"";
    large.SetProperty(property);
    EXPECT_FALSE(large.HasImage());
    EXPECT_EQ(large.GetRect().right - large.GetRect().left, 0);
}

TEST_F(SigningTest, TheStoreKeepsTheLastTextSignature)
{
    EXPECT_EQ(SigningStore::Load().size.cx, 0);
    RichText text;
    text.SetText(u"홍길동 Sign");
    text.SetBold(0, 3, true);
    SigningStore::Save({ 347, 40 }, text);
    const SavedSignature saved = SigningStore::Load();
    EXPECT_EQ(saved.size.cx, 347);
    EXPECT_EQ(saved.size.cy, 40);
    ASSERT_TRUE(saved.text);
    EXPECT_EQ(saved.text->GetText(), u"홍길동 Sign");
    EXPECT_TRUE(saved.text->GetRuns().front().style.bold);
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
        Put(SigningStore::kWidth, c.width);
        Put(SigningStore::kHeight, c.height);
        Put(SigningStore::kText, c.stored);
        const SavedSignature loaded = SigningStore::Load();
        EXPECT_EQ(loaded.size.cx, c.expectWidth);
        // Without a size the text is not even read.
        EXPECT_EQ(loaded.text.has_value(), c.expectWidth != 0);
    }
    EXPECT_EQ(SigningStore::ParseSize(u"99999999999"), 0);
}

} // namespace
} // namespace editor::tools::test
