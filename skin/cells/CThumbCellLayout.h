#pragma once

// The cell layout table of the thumbnail lists of both programs: per cell width, where a photo sits inside the
// folder picture, where badges sit, and the twelve asset folders whose pictures are drawn at
// that width. Folder, archive and up-folder pictures grow in steps with the cell width.

#include "wintypes.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace Gdiplus {
class Image;
}

namespace skin {

struct ThumbCellMetrics {
    int32_t keyWidth { 0 };
    int32_t innerSideInset { 0 };
    int32_t innerTopInset { 0 };
    int32_t pictureWidth { 0 };
    int32_t pictureHeight { 0 };
    int32_t badgeRightInset { 0 };
    int32_t badgeBottomInset { 0 };
    int32_t digitSet { 0 };
    int32_t iconSet { 0 };
    int32_t archiveBadgeRightInset { 0 };
    int32_t archiveBadgeBottomInset { 0 };

    bool operator==(const ThumbCellMetrics&) const = default;
};

class CThumbCellLayout {
public:
    enum Slot : unsigned {
        kSlotCountDigits = 0,
        kSlotFolder = 1,
        kSlotFolderSelected = 2,
        kSlotFolderOverlay = 3,
        kSlotFolderOverlaySelected = 4,
        kSlotUpFolder = 5,
        kSlotUpFolderSelected = 6,
        kSlotArchiveBox = 7,
        kSlotArchiveBoxSelected = 8,
        kSlotArchiveIcons = 9,
        kSlotDragAndDrop = 10,
        kSlotTifDigits = 11,
    };
    static constexpr int kSlotCount = 12;
    // The TIFF page badge always draws at this width.
    static constexpr int kTifBadgeWidth = 154;

    // The rows, ascending by key width.
    static std::span<const ThumbCellMetrics> Rows();

    // The views' shared table (made on first use, kept for the process).
    static CThumbCellLayout& GetInstance();

    CThumbCellLayout();
    // A table over other rows (tests); empty rows give a row of zeros.
    explicit CThumbCellLayout(std::vector<ThumbCellMetrics> rows);

    // Selects the row for the width of a cell's picture area and rebuilds the paths; the same
    // width again changes nothing.
    void SetCellWidth(int width);
    int GetCellWidth() const { return m_width; }
    ThumbCellMetrics GetMetrics() const { return m_current; }
    ThumbCellMetrics FindMetrics(int width) const;

    // The path of a slot at the current width; empty past the last slot.
    std::u16string GetPath(unsigned slot) const;
    std::u16string GetDigitPath(int digit, unsigned slot) const;
    std::u16string GetArchiveIconPath(const std::u16string& extension) const;

    // Pictures from the asset package; null when missing or out of range.
    Gdiplus::Image* GetImage(unsigned slot) const;
    Gdiplus::Image* GetDigitImage(int digit, unsigned slot) const;
    Gdiplus::Image* GetArchiveIcon(const std::u16string& extension) const;

private:
    std::vector<std::u16string> m_paths;
    std::vector<ThumbCellMetrics> m_rows;
    ThumbCellMetrics m_current {};
    int m_width { 0 };
};

} // namespace skin
