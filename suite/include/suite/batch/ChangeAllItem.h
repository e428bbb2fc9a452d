#pragma once

// One photo of a change-all batch and the options the format page chose. The pages write the
// new name and target size into the items; the worker reads them when the batch runs.

#include "content/folders/ContentRefPtr.h"
#include "content/folders/IZPContentBase.h"

#include <cstdint>
#include <string>

namespace suite {

// The longest path the batch writes, in UTF-16 units (the limit its stored files keep).
inline constexpr int kChangeAllMaxPath = 260;

struct ChangeAllItem {
    std::u16string path;
    std::u16string newName;
    // Creation date in local time.
    int32_t year { 0 };
    int32_t month { 0 };
    int32_t day { 0 };
    int32_t targetWidth { 0 };
    int32_t targetHeight { 0 };
    content::ContentRefPtr<content::IZPContentBase> content;
};

enum DuplicateMode : int32_t {
    kDuplicateAsk = 0,
    kDuplicateOverwrite = 1,
    kDuplicateSkip = 2,
};

inline constexpr char16_t kKeepExtension[] = u"DoNotChange";

struct ChangeFormatOptions {
    int32_t deleteSource { 0 };
    // The image library's format id; 0 keeps each photo's format.
    int32_t formatId { 0 };
    // JPEG only: 2 best .. 255 worst; 0 for other formats.
    int32_t qualityFactor { 0 };
    int32_t bitsPerPixel { 24 };
    int32_t duplicateMode { kDuplicateAsk };
    std::u16string extension { kKeepExtension };
    // Always ends in "/".
    std::u16string destinationFolder;
};

} // namespace suite
