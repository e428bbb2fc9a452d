/*
 * Holds one layer's pixels and properties, and copies, hands over or draws them. The constructors
 * end in the one taking a shared surface, which turns an empty surface into null, so the other
 * methods need only test the pointer. Opacity and visibility are stored here but not applied when
 * drawing.
 */
#include "workspace/CBitmapLayer.h"

namespace editor {

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

} // namespace

CBitmapLayer::CBitmapLayer(int width, int height)
    : CBitmapLayer(width, height, kOpaqueWhite)
{
}

CBitmapLayer::CBitmapLayer(int width, int height, uint32_t fillValue)
    : CBitmapLayer(std::make_unique<CSurface>(width, height))
{
    // Null here means the surface could not be created; the layer is then 0 × 0.
    if (m_surface)
        m_surface->Fill(fillValue);
}

CBitmapLayer::CBitmapLayer(std::shared_ptr<CSurface> surface)
    : m_surface(std::move(surface))
{
    if (m_surface && m_surface->IsEmpty())
        m_surface.reset();
    if (m_surface) {
        m_width = m_surface->GetWidth();
        m_height = m_surface->GetHeight();
    }
}

std::unique_ptr<CBitmapLayer> CBitmapLayer::Clone() const
{
    // A layer without a surface clones to another empty layer; null is returned only when copying
    // pixels fails.
    std::unique_ptr<CSurface> copy;
    if (m_surface) {
        copy = m_surface->Clone();
        if (!copy)
            return nullptr;
    }
    auto layer = std::make_unique<CBitmapLayer>(std::move(copy));
    layer->m_opacity = m_opacity;
    layer->m_name = m_name;
    layer->m_visible = m_visible;
    layer->m_flag = m_flag;
    return layer;
}

std::unique_ptr<CSurface> CBitmapLayer::TakeSurface()
{
    // The layer becomes empty first, so it ends up so on each path below, even when the copy
    // fails.
    m_width = m_height = 0;
    const std::shared_ptr<CSurface> surface = std::move(m_surface);
    if (!surface)
        return nullptr;
    if (surface.use_count() > 1)
        return surface->Clone();
    auto taken = std::make_unique<CSurface>();
    // A shared_ptr can't release its object, so the sole holder's contents are swapped into a new
    // surface. Pointers obtained earlier from GetSurface are invalid afterwards.
    taken->Swap(*surface);
    return taken;
}

const std::u16string& CBitmapLayer::SetName(const std::u16string& name)
{
    m_name = name;
    return m_name;
}

uint8_t CBitmapLayer::SetOpacity(uint8_t value)
{
    const uint8_t previous = m_opacity;
    m_opacity = value;
    // Called after the assignment, so an override sees the new value, and not at all when nothing
    // changed. SetName and SetFlag don't notify.
    if (previous != value)
        OnChanged();
    return previous;
}

bool CBitmapLayer::SetVisible(bool value)
{
    const bool previous = m_visible;
    m_visible = value;
    if (previous != value)
        OnChanged();
    return previous;
}

int CBitmapLayer::SetFlag(int value)
{
    const int previous = m_flag;
    m_flag = value;
    return previous;
}

void CBitmapLayer::DrawInto(CSurface& target, const RECT& destinationRect, const RECT& sourceRect) const
{
    if (m_surface)
        target.StretchBlendRegion(*m_surface, sourceRect, destinationRect);
}

void CBitmapLayer::BlendOnto(CSurface& target) const
{
    if (m_surface)
        target.BlendOver(*m_surface);
}

std::unique_ptr<CBitmapLayer> CreateBitmapLayer(int width, int height)
{
    auto layer = std::make_unique<CBitmapLayer>(width, height, kOpaqueWhite);
    if (!layer->GetSurface())
        return nullptr;
    layer->SetName(u"BitmapLayer");
    layer->SetFlag(1);
    return layer;
}

} // namespace editor
