#pragma once

// The side-by-side comparison: the original photo on the left, the edited one on the right,
// each fitted into its half (never enlarged), a divider between them and a frame around each.
// This is its model: the window that shows it draws the back buffer and the two captions
// ("원본사진", "편집사진") above the rectangles it computes.

#include "workspace/CSurface.h"

#include <memory>

namespace editor {

class CWorkspaceCompare {
public:
    static constexpr const char16_t* kOriginalCaption = u"원본사진";
    static constexpr const char16_t* kEditedCaption = u"편집사진";

    // Takes the edited (flattened) canvas; the original is borrowed and must outlive its use.
    void SetImages(std::unique_ptr<CSurface> edited, const CSurface* original);
    void Relayout(SIZE client);
    const RECT& GetLeftRect() const { return m_left; }
    const RECT& GetRightRect() const { return m_right; }
    // The composed picture of the client area; null without one.
    CSurface* Compose();

private:
    std::unique_ptr<CSurface> m_edited;
    const CSurface* m_original { nullptr };
    std::unique_ptr<CSurface> m_backBuffer;
    SIZE m_client {};
    RECT m_left {};
    RECT m_right {};
};

} // namespace editor
