/*
 * Runs the drive listing against a made-up device tree and mount table, so results do not depend
 * on the machine. SetUp writes both under the temporary root and redirects the library to them,
 * and TearDown clears the redirection with empty paths. The tests then compare the volume records,
 * the blank-separated drive strings and the single-path USB check built on the same data.
 */
#include "common/files/DriveList.h"

#include "TempEnv.h"

#include <gtest/gtest.h>

using namespace common;

namespace fs = std::filesystem;
using glimmora::test::WriteFile;

namespace {

class DriveList : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        fs::path sys = root() / "sys";
        // sda: a fixed disk with one partition; sdb: a removable stick; nvme0n1 whole-disk.
        WriteFile(sys / "devices/sda/removable", "0\n");
        // A partition has no removable file of its own here, so the flag for sda1 or sdb1 has to
        // come from the disk directory above it.
        WriteFile(sys / "devices/sda/sda1/partition", "1\n");
        WriteFile(sys / "devices/sdb/removable", "1\n");
        WriteFile(sys / "devices/sdb/sdb1/partition", "1\n");
        WriteFile(sys / "devices/nvme0n1/removable", "0\n");
        fs::create_directories(sys / "class/block");
        // Link targets are relative to class/block, so ../../devices leads back to sys/devices.
        fs::create_directory_symlink("../../devices/sda/sda1", sys / "class/block/sda1");
        fs::create_directory_symlink("../../devices/sdb/sdb1", sys / "class/block/sdb1");
        fs::create_directory_symlink("../../devices/nvme0n1", sys / "class/block/nvme0n1");
        // The last entries are the hard cases: \040 is an octal blank, 8:1 appears again with
        // /var/lib as its root, which marks a bind mount, and one line lacks the fields.
        WriteFile(root() / "mountinfo",
            "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "23 22 0:5 / /proc rw - proc proc rw\n"
            "24 22 0:20 / /tmp rw - tmpfs tmpfs rw\n"
            "25 22 259:0 / /home rw master:2 - ext4 /dev/nvme0n1 rw\n"
            "26 22 8:17 / /media/u/MY\\040STICK rw,nosuid shared:9 - vfat /dev/sdb1 rw\n"
            "27 22 8:1 /var/lib /srv rw - ext4 /dev/sda1 rw\n"
            "broken line\n");
        glimmora::detail::SetDriveSourcesForTests(root() / "mountinfo", sys);
    }
    void TearDown() override { glimmora::detail::SetDriveSourcesForTests({}, {}); }
};

TEST_F(DriveList, MountedBlockDevicesAreTheDrives)
{
    auto volumes = GetMountedVolumes();
    ASSERT_EQ(volumes.size(), 3u) << "pseudo file systems and bind mounts are no drives";
    EXPECT_EQ(volumes[0].root, u"/");
    EXPECT_FALSE(volumes[0].removable);
    EXPECT_EQ(volumes[1].root, u"/home");
    EXPECT_FALSE(volumes[1].removable);
    EXPECT_EQ(volumes[2].root, u"/media/u/MY STICK");
    EXPECT_EQ(volumes[2].device, u"/dev/sdb1");
    EXPECT_TRUE(volumes[2].removable);

    // A blank follows each root, including the last, so a root that contains a blank cannot be
    // split back out of this string.
    WCHAR list[MAX_PATH];
    EXPECT_TRUE(GetDriveList(list));
    EXPECT_EQ(std::u16string(list), u"/ /home /media/u/MY STICK ");
    EXPECT_TRUE(GetUsbDriveList(list));
    EXPECT_EQ(std::u16string(list), u"/media/u/MY STICK ");
}

TEST_F(DriveList, UsbDriveTestComparesWholeMountPoints)
{
    struct Case {
        LPCWSTR root;
        BOOL expected;
    };
    const Case cases[] = {
        { u"/media/u/MY STICK", TRUE },
        { u"/media/u/my stick", FALSE },
        { u"/media/u/MY", FALSE }, // a blank in the name does not split it
        { u"/", FALSE },
        { nullptr, FALSE },
    };
    for (auto& c : cases)
        EXPECT_EQ(IsUsbDrive(c.root), c.expected)
            << (c.root ? std::string(c.root, c.root + std::char_traits<char16_t>::length(c.root)) : "null");
}

TEST_F(DriveList, NoMountTableNoDrives)
{
    glimmora::detail::SetDriveSourcesForTests(root() / "missing", root() / "sys");
    // The buffer starts non-empty, so the check below proves that a failed call still writes an
    // empty string.
    WCHAR list[MAX_PATH] { u'x' };
    EXPECT_FALSE(GetDriveList(list));
    EXPECT_EQ(list[0], 0);
    EXPECT_FALSE(GetUsbDriveList(list));
}

} // namespace
