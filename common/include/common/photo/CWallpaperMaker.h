#pragma once

// Makes a photo the desktop wallpaper and draws previews of how it will look.
//
// Setting the wallpaper writes one fixed 24-bit bitmap file in the data folder (shown upright:
// the photo's orientation is applied unless asked not to), records the picture position under
// HKCU "Control Panel\Desktop" as the programs always did, and hands the file to the desktop
// through its own setting: GNOME (and desktops on its settings: Unity, Budgie, Pantheon),
// Cinnamon and MATE through gsettings, KDE Plasma through plasma-apply-wallpaperimage, Xfce
// through xfconf-query. Programs are run with argument vectors, never through a shell. On
// other desktops the file is only written.

#include "wintypes.h"

#include <functional>
#include <string>
#include <vector>

struct LTBITMAP;

namespace common {

// Wallpaper styles.
constexpr int kWallpaperStretch = 0;
constexpr int kWallpaperTile = 1;
constexpr int kWallpaperCenter = 2;

// Runs a program (argv[0], looked up in PATH) with exactly these arguments and waits for it.
// Answers its exit code, or -1 when it could not be started or did not end in time. When
// `output` is given it receives what the program wrote to its standard output.
using DesktopCommandRunner = std::function<int(const std::vector<std::string>& argv, std::string* output)>;
int RunDesktopCommand(const std::vector<std::string>& argv, std::string* output);

enum class DesktopKind { None, Gnome, Cinnamon, Mate, Kde, Xfce };
// The desktop named first in XDG_CURRENT_DESKTOP that is known here.
DesktopKind DetectDesktop();

class CWallpaperMaker {
public:
    // The preview object: takes a GDI bitmap of the composed desktop (as IZPBitmap's
    // LoadFromHBITMAP does) and answers TRUE when it took it.
    using PreviewTarget = std::function<BOOL(HBITMAP)>;

    explicit CWallpaperMaker(DesktopCommandRunner runner = RunDesktopCommand);

    // 1 on success, -1 when the photo could not be loaded, the file not written or the
    // desktop did not take it.
    int SetWallpaperFromFile(const WCHAR* path, int style, int noRotation);
    int SetWallpaperFromBitmap(const LTBITMAP* image, int style);
    // Writes the file, then (with `setRegistry`) the two desktop values, then tells the desktop.
    // FALSE when the file could not be written (nothing else is done then) or the desktop's
    // command failed.
    BOOL ApplyWallpaper(const LTBITMAP* image, BOOL setRegistry, int style);

    // "Glimmora 바탕화면.bmp" in the data folder; the folder is not made here.
    static std::u16string GetWallpaperFilePath();
    // Loads at 24 bits; unless `noRotation` is set, the pixels are turned upright by the file's
    // orientation (all eight values). TRUE when loaded.
    static BOOL LoadWallpaperImage(const WCHAR* path, LTBITMAP* image, int noRotation);

    // Draws a screen-sized picture of the desktop as it will look and hands it to the target.
    // 1 when the target took it; 0 for an empty path, a missing target or a photo that does not load.
    int ComposeWallpaperPreview(const WCHAR* path, const PreviewTarget& preview, int style, int noRotation);
    int PreviewBitmap(const LTBITMAP& image, const PreviewTarget& preview);

    // The picture's size on a screen: the photo's own size, or for tile and centre a photo larger
    // than the screen scaled down to fit, keeping its proportions.
    static SIZE FitWallpaperSize(int photoWidth, int photoHeight, int screenWidth, int screenHeight, int style);

    // Hands the written file to the desktop; TRUE when every command needed succeeded (and when
    // the desktop is not known: the file is written, there is nothing more to do).
    BOOL HandToDesktop(DesktopKind desktop, const std::u16string& file, int style);
    // Takes the picture off the desktop, which then shows its plain colour: picture-options
    // "none" (GNOME, Cinnamon, MATE), image-style 0 on every backdrop (Xfce). KDE Plasma has no
    // command for it: FALSE there. TRUE on an unknown desktop (nothing to tell).
    BOOL ClearWallpaper(DesktopKind desktop);

private:
    DesktopCommandRunner m_run;
};

} // namespace common
