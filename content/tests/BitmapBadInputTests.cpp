// The bitmap objects given what is not a picture, or a picture that lies about its size:
// every way the programs load one fails cleanly, without taking the memory the lie asks for.

#include "content/bitmap/BitmapPtr.h"
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "PeakMemory.h"
#include "TempEnv.h"

#include "../../platform/imaging/tests/BadImages.h"
#include "imaging/GdiplusCodecs.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

using namespace content;

namespace fs = std::filesystem;
using imaging_test::Bytes;

namespace {

// This is 50,331,648 bytes. A picture of 16384 x 16384 takes 268,435,456 bytes even at one byte a
// pixel, so a loader that allocates the declared size goes well past the limit.
constexpr int64_t kMaxPeakGrowth = int64_t(48) << 20;

std::u16string W(const fs::path& p)
{
    return win32::FromUtf8(p.string());
}

// The string is built from iterators, so zero bytes inside a picture are kept.
void WriteBytes(const fs::path& p, const Bytes& b)
{
    glimmora::test::WriteFile(p, std::string(b.begin(), b.end()));
}

// Both forms of the input are handed to every entry: file loaders use the path, memory loaders the
// bytes. The name appears in the trace when a check fails.
struct LoadPath {
    const char* name;
    std::function<BOOL(const std::u16string& path, const Bytes& bytes)> load;
};

// Each entry works on a new bitmap object, so what one failed load leaves behind cannot affect the
// next. Entries that read from memory report FALSE for empty input without calling the loader.
const std::vector<LoadPath>& LoadPaths()
{
    static const std::vector<LoadPath> paths = {
        { "CZPLeadBitmap::LoadFile",
            [](const std::u16string& p, const Bytes&) { return CreateBitmapObject(1)->LoadFile(p.c_str(), 1); } },
        { "CZPLeadBitmap::LoadFileWithCallback",
            [](const std::u16string& p, const Bytes&) {
                // The unary plus turns the lambda, which captures nothing, into a plain function
                // pointer.
                return CreateBitmapObject(1)->LoadFileWithCallback(
                    p.c_str(), +[](IFileReadCBData*) { return 1; }, nullptr, 1, 1);
            } },
        { "CZPLeadBitmap::LoadFileToOwnBuffer",
            [](const std::u16string& p, const Bytes&) {
                return CreateBitmapObject(1)->LoadFileToOwnBuffer(p.c_str());
            } },
        { "CZPLeadBitmap::LoadFileAsThumbnail",
            [](const std::u16string& p, const Bytes&) {
                int embedded = 1;
                return CreateBitmapObject(1)->LoadFileAsThumbnail(p.c_str(), &embedded, 1, 160, 120, 0, 1, 0, 1);
            } },
        { "CZPLeadBitmap::LoadFromMemory",
            [](const std::u16string&, const Bytes& b) {
                return b.empty() ? FALSE : CreateBitmapObject(1)->LoadFromMemory(b.data(), int(b.size()), 1, 0);
            } },
        { "CZPLeadBitmap::LoadFileFitted",
            [](const std::u16string& p, const Bytes&) {
                return CreateBitmapObject(1)->LoadFileFitted(p.c_str(), 1, 1000, 729, SIZE_RESAMPLE);
            } },
        { "CZPLeadBitmap::LoadFileFitted, partial pictures allowed",
            [](const std::u16string& p, const Bytes&) {
                // The object needs a name here because the flag has to be set on the same bitmap
                // before it loads.
                BitmapPtr b = CreateBitmapObject(1);
                b->SetAllowPartial(1);
                return b->LoadFileFitted(p.c_str(), 1, 1000, 729, SIZE_RESAMPLE);
            } },
        { "CZPLeadBitmap::LoadMemoryAsThumbnail",
            [](const std::u16string&, const Bytes& b) {
                int size = 0;
                // This loader returns a number, not a BOOL: zero or more counts as loaded, so a
                // refusal has to come back negative.
                return b.empty() ? FALSE
                                 : BOOL(CreateBitmapObject(1)->LoadMemoryAsThumbnail(
                                            160, 120, b.data(), int(b.size()), 20, &size, SIZE_RESAMPLE, 1)
                                     >= 0);
            } },
        { "CZPGdiplusBitmap::LoadFile",
            [](const std::u16string& p, const Bytes&) { return CZPGdiplusBitmap().LoadFile(p.c_str(), 0); } },
        { "CZPGdiplusBitmap::LoadFileAsThumbnail",
            [](const std::u16string& p, const Bytes&) {
                return CZPGdiplusBitmap().LoadFileAsThumbnail(p.c_str(), nullptr, 1, 160, 120, 0, 0, 0, 0);
            } },
        { "CZPGdiplusBitmap::LoadFromMemory",
            [](const std::u16string&, const Bytes& b) {
                return b.empty() ? FALSE : CZPGdiplusBitmap().LoadFromMemory(b.data(), int(b.size()), 0, 0);
            } },
    };
    return paths;
}

// The programs register the kit's codecs with GDI+ at start.
class BitmapBadInput : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { imaging::RegisterGdiplusCodecs(); }
};

// Ten names go through eleven load paths, and each pairing must both return false and stay under
// the memory limit.
TEST_F(BitmapBadInput, NoLoadPathAcceptsWhatIsNoWholePicture)
{
    const fs::path dir = root() / "pics";
    // A directory with a picture's name: the extension alone must not get it accepted.
    fs::create_directories(dir / "folder.png");
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here,
    // so a loader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
    WriteBytes(dir / "empty.png", {});
    const Bytes multi = imaging_test::Tiff({ 64, 64, 8, 1, imaging_test::RawStrips(64, 64, 8) });
    // Half of a well-formed file is kept. Even the entry that allows partial pictures is expected
    // to refuse it.
    WriteBytes(dir / "cut.tif", Bytes(multi.begin(), multi.begin() + long(multi.size() / 2)));
    // The declared size is 16384 x 16384, while the strips are built for a far smaller picture.
    WriteBytes(dir / "huge.tif", imaging_test::Tiff({ 16384, 16384, 16, 1, imaging_test::RawStrips(64, 16, 16) }));
    WriteBytes(dir / "huge.png", imaging_test::PngDeclaring(imaging_test::Encoded(FILE_PNG), 16384, 16384));
    Bytes bmp = imaging_test::Encoded(FILE_BMP);
    // In a BMP file the width is at byte 18 and the height at byte 22, after the 14-byte file
    // header and the 4-byte size field. The pixel data stays that of the small picture.
    imaging_test::SetLe32(bmp, 18, 16384);
    imaging_test::SetLe32(bmp, 22, 16384);
    WriteBytes(dir / "huge.bmp", bmp);
    // About 1 KB of scan for 64 x 48 under a header of 16384 x 16384: refused before it costs
    // the declared picture's time and memory.
    WriteBytes(
        dir / "huge.jpg", imaging_test::JpegDeclaring(imaging_test::Encoded(FILE_JPEG_411, 64, 48), 16384, 16384));
    // The same arithmetic-coded, whose decoder would go on from zeros after the data.
    WriteBytes(dir / "huge-arithmetic.jpg",
        imaging_test::JpegDeclaring(imaging_test::ArithmeticJpeg(64, 48), 16384, 16384));
    // Nothing above creates missing.png, so it stands for a path that does not exist.
    for (const char* name : { "folder.png", "pipe.jpg", "empty.png", "missing.png", "cut.tif", "huge.tif", "huge.png",
             "huge.bmp", "huge.jpg", "huge-arithmetic.jpg" }) {
        SCOPED_TRACE(name);
        const fs::path file = dir / name;
        Bytes bytes;
        // Reading the pipe here would block, and the folder and the missing file have no bytes to
        // read. For those names the buffer stays empty.
        if (fs::is_regular_file(file)) {
            const std::string s = glimmora::test::ReadFile(file);
            bytes.assign(s.begin(), s.end());
        }
        for (const LoadPath& path : LoadPaths()) {
            SCOPED_TRACE(path.name);
            // Starts as TRUE so that the check below fails unless a loader really reports a
            // refusal.
            BOOL result = TRUE;
            // The peak is measured, not the memory still held, because the bitmap is already
            // destroyed when the load returns.
            const int64_t growth = glimmora::test::PeakGrowth([&] { result = path.load(W(file), bytes); });
            EXPECT_FALSE(result);
            EXPECT_LT(growth, kMaxPeakGrowth);
        }
    }
}

// One picture is reached by four spellings of a path: plain, with backslashes, with a byte that is
// not UTF-8, and through a symbolic link. Both bitmap classes have to open all four.
TEST_F(BitmapBadInput, GdiplusLoadFileOpensTheFileEveryOtherLoaderOpens)
{
    const fs::path dir = root() / "pics";
    fs::create_directories(dir);
    const Bytes png = imaging_test::Encoded(FILE_PNG, 20, 10);
    WriteBytes(dir / "plain.png", png);
    WriteBytes(dir
            / "odd\xFF"
              "name.png",
        png); // a name that is not UTF-8
    fs::create_symlink(dir / "plain.png", dir / "link.png");
    std::u16string backslashed = W(dir / "plain.png");
    for (char16_t& c : backslashed)
        if (c == u'/')
            c = u'\\';
    // The byte 0xFF in the file name is written as the lone surrogate 0xDCFF, that is 0xDC00 +
    // 0xFF. The path is put together by hand to fix that form.
    const std::u16string notUtf8 = W(dir) + u"/odd" + char16_t(0xDCFF) + u"name.png";
    for (const std::u16string& path : { W(dir / "plain.png"), backslashed, notUtf8, W(dir / "link.png") }) {
        SCOPED_TRACE(win32::ToUtf8(path));
        CZPGdiplusBitmap gdiplus;
        EXPECT_TRUE(gdiplus.LoadFile(path.c_str(), 0));
        // The width of the 20 x 10 source shows that the picture itself was decoded.
        EXPECT_EQ(gdiplus.GetWidth(), 20);
        CZPGdiplusBitmap thumb;
        EXPECT_TRUE(thumb.LoadFileAsThumbnail(path.c_str(), nullptr, 1, 10, 10, 0, 0, 0, 0));
        EXPECT_TRUE(CreateBitmapObject(1)->LoadFile(path.c_str(), 1)) << "the kit's loader agrees";
    }
}

} // namespace
