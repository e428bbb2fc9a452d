/*
 * Unpacks a zip into a fresh directory beside the installation and swaps the two by renames, so a
 * failed unpack leaves the installed files untouched. InstallArchive leads: Unpack walks the
 * entries, SafeEntryName vets each name before it is joined to the folder, and ExtractCurrent
 * writes one file. The swap starts only once the viewer program is found in the new tree.
 */
#include "upgrader/ArchiveInstall.h"

#include "upgrader/UpgraderLog.h"

#include <minizip/unzip.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace upgrader {
namespace {

constexpr char kViewerProgram[] = "KelvoViewer";
constexpr unsigned kUnixHostSystem = 3;

struct CloseZip {
    void operator()(unzFile z) const { unzClose(z); }
};
using Zip = std::unique_ptr<std::remove_pointer_t<unzFile>, CloseZip>;

// O_EXCL makes an entry that repeats an earlier name fail instead of overwriting it. A partial
// file may stay behind on failure; InstallArchive removes the whole tree.
bool ExtractCurrent(unzFile zip, const fs::path& target, mode_t mode)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    bool ok = fd >= 0;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        // Zero is the normal end of the entry and keeps ok true; a negative count is a read or
        // inflate error.
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        ok = write(fd, buffer.data(), size_t(n)) == n;
    }
    // Both closes stand left of the && so that they run even when ok is already false.
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    // A wrong CRC shows at the close.
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
    return ok;
}

int Unpack(const std::string& archive, const fs::path& folder)
{
    Zip zip(unzOpen64(archive.c_str()));
    if (!zip)
        return kInstallBadArchive;
    int result = unzGoToFirstFile(zip.get());
    while (result == UNZ_OK) {
        unz_file_info64 info {};
        char name[4096];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return kInstallBadArchive;
        const std::string entry(name);
        if (!SafeEntryName(entry))
            return kInstallBadArchive;
        // The high byte names the system that made the entry. Only for Unix do the upper 16 bits
        // of external_fa hold a file mode; other hosts give 0, which skips the type check and ends
        // as 0644.
        const unsigned host = info.version >> 8;
        const mode_t unixMode = host == kUnixHostSystem ? static_cast<mode_t>(info.external_fa >> 16) : 0;
        if (unixMode && !S_ISREG(unixMode) && !S_ISDIR(unixMode))
            return kInstallBadArchive; // links and devices are never unpacked
        const fs::path target = folder / entry;
        std::error_code error;
        if (entry.back() == '/') {
            fs::create_directories(target, error);
            if (error)
                return kInstallNoRoom;
        } else {
            // An archive need not list its directories, so the parents are made here.
            fs::create_directories(target.parent_path(), error);
            // Only the fact of being executable is kept: 0700 becomes 0755 and 0600 becomes 0644,
            // less the umask.
            const mode_t mode = (unixMode & 0111) ? 0755 : 0644;
            if (error || !ExtractCurrent(zip.get(), target, mode))
                return kInstallNoRoom;
        }
        result = unzGoToNextFile(zip.get());
    }
    return result == UNZ_END_OF_LIST_OF_FILE ? kInstallOk : kInstallBadArchive;
}

} // namespace

// Accepts relative names with forward slashes. "bin/" and "a/b" pass; "/a", "../a", "a/./b" and
// "a//b" do not.
bool SafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos
        || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == ".." || part == "." || (part.empty() && end != name.size() - 1 && end != name.size()))
            return false;
        start = end + 1;
    }
    return true;
}

int InstallArchive(const std::string& archive, const std::string& installDir)
{
    const fs::path installed = fs::path(installDir).lexically_normal();
    const fs::path parent = installed.parent_path();
    const std::string base = installed.filename().string();
    // Being a sibling keeps the later renames inside one parent directory. /opt/Kelvo gives
    // /opt/.Kelvo.update-XXXXXX.
    std::string pattern = (parent / ("." + base + ".update-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return kInstallNoRoom;
    const fs::path fresh = pattern;
    std::error_code error;
    int result = Unpack(archive, fresh);
    if (result == kInstallOk && !fs::is_regular_file(fresh / kViewerProgram, error))
        result = kInstallBadArchive;
    // mkdtemp creates the directory for its owner alone; other users must be able to run the
    // programs too.
    if (result == kInstallOk)
        fs::permissions(fresh, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                | fs::perms::others_read | fs::perms::others_exec, error);
    if (result != kInstallOk) {
        fs::remove_all(fresh, error);
        return result;
    }
    // The old tree gets the same six random characters. For "Kelvo" the offset is 5 + 9 = 14, the
    // length of ".Kelvo.update-".
    const fs::path old = parent / ("." + base + ".old-" + fresh.filename().string().substr(base.size() + 9));
    fs::rename(installed, old, error);
    if (error) {
        fs::remove_all(fresh, error);
        return kInstallSwapFailed;
    }
    // If this second rename fails, the old tree is moved back to its place.
    fs::rename(fresh, installed, error);
    if (error) {
        std::error_code back;
        fs::rename(old, installed, back);
        fs::remove_all(fresh, back);
        return kInstallSwapFailed;
    }
    fs::remove_all(old, error);
    WriteLog("\tinstalled into %s", installed.c_str());
    return kInstallOk;
}

} // namespace upgrader
