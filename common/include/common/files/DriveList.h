#pragma once

// The machine's drives. On Linux a drive is a mounted volume backed by a block device (its
// mount point is the "root"); a USB drive is one whose disk the kernel marks removable.

#include "wintypes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace common {

struct MountedVolume {
    std::u16string root; // the mount point
    std::u16string device; // "/dev/sdb1"
    bool removable { false };
};

// Mounted block-device volumes in mount order, each mount point once.
std::vector<MountedVolume> GetMountedVolumes();

// Every mount point followed by a blank into a buffer of MAX_PATH characters (entries that do
// not fit are left out); TRUE when there is one.
BOOL GetDriveList(LPWSTR list);
// The same for removable volumes only.
BOOL GetUsbDriveList(LPWSTR list);
// TRUE when the mount point is that of a removable volume (exact comparison: Linux paths
// have case).
BOOL IsUsbDrive(LPCWSTR root);

} // namespace common

namespace glimmora::detail {
// Where the mount table and the kernel's block devices are read; empty paths restore
// /proc/self/mountinfo and /sys.
void SetDriveSourcesForTests(const std::filesystem::path& mountinfo, const std::filesystem::path& sysRoot);
} // namespace glimmora::detail
