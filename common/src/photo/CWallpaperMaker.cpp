/*
 * Saves a picture as a bitmap file, records its placement in the registry and asks the running
 * desktop to show it through that desktop's own command-line tool. The setters lead to
 * ApplyWallpaper, which writes the file first because HandToDesktop passes on only its path.
 * Commands go through the runner given to the constructor, with the signature of
 * RunDesktopCommand, and exit status 0 counts as success. The previews take a separate way: they
 * draw into a memory bitmap, lend it to a callback and delete it afterwards, leaving the wallpaper
 * file and the registry alone.
 */
#include "common/photo/CWallpaperMaker.h"

#include "common/files/AppFolders.h"
#include "common/text/AppText.h"
#include "common/registry/CRegistry.h"

#include "fileapi.h"
#include "ltdis.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "wingdi.h"
#include "winreg.h"
#include "winuser.h"
#include "gdi/DibInfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace common {

namespace {

constexpr const char16_t* kWallpaperFileName = u"Glimmora 바탕화면.bmp";
constexpr const char16_t* kDesktopKey = u"Control Panel\\Desktop";
constexpr uint32_t kWallpaperResizeFlags = SIZE_BICUBIC; // 4
// The limit holds for one command, not for the whole series that a desktop may need.
constexpr int kCommandTimeoutMs = 15000;

struct StyleValues {
    const char16_t* wallpaperStyle;
    const char16_t* tileWallpaper;
    const char* pictureOptions; // GNOME, Cinnamon and MATE
    int xfceStyle;
};

// The row number is the style number, so the order of the rows must not change.
constexpr StyleValues kStyles[] = {
    { u"2", u"0", "stretched", 3 }, // stretch
    { u"0", u"1", "wallpaper", 2 }, // tile
    { u"0", u"0", "centered", 1 }, // centre
};

// Returns null for a style outside the table, and callers must check for it; HandToDesktop then
// changes the picture and leaves its placement as it was.
const StyleValues* StyleOf(int style)
{
    return style >= 0 && style < int(std::size(kStyles)) ? &kStyles[style] : nullptr;
}

// Splits command output into lines, trimming carriage returns and spaces at the end and dropping
// blank lines. A last line without a newline is kept, so "a \r\n\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The length test comes first, because the subtraction would wrap around for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A 32-bit top-down DIB section of the given size selected into a new memory DC.
struct Canvas {
    HDC dc { nullptr };
    HBITMAP bitmap { nullptr };
    HGDIOBJ old { nullptr };

    // A failing step leaves the later members null. Ok() reports that, and the destructor releases
    // whatever was made.
    Canvas(int width, int height)
    {
        BITMAPINFO info = gdi::TopDownDibInfo(width, height);
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (bitmap)
            old = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        // The old bitmap goes back first, since GDI does not delete a bitmap that is still
        // selected into a DC.
        if (dc && old)
            SelectObject(dc, old);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool Ok() const { return dc && bitmap && old; }
    // Lets go of the bitmap: unselected, so that another DC may take it.
    void Unselect()
    {
        // Clearing old keeps the destructor from selecting it a second time. The canvas still owns
        // the bitmap and deletes it at the end of its scope.
        if (dc && old) {
            SelectObject(dc, old);
            old = nullptr;
        }
    }
};

} // namespace

// Runs a program found through PATH and returns its exit status, or -1 if it could not be started,
// ran out of time or was ended by a signal. Once the program has started, output receives whatever
// was read, even when the result is -1.
int RunDesktopCommand(const std::vector<std::string>& argv, std::string* output)
{
    if (argv.empty())
        return -1;
    int pipeFds[2] = { -1, -1 };
    // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 makes on its
    // standard output does not inherit the flag and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn call, so nothing is
    // copied.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would never see the end of the output
    // and each command would last until the timeout.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return -1;
    }
    // Read until the program closes its output, within the time limit.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandTimeoutMs);
    bool timedOut = false;
    for (;;) {
        // The time left is worked out anew in each round, so neither signals nor output arriving
        // in small pieces can push the deadline back.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p { pipeFds[0], POLLIN, 0 };
        const int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means that the time ran out; a negative result is a poll error, which ends the
        // reading without killing the program.
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char chunk[4096];
        const ssize_t n = read(pipeFds[0], chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(chunk, size_t(n));
    }
    close(pipeFds[0]);
    // The kill must come before the wait, which has no time limit of its own.
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    // A killed program is waited for as well, so that no zombie process stays behind.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (output)
        *output = std::move(text);
    if (timedOut || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Goes through the colon-separated list in lower case and takes the first entry it knows:
// "ubuntu:GNOME" skips "ubuntu" and yields Gnome. An unset variable, or a list with no known name,
// yields None.
DesktopKind DetectDesktop()
{
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    if (!value)
        return DesktopKind::None;
    struct Name {
        const char* name;
        DesktopKind kind;
    };
    constexpr Name kNames[] = {
        { "gnome", DesktopKind::Gnome },
        { "unity", DesktopKind::Gnome },
        { "budgie", DesktopKind::Gnome },
        { "pantheon", DesktopKind::Gnome },
        { "x-cinnamon", DesktopKind::Cinnamon },
        { "cinnamon", DesktopKind::Cinnamon },
        { "mate", DesktopKind::Mate },
        { "kde", DesktopKind::Kde },
        { "xfce", DesktopKind::Xfce },
    };
    std::string list(value);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        std::transform(
            entry.begin(), entry.end(), entry.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        for (const Name& n : kNames)
            if (entry == n.name)
                return n.kind;
        // After the last entry end equals the list's size, so this step moves start past it and
        // ends the loop.
        start = end + 1;
    }
    return DesktopKind::None;
}

CWallpaperMaker::CWallpaperMaker(DesktopCommandRunner runner)
    : m_run(std::move(runner))
{
}

std::u16string CWallpaperMaker::GetWallpaperFilePath()
{
    const std::u16string folder = GetUserDataFolder();
    if (folder.empty())
        return {};
    // No separator is added here, so the folder text has to end with one.
    return folder + kWallpaperFileName;
}

// Loads a picture as 24-bit BGR and turns it upright. The caller's bitmap is assigned only after
// every step has worked, so a failure leaves it as it was.
BOOL CWallpaperMaker::LoadWallpaperImage(const WCHAR* path, LTBITMAP* image, int noRotation)
{
    if (!path || !*path || !image)
        return FALSE;
    LTLOADOPTIONS options;
    LtGetDefaultLoadOptions(&options);
    if (noRotation)
        options.Flags |= ELO_IGNORE_ORIENTATION;
    LTBITMAP loaded;
    if (LtLoadFile(path, &loaded, 24, ORDER_BGR, &options, nullptr) != LT_SUCCESS || !LtIsAllocated(&loaded))
        return FALSE;
    // The kit turns the stored pixels upright by the orientation the bitmap carries.
    if (LtApplyOrientation(&loaded) != LT_SUCCESS)
        return FALSE;
    *image = std::move(loaded);
    return TRUE;
}

// Returns 1 or -1, never 0, so callers must compare the value instead of testing it as a boolean.
int CWallpaperMaker::SetWallpaperFromFile(const WCHAR* path, int style, int noRotation)
{
    LTBITMAP image;
    if (!LoadWallpaperImage(path, &image, noRotation))
        return -1;
    const BOOL applied = ApplyWallpaper(&image, TRUE, style);
    LtFreeBitmap(&image);
    return applied ? 1 : -1;
}

int CWallpaperMaker::SetWallpaperFromBitmap(const LTBITMAP* image, int style)
{
    return ApplyWallpaper(image, TRUE, style) ? 1 : -1;
}

// Each call writes to the same file name, replacing the previous wallpaper. The registry values
// are written before the desktop is asked, so they stay even if that last step fails.
BOOL CWallpaperMaker::ApplyWallpaper(const LTBITMAP* image, BOOL setRegistry, int style)
{
    if (!image || !LtIsAllocated(image))
        return FALSE;
    const std::u16string file = GetWallpaperFilePath();
    if (file.empty() || LtSaveFile(file.c_str(), image, FILE_BMP, 24, 0, nullptr) != LT_SUCCESS)
        return FALSE;
    if (setRegistry) {
        const StyleValues* values = StyleOf(style);
        CRegistry registry(HKEY_CURRENT_USER);
        registry.WriteString(kDesktopKey, u"WallpaperStyle", values ? values->wallpaperStyle : u"");
        registry.WriteString(kDesktopKey, u"TileWallpaper", values ? values->tileWallpaper : u"");
    }
    return HandToDesktop(DetectDesktop(), file, style);
}

// Gives the saved file to one desktop. Without a runner only None succeeds, as it needs no
// command. In the other cases a failed set command keeps the later ones from running, and the
// result is FALSE although earlier settings may already have changed.
BOOL CWallpaperMaker::HandToDesktop(DesktopKind desktop, const std::u16string& file, int style)
{
    if (!m_run)
        return desktop == DesktopKind::None;
    const std::string path = EncodeUtf8(file);
    const std::string uri = win32::FileUri(path);
    const StyleValues* values = StyleOf(style);
    auto run = [this](const std::vector<std::string>& argv) { return m_run(argv, nullptr) == 0; };
    bool ok = true;
    switch (desktop) {
    case DesktopKind::None: return TRUE;
    case DesktopKind::Gnome: {
        const std::string schema = "org.gnome.desktop.background";
        // The dark-style picture exists from GNOME 42 on; older versions lack the key.
        std::string listed;
        // A failed listing is not an error; it only means that the dark key is left out.
        const bool listedOk = m_run({ "gsettings", "list-keys", schema }, &listed) == 0;
        const std::vector<std::string> keys = Lines(listed);
        const bool hasDark = listedOk && std::find(keys.begin(), keys.end(), "picture-uri-dark") != keys.end();
        ok = run({ "gsettings", "set", schema, "picture-uri", uri });
        if (ok && hasDark)
            ok = run({ "gsettings", "set", schema, "picture-uri-dark", uri });
        if (ok && values)
            ok = run({ "gsettings", "set", schema, "picture-options", values->pictureOptions });
        break;
    }
    case DesktopKind::Cinnamon: {
        const std::string schema = "org.cinnamon.desktop.background";
        ok = run({ "gsettings", "set", schema, "picture-uri", uri });
        if (ok && values)
            ok = run({ "gsettings", "set", schema, "picture-options", values->pictureOptions });
        break;
    }
    case DesktopKind::Mate: {
        const std::string schema = "org.mate.background";
        // The MATE key takes a plain path, where the GNOME and Cinnamon keys take a file URI.
        ok = run({ "gsettings", "set", schema, "picture-filename", path });
        if (ok && values)
            ok = run({ "gsettings", "set", schema, "picture-options", values->pictureOptions });
        break;
    }
    case DesktopKind::Kde:
        // Plasma's tool sets the picture only; its positioning stays the user's.
        ok = run({ "plasma-apply-wallpaperimage", path });
        break;
    case DesktopKind::Xfce: {
        // Every monitor and workspace has its own backdrop properties.
        std::string listed;
        if (m_run({ "xfconf-query", "-c", "xfce4-desktop", "-l" }, &listed) != 0)
            return FALSE;
        const std::vector<std::string> properties = Lines(listed);
        int images = 0;
        // After a failure the loop goes on, but ok keeps further commands from being started.
        for (const std::string& property : properties) {
            if (!EndsWith(property, "/last-image"))
                continue;
            ++images;
            ok = ok && run({ "xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s", path });
            if (!values)
                continue;
            // 10 is the length of "last-image", so the slash stays: "/a/last-image" becomes
            // "/a/image-style".
            const std::string styleProperty = property.substr(0, property.size() - 10) + "image-style";
            const bool exists = std::find(properties.begin(), properties.end(), styleProperty) != properties.end();
            const std::string number = std::to_string(values->xfceStyle);
            // A property missing from the listing has to be created, which needs -n and an
            // explicit type; an existing one is simply set.
            ok = ok
                && (exists ? run({ "xfconf-query", "-c", "xfce4-desktop", "-p", styleProperty, "-s", number })
                           : run({ "xfconf-query", "-c", "xfce4-desktop", "-p", styleProperty, "-n", "-t", "int", "-s",
                               number }));
        }
        // ok starts as true, so without this test a listing with no picture property would count
        // as success though nothing was set.
        ok = ok && images > 0;
        break;
    }
    }
    return ok ? TRUE : FALSE;
}

// Turns the picture off through the placement setting and leaves the picture's own path alone.
// GNOME, Cinnamon and MATE take the option "none"; KDE has no command here and reports failure.
BOOL CWallpaperMaker::ClearWallpaper(DesktopKind desktop)
{
    if (!m_run)
        return desktop == DesktopKind::None;
    auto run = [this](const std::vector<std::string>& argv) { return m_run(argv, nullptr) == 0; };
    switch (desktop) {
    case DesktopKind::None: return TRUE;
    case DesktopKind::Gnome: return run({ "gsettings", "set", "org.gnome.desktop.background", "picture-options", "none" });
    case DesktopKind::Cinnamon:
        return run({ "gsettings", "set", "org.cinnamon.desktop.background", "picture-options", "none" });
    case DesktopKind::Mate: return run({ "gsettings", "set", "org.mate.background", "picture-options", "none" });
    case DesktopKind::Kde: return FALSE;
    case DesktopKind::Xfce: {
        std::string listed;
        if (m_run({ "xfconf-query", "-c", "xfce4-desktop", "-l" }, &listed) != 0)
            return FALSE;
        bool ok = true;
        int styles = 0;
        for (const std::string& property : Lines(listed)) {
            if (!EndsWith(property, "/image-style"))
                continue;
            ++styles;
            // 0 lies outside the values 1 to 3 that kStyles uses for showing a picture.
            ok = ok && run({ "xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s", "0" });
        }
        return ok && styles > 0;
    }
    }
    return FALSE;
}

// Shrinks a photo to fit the screen with its proportions kept, and never enlarges it. Stretch and
// sizes that are not positive return the photo's size unchanged.
SIZE CWallpaperMaker::FitWallpaperSize(int photoWidth, int photoHeight, int screenWidth, int screenHeight, int style)
{
    SIZE size { photoWidth, photoHeight };
    if (style == kWallpaperStretch || photoWidth <= 0 || photoHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return size;
    if (photoWidth <= screenWidth && photoHeight <= screenHeight)
        return size;
    // The relatively wider side decides. On 1920 x 1080, a 4000 x 2000 photo (2.0 against 1.78)
    // becomes 1920 x 960, and a 4000 x 3000 photo (1.33) becomes 1440 x 1080.
    if (double(photoWidth) / photoHeight >= double(screenWidth) / screenHeight) {
        size.cx = screenWidth;
        size.cy = LONG(double(photoHeight) * screenWidth / photoWidth + 0.5);
    } else {
        size.cy = screenHeight;
        size.cx = LONG(double(photoWidth) * screenHeight / photoHeight + 0.5);
    }
    // Extreme shapes can round to 0: 10000 x 1 on a 1920 x 1080 screen gives a height of 0.69, cut
    // to 0. The tile loops step by these sizes and would never end with a zero.
    size.cx = std::max<LONG>(size.cx, 1);
    size.cy = std::max<LONG>(size.cy, 1);
    return size;
}

// Draws a screen-sized picture of how the wallpaper would look and lends it to preview. Returns 1
// only if preview accepts it, and 0 for every failure before that.
int CWallpaperMaker::ComposeWallpaperPreview(const WCHAR* path, const PreviewTarget& preview, int style, int noRotation)
{
    if (!path || !*path || !preview)
        return 0;
    LTBITMAP photo;
    if (!LoadWallpaperImage(path, &photo, noRotation))
        return 0;
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    if (screenW <= 0 || screenH <= 0)
        return 0;
    // Stretch needs its own branch, because FitWallpaperSize hands back the photo's size for it.
    const SIZE picture = style == kWallpaperStretch
        ? SIZE { screenW, screenH }
        : FitWallpaperSize(photo.Width, photo.Height, screenW, screenH, style);
    if ((picture.cx != photo.Width || picture.cy != photo.Height)
        && LtSizeBitmap(&photo, picture.cx, picture.cy, kWallpaperResizeFlags) != LT_SUCCESS)
        return 0;

    Canvas canvas(screenW, screenH);
    if (!canvas.Ok())
        return 0;
    // Tiles start at the top left corner and those at the far edges run over the canvas, where the
    // DC clips them: an 800 pixel tile on a 1920 pixel screen starts at 0, 800 and 1600.
    if (style == kWallpaperTile) {
        for (int x = 0; x < screenW; x += picture.cx)
            for (int y = 0; y < screenH; y += picture.cy) {
                const RECT dst { x, y, x + picture.cx, y + picture.cy };
                LtPaintBitmap(canvas.dc, &photo, nullptr, nullptr, &dst, nullptr, SRCCOPY);
            }
    } else {
        RECT dst { 0, 0, picture.cx, picture.cy };
        // A stretched picture covers the whole canvas, so only a centred one needs the desktop
        // colour behind it.
        if (style != kWallpaperStretch) {
            const RECT screen { 0, 0, screenW, screenH };
            HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
            FillRect(canvas.dc, &screen, background);
            DeleteObject(background);
            // A 1440 x 1080 picture on a 1920 x 1080 screen runs from 240 to 1680 across and fills
            // the full height.
            dst = RECT { screenW / 2 - picture.cx / 2, screenH / 2 - picture.cy / 2, screenW / 2 + picture.cx / 2,
                screenH / 2 + picture.cy / 2 };
        }
        LtPaintBitmap(canvas.dc, &photo, nullptr, nullptr, &dst, nullptr, SRCCOPY);
    }
    LtFreeBitmap(&photo);
    // A bitmap can be selected into only one DC at a time, so it is released before preview may
    // want to draw from it.
    canvas.Unselect();
    // The canvas deletes the bitmap on return, so preview must copy what it wants to keep.
    return preview(canvas.bitmap) ? 1 : 0;
}

// Shows the image as it is, with no scaling or placement. The bitmap is deleted once preview
// returns, so the callback must not hold on to the handle.
int CWallpaperMaker::PreviewBitmap(const LTBITMAP& image, const PreviewTarget& preview)
{
    if (!preview || !LtIsAllocated(&image))
        return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? LtConvertToDDB(dc, &image) : nullptr;
    const int answer = bitmap && preview(bitmap) ? 1 : 0;
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    return answer;
}

} // namespace common
