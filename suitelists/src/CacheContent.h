#pragma once

// How the thumbnail loader reads and sets the pictures of content objects: the loader's
// worker and its thumbnail maker both use these.

#include "content/archive/CZPZipFolder.h"
#include "content/bitmap/BitmapPtr.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"

#include <cstdint>

namespace suitelists::cache {

inline bool IsPictureContent(content::IZPContentBase* item)
{
    const int kind = item ? item->GetKind() : -1;
    return kind == content::kKindPhoto || kind == content::kKindArchivePhoto || kind == content::kKindTifPage;
}

inline bool IsFolderContent(content::IZPContentBase* item)
{
    const int kind = item ? item->GetKind() : -1;
    return kind == content::kKindFolder || kind == content::kKindArchive;
}

// `size` 0 is the small thumbnail, 1 the large one.
inline void SetThumbnailOn(content::IZPContentBase* item, const content::BitmapPtr& bitmap, int size, int state)
{
    int32_t large = size;
    int32_t ignored = 0;
    int32_t value = state;
    item->SetThumbnail(bitmap, large, ignored, value);
}

inline bool HasThumbnailOf(content::IZPContentBase* item, int size)
{
    int32_t large = size;
    return item->HasThumbnail(large);
}

inline void ReleaseThumbnailOf(content::IZPContentBase* item, int size)
{
    int32_t large = size;
    item->ReleaseThumbnail(large);
}

// Photos in folders, TIFF pages and archive entries each keep their image size, but an archive
// entry is not a CZPPhotoContent: each is reached as what it is.
struct PhotoRecord {
    content::CZPPhotoContent* file { nullptr };
    content::CZPZipPhotoContent* archive { nullptr };

    explicit PhotoRecord(content::IZPContentBase* item)
    {
        const int kind = item ? item->GetKind() : -1;
        if (kind == content::kKindPhoto || kind == content::kKindTifPage)
            file = dynamic_cast<content::CZPPhotoContent*>(item);
        else if (kind == content::kKindArchivePhoto)
            archive = dynamic_cast<content::CZPZipPhotoContent*>(item);
    }
    explicit operator bool() const { return file || archive; }
    int Width() const { return file ? file->GetImageWidth() : archive ? archive->GetImageWidth() : -1; }
    int Height() const { return file ? file->GetImageHeight() : archive ? archive->GetImageHeight() : -1; }
    int Value() const { return file ? file->GetImageValue() : archive ? archive->GetImageValue() : 1; }
};

inline void RecordImageInfo(content::IZPContentBase* item, int width, int height, int bits, int value)
{
    const PhotoRecord photo(item);
    if (photo.file) {
        int32_t w = width;
        int32_t h = height;
        int32_t b = bits;
        photo.file->SetImageInfo(w, h, b, value);
    } else if (photo.archive) {
        photo.archive->SetImageInfo(width, height, bits, value);
    }
}

} // namespace suitelists::cache
