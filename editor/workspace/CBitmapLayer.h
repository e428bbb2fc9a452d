#pragma once

// One layer of a canvas: a surface with its opacity, name, visibility and flag.
//
// The surface may be shared with a reader that keeps it beyond the layer: the opened photo's
// first history record holds its pixels this way instead of a copy. A layer's pixels are
// therefore never changed in place; an edit works on a copy (the canvas's working copy) and
// replaces the layer.

#include "workspace/CSurface.h"

#include <memory>
#include <string>

namespace editor {

class CBitmapLayer {
public:
    // Filled with opaque white.
    CBitmapLayer(int width, int height);
    CBitmapLayer(int width, int height, uint32_t fillValue);
    // A null surface gives an empty 0 × 0 layer; otherwise the layer takes (or shares) the surface.
    explicit CBitmapLayer(std::shared_ptr<CSurface> surface);
    CBitmapLayer(const CBitmapLayer&) = delete;
    CBitmapLayer& operator=(const CBitmapLayer&) = delete;
    virtual ~CBitmapLayer() = default;

    // A layer with a copy of the surface and the same opacity, name, visibility and flag;
    // null when the copy cannot be made.
    std::unique_ptr<CBitmapLayer> Clone() const;

    CSurface* GetSurface() const { return m_surface.get(); }
    // Gives the surface away, a copy of it when another holder still shares it (null when that
    // copy cannot be made); the layer is empty afterwards.
    std::unique_ptr<CSurface> TakeSurface();
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    RECT GetRect() const { return { 0, 0, m_width, m_height }; }
    SIZE GetSize() const { return { m_width, m_height }; }
    const std::u16string& GetName() const { return m_name; }
    const std::u16string& SetName(const std::u16string& name);
    uint8_t GetOpacity() const { return m_opacity; }
    uint8_t SetOpacity(uint8_t value);
    bool IsVisible() const { return m_visible; }
    bool SetVisible(bool value);
    int GetFlag() const { return m_flag; }
    int SetFlag(int value);

    void DrawInto(CSurface& target, const RECT& destinationRect, const RECT& sourceRect) const;
    void BlendOnto(CSurface& target) const;

protected:
    virtual void OnChanged() { }

private:
    std::shared_ptr<CSurface> m_surface;
    int m_width { 0 };
    int m_height { 0 };
    uint8_t m_opacity { 255 };
    std::u16string m_name;
    bool m_visible { true };
    int m_flag { 0 };
};

// An opaque white layer named "BitmapLayer" with flag 1; null when it cannot be allocated.
std::unique_ptr<CBitmapLayer> CreateBitmapLayer(int width, int height);

} // namespace editor
