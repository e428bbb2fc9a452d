/*
 * Checks the cache record classes in both directions against bytes built by the helpers: Write has
 * to reproduce them exactly, and Read has to return the fields and the number of bytes consumed,
 * or 0 when it rejects the input. Thumbnail records come first, including old kinds and damaged
 * input, then folder and appendix records, and last the handling of the path field. Totals come
 * from the 548-byte header plus the payload, which is where figures such as 605 and 1616
 * originate.
 */
#include "content/thumbcache/ThumbCacheRecords.h"

#include "ThumbCacheBytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace content;

namespace {

using namespace thumbcache_test;

TEST(ThumbCacheRecords, ThumbnailWritesTheDocumentedLayoutAndReadsItBack)
{
    const std::vector<uint8_t> image = Pattern(37, 3);
    // The constructor is given a full path, but the record keeps only the file name, so the
    // expected header below holds "a.jpg".
    CThumbnailDataObj record(u"C:\\Photos\\a.jpg", image.data(), static_cast<int32_t>(image.size()));
    record.SetKey(2003);
    record.SetSourceTime(0x11223344u, 0x01D5AABBu);
    record.SetSourceBits(24);
    record.SetInfo1(4000);
    record.SetInfo2(3000);
    record.SetOrientationFlag(kThumbOrientationApplied);
    record.SetUserValue(3);
    // The payload is the 20-byte info block plus 37 image bytes, 57 in all; with the 548-byte
    // header the record comes to 605.
    EXPECT_EQ(record.GetPayloadLength(), 37 + 20);
    EXPECT_EQ(record.RecordTotalSize(), 37 + 568);

    Header h;
    h.key = 2003;
    h.sourceLow = 0x11223344u;
    h.sourceHigh = 0x01D5AABBu;
    h.path = u"a.jpg";
    // The braces follow the field order of ThumbInfo: bits, width, height, orientation, user.
    // Info1 is thus expected in the width slot and Info2 in the height slot.
    const Bytes golden = ThumbnailBytes(h, { 24, 4000, 3000, 1, 3 }, image);
    ASSERT_EQ(golden.data.size(), 37u + 568u);

    std::vector<uint8_t> written(record.RecordTotalSize());
    EXPECT_EQ(record.Write(written.data()), 605);
    EXPECT_EQ(written, golden.data);

    CThumbnailDataObj read;
    EXPECT_FALSE(read.IsRead());
    EXPECT_EQ(read.Read(golden.data.data(), golden.data.size()), 605);
    EXPECT_TRUE(read.IsRead());
    EXPECT_EQ(read.GetPath(), u"a.jpg");
    EXPECT_EQ(read.GetKey(), 2003);
    EXPECT_EQ(read.GetSourceTime().dwLowDateTime, 0x11223344u);
    EXPECT_EQ(read.GetSourceTime().dwHighDateTime, 0x01D5AABBu);
    EXPECT_EQ(read.GetSourceBits(), 24);
    EXPECT_EQ(read.GetInfo1(), 4000);
    EXPECT_EQ(read.GetInfo2(), 3000);
    EXPECT_EQ(read.GetOrientationFlag(), 1);
    EXPECT_EQ(read.GetUserValue(), 3);
    ASSERT_EQ(read.GetImageByteCount(), 37);
    EXPECT_EQ(std::vector<uint8_t>(read.GetImageBytes(), read.GetImageBytes() + 37), image);
}

// Nothing is set after construction, so the comparison with a default Header and ThumbInfo pins
// every initial value: key, times and info fields are zero and only the user value is 1.
TEST(ThumbCacheRecords, NewThumbnailHasUserValueOneAndOnlyKindSeven)
{
    const std::vector<uint8_t> image = Pattern(4, 0);
    CThumbnailDataObj record(u"b.png", image.data(), 4);
    Header h;
    h.path = u"b.png";
    std::vector<uint8_t> written(record.RecordTotalSize());
    record.Write(written.data());
    EXPECT_EQ(written, ThumbnailBytes(h, {}, image).data);

    // The data pointer is valid here; the zero length alone makes the constructor skip the path as
    // well as the image.
    CThumbnailDataObj empty(u"c.jpg", image.data(), 0);
    EXPECT_EQ(empty.GetPayloadLength(), 0) << "a length of 0 leaves the record empty";
    EXPECT_EQ(empty.GetPath(), u"");
    EXPECT_EQ(empty.GetKind(), 7u);
}

// Old records carry the image alone; the upgrade must keep every byte of it.
TEST(ThumbCacheRecords, LegacyThumbnailIsUpgradedWithAllItsImageBytes)
{
    // Kinds 1 and 2 have no info block, so their payload of 100 is all image. Read has to report
    // the stored size, 548 + 100 = 648, because the next record starts there, while writing the
    // upgraded record takes 668 with the 20 added bytes.
    for (uint32_t kind : { 1u, 2u }) {
        const std::vector<uint8_t> image = Pattern(100, static_cast<uint8_t>(kind));
        Header h;
        h.key = 9;
        h.kind = kind;
        h.payloadLength = 100;
        h.path = u"C:\\Photos\\a.jpg";
        h.sourceLow = 77;
        Bytes legacy = HeaderBytes(h);
        legacy.Raw(image);

        CThumbnailDataObj record;
        EXPECT_EQ(record.Read(legacy.data.data(), legacy.data.size()), 648) << "consumes the record as stored";
        EXPECT_EQ(record.GetKind(), 7u);
        EXPECT_EQ(record.GetPath(), u"a.jpg");
        EXPECT_EQ(record.GetUserValue(), 1);
        // The four values are combined with OR, so the result is 0 only if each of them is 0.
        EXPECT_EQ(record.GetSourceBits() | record.GetInfo1() | record.GetInfo2() | record.GetOrientationFlag(), 0);
        ASSERT_EQ(record.GetImageByteCount(), 100);
        EXPECT_EQ(std::vector<uint8_t>(record.GetImageBytes(), record.GetImageBytes() + 100), image);

        std::vector<uint8_t> written(record.RecordTotalSize());
        ASSERT_EQ(record.Write(written.data()), 668);
        // Key 9 and source time 77 are carried over from the old header, which shows that the
        // upgrade changes only kind, path and payload length.
        Header upgraded = h;
        upgraded.kind = 7;
        upgraded.path = u"a.jpg";
        EXPECT_EQ(written, ThumbnailBytes(upgraded, {}, image).data) << "kind " << kind;
    }
}

// Each buffer is exactly as long as the bytes given, so the sanitizer sees any read past it.
TEST(ThumbCacheRecords, DamagedThumbnailRecordsAreRejectedWithoutReadingPastThem)
{
    const std::vector<uint8_t> image = Pattern(30, 1);
    Header h;
    h.path = u"x.jpg";
    const Bytes good = ThumbnailBytes(h, {}, image);

    // Read returns 0 for every case, but the extent differs. It is nonzero when the declared
    // length fits the buffer, even if the content is unusable: kind 8 with length 50 still spans
    // 548 + 50 = 598 bytes.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t extent; // what StoredRecordExtent makes of it
    };
    // Replaces only the length and kind in the header and leaves the 50 payload bytes as they are,
    // 20 of info and 30 of image. A declared length of 50 is therefore exact and 51 runs one byte
    // past the end.
    auto withLength = [&](int32_t length, uint32_t kind = 7) {
        Header d = h;
        d.kind = kind;
        d.payloadLength = length;
        Bytes b = HeaderBytes(d);
        b.Raw(std::vector<uint8_t>(good.data.begin() + 548, good.data.end()));
        return b.data;
    };
    const std::vector<Case> cases {
        { "header cut short", std::vector<uint8_t>(good.data.begin(), good.data.begin() + 547), 0 },
        { "image cut short", std::vector<uint8_t>(good.data.begin(), good.data.end() - 1), 0 },
        { "length past the end", withLength(51), 0 },
        { "huge length", withLength(INT32_MAX), 0 },
        { "negative length", withLength(-20), 0 },
        { "shorter than the thumbnail header", withLength(19), 548 + 19 },
        { "thumbnail header without image bytes", withLength(20), 548 + 20 },
        { "old kind without image bytes", withLength(0, 1), 548 },
        { "unknown kind", withLength(50, 5), 598 },
        { "newer kind", withLength(50, 8), 598 },
    };
    for (const Case& c : cases) {
        auto buffer = std::make_unique<uint8_t[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), buffer.get());
        CThumbnailDataObj record;
        EXPECT_EQ(record.Read(buffer.get(), c.bytes.size()), 0) << c.name;
        EXPECT_EQ(StoredRecordExtent(buffer.get(), c.bytes.size()), c.extent) << c.name;
    }
    CThumbnailDataObj record;
    // The size claims 1000 bytes, so the pointer itself has to be checked before anything is read.
    EXPECT_EQ(record.Read(nullptr, 1000), 0);
    EXPECT_FALSE(record.IsRead()) << "a null buffer leaves the record unread";

    // Image bytes up to the limit read; one more is damage, whatever the buffer holds.
    for (const int32_t imageBytes : { kThumbImageMaxBytes, kThumbImageMaxBytes + 1 }) {
        Header big = h;
        big.payloadLength = kThumbInfoSize + imageBytes;
        Bytes b = HeaderBytes(big);
        // The buffer really holds the full declared payload, so the second round can fail only
        // because of the size limit and not because bytes are missing.
        b.Raw(std::vector<uint8_t>(static_cast<size_t>(kThumbInfoSize + imageBytes), 0));
        CThumbnailDataObj read;
        const int64_t expected = imageBytes <= kThumbImageMaxBytes ? 548 + kThumbInfoSize + imageBytes : 0;
        EXPECT_EQ(read.Read(b.data.data(), b.data.size()), expected) << imageBytes;
    }
}

// The path is kept whole here, unlike in a thumbnail record. The valid field is expected to be 1
// although the test never sets it, so it is part of a new record's initial state.
TEST(ThumbCacheRecords, FolderRecordLayoutAndKinds)
{
    CFolderDataObj record;
    record.SetPath(u"/home/u/Pictures");
    record.SetLargeCount(3);
    record.SetLargeBytes(-5); // stored sign-extended
    record.SetSmallCount(4);
    record.SetSmallBytes(123456);
    record.SetLargeFile(u"/d/cache/zp_cache_1_L.dat");
    record.SetSmallFile(u"/d/cache/zp_cache_1_S.dat");
    Header h;
    h.path = u"/home/u/Pictures";
    const Bytes golden
        = FolderBytes(h, { 1, 3, -5, 4, 123456, u"/d/cache/zp_cache_1_L.dat", u"/d/cache/zp_cache_1_S.dat" });
    ASSERT_EQ(golden.data.size(), 1616u);
    std::vector<uint8_t> written(1616);
    EXPECT_EQ(record.Write(written.data()), 1616);
    EXPECT_EQ(written, golden.data);

    struct Case {
        uint32_t kind;
        int32_t payloadLength;
        int64_t expected;
    };
    // Kinds 6 and 7 share one layout and both read, while kind 8 is refused. A length of 1069 is
    // one more than the full payload and -1 is negative, so both are refused too.
    for (const Case& c : { Case { 6, 1068, 1616 }, Case { 7, 1068, 1616 }, Case { 8, 1068, 0 }, Case { 7, 1069, 0 },
             Case { 7, -1, 0 } }) {
        Bytes bytes = golden;
        Header d = h;
        d.kind = c.kind;
        d.payloadLength = c.payloadLength;
        const Bytes header = HeaderBytes(d);
        // Overwrites only the first 548 bytes; the payload stays intact, so a rejection must come
        // from the header fields.
        std::copy(header.data.begin(), header.data.end(), bytes.data.begin());
        CFolderDataObj read;
        EXPECT_EQ(read.Read(bytes.data.data(), bytes.data.size()), c.expected) << c.kind << " " << c.payloadLength;
    }
    CFolderDataObj cut;
    EXPECT_EQ(cut.Read(golden.data.data(), 1615), 0) << "a record cut short is not read";
}

// A payload length of 8 covers just valid and the large count. The 999, 888 and both names are
// still in the buffer but must be ignored, and Read nevertheless consumes the fixed 1616 bytes.
TEST(ThumbCacheRecords, ShortFolderPayloadKeepsInitialValuesForTheRest)
{
    Header h;
    h.path = u"/p";
    Bytes bytes = FolderBytes(h, { 1, 3, 999, 4, 888, u"/l", u"/s" });
    Header shorter = h;
    shorter.payloadLength = 8; // valid and large count only
    const Bytes header = HeaderBytes(shorter);
    std::copy(header.data.begin(), header.data.end(), bytes.data.begin());

    CFolderDataObj record;
    EXPECT_EQ(record.Read(bytes.data.data(), bytes.data.size()), 1616);
    EXPECT_EQ(record.GetLargeCount(), 3);
    EXPECT_EQ(record.GetLargeBytes(), 0);
    EXPECT_EQ(record.GetSmallCount(), 0);
    EXPECT_EQ(record.GetLargeFile(), u"");
    std::vector<uint8_t> written(1616);
    // Writing restores the full length of 1068 and puts zeros where the short payload had no say,
    // so the leftover bytes do not reappear.
    record.Write(written.data());
    EXPECT_EQ(written, FolderBytes(h, { 1, 3, 0, 0, 0, u"", u"" }).data);
}

TEST(ThumbCacheRecords, AppendixLayoutAndKinds)
{
    CAppendixDataObj record;
    record.SetKey(100);
    record.SetPath(u"/d/zp_cache.idx");
    record.SetFolderCount(2);
    record.SetThumbCount(40);
    // This total is larger than 32 bits can hold, so the comparison would fail if the field were
    // written or read with only four bytes.
    record.SetTotalBytes(5000000000LL);
    const Bytes golden = AppendixBytes(u"/d/zp_cache.idx", 2, 40, 5000000000LL);
    ASSERT_EQ(golden.data.size(), 564u);
    std::vector<uint8_t> written(564);
    EXPECT_EQ(record.Write(written.data()), 564);
    EXPECT_EQ(written, golden.data);

    CAppendixDataObj read;
    EXPECT_EQ(read.Read(golden.data.data(), 564), 564);
    EXPECT_EQ(read.GetThumbCount(), 40);
    EXPECT_EQ(read.GetTotalBytes(), 5000000000LL);
    // The last argument makes this a kind 6 record. Folder records accept that kind, appendix
    // records do not.
    const Bytes old = AppendixBytes(u"/d/zp_cache.idx", 2, 40, 1, 6);
    EXPECT_EQ(read.Read(old.data.data(), 564), 0) << "only kind 7";
    EXPECT_EQ(read.Read(golden.data.data(), 563), 0);
}

// The path field has 260 units and the last is kept for the null, so 259 characters is the longest
// path that survives. Lengths 258, 259, 260 and 300 check both sides of that limit.
TEST(ThumbCacheRecords, PathsAreCutToTheField)
{
    IDataObj record;
    const std::u16string longPath(300, u'p');
    record.SetPath(longPath);
    EXPECT_EQ(record.GetPath(), longPath.substr(0, 259));
    std::vector<uint8_t> written(548);
    record.Write(written.data());
    // The path starts at offset 28, after seven 4-byte fields. Unit 259 is at 28 + 518 = 546, so
    // these are the last two bytes of the header.
    EXPECT_EQ(written[28 + 259 * 2], 0);
    EXPECT_EQ(written[28 + 259 * 2 + 1], 0);
    // 259 characters fit whole; the 260th is cut for the terminating null.
    record.SetPath(longPath.substr(0, 259));
    EXPECT_EQ(record.GetPath(), longPath.substr(0, 259));
    record.SetPath(longPath.substr(0, 260));
    EXPECT_EQ(record.GetPath(), longPath.substr(0, 259));
    record.SetPath(longPath.substr(0, 258));
    EXPECT_EQ(record.GetPath(), longPath.substr(0, 258));

    record.SetFileName(u"plain.jpg");
    EXPECT_EQ(record.GetPath(), u"plain.jpg");
    // SetFileName keeps what follows the last separator, and a name without one is kept whole.
    // SetPath does not strip anything.
    record.SetFileName(u"C:\\a\\b\\c.jpg");
    EXPECT_EQ(record.GetPath(), u"c.jpg");
    // The buffer still holds the long run of p from the first write. After "ab" takes 4 bytes,
    // offset 32 reads 0 only if Write clears the remainder of the field.
    record.SetPath(u"ab");
    EXPECT_EQ(written.size(), 548u);
    record.Write(written.data());
    EXPECT_EQ(written[28 + 4], 0) << "the rest of the field is zero-filled again";
    EXPECT_EQ(record.RecordTotalSize(), 548);
}

} // namespace
