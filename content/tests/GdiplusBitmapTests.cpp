/*
 * Checks that the GDI+ bitmap class carries a picture unchanged through files, memory, GDI
 * handles, storage streams, resources and drawing. Most tests attach a small picture with known
 * colours, send it through one of these routes and read single pixels back. Where a load can fail,
 * the tests also demand that no earlier image stays behind. The imaging kit's bitmap serves as a
 * second reader of what GDI+ produced. A storage kept in memory counts its open streams, so a
 * stream that is not released is noticed.
 */
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "BitmapFiles.h"
#include "bitmap/GdiplusImageCalls.h"

#include "TempEnv.h"

#include "libloaderapi.h"
#include "objidl.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace content;

using namespace bitmap_test;
using namespace Gdiplus;
namespace fs = std::filesystem;

namespace {

// A 20 x 10 picture: red left half, blue right half, one green pixel at (3, 2).
Bitmap* Picture()
{
    // The raw pointer belongs to the caller, who passes it to Attach or keeps it in a unique_ptr.
    auto* b = new Bitmap(20, 10, PixelFormat32bppARGB);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            b->SetPixel(x, y, x < 10 ? Color(255, 200, 0, 0) : Color(255, 0, 0, 200));
    // Off centre in both directions, so a flip shows: mirrored, the pixel would be at (16, 2), and
    // upside down at (3, 7). Exchanged red and blue show in the two halves instead.
    b->SetPixel(3, 2, Color(255, 0, 220, 0));
    return b;
}

// Drops the alpha byte and returns 0xRRGGBB, so opaque and alpha-less pixels compare alike. The
// red half, 200 or 0xC8, reads as 0xC80000 and the green pixel, 220, as 0x00DC00.
ARGB PixelOf(Bitmap* b, int x, int y)
{
    Color c;
    EXPECT_EQ(b->GetPixel(x, y, &c), Ok);
    return c.GetValue() & 0x00FFFFFF;
}

class GdiplusBitmapTest : public glimmora::test::TempEnvTest {
protected:
    fs::path Dir() const { return root() / "pics"; }
    void SetUp() override { fs::create_directories(Dir()); }
};

// Every file is written once and read three ways: by another GDI+ bitmap, by the imaging kit and
// from its bytes in memory.
TEST_F(GdiplusBitmapTest, SaveAndLoadRoundTrips)
{
    const struct {
        const char* name;
        int format;
        int reported;
        bool withParameters;
    } cases[] = {
        { "a.png", zpformat::kPng, zpformat::kPng, false },
        { "b.png", zpformat::kPng, zpformat::kPng, true },
        { "a.bmp", zpformat::kBmp, zpformat::kBmp, false },
        { "b.bmp", zpformat::kBmp, zpformat::kBmp, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = U16(Dir() / c.name);
        CZPGdiplusBitmap saver;
        ASSERT_TRUE(saver.Attach(Picture()));
        // Both ways of saving must give the same picture, so the checks below do not depend on
        // which one was used.
        ASSERT_TRUE(c.withParameters ? saver.SaveFile(path.c_str(), c.format, 24, 100)
                                     : saver.SaveFileDefault(path.c_str(), c.format));

        CZPGdiplusBitmap loaded;
        ASSERT_TRUE(loaded.LoadFile(path.c_str(), 0));
        EXPECT_TRUE(loaded.IsAllocated());
        EXPECT_EQ(loaded.GetWidth(), 20);
        EXPECT_EQ(loaded.GetHeight(), 10);
        EXPECT_EQ(loaded.GetFileWidth(), 20);
        EXPECT_EQ(loaded.GetFileFormat(), c.reported);
        // PNG and BMP keep pixels without loss, so the colours must match exactly.
        EXPECT_EQ(PixelOf(loaded.GetImage(), 0, 0), 0xC80000u);
        EXPECT_EQ(PixelOf(loaded.GetImage(), 15, 9), 0x0000C8u);
        EXPECT_EQ(PixelOf(loaded.GetImage(), 3, 2), 0x00DC00u);

        // The imaging kit reads what GDI+ wrote.
        BitmapPtr lead = CreateBitmapObject(1);
        ASSERT_TRUE(lead->LoadFile(path.c_str(), 1));
        EXPECT_EQ(lead->GetWidth(), 20);
        COLORREF colour = 0;
        // GetDisplayPixel is called on the concrete class, hence the cast. COLORREF keeps red in
        // the low byte, the reverse of ARGB, but pure green has the same value in both.
        ASSERT_TRUE(dynamic_cast<CZPLeadBitmap*>(lead.get())->GetDisplayPixel(3, 2, &colour));
        EXPECT_EQ(colour, RGB(0, 220, 0));

        std::ifstream in(Dir() / c.name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        CZPGdiplusBitmap fromMemory;
        ASSERT_TRUE(fromMemory.LoadFromMemory(bytes.data(), int(bytes.size()), 0, 0));
        EXPECT_EQ(PixelOf(fromMemory.GetImage(), 3, 2), 0x00DC00u);
    }
}

// A refused save must fail before it touches the target, which is why a file with known contents
// is already there.
TEST_F(GdiplusBitmapTest, FormatsWithoutAnEncoderWriteNothing)
{
    const fs::path existing = Dir() / "old.png";
    std::ofstream(existing) << "old";
    CZPGdiplusBitmap saver;
    ASSERT_TRUE(saver.Attach(Picture()));
    EXPECT_FALSE(saver.SaveFile(U16(existing).c_str(), zpformat::kLimit24, 24, 100));
    EXPECT_FALSE(saver.SaveFileDefault(U16(existing).c_str(), zpformat::kLimit24));
    EXPECT_EQ(fs::file_size(existing), 3u); // not even deleted

    // SaveFile replaces an existing file; an unknown format leaves no file behind.
    EXPECT_TRUE(saver.SaveFile(U16(existing).c_str(), zpformat::kPng, 32, 100));
    // A PNG signature alone takes 8 bytes, so a size above 3 means the old text has been replaced.
    // The same saver also still holds its picture after the two refusals.
    EXPECT_GT(fs::file_size(existing), 3u);
    EXPECT_FALSE(saver.SaveFileDefault(U16(Dir() / "none.pcx").c_str(), zpformat::kPcx));
    EXPECT_FALSE(fs::exists(Dir() / "none.pcx"));
}

// Attach gives the holder the image and Detach takes it back. If the holder still freed it, its
// destructor and the unique_ptr would both delete the same object.
TEST_F(GdiplusBitmapTest, DetachLeavesTheCallersImageIntact)
{
    std::unique_ptr<Bitmap> mine(Picture());
    {
        CZPGdiplusBitmap holder;
        ASSERT_TRUE(holder.Attach(mine.get()));
        EXPECT_EQ(holder.GetImage(), mine.get());
        EXPECT_EQ(holder.Detach(), mine.get());
        EXPECT_FALSE(holder.IsAllocated());
    }
    // The holder is already destroyed here, so these reads show that the image outlived it.
    EXPECT_EQ(mine->GetWidth(), 20u);
    EXPECT_EQ(PixelOf(mine.get(), 3, 2), 0x00DC00u);
    CZPGdiplusBitmap holder;
    EXPECT_FALSE(holder.Attach(nullptr));
}

TEST_F(GdiplusBitmapTest, ThumbnailFitsTheBox)
{
    const struct {
        // The smaller of the two ratios scales both sides: 200 x 100 in a 50 x 40 box has ratios
        // 0.25 and 0.4, so 0.25 gives 50 x 25, and the height stays below the box.
        int w, h, boxW, boxH, wantW, wantH;
    } cases[] = { { 400, 100, 100, 100, 100, 25 }, { 100, 400, 100, 100, 25, 100 }, { 200, 100, 50, 40, 50, 25 } };
    for (const auto& c : cases) {
        const fs::path path = Dir() / "t.png";
        ASSERT_TRUE(Write(path, Marked(c.w, c.h), FILE_PNG, 24, 6));
        CZPGdiplusBitmap b;
        ASSERT_TRUE(b.LoadFileAsThumbnail(U16(path).c_str(), nullptr, 1, c.boxW, c.boxH, 0, 0, 0, 0));
        EXPECT_EQ(b.GetWidth(), c.wantW);
        EXPECT_EQ(b.GetHeight(), c.wantH);
    }
}

TEST_F(GdiplusBitmapTest, CopiesAndRegions)
{
    CZPGdiplusBitmap source;
    ASSERT_TRUE(source.Attach(Picture()));
    BitmapPtr target = std::make_shared<CZPGdiplusBitmap>();
    ASSERT_TRUE(source.CopyTo(target));
    EXPECT_EQ(target->GetWidth(), 20);
    EXPECT_EQ(PixelOf(static_cast<CZPGdiplusBitmap*>(target.get())->GetImage(), 3, 2), 0x00DC00u);
    BitmapPtr lead = CreateBitmapObject(1);
    EXPECT_FALSE(source.CopyTo(lead)); // only another GDI+ bitmap can take it

    CZPGdiplusBitmap region;
    // The arguments are left, top, width and height. Taking 4 x 3 pixels from (2, 1) moves the
    // green pixel from (3, 2) to (1, 1).
    ASSERT_TRUE(source.CopyRegionTo(&region, 2, 1, 4, 3));
    EXPECT_EQ(region.GetWidth(), 4);
    EXPECT_EQ(region.GetHeight(), 3);
    EXPECT_EQ(PixelOf(region.GetImage(), 1, 1), 0x00DC00u);

    CZPGdiplusBitmap copy;
    ASSERT_TRUE(copy.LoadFromBitmapObject(&source));
    EXPECT_EQ(PixelOf(copy.GetImage(), 3, 2), 0x00DC00u);

    // The test owns this handle and deletes it only after both kinds of bitmap have loaded from
    // it.
    HBITMAP hbm = source.CreateHBitmap();
    ASSERT_NE(hbm, nullptr);
    CZPGdiplusBitmap fromGdi;
    EXPECT_TRUE(fromGdi.LoadFromHBITMAP(hbm));
    EXPECT_EQ(fromGdi.GetWidth(), 20);
    BitmapPtr leadFromGdi = CreateBitmapObject(1);
    ASSERT_TRUE(leadFromGdi->LoadFromHBITMAP(hbm));
    EXPECT_EQ(leadFromGdi->GetWidth(), 20);
    COLORREF colour = 0;
    ASSERT_TRUE(dynamic_cast<CZPLeadBitmap*>(leadFromGdi.get())->GetDisplayPixel(3, 2, &colour));
    EXPECT_EQ(colour, RGB(0, 220, 0));
    DeleteObject(hbm);

    BYTE* raw = nullptr;
    int size = 0;
    ASSERT_TRUE(source.SaveToMemory(&raw, &size, 0, 0, 0));
    // The buffer comes back through the pointer argument and is the caller's to free, here with
    // delete[].
    std::unique_ptr<BYTE[]> owned(raw);
    // Three bytes per pixel. A row is 60 bytes, already a multiple of 4, so no padding arises.
    ASSERT_EQ(size, 20 * 10 * 3);
    // Rows run from the top: pixel (3, 2) is number 2 * 20 + 3 = 43 and starts at byte 129.
    const BYTE* green = raw + (2 * 20 + 3) * 3;
    EXPECT_EQ(green[0], 0);
    EXPECT_EQ(green[1], 220);
    EXPECT_EQ(green[2], 0);
}

// Starts with a bitmap that never held an image, then lets several kinds of bad input fail on that
// same object.
TEST_F(GdiplusBitmapTest, NeutralValuesAndFailures)
{
    CZPGdiplusBitmap b;
    EXPECT_EQ(b.GetUserValue(), 1);
    EXPECT_EQ(b.GetProcessor(), nullptr);
    EXPECT_EQ(b.StartAnimation(nullptr, 0, 0, 0), -1);
    int size = 10;
    BYTE buffer[10] = {};
    EXPECT_FALSE(b.MakeThumbnail(4, 4, buffer, &size, 0, 0));
    // A failed MakeThumbnail leaves the caller's size as it was.
    EXPECT_EQ(size, 10);
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_EQ(b.GetFileFormat(), 0);
    EXPECT_EQ(b.CreateHBitmap(), nullptr);

    const fs::path cut = Dir() / "cut.png";
    ASSERT_TRUE(Write(cut, Marked(64, 64), FILE_PNG, 24, 6));
    // Half the file keeps the PNG signature, so the load gets past recognising the format, while
    // the junk file has no signature at all.
    Truncate(cut, 0.5);
    std::ofstream(Dir() / "junk.png") << "junk";
    // With the slash this makes 261 characters, one more than the 260 of MAX_PATH.
    const std::u16string tooLong = u"/" + std::u16string(260, u'x');
    for (const std::u16string& path : { U16(cut), U16(Dir() / "junk.png"), U16(Dir() / "missing.png"), tooLong }) {
        EXPECT_FALSE(b.LoadFile(path.c_str(), 0));
        EXPECT_FALSE(b.IsAllocated());
        EXPECT_FALSE(b.LoadFileAsThumbnail(path.c_str(), nullptr, 1, 10, 10, 0, 0, 0, 0));
    }
    EXPECT_FALSE(b.LoadFromMemory(nullptr, 5, 0, 0));
}

TEST_F(GdiplusBitmapTest, DrawPaintsIntoADC)
{
    CZPGdiplusBitmap b;
    ASSERT_TRUE(b.Attach(Picture()));
    Bitmap target(40, 20, PixelFormat32bppARGB);
    {
        Graphics g(&target);
        HDC dc = g.GetHDC();
        // The whole picture is doubled into 40 x 20, so blue begins at x = 20.
        const RECT dest { 0, 0, 40, 20 };
        EXPECT_TRUE(b.Draw(dc, nullptr, nullptr, &dest, nullptr, 1024));
        // Rectangles hold left, top, right and bottom, so this is the blue half, 10 x 10, drawn
        // doubled over the red left half of the target.
        const RECT source { 10, 0, 20, 10 };
        const RECT half { 0, 0, 20, 20 };
        EXPECT_TRUE(b.Draw(dc, &source, nullptr, &half, nullptr, 512));
        // GDI+ keeps the Graphics object busy while its DC is out, so the DC goes back before the
        // target's pixels are read.
        g.ReleaseHDC(dc);
    }
    EXPECT_EQ(PixelOf(&target, 5, 10), 0x0000C8u); // the right half drawn over the left
    // Untouched by the second draw: x = 35 and x = 25 come from source columns 17 and 12, both in
    // the blue half.
    EXPECT_EQ(PixelOf(&target, 35, 10), 0x0000C8u);
    EXPECT_EQ(PixelOf(&target, 25, 10), 0x0000C8u);
    CZPGdiplusBitmap empty;
    const RECT dest { 0, 0, 1, 1 };
    // Without an image Draw has to report failure, even with a valid rectangle.
    EXPECT_FALSE(empty.Draw(nullptr, nullptr, nullptr, &dest, nullptr, 0));
}

// A storage of named in-memory streams that remembers how it was asked and whether every
// stream it handed out was released.
class MemoryStorage : public IStorage {
public:
    // Holds its own copy of the bytes but only a reference to the storage's counter, so a stream
    // must not outlive the storage that opened it.
    class Stream : public IStream {
    public:
        Stream(const std::vector<uint8_t>& bytes, int& open)
            : m_bytes(bytes)
            , m_open(open)
        {
            ++m_open;
        }
        HRESULT QueryInterface(REFIID, void** object) override
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return ++m_count; }
        ULONG Release() override
        {
            // The count is kept in a local because no member may be read after delete this.
            const ULONG count = --m_count;
            if (count == 0) {
                --m_open;
                delete this;
            }
            return count;
        }
        HRESULT Read(void* buffer, ULONG size, ULONG* read) override
        {
            // m_pos never passes the end, so the subtraction cannot wrap. A request for 64 bytes
            // from a 40-byte stream gives 40 and S_FALSE, and the next one gives 0 and S_FALSE.
            const size_t n = std::min<size_t>(size, m_bytes.size() - m_pos);
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (n > 0)
                std::memcpy(buffer, m_bytes.data() + m_pos, n);
            m_pos += n;
            if (read)
                *read = ULONG(n);
            return n < size ? S_FALSE : S_OK;
        }
        HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

    private:
        std::vector<uint8_t> m_bytes;
        size_t m_pos { 0 };
        // A new stream already carries the reference of whoever opened it, so one Release deletes
        // it.
        ULONG m_count { 1 };
        int& m_open;
    };

    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The storage is a local variable of the test, so references are not counted and Release never
    // deletes it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT OpenStream(const WCHAR* name, void*, DWORD mode, DWORD, IStream** stream) override
    {
        // Recorded before the lookup, so requests for missing names are kept too.
        modes.push_back(mode);
        *stream = nullptr;
        auto it = streams.find(name);
        if (it == streams.end())
            return STG_E_FILENOTFOUND;
        *stream = new Stream(it->second, open);
        return S_OK;
    }

    std::map<std::u16string, std::vector<uint8_t>> streams;
    std::vector<DWORD> modes;
    // Streams handed out and not yet released; it must be 0 again after every load, failed ones
    // included.
    int open { 0 };
};

TEST_F(GdiplusBitmapTest, LoadsFromANamedStreamOfAStorage)
{
    const fs::path file = Dir() / "s.png";
    {
        CZPGdiplusBitmap saver;
        ASSERT_TRUE(saver.Attach(Picture()));
        ASSERT_TRUE(saver.SaveFileDefault(U16(file).c_str(), zpformat::kPng));
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});

    MemoryStorage storage;
    storage.streams[u"Picture"] = png;
    // The signature and header chunk of a PNG take 33 bytes, so 40 bytes announce the picture's
    // size but hold no complete pixel data.
    storage.streams[u"Cut"] = std::vector<uint8_t>(png.begin(), png.begin() + 40);
    storage.streams[u"Empty"] = {};

    CZPGdiplusBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStorage(&storage, u"Picture"));
    EXPECT_TRUE(bitmap.IsAllocated());
    EXPECT_EQ(bitmap.GetWidth(), 20);
    EXPECT_EQ(PixelOf(bitmap.GetImage(), 3, 2), 0x00DC00u);
    EXPECT_EQ(PixelOf(bitmap.GetImage(), 15, 9), 0x0000C8u);
    ASSERT_EQ(storage.modes.size(), 1u);
    EXPECT_EQ(storage.modes[0], DWORD(0x10)); // read, exclusive
    EXPECT_EQ(storage.open, 0);

    // A missing, cut or empty stream fails and leaves no image, not the earlier one.
    for (const char16_t* name : { u"Missing", u"Cut", u"Empty" }) {
        // Loaded again on each turn, so that the failing load has an earlier image to clear.
        ASSERT_TRUE(bitmap.LoadFromStorage(&storage, u"Picture"));
        EXPECT_FALSE(bitmap.LoadFromStorage(&storage, name));
        EXPECT_FALSE(bitmap.IsAllocated());
        EXPECT_EQ(bitmap.GetWidth(), 0);
        EXPECT_EQ(storage.open, 0);
    }
    EXPECT_FALSE(bitmap.LoadFromStorage(nullptr, u"Picture"));
}

TEST_F(GdiplusBitmapTest, LoadsABitmapResourceByItsId)
{
    const fs::path file = Dir() / "r.png";
    {
        CZPGdiplusBitmap saver;
        ASSERT_TRUE(saver.Attach(Picture()));
        ASSERT_TRUE(saver.SaveFileDefault(U16(file).c_str(), zpformat::kPng));
    }
    std::ifstream in(file, std::ios::binary);
    // Static, because the lambda captures nothing and the resource source hands out pointers to
    // these vectors. The cut copy is made from png, so png has to be filled first.
    static std::vector<uint8_t> png;
    png.assign(std::istreambuf_iterator<char>(in), {});
    static const std::vector<uint8_t> cut(png.begin(), png.begin() + 40);
    win32::SetResourceSource([](HMODULE, const std::u16string& type, const std::u16string& name) {
        // Type 2 is the standard bitmap resource type, and numeric types and names arrive as text
        // with a leading #. The cast gives both return statements the same type, which a bare
        // nullptr would not.
        if (type != u"#2")
            return static_cast<const std::vector<uint8_t>*>(nullptr);
        return name == u"#101" ? &png : name == u"#102" ? &cut : nullptr;
    });

    CZPGdiplusBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromResource(nullptr, 101));
    EXPECT_EQ(bitmap.GetWidth(), 20);
    EXPECT_EQ(PixelOf(bitmap.GetImage(), 3, 2), 0x00DC00u);
    // Only the id's low 16 bits count, as resource ids are words.
    ASSERT_TRUE(bitmap.LoadFromResource(nullptr, 0x10000 + 101));
    // A cut or missing resource fails and leaves no image, not the earlier one.
    for (int id : { 102, 103 }) {
        ASSERT_TRUE(bitmap.LoadFromResource(nullptr, 101));
        EXPECT_FALSE(bitmap.LoadFromResource(nullptr, id)) << id;
        EXPECT_FALSE(bitmap.IsAllocated());
    }
    // The source is global, so it is cleared for the tests that follow; an id that loaded before
    // must now fail.
    win32::SetResourceSource({});
    EXPECT_FALSE(bitmap.LoadFromResource(nullptr, 101));
}

} // namespace
