#include "../src/CacheContent.h"

#include "content/folders/ContentRefPtr.h"

#include <gtest/gtest.h>

using namespace content;

using namespace suitelists::cache;

namespace {

// A photo in a folder and an archive entry are different classes: the loader records the size
// it decoded on each, and reads it back, through what each one is.
TEST(LoaderPhotoRecord, FolderPhotosAndArchiveEntriesKeepTheirDecodedSize)
{
    int32_t id = 0;
    auto photo = ContentRefPtr<CZPPhotoContent>::Adopt(new CZPPhotoContent(id, nullptr, nullptr, u"a.jpg"));
    auto entry = ContentRefPtr<CZPZipPhotoContent>::Adopt(new CZPZipPhotoContent(id, nullptr, u"b.jpg", nullptr));
    ASSERT_EQ(entry->GetKind(), kKindArchivePhoto);

    RecordImageInfo(photo.Get(), 640, 480, 24, 3);
    RecordImageInfo(entry.Get(), 320, 200, 8, 5);
    EXPECT_EQ(photo->GetImageWidth(), 640);
    EXPECT_EQ(photo->GetImageHeight(), 480);
    EXPECT_EQ(entry->GetImageWidth(), 320);
    EXPECT_EQ(entry->GetImageHeight(), 200);
    EXPECT_EQ(entry->GetBitsPerPixel(), 8);

    const PhotoRecord fromEntry(entry.Get());
    ASSERT_TRUE(fromEntry);
    EXPECT_EQ(fromEntry.file, nullptr);
    EXPECT_EQ(fromEntry.Width(), 320);
    EXPECT_EQ(fromEntry.Height(), 200);
    EXPECT_EQ(fromEntry.Value(), 5);
    const PhotoRecord fromPhoto(photo.Get());
    ASSERT_TRUE(fromPhoto);
    EXPECT_EQ(fromPhoto.archive, nullptr);
    EXPECT_EQ(fromPhoto.Width(), 640);

    EXPECT_FALSE(PhotoRecord(nullptr)) << "nothing to record on";
    EXPECT_EQ(PhotoRecord(nullptr).Width(), -1);
    EXPECT_TRUE(IsPictureContent(entry.Get()));
    EXPECT_FALSE(IsFolderContent(entry.Get()));
}

} // namespace
