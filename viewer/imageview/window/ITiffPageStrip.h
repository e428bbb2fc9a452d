#pragma once

// The page strip of a multi-page TIFF, made by the thumbnail lists. One strip serves both
// image windows: each moves it into itself when it shows a TIFF. Without one no strip shows.

#include "wintypes.h"

#include <string>

namespace suitelists { class CZPCacheManager; }
namespace content { class CZPFolder; }

namespace viewer {

class ITiffPageStrip {
public:
    virtual ~ITiffPageStrip() = default;
    virtual void Show(HWND parent, const RECT& rect, bool show, const std::u16string& path, int pageCount) = 0;
    // The shown file's pages as a folder, and the loader that decodes them (the strip's own);
    // no folder before a file was shown.
    virtual content::CZPFolder* GetPageFolder() = 0;
    virtual suitelists::CZPCacheManager* GetPageLoader() = 0;
    // Moves the shown strip (its bar was dragged, or the window resized).
    virtual void Place(const RECT& rect) = 0;
};

} // namespace viewer
