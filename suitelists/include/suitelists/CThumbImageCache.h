#pragma once

// The fixed pictures of the thumbnail lists (folder frame pieces, empty-list pictures, cell
// buttons, editing and cloud marks, the TIFF page-count box), held as GDI+ images and CImages
// by index, and the shell's icons for files without a thumbnail.

#include "wintypes.h"

#include <functional>
#include <map>

namespace Gdiplus {
class Image;
}
namespace ATL {
class CImage;
}

namespace suitelists {

class CThumbImageCache {
public:
    enum Index : int {
        kStarOff = 21,
        kStarOn = 22,
        kEditing = 23,
        kCloudBig = 34,
        kTifBoxLeft = 35,
        kTifBoxCentre = 36,
        kTifBoxRight = 37,
    };
    static constexpr int kImageCount = 38;

    // Draws the shell icon of an index at its size with its top-left at (x, y); the system
    // image lists of the shell. `size` is the icon side in pixels.
    struct IconList {
        int size { 0 };
        std::function<BOOL(HDC dc, int index, int x, int y, int size)> draw;
        explicit operator bool() const { return size > 0 && draw != nullptr; }
    };

    CThumbImageCache();
    ~CThumbImageCache();
    CThumbImageCache(const CThumbImageCache&) = delete;
    CThumbImageCache& operator=(const CThumbImageCache&) = delete;

    // The cache of the process; a cache that was loaded reads its pictures again after the
    // package closed.
    static CThumbImageCache& GetInstance();
    // The asset path of an index; null outside 0..37.
    static LPCWSTR PathOf(int index);

    // Loads every picture once; later calls return at once.
    void Load();
    // Forgets the pictures (they belong to the asset package); the next Load reads again.
    // Called when the package closes.
    void Unload();
    bool IsLoaded() const { return m_loaded; }
    // Counts the times the pictures were let go: a drawing kept from before another skin differs.
    int GetSkinGeneration() const { return m_skinGeneration; }
    Gdiplus::Image* GetImage(int index) const;
    ATL::CImage* GetCImage(int index) const;
    // 1: the small system list; any other value: the large one.
    const IconList& GetSystemImageList(int which) const { return which == 1 ? m_small : m_large; }
    const IconList& GetShellImageList() const { return m_shell; }
    // Installed by whoever provides the shell's icons (the lists are empty until then).
    void SetIconLists(IconList small, IconList large, IconList shell);

private:
    bool m_loaded { false };
    bool m_reload { false };
    int m_skinGeneration { 0 };
    int m_packageListener { 0 };
    std::map<int, Gdiplus::Image*> m_images;
    std::map<int, ATL::CImage*> m_cimages;
    IconList m_small;
    IconList m_large;
    IconList m_shell;
};

} // namespace suitelists
