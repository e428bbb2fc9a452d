// The collage file's encoding: every JPEG kind is written at full quality, other kinds as their
// encoder does by default.

#include "EditorCoreFixture.h"
#include "Action/ToolShapeActions.h"
#include "imaging/GdiplusCodecs.h"
#include "winutf.h"

namespace editor::test {
namespace {

// The quantisers of every table in a JPEG file (8-bit tables), in file order.
std::vector<int> Quantisers(const std::string& jpeg)
{
    std::vector<int> values;
    for (size_t at = 2; at + 4 <= jpeg.size();) {
        if (uint8_t(jpeg[at]) != 0xFF)
            break;
        const uint8_t marker = uint8_t(jpeg[at + 1]);
        const size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
        if (marker == 0xDA)
            break;
        if (marker == 0xDB)
            for (size_t t = at + 4; t + 65 <= at + 2 + length; t += 65)
                for (size_t i = 1; i <= 64; ++i)
                    values.push_back(uint8_t(jpeg[t + i]));
        at += 2 + length;
    }
    return values;
}

TEST_F(EditorCoreTest, EveryJpegKindOfCollageIsWrittenAtFullQuality)
{
    imaging::RegisterGdiplusCodecs();
    auto canvas = OpenCanvas(MakeGradient(64, 48));
    for (int code : { 10, 21, 23, 98, 101 }) {
        SCOPED_TRACE(code);
        const std::string path = (tempDir() / ("collage" + std::to_string(code) + ".jpg")).string();
        ASSERT_TRUE(CLayoutApplyAction::SaveImage(win32::FromUtf8(path), *canvas, code));
        const std::vector<int> q = Quantisers(glimmora::test::ReadFile(path));
        ASSERT_GE(q.size(), 64u);
        EXPECT_EQ(std::count(q.begin(), q.end(), 1), std::ptrdiff_t(q.size())) << "quality 100 divides by 1";
    }
    // A PNG code writes a PNG.
    const std::string png = (tempDir() / "collage.png").string();
    ASSERT_TRUE(CLayoutApplyAction::SaveImage(win32::FromUtf8(png), *canvas, 75));
    EXPECT_EQ(glimmora::test::ReadFile(png).rfind("\x89PNG", 0), 0u);
}

} // namespace
} // namespace editor::test
