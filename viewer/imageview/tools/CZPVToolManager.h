#pragma once

// Owns an image layer's three tools and the selection they share (photo coordinates).

#include "imageview/tools/CZPVTool.h"

#include <memory>

namespace viewer {

class CZPVToolManager {
public:
    static constexpr int kNormal = 1;
    static constexpr int kSelect = 2;
    static constexpr int kPanning = 3;

    void CreateTools();
    void DeleteTools();
    // 1, 2 and 3 make that tool current; any other kind leaves none.
    void SetCurrentTool(int kind);
    CZPVTool* GetCurrentTool() const { return m_current; }
    int GetCurrentToolKind() const { return m_current ? m_current->GetKind() : 0; }
    void ResetCurrentTool();
    CZPVTool* GetTool(int kind) const;

    void SelectAll(CVirtualImageViewLayer* layer);
    void SelectNone(CVirtualImageViewLayer* layer);
    const RECT& GetSelection() const { return m_selection; }
    void SetSelection(const RECT& rect);
    bool HasSelection() const { return m_selection.right > m_selection.left && m_selection.bottom > m_selection.top; }

private:
    std::unique_ptr<CZPVTool> m_normal;
    std::unique_ptr<CZPVTool> m_select;
    std::unique_ptr<CZPVTool> m_panning;
    CZPVTool* m_current { nullptr };
    RECT m_selection {};
};

} // namespace viewer
