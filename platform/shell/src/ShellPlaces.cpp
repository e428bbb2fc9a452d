/*
 * Builds the list of folders a desktop view starts from: the home folder, the user's XDG folders,
 * the file system root and the volumes mounted from disks. DesktopPlaces gathers them in that
 * order through one filter, which drops paths that are no directory or are already listed.
 * UserFolder and MountedVolumes read their text files anew on each call and keep no result. The
 * only state held here is the path of the mount table, guarded by a mutex so that it can be
 * changed while another thread lists volumes.
 */
#include "ShellPlaces.h"

#include "shlobj.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace shell {

namespace {

std::mutex g_mountLock;
std::string g_mountInfoPath = "/proc/self/mountinfo";

// mountinfo escapes blanks and backslashes as octal (\040).
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash counts as an escape when three octal digits follow: "/media/My\040Disk"
        // becomes "/media/My Disk". Otherwise it is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match at the start and nowhere else, so the rest of
    // the text is not scanned.
    return text.rfind(prefix, 0) == 0;
}

std::string ConfigHome()
{
    // A relative or empty value is ignored, as the XDG base directory rules ask.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    return HomeFolder() + "/.config";
}

} // namespace

void SetMountInfoPath(std::string path)
{
    std::lock_guard lock(g_mountLock);
    g_mountInfoPath = path.empty() ? "/proc/self/mountinfo" : std::move(path);
}

std::vector<Volume> MountedVolumes()
{
    std::string path;
    {
        // The lock covers just the copy of the path; the file is read without it.
        std::lock_guard lock(g_mountLock);
        path = g_mountInfoPath;
    }
    std::vector<Volume> volumes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        if (!(fields >> id >> parent >> device >> root >> mountPoint))
            continue;
        std::string word;
        // The number of optional fields varies, so words are skipped up to the lone "-".
        while (fields >> word && word != "-") { }
        std::string type, source;
        if (word != "-" || !(fields >> type >> source))
            continue;
        // Unescaped after the split, because a blank restored earlier would cut the mount point in
        // two.
        mountPoint = Unescape(mountPoint);
        // Volumes of disks the user mounted or plugged in; system mounts stay out.
        const bool removable = StartsWith(mountPoint, "/media/") || StartsWith(mountPoint, "/run/media/");
        const bool mounted = removable || StartsWith(mountPoint, "/mnt/");
        if (!mounted || !StartsWith(source, "/dev/"))
            continue;
        volumes.push_back({ mountPoint, fs::path(mountPoint).filename().string(), removable });
    }
    return volumes;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string UserFolder(const char* key, const char* fallback)
{
    const std::string home = HomeFolder();
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    const std::string wanted = std::string("XDG_") + key + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        if (!StartsWith(line, wanted.c_str()))
            continue;
        std::string value = line.substr(wanted.size());
        // A line XDG_PICTURES_DIR="$HOME/Bilder" with the home folder /home/u gives
        // /home/u/Bilder. A value that is still relative after this is passed over and the search
        // goes on.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (StartsWith(value, "$HOME"))
            value = home + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return fallback ? home + "/" + fallback : home;
}

std::vector<Place> DesktopPlaces()
{
    static constexpr struct {
        const char* key;
        const char* fallback;
    } kUserFolders[] = {
        { "DESKTOP", "Desktop" },
        { "DOCUMENTS", "Documents" },
        { "PICTURES", "Pictures" },
        { "MUSIC", "Music" },
        { "VIDEOS", "Videos" },
        { "DOWNLOAD", "Downloads" },
    };
    std::vector<Place> places;
    auto add = [&places](const std::string& path, std::string label, bool removable) {
        std::error_code ec;
        // The error_code overload turns a failed lookup into "not a directory" instead of an
        // exception.
        if (!fs::is_directory(path, ec))
            return;
        for (const auto& place : places) {
            if (place.path == path)
                return;
        }
        places.push_back({ path, std::move(label), removable });
    };
    const std::string home = HomeFolder();
    add(home, fs::path(home).filename().string(), false);
    for (const auto& folder : kUserFolders) {
        const std::string path = UserFolder(folder.key, folder.fallback);
        add(path, fs::path(path).filename().string(), false);
    }
    // The root path has no last component to serve as a label, so the label is given here.
    add("/", "/", false);
    for (const auto& volume : MountedVolumes())
        add(volume.mountPoint, volume.label, volume.removable);
    return places;
}

} // namespace shell
