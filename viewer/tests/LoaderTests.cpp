/*
 * Runs the bitmap loaders for plain files, TIFF pages and archive entries on pictures the tests
 * build themselves, and checks the outcome, the size and sometimes the pixels. Inputs are written
 * to the fixture's temporary folder: saved JPEGs, a JPEG cut short, hand-assembled TIFFs, and zips
 * with empty or encrypted entries. Content objects come from folders that must be loaded before an
 * entry can be looked up, and MakeLoader picks the loader for an entry. Archive tests also check
 * that extraction leaves nothing behind, while the fitting rule is tested on plain numbers.
 */
#include "suitelists/BitmapLoaders.h"
#include "suitelists/CTifFolder.h"
#include "content/folders/CZPFolder.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/ContentManager.h"
#include "core/app/ViewerStartup.h"
#include "ViewerTestSupport.h"
#include "ZipWriter.h"
#include "ltfil.h"
#include "ltkrn.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace viewer;

using namespace content;

using namespace suitelists;

namespace {

using namespace viewertest;
namespace fs = std::filesystem;

// The cache manager's thumbnail request: a 100 × 100 box on white, resampled.
ThumbnailOptions CellThumbnail(LPCWSTR path, bool autoRotate)
{
    // Archive tests pass a null path, since there the picture comes from the content entry; plain
    // file tests pass a path and a null content.
    ThumbnailOptions options;
    options.path = path;
    options.width = 100;
    options.height = 100;
    options.background = 0xFFFFFF;
    options.resample = 1;
    options.autoRotate = autoRotate;
    options.embeddedFirst = true;
    return options;
}

class LoaderTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LoadFormatSettings();
    }
    // An entry of the archive's top level, from its loaded listing (kept for the test: an entry
    // reads its path through its folder).
    CZPFolder::Holder ArchiveEntry(const fs::path& zip, const char16_t* name)
    {
        // Held in the fixture, so the folder outlives the returned entry. A second call replaces
        // it, so a test should use the entries of one archive at a time.
        m_archive = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(W(zip).c_str()));
        // An empty holder tells the caller that the folder could not be made; callers assert on it
        // before use.
        if (!m_archive)
            return {};
        int32_t hidden = 0;
        m_archive->Load(hidden);
        return m_archive->FindByNameRef(name);
    }
    // A real JPEG of the given size.
    std::string Jpeg(int width, int height)
    {
        CZPLeadBitmap bitmap;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(bitmap.CreateBlank(width, height, 24));
        const fs::path file = tempDir() / "made.jpg";
        EXPECT_TRUE(bitmap.SaveFile(W(file).c_str(), 10, 24, 80));
        // The bytes are returned and not the path, since the next call overwrites the same file.
        return glimmora::test::ReadFile(file);
    }
    // Names in the temporary folder that an extraction could have left.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tempDir())) {
            const std::string name = entry.path().filename().string();
            // True only for names that begin with the prefix, so the zips and pictures the tests
            // put here are not counted.
            if (name.rfind("kelvo", 0) == 0)
                names.push_back(name);
        }
        return names;
    }
    ContentManager m_contents;
    ContentRefPtr<CZPFolder> m_archive;
};

TEST_F(LoaderTest, AMultiPageTiffIsAFolderOfItsPagesInPageOrder)
{
    // The trailing backslash marks the path as a folder and is gone again in GetTifPath. The 12 is
    // the page count, and the 5 comes back as the low half of each page's write time.
    auto folder = ContentRefPtr<CTifFolder>::Adopt(new CTifFolder(nullptr, u"/pictures/scan.tif\\", 12, 5, 6));
    EXPECT_EQ(folder->GetKind(), kKindTifFolder);
    EXPECT_EQ(folder->GetTifPath(), u"/pictures/scan.tif");
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    folder->Sort(1, 0);
    ASSERT_EQ(folder->GetCount(), 12);
    for (int i = 0; i < 12; ++i) {
        auto page = folder->GetAt(i);
        // Names compare by number: as plain text "10" would come before "2".
        EXPECT_EQ(win32::ToUtf8(page->GetName()), std::to_string(i + 1));
        EXPECT_EQ(page->GetKind(), kKindTifPage);
        EXPECT_EQ(page->GetLastWriteTime().dwLowDateTime, 5u);
        EXPECT_EQ(page->GetParentFolder(), folder.Get());
    }
    auto third = folder->GetAt(2);
    // Pages count from 1, so index 2 is page 3.
    EXPECT_EQ(CLoadBitmapTifFile::PageOf(third.Get()), 3);
    EXPECT_EQ(CLoadBitmapTifFile::FileOf(third.Get()), u"/pictures/scan.tif");
    EXPECT_NE(dynamic_cast<CLoadBitmapTifFile*>(MakeLoader(third.Get(), u"").get()), nullptr);
}

// A JPEG cut off half-way gets a thumbnail of the rows it holds, the rest grey, where a file
// icon stood before.
TEST_F(LoaderTest, APhotoCutShortGetsAThumbnailOfWhatItHolds)
{
    // Red with noise, so that the data runs evenly down the rows and a cut keeps the top ones;
    // no embedded thumbnail to fall back on.
    LTBITMAP red;
    ASSERT_EQ(LtCreateBitmap(&red, TYPE_CONV, 320, 240, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    // A fixed seed gives the same noise, and so the same cut, on each run; the unsigned
    // multiplication wraps by design.
    uint32_t seed = 3;
    for (size_t i = 0; i < red.Size; ++i) {
        seed = seed * 1103515245u + 12345u;
        // In BGR order each third byte is red. The shift leaves 0 to 15, so red lies in 200 to 215
        // and the others in 30 to 45, and nothing overflows a byte. A row is 960 bytes, a multiple
        // of 3 and of 4, so the pattern stays in step from row to row.
        red.Data[i] = uint8_t((i % 3 == 2 ? 200 : 30) + (seed >> 28));
    }
    std::vector<uint8_t> whole;
    ASSERT_EQ(LtSaveMemory(&red, whole, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    LtFreeBitmap(&red);
    const fs::path cut = tempDir() / "cut.jpg";
    // Half of the bytes, which the even noise turns into roughly the upper half of the rows.
    glimmora::test::WriteFile(cut, std::string(whole.begin(), whole.begin() + long(whole.size() / 2)));

    CLoadBitmapFile loader;
    auto thumb = std::make_shared<CZPLeadBitmap>();
    const std::u16string path = W(cut);
    const ThumbnailResult result = loader.LoadThumbnail(nullptr, thumb, CellThumbnail(path.c_str(), true));
    ASSERT_EQ(result.outcome, LoadOutcome::Loaded);
    // Tells that an embedded thumbnail was looked for and not found, so the picture came from the
    // main image.
    EXPECT_TRUE(result.noEmbedded);
    ASSERT_EQ(thumb->GetWidth(), 100);
    // 320 × 240 in a box of 100 keeps its shape: 240 × 100 / 320 = 75.
    ASSERT_EQ(thumb->GetHeight(), 75);
    const LTBITMAP& pixels = *thumb->GetBitmap();
    ASSERT_GE(pixels.BitsPerPixel, 24);
    const int step = pixels.BitsPerPixel / 8;
    // Gives red, green, blue whatever order the bitmap stores, and steps by BytesPerLine because
    // rows may be padded.
    auto at = [&](int x, int y) {
        const uint8_t* p = pixels.Data + size_t(pixels.BytesPerLine) * y + size_t(x) * step;
        return pixels.Order == ORDER_RGB ? std::array<int, 3> { p[0], p[1], p[2] } : std::array<int, 3> { p[2], p[1], p[0] };
    };
    // The top rows as decoded: red.
    for (int x : { 5, 50, 95 }) {
        // Row 5 of 75 lies well inside the part that was kept; the limits are wide enough for JPEG
        // loss and resampling.
        const auto p = at(x, 5);
        EXPECT_GT(p[0], 150) << x;
        EXPECT_LT(p[1], 90) << x;
    }
    // The bottom rows the file no longer holds: grey, neither red nor white nor black.
    for (int x : { 5, 50, 95 }) {
        const auto p = at(x, 70);
        // Grey means that the three channels nearly agree; the range after it rules out black and
        // white.
        EXPECT_NEAR(p[0], p[1], 8) << x;
        EXPECT_NEAR(p[1], p[2], 8) << x;
        EXPECT_GT(p[1], 60) << x;
        EXPECT_LT(p[1], 200) << x;
    }
}

// An uncompressed TIFF in one strip, every pixel this colour: RGB at 8 or 16 bits a sample, or
// (palette) one 16-bit index a pixel into a colour map of 65536 entries, as GraphicsMagick writes.
std::string SolidTiff(int width, int height, int bits, bool palette, std::array<uint16_t, 3> rgb)
{
    std::string out;
    // Low byte first, to match the "II" mark written at the start.
    auto put16 = [&](uint32_t v) { out.push_back(char(v & 0xFF)), out.push_back(char(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    // Only entry 7 of the palette gets the colour and the rest stay black, so a wrongly read index
    // would show.
    const uint32_t samples = palette ? 1 : 3, index = 7;
    const uint32_t bytes = uint32_t(width) * height * samples * (bits / 8);
    const uint16_t entries = palette ? 11 : 10;
    // Header, directory, three bit depths, colour map, pixels, in this order. For RGB the
    // directory has 10 entries, so bitsAt = 8 + 2 + 120 + 4 = 134 and the data starts at 140; with
    // a palette it is 146, the map at 152 and the data at 393368. The entry count must match the
    // entry() calls below, or these offsets point to the wrong bytes.
    const uint32_t ifd = 8, bitsAt = ifd + 2 + entries * 12 + 4, mapAt = bitsAt + 6;
    const uint32_t dataAt = mapAt + (palette ? 3 * 65536 * 2 : 0);
    out += "II";
    put16(42);
    put32(ifd);
    put16(entries);
    // Twelve bytes an entry. Type 3 is a 16-bit value and 4 a 32-bit one; a short sits in the low
    // half of the value field, which in little-endian order comes first. TIFF wants the tags in
    // ascending order.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put16(tag), put16(type), put32(count), put32(value);
    };
    entry(256, 4, 1, uint32_t(width));
    entry(257, 4, 1, uint32_t(height));
    // One depth fits into the entry itself; three take 6 bytes, more than the 4 of the value
    // field, so the entry holds their offset.
    if (palette)
        entry(258, 3, 1, uint32_t(bits));
    else
        entry(258, 3, 3, bitsAt); // bits per sample, three of them, after the directory
    entry(259, 3, 1, 1); // no compression
    entry(262, 3, 1, palette ? 3 : 2);
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, samples);
    entry(278, 4, 1, uint32_t(height));
    entry(279, 4, 1, bytes);
    entry(284, 3, 1, 1); // samples interleaved
    if (palette)
        entry(320, 3, 3 * 65536, mapAt);
    // No further directory, so the file has one page.
    put32(0);
    // Written for palettes too, though no entry refers to them there, because mapAt counts these 6
    // bytes in both layouts.
    for (int i = 0; i < 3; ++i)
        put16(uint32_t(bits));
    // The map holds all reds, then all greens, then all blues. Multiplying by 257 spreads 8 bits
    // over 16: 200 becomes 51400 and 255 becomes 65535.
    if (palette)
        for (uint16_t c : rgb)
            for (uint32_t i = 0; i < 65536; ++i)
                put16(i == index ? uint32_t(c) * 257 : 0);
    for (int i = 0; i < width * height; ++i) {
        if (palette) {
            put16(index);
            continue;
        }
        for (uint16_t c : rgb) {
            if (bits == 16)
                put16(uint32_t(c) * 257);
            else
                out.push_back(char(c));
        }
    }
    return out;
}

// TIFFs of 16 bits a sample, and 16-bit palettes, get their thumbnail in the list like an 8-bit
// one, not the file's icon; upright or on their side, fitted into the box.
TEST_F(LoaderTest, DeepTiffsGetAThumbnailLikeOthers)
{
    struct Kind {
        int bits;
        bool palette;
    };
    for (Kind kind : { Kind { 8, false }, Kind { 16, false }, Kind { 16, true } }) {
        for (auto [width, height] : { std::pair { 500, 800 }, std::pair { 800, 500 } }) {
            SCOPED_TRACE(testing::Message() << kind.bits << " bits, palette " << kind.palette << ", " << width << "x"
                                            << height);
            const fs::path file = tempDir() / "deep.tif";
            glimmora::test::WriteFile(file, SolidTiff(width, height, kind.bits, kind.palette, { 200, 40, 30 }));
            CLoadBitmapFile loader;
            auto thumb = std::make_shared<CZPLeadBitmap>();
            const std::u16string path = W(file);
            ASSERT_TRUE(loader.LoadThumbnail(nullptr, thumb, CellThumbnail(path.c_str(), true)).Loaded());
            // The longer side fills the box and the other follows: 500 × 100 / 800 = 62.5, cut to
            // 62.
            EXPECT_EQ(thumb->GetWidth(), width > height ? 100 : 62);
            EXPECT_EQ(thumb->GetHeight(), width > height ? 62 : 100);
            const LTBITMAP& pixels = *thumb->GetBitmap();
            ASSERT_GE(pixels.BitsPerPixel, 24);
            // Pixel (20, 20) lies inside both shapes, whose shorter side is 62, and any pixel will
            // do because the picture has one colour.
            const uint8_t* p = pixels.Data + size_t(pixels.BytesPerLine) * 20 + size_t(20) * (pixels.BitsPerPixel / 8);
            const std::array<int, 3> at = pixels.Order == ORDER_RGB ? std::array<int, 3> { p[0], p[1], p[2] }
                                                                    : std::array<int, 3> { p[2], p[1], p[0] };
            EXPECT_NEAR(at[0], 200, 2);
            EXPECT_NEAR(at[1], 40, 2);
            EXPECT_NEAR(at[2], 30, 2);
        }
    }
}

// A camera's portrait stored on its side (EXIF orientation 6), with no thumbnail of its own,
// gets an upright thumbnail: the box holds the picture as shown.
TEST_F(LoaderTest, APhotoStoredOnItsSideGetsAnUprightThumbnail)
{
    LTBITMAP plain;
    ASSERT_EQ(LtCreateBitmap(&plain, TYPE_CONV, 320, 240, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    // One flat grey, so the turn can be seen only in the thumbnail's width and height.
    std::fill(plain.Data, plain.Data + plain.Size, uint8_t(128));
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(LtSaveMemory(&plain, jpeg, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    LtFreeBitmap(&plain);
    // APP1 "Exif": a little-endian TIFF header and one entry, orientation 6.
    const uint8_t exif[] = { 0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
        0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0 };
    // Goes in right after the two-byte start marker of the JPEG. The segment length 0x22 is 34: 2
    // for itself, 6 for the Exif mark, 8 for the TIFF header, 2 for the count, 12 for the entry
    // and 4 for the end. It is big-endian, as JPEG wants, while the TIFF part is little-endian.
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    const fs::path file = tempDir() / "side.jpg";
    glimmora::test::WriteFile(file, std::string(jpeg.begin(), jpeg.end()));
    for (int apply : { 1, 0 }) {
        CLoadBitmapFile loader;
        auto thumb = std::make_shared<CZPLeadBitmap>();
        const std::u16string path = W(file);
        ThumbnailOptions options = CellThumbnail(path.c_str(), true);
        options.autoRotate = apply != 0;
        ASSERT_TRUE(loader.LoadThumbnail(nullptr, thumb, options).Loaded());
        // Turned upright the picture is 240 × 320 and fits as 75 × 100; with the turn switched off
        // it stays 320 × 240 and fits as 100 × 75.
        EXPECT_EQ(thumb->GetWidth(), apply ? 75 : 100) << apply;
        EXPECT_EQ(thumb->GetHeight(), apply ? 100 : 75) << apply;
    }
}

TEST_F(LoaderTest, ArchiveEntriesDecodeThroughAPrivateFolderThatIsRemoved)
{
    const fs::path zip = tempDir() / "photos.zip";
    ziptest::WriteZip(zip, { { "dir/", "" }, { "dir/wide.jpg", Jpeg(100, 50) }, { "empty.jpg", "" } });
    // A folder inside the archive is addressed by the zip's path, a backslash and the inner name.
    auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath((W(zip) + u"\\dir").c_str()));
    ASSERT_TRUE(folder);
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    auto entry = folder->FindByNameRef(u"wide.jpg");
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->GetKind(), kKindArchivePhoto);
    auto loader = MakeLoader(entry.Get(), u"");
    ASSERT_NE(dynamic_cast<CLoadBitmapZipFile*>(loader.get()), nullptr);

    BitmapPtr full = std::make_shared<CZPLeadBitmap>();
    ASSERT_EQ(loader->LoadFull(entry.Get(), full, DecodeOptions { .autoRotate = 1 }), LoadOutcome::Loaded);
    EXPECT_EQ(full->GetWidth(), 100);
    // By the time the load returns, the extracted copy must be gone, although the bitmap is still
    // in use.
    EXPECT_TRUE(Leftovers().empty());
    // Archive thumbnails keep a small photo's size, as file thumbnails do, and shrink a larger one.
    BitmapPtr thumb = std::make_shared<CZPLeadBitmap>();
    ThumbnailOptions options = CellThumbnail(nullptr, true);
    options.width = options.height = 340;
    ASSERT_TRUE(loader->LoadThumbnail(entry.Get(), thumb, options).Loaded());
    // 100 × 50 is already inside the box of 340 and is not enlarged.
    EXPECT_EQ(thumb->GetWidth(), 100);
    EXPECT_EQ(thumb->GetHeight(), 50);
    BitmapPtr smaller = std::make_shared<CZPLeadBitmap>();
    options.width = options.height = 40;
    const ThumbnailResult result = loader->LoadThumbnail(entry.Get(), smaller, options);
    ASSERT_TRUE(result.Loaded());
    // Now the box is smaller than the picture: 100 × 50 shrinks to 40 × 20.
    EXPECT_EQ(smaller->GetWidth(), 40);
    EXPECT_EQ(smaller->GetHeight(), 20);
    EXPECT_FALSE(result.noEmbedded) << "an archive entry is never asked for an embedded thumbnail";
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(loader->IsReady(), 1);
    EXPECT_EQ(loader->NeedsReopen(entry.Get()), 0);
}

TEST_F(LoaderTest, AnEncryptedEntryNeedsItsPassword)
{
    const fs::path zip = tempDir() / "locked.zip";
    ziptest::WriteZip(zip, { { "secret.jpg", Jpeg(40, 30), false, 0, 0x3C8F'6000, "pw" } });
    const CZPFolder::Holder entry = ArchiveEntry(zip, u"secret.jpg");
    ASSERT_TRUE(entry);
    // The outcome named thumbnail is expected from the full load as well; decoded is what IsReady
    // returns after that load.
    struct Case {
        const char16_t* password;
        int decoded;
        LoadOutcome thumbnail;
    };
    // A missing and a wrong password give the same outcome, Locked, which sets them apart from a
    // damaged picture.
    for (const Case c : { Case { u"", 0, LoadOutcome::Locked }, Case { u"wrong", 0, LoadOutcome::Locked },
             Case { u"pw", 1, LoadOutcome::Loaded } }) {
        SCOPED_TRACE(win32::ToUtf8(c.password));
        // A new loader for each password, so a failed try cannot influence the next one.
        auto loader = MakeLoader(entry.Get(), c.password);
        BitmapPtr bitmap = std::make_shared<CZPLeadBitmap>();
        EXPECT_EQ(loader->LoadFull(entry.Get(), bitmap, DecodeOptions { .autoRotate = 1 }), c.thumbnail);
        EXPECT_EQ(loader->IsReady(), c.decoded);
        BitmapPtr thumb = std::make_shared<CZPLeadBitmap>();
        EXPECT_EQ(loader->LoadThumbnail(entry.Get(), thumb, CellThumbnail(nullptr, true)).outcome, c.thumbnail);
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(LoaderTest, AThumbnailLoadSaysWhyNothingCameOfIt)
{
    const fs::path zip = tempDir() / "photos.zip";
    ziptest::WriteZip(zip, { { "empty.jpg", "" }, { "fine.jpg", Jpeg(40, 30) } });
    // Keeps the entry alive while the table below holds a bare pointer to it.
    const CZPFolder::Holder empty = ArchiveEntry(zip, u"empty.jpg");
    ASSERT_TRUE(empty);
    // Named and kept for the whole test because the table stores only its c_str() pointer.
    const std::u16string missing = W(tempDir() / "missing.jpg");
    BitmapPtr bitmap = std::make_shared<CZPLeadBitmap>();
    struct Case {
        const char* what;
        std::unique_ptr<ILoadBitmap> loader;
        IZPContentBase* content;
        LPCWSTR path;
        LoadOutcome outcome;
    };
    // NothingToLoad stands for a missing input, DecodeFailed for an input that was given but
    // yields no picture.
    Case cases[] = {
        { "no file", std::make_unique<CLoadBitmapFile>(), nullptr, nullptr, LoadOutcome::NothingToLoad },
        { "a file that is not there", std::make_unique<CLoadBitmapFile>(), nullptr, missing.c_str(),
            LoadOutcome::DecodeFailed },
        { "no TIFF page", std::make_unique<CLoadBitmapTifFile>(), nullptr, nullptr, LoadOutcome::NothingToLoad },
        { "no archive entry", std::make_unique<CLoadBitmapZipFile>(u""), nullptr, nullptr,
            LoadOutcome::NothingToLoad },
        { "an empty archive entry", std::make_unique<CLoadBitmapZipFile>(u""), empty.Get(), nullptr,
            LoadOutcome::DecodeFailed },
    };
    for (Case& c : cases) {
        const ThumbnailResult result = c.loader->LoadThumbnail(c.content, bitmap, CellThumbnail(c.path, true));
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_FALSE(result.Loaded()) << c.what;
        // A failed load must not report a missing embedded thumbnail, since that would say
        // something about a picture that was never read.
        EXPECT_FALSE(result.noEmbedded) << c.what;
    }
    EXPECT_EQ(CLoadBitmapFile().LoadThumbnail(nullptr, nullptr, CellThumbnail(missing.c_str(), true)).outcome,
        LoadOutcome::NothingToLoad)
        << "no bitmap to load into";
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(LoaderTest, AFullLoadSaysWhyNothingCameOfIt)
{
    const fs::path dir = tempDir() / "photos";
    fs::create_directories(dir);
    glimmora::test::WriteFile(dir / "fine.jpg", Jpeg(40, 30));
    glimmora::test::WriteFile(dir / "broken.jpg", "not a picture at all");
    auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(W(dir).c_str()));
    ASSERT_TRUE(folder);
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    const CZPFolder::Holder fine = folder->FindByNameRef(u"fine.jpg");
    const CZPFolder::Holder broken = folder->FindByNameRef(u"broken.jpg");
    ASSERT_TRUE(fine && broken);
    ASSERT_EQ(fine->GetKind(), kKindPhoto);
    // Selects which of the three load methods a row runs.
    enum Call { Full, Fitted, Page };
    struct Case {
        const char* what;
        std::shared_ptr<ILoadBitmap> loader;
        Call call;
        IZPContentBase* content;
        int box; // the fitted load's box, square
        LoadOutcome outcome;
        int width; // of the picture loaded
    };
    // The loaders are shared by the rows, so loads that fail come before ones that must still
    // succeed.
    const auto file = std::make_shared<CLoadBitmapFile>();
    const auto tif = std::make_shared<CLoadBitmapTifFile>();
    const auto zip = std::make_shared<CLoadBitmapZipFile>(u"");
    // A loader also turns down content of the wrong kind: a folder, a plain photo given to the
    // page loader, or a page asked of a photo. A box of 0 sets no limit, so the 40 × 30 photo
    // keeps its width of 40, while a box of 20 halves it.
    const Case cases[] = {
        { "a photo", file, Full, fine.Get(), 0, LoadOutcome::Loaded, 40 },
        { "no content", file, Full, nullptr, 0, LoadOutcome::NothingToLoad, 0 },
        { "a folder", file, Full, folder.Get(), 0, LoadOutcome::NothingToLoad, 0 },
        { "not a picture", file, Full, broken.Get(), 0, LoadOutcome::DecodeFailed, 0 },
        { "fitted into a smaller box", file, Fitted, fine.Get(), 20, LoadOutcome::Loaded, 20 },
        { "fitted without a box", file, Fitted, fine.Get(), 0, LoadOutcome::Loaded, 40 },
        { "fitted, not a picture", file, Fitted, broken.Get(), 20, LoadOutcome::DecodeFailed, 0 },
        { "fitted, no content", file, Fitted, nullptr, 20, LoadOutcome::NothingToLoad, 0 },
        { "a page of a plain photo", file, Page, fine.Get(), 0, LoadOutcome::NothingToLoad, 0 },
        { "a photo to the page loader", tif, Full, fine.Get(), 0, LoadOutcome::NothingToLoad, 0 },
        { "no page", tif, Page, nullptr, 0, LoadOutcome::NothingToLoad, 0 },
        { "no archive entry", zip, Full, nullptr, 0, LoadOutcome::NothingToLoad, 0 },
        { "a page of an archive", zip, Page, fine.Get(), 0, LoadOutcome::NothingToLoad, 0 },
    };
    for (const Case& c : cases) {
        BitmapPtr bitmap = std::make_shared<CZPLeadBitmap>();
        DecodeOptions options;
        options.boxWidth = options.boxHeight = c.box;
        const LoadOutcome outcome = c.call == Full ? c.loader->LoadFull(c.content, bitmap, options)
            : c.call == Fitted                     ? c.loader->LoadFitted(c.content, bitmap, options)
                                                   : c.loader->LoadPage(c.content, bitmap, options);
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // Zero marks the rows that load nothing, where there is no width to compare.
        if (c.width)
            EXPECT_EQ(bitmap->GetWidth(), c.width) << c.what;
    }
    EXPECT_EQ(file->LoadFull(fine.Get(), nullptr, {}), LoadOutcome::NothingToLoad) << "no bitmap to load into";
    // Watched by a progress that lets it run, the photo's one page is decoded all the same.
    DecodeOptions watched;
    // A progress callback that returns 1 lets the decoding go on.
    watched.progress = [](IFileReadCBData*) { return 1; };
    BitmapPtr bitmap = std::make_shared<CZPLeadBitmap>();
    EXPECT_EQ(file->LoadFull(fine.Get(), bitmap, watched), LoadOutcome::Loaded);
    EXPECT_EQ(bitmap->GetWidth(), 40);
}

TEST(LoaderFit, ArchiveThumbnailsShrinkToTheBoxButNeverGrow)
{
    struct Case {
        int w, h, cx, cy;
    };
    // For 341 × 340 the height is 340 × 340 / 341 = 339.003, so 339. For 10 × 4000 the width would
    // be 0.85 and is expected as 1, so a very thin picture does not vanish.
    const Case cases[] = {
        { 100, 50, 100, 50 }, // smaller: kept, not a mosaic
        { 340, 340, 340, 340 }, // the box exactly
        { 341, 340, 340, 339 }, // one pixel over
        { 800, 400, 340, 170 },
        { 10, 4000, 1, 340 },
    };
    for (const Case& c : cases) {
        const SIZE size = FitArchiveThumbnail(c.w, c.h, 340, 340);
        EXPECT_EQ(size.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(size.cy, c.cy) << c.w << "x" << c.h;
    }
}

TEST(LoaderFactory, OnlyPictureKindsHaveALoader)
{
    // No content gives a null loader and not one that fails later, so callers have to check the
    // result before using it.
    EXPECT_EQ(MakeLoader(nullptr, u""), nullptr);
}

} // namespace
