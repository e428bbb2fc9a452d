/*
 * Builds the three tools, chooses the current one and edits the selection they share. m_current
 * only points into the owned tools, so CreateTools has to run before SetCurrentTool can find one.
 */
#include "imageview/tools/CZPVToolManager.h"

#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/page/CZPVImageObj.h"

namespace viewer {

void CZPVToolManager::CreateTools()
{
    m_normal = std::make_unique<CZPVNormalTool>(this, kNormal);
    m_select = std::make_unique<CZPVSelectTool>(this, kSelect);
    m_panning = std::make_unique<CZPVPanningTool>(this, kPanning);
    m_current = m_select.get();
}

void CZPVToolManager::DeleteTools()
{
    // The borrowed pointer goes first, so GetCurrentTool never hands out a destroyed tool.
    m_current = nullptr;
    m_normal.reset();
    m_select.reset();
    m_panning.reset();
}

CZPVTool* CZPVToolManager::GetTool(int kind) const
{
    switch (kind) {
    case kNormal: return m_normal.get();
    case kSelect: return m_select.get();
    case kPanning: return m_panning.get();
    default: return nullptr;
    }
}

void CZPVToolManager::SetCurrentTool(int kind)
{
    m_current = GetTool(kind);
}

void CZPVToolManager::ResetCurrentTool()
{
    if (m_current)
        m_current->Reset();
}

void CZPVToolManager::SetSelection(const RECT& rect)
{
    m_selection = rect;
}

void CZPVToolManager::SelectAll(CVirtualImageViewLayer* layer)
{
    CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
    if (!image || !image->HasPhoto())
        return;
    m_selection = { 0, 0, image->PhotoWidth(), image->PhotoHeight() };
    layer->Repaint();
}

void CZPVToolManager::SelectNone(CVirtualImageViewLayer* layer)
{
    // An empty rectangle is what HasSelection takes as no selection. It is cleared even when no
    // layer is given.
    m_selection = {};
    if (layer)
        layer->MarkDirty();
}

} // namespace viewer
