/*
 * Finds PNG icons by name in theme folders and draws them through GDI+. A lookup turns a name and
 * a pixel size into a file path by walking data directories, themes and size folders, and keeps
 * the answer until the directories or themes are set anew. Drawing runs that lookup first, then
 * takes the decoded image from a second cache keyed by path, which the setters leave alone. Each
 * cache has its own mutex, and the two are not held together.
 */
#include "shell/IconTheme.h"

#include "gdiplus.h"
#include "winutf.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <tuple>

namespace shell {

namespace {

namespace fs = std::filesystem;

struct ThemeState {
    // Guards the fields below. FindThemedIcon holds it through the disk search too, so a second
    // lookup waits and then finds the stored answer.
    std::mutex lock;
    // While this is empty, each uncached lookup works out the default directories from the
    // environment.
    std::vector<std::string> directories;
    // The order is the priority: a file in an earlier theme wins even when a later theme has a
    // closer size.
    std::vector<std::string> themes { "Adwaita", "hicolor" };
    // name, size -> path (empty: looked for, not found)
    std::map<std::pair<std::string, int>, std::string> found;
};

ThemeState& State()
{
    static ThemeState state;
    return state;
}

// The user's folder comes before the shared ones. With just HOME=/home/me set, the result is
// /home/me/.local/share/icons, /usr/local/share/icons and /usr/share/icons.
std::vector<std::string> DefaultDirectories()
{
    std::vector<std::string> dirs;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        dirs.push_back(std::string(data) + "/icons");
    else if (const char* home = std::getenv("HOME"); home && *home)
        dirs.push_back(std::string(home) + "/.local/share/icons");
    const char* list = std::getenv("XDG_DATA_DIRS");
    std::stringstream paths(list && *list ? list : "/usr/local/share:/usr/share");
    std::string dir;
    while (std::getline(paths, dir, ':')) {
        // An empty piece, as in "/a::/b", would otherwise become "/icons" at the root of the file
        // system.
        if (!dir.empty())
            dirs.push_back(dir + "/icons");
    }
    return dirs;
}

// The sizes a theme folder offers as "<n>x<n>" folders, each with the files found there.
std::string FindInTheme(
    const std::vector<std::string>& roots, const std::string& theme, const std::string& name, int size)
{
    std::error_code error;
    // (distance class, distance) -> file: exact, then larger, then smaller.
    std::map<std::pair<int, int>, std::string> candidates;
    // Files from all roots are pooled before one is chosen, so a better size in a later root beats
    // a worse one in an earlier root.
    for (const std::string& root : roots) {
        const fs::path base = fs::path(root) / theme;
        if (!fs::is_directory(base, error))
            continue;
        for (const auto& sizeDir : fs::directory_iterator(base, error)) {
            const std::string label = sizeDir.path().filename().string();
            const size_t x = label.find('x');
            // Skips folders without a size, such as "scalable", and scaled ones such as "48x48@2".
            if (x == std::string::npos || x == 0 || label.find('@') != std::string::npos)
                continue;
            const int width = std::atoi(label.substr(0, x).c_str());
            // Both halves must be the same text, so "48x32" is passed over.
            if (width <= 0 || label.substr(0, x) != label.substr(x + 1))
                continue;
            for (const auto& context : fs::directory_iterator(sizeDir.path(), error)) {
                const fs::path file = context.path() / (name + ".png");
                if (!fs::is_regular_file(file, error))
                    continue;
                // For size 32 with folders 24, 48 and 64 the keys are (2, 8), (1, 16) and (1, 32).
                // The map sorts (1, 16) first, so the 48 file is taken and scaled down.
                const int rank = width == size ? 0 : width > size ? 1 : 2;
                // emplace keeps the file already stored under an equal key, so on a tie the
                // earlier root wins.
                candidates.emplace(std::make_pair(rank, std::abs(width - size)), file.string());
            }
        }
    }
    return candidates.empty() ? std::string() : candidates.begin()->second;
}

std::string GenericOf(const std::string& name)
{
    // "audio-mpeg" gives "audio-x-generic". A name without a dash, or one that is already generic,
    // gives an empty string, which the caller skips.
    const size_t dash = name.find('-');
    if (dash == std::string::npos || name.compare(dash, std::string::npos, "-x-generic") == 0)
        return {};
    return name.substr(0, dash) + "-x-generic";
}

} // namespace

std::string FindThemedIcon(const std::string& name, int size)
{
    if (name.empty() || size <= 0)
        return {};
    ThemeState& state = State();
    std::lock_guard guard(state.lock);
    const auto key = std::make_pair(name, size);
    if (const auto it = state.found.find(key); it != state.found.end())
        return it->second;
    const std::vector<std::string> roots = state.directories.empty() ? DefaultDirectories() : state.directories;
    std::string path;
    // The exact name is tried in all themes before the generic one gets a turn.
    for (const std::string& candidate : { name, GenericOf(name) }) {
        if (candidate.empty())
            continue;
        for (const std::string& theme : state.themes) {
            path = FindInTheme(roots, theme, candidate, size);
            if (!path.empty())
                break;
        }
        if (!path.empty())
            break;
    }
    // A miss is stored as well, so an icon installed later stays unseen until one of the setters
    // clears the map.
    state.found.emplace(key, path);
    return path;
}

namespace {

// Decoded icon files, kept for the process: lists draw the same few icons over and over.
Gdiplus::Image* IconImage(const std::string& path)
{
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<Gdiplus::Image>> images;
    std::lock_guard guard(lock);
    // Entries are not erased, and a loaded image is not replaced, so the returned pointer stays
    // valid after the lock is gone. A failed load leaves a null entry and is tried again at the
    // next call.
    auto& image = images[path];
    if (!image) {
        const std::u16string wide = win32::FromUtf8(path);
        image.reset(Gdiplus::Image::FromFile(wide.c_str()));
        if (image && image->GetLastStatus() != Gdiplus::Ok)
            image.reset();
    }
    return image.get();
}

} // namespace

BOOL DrawThemedIcon(HDC dc, const std::string& name, int x, int y, int size)
{
    const std::string path = FindThemedIcon(name, size);
    Gdiplus::Image* image = path.empty() ? nullptr : IconImage(path);
    if (!image)
        return FALSE;
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    return graphics.DrawImage(image, x, y, size, size) == Gdiplus::Ok;
}

void SetIconThemeDirectories(std::vector<std::string> directories)
{
    ThemeState& state = State();
    std::lock_guard guard(state.lock);
    state.directories = std::move(directories);
    // The stored paths and misses were found under the old directories.
    state.found.clear();
}

void SetIconThemes(std::vector<std::string> themes)
{
    ThemeState& state = State();
    std::lock_guard guard(state.lock);
    state.themes = themes.empty() ? std::vector<std::string> { "Adwaita", "hicolor" } : std::move(themes);
    state.found.clear();
}

} // namespace shell
