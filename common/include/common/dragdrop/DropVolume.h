#pragma once

// Whether two paths lie on one file system, the way drops choose between moving and copying.

#include <string>

namespace common {

enum class VolumeMatch {
    Same,
    Different,
    Unknown, // one of the paths is gone or unreadable
};

// Compares the device ids of the folder a drop lands in and of a dragged item (either
// separator). The folder's link is followed; a dragged link is moved or copied as itself.
VolumeMatch CompareVolumes(const std::u16string& targetFolder, const std::u16string& dragged);

} // namespace common
