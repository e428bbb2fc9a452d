/*
 * Reads the kernel's mount table and lists the mounts of block devices, marking those whose disk
 * sysfs flags as removable. GetMountedVolumes does the parsing and feeds the other queries: Fill
 * joins the roots into a caller's buffer, and IsUsbDrive looks for an exact root. Nothing is
 * cached, so a call sees the mounts of that moment. The two source paths are shared state under
 * g_sourcesLock, and SetDriveSourcesForTests can swap them.
 */
#include "common/files/DriveList.h"

#include "winutf.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace common {

namespace {

std::mutex g_sourcesLock;
fs::path g_mountinfo = "/proc/self/mountinfo";
fs::path g_sysRoot = "/sys";

// mountinfo writes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The bound lets an escape end the string exactly, while a shorter tail is copied as it
        // stands. \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))
            && std::isdigit(static_cast<unsigned char>(s[i + 2]))
            && std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool Removable(const fs::path& sysRoot, const std::string& device)
{
    std::string name = fs::path(device).filename().string();
    std::error_code ec;
    // Resolving the link gives the real device folder, where a partition lies inside its disk:
    // .../sdb/sdb1 leads up to .../sdb, which holds the flag. A device without an entry here
    // counts as not removable.
    fs::path node = fs::canonical(sysRoot / "class" / "block" / name, ec);
    if (ec)
        return false;
    fs::path disk = fs::exists(node / "partition", ec) ? node.parent_path() : node;
    std::ifstream in(disk / "removable");
    int flag = 0;
    return (in >> flag) && flag == 1;
}

BOOL Fill(LPWSTR list, bool removableOnly)
{
    if (!list)
        return FALSE;
    list[0] = 0;
    size_t used = 0;
    bool any = false;
    for (auto& v : GetMountedVolumes()) {
        if (removableOnly && !v.removable)
            continue;
        // The 1 is the blank after the root, and >= keeps room for the terminator. With MAX_PATH
        // at 260 and an empty list, 258 characters fit and 259 are skipped; a later, shorter root
        // may still fit.
        if (used + v.root.size() + 1 >= MAX_PATH)
            continue; // a cut root would name another place
        std::copy(v.root.begin(), v.root.end(), list + used);
        used += v.root.size();
        list[used++] = u' ';
        list[used] = 0;
        any = true;
    }
    return any;
}

} // namespace

std::vector<MountedVolume> GetMountedVolumes()
{
    fs::path mountinfo, sysRoot;
    {
        // The paths are copied so that the files are read without holding the lock.
        std::lock_guard lock(g_sourcesLock);
        mountinfo = g_mountinfo;
        sysRoot = g_sysRoot;
    }
    std::vector<MountedVolume> out;
    std::set<std::string> seen;
    std::ifstream in(mountinfo);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional fields] - type source options
        std::istringstream fields(line);
        std::string id, parent, majmin, root, mountPoint, options, field;
        if (!(fields >> id >> parent >> majmin >> root >> mountPoint >> options))
            continue;
        // The number of optional fields varies, so the lone "-" is the fixed point from which type
        // and source are read.
        while (fields >> field && field != "-") { }
        std::string type, source;
        if (field != "-" || !(fields >> type >> source))
            continue;
        source = Unescape(source);
        if (source.rfind("/dev/", 0) != 0 || root != "/")
            continue; // pseudo file systems and bind mounts of sub-folders
        mountPoint = Unescape(mountPoint);
        if (!seen.insert(mountPoint).second)
            continue;
        out.push_back({ win32::FromUtf8(mountPoint), win32::FromUtf8(source), Removable(sysRoot, source) });
    }
    return out;
}

BOOL GetDriveList(LPWSTR list)
{
    return Fill(list, false);
}

BOOL GetUsbDriveList(LPWSTR list)
{
    return Fill(list, true);
}

BOOL IsUsbDrive(LPCWSTR root)
{
    if (!root)
        return FALSE;
    std::u16string_view wanted(root);
    for (auto& v : GetMountedVolumes())
        if (v.removable && v.root == wanted)
            return TRUE;
    return FALSE;
}

} // namespace common

namespace glimmora::detail {
using namespace common;

void SetDriveSourcesForTests(const fs::path& mountinfo, const fs::path& sysRoot)
{
    std::lock_guard lock(g_sourcesLock);
    g_mountinfo = mountinfo.empty() ? fs::path("/proc/self/mountinfo") : mountinfo;
    g_sysRoot = sysRoot.empty() ? fs::path("/sys") : sysRoot;
}

} // namespace glimmora::detail
