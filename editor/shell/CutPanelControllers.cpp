/*
 * Carries crop settings from the panel to the canvas and the frame's size back. The first
 * controller keeps one crop property, updates it and passes it to its target; the second simply
 * forwards sizes. Without a target, calls on either do nothing.
 */
#include "CutPanelControllers.h"

#include "Effect/Composition/GeometryEffects.h"
#include "Effect/EffectItemFactory.h"
#include "ImageEditInterfaces.h"

namespace editor {
namespace {

constexpr int kCropEffectId = 10;

// Falls back to a plain CCutProperty when the factory's item is missing or of another type, so
// m_property is never null and can be dereferenced unchecked.
std::shared_ptr<CCutProperty> MakeCutProperty()
{
    std::shared_ptr<CEffectItem> item(EffectItemFactory::GetInstance().Create(kCropEffectId));
    auto property = std::dynamic_pointer_cast<CCutProperty>(item);
    return property ? property : std::make_shared<CCutProperty>();
}

} // namespace

CCutUiToWorkspaceControler::CCutUiToWorkspaceControler()
    : m_property(MakeCutProperty())
{
}

CCutUiToWorkspaceControler::~CCutUiToWorkspaceControler() = default;

void CCutUiToWorkspaceControler::SetCropPercent(int percent)
{
    if (m_target)
        m_target->SetCropPercent(*m_property, percent);
}

void CCutUiToWorkspaceControler::SetCropRatio(int preset)
{
    if (!m_target)
        return;
    m_property->SetRatioPreset(preset);
    m_target->SetCropRatio(*m_property);
}

void CCutUiToWorkspaceControler::SetCropSize(int width, int height)
{
    if (!m_target)
        return;
    // Only stored, not sent on. A later SetCropWidth or SetCropHeight with the same number then
    // counts as unchanged and does not move the frame.
    m_property->SetCropWidth(width);
    m_property->SetCropHeight(height);
}

void CCutUiToWorkspaceControler::SetCropWidth(int width)
{
    if (!m_target || width == m_property->GetCropWidth())
        return;
    m_property->SetCropWidth(width);
    m_target->SetCropWidth(*m_property);
}

void CCutUiToWorkspaceControler::SetCropHeight(int height)
{
    if (!m_target || height == m_property->GetCropHeight())
        return;
    m_property->SetCropHeight(height);
    m_target->SetCropHeight(*m_property);
}

void CCutUiToWorkspaceControler::ApplyCrop()
{
    if (m_target)
        m_target->ApplyCrop(*m_property);
}

SIZE CCutUiToWorkspaceControler::ScaleCutSize(CCutProperty& property, int width, int height, int percent)
{
    if (width == 0 || height == 0)
        return { 0, 0 };
    const double x = percent / 100.0;
    // The conversion cuts off the fraction: 1001 x 667 at 50 percent gives 500 x 333.
    const SIZE size { LONG(width * x), LONG(x * height) };
    property.SetCropWidth(size.cx);
    property.SetCropHeight(size.cy);
    property.SetImageWidth(width);
    property.SetImageHeight(height);
    return size;
}

void CWorkspaceToCutUiControler::OnCropSizeChanged(int width, int height)
{
    if (m_target)
        m_target->ShowCropSize(width, height);
}

} // namespace editor
