#pragma once

// The frame effect (400): a decorative frame drawn onto the photo from the eight PNG pieces of a
// frame folder in the asset package, as a nine-part border without a centre. Corners keep their
// size; edge pieces repeat along the sides at their size, the last one cut, never stretched.

#include "Effect/CatalogueProperty.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace editor {

class CSurface;

class CFrameProperty : public CEffectItem {
public:
    static constexpr char16_t kFolderRoot[] = u"/Assets/Images/editor/sidebar/frame/";
    static constexpr uint32_t kFirstFrame = 401;
    static constexpr uint32_t kLastFrame = 440;

    // No range check: the frame panel gives the id.
    void SetValue(uint32_t frameId, const std::u16string& folderPath, int kind);
    uint32_t GetFrameId() const { return m_frameId; }
    const std::u16string& GetFolderPath() const { return m_folderPath; }
    int GetKind() const { return m_kind; }
    // The folder path from the id in slot 1 (left as it is for 401 or an unknown id).
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    // The table position ("4번" for 405; 40 for an id outside the table).
    std::u16string ToText() const override;

    // Position of an id in the frame table (0 for 401), -1 when it is not there.
    static int TablePosition(uint32_t frameId);
    // The folder name of an id ("frame_05" for 405); empty for 401 and unknown ids.
    static std::u16string FolderName(uint32_t frameId);

private:
    uint32_t m_frameId { 0 };
    std::u16string m_folderPath;
    int m_kind { 0 };
};

// The pieces of one frame, in piece order: corners top-left, top-right, bottom-left,
// bottom-right, then edges top, bottom, left, right. A missing piece is null.
struct FramePieces {
    static constexpr int kTopLeft = 0;
    static constexpr int kTopRight = 1;
    static constexpr int kBottomLeft = 2;
    static constexpr int kBottomRight = 3;
    static constexpr int kTop = 4;
    static constexpr int kBottom = 5;
    static constexpr int kLeft = 6;
    static constexpr int kRight = 7;
    // Layouts: all normal corners; only the big set completes the corners (pieces hang off the
    // photo); corners incomplete even then.
    static constexpr int kNormal = 0;
    static constexpr int kOutside = 1;
    static constexpr int kIncomplete = 2;

    int kind { kNormal };
    std::array<std::unique_ptr<CSurface>, 8> pieces;
    const CSurface* operator[](int i) const { return pieces[size_t(i)].get(); }
};

// Runs through the new-image strategy: the framed copy replaces the working layer, so a preview
// can be computed away from the canvas and a step whose record cannot be written is no step.
class CFrameEffect : public CPropertyEffect {
public:
    // The pixels of an asset-package entry (the package's GDI+ image), or null.
    using PieceSource = std::function<std::unique_ptr<CSurface>(const std::u16string& path)>;

    static constexpr char16_t kNormalNames[8][24] = { u"01_top_left.png", u"02_top_right.png",
        u"03_bottom_left.png", u"04_bottom_right.png", u"bg_top.png", u"bg_bottom.png", u"bg_left.png",
        u"bg_right.png" };
    static constexpr char16_t kBigNames[8][24] = { u"01_top_left_big.png", u"02_top_right_big.png",
        u"03_bottom_left_big.png", u"04_bottom_right_big.png", u"bg_top_big.png", u"bg_bottom_big.png",
        u"bg_left_big.png", u"bg_right_big.png" };
    static constexpr uint32_t kBacking = 0xFFFFFFFF;
    static constexpr int kOutsideInset = 5;

    CFrameEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property);
    std::unique_ptr<CSurface> ApplyEffectImage(const CSurface& image, const imaging::Progress& progress) override;
    // The pieces keep their own size.
    bool PreviewsShrunk() const override { return false; }

    // The pieces of a folder from the asset package; no folder gives none.
    static FramePieces LoadFramePieces(const std::u16string& folderPath, const PieceSource& source);
    // A framed copy of the surface; null when it cannot be made.
    static std::unique_ptr<CSurface> DrawFrame(const CSurface& surface, const FramePieces& pieces);

    // The framed picture is shown whole again (fitted) when it was drawn with a repaint.
    HistoryPtr Execute(CWorkspace* workspace, const bool* record, const bool* refresh) override;
};

} // namespace editor
