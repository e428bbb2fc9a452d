#pragma once

// A signature stamp: a shape tool placed by anchor (one of nine places on the photo) rather
// than dragged: a picture (CSigningImageTool) or a typed text (CSigningTextTool).

#include "shell/EditorToolKit.h"
#include "tools/canvas/CShapeTool.h"
#include "tools/signing/SigningProperty.h"

#include <memory>

namespace Gdiplus {
class Bitmap;
}

namespace editor {
class CSurface;
}

namespace editor::tools {

class CSigningTool : public CShapeTool, public ISigningTool {
public:
    static constexpr SIZE kBaseSize { 110, 110 };

    explicit CSigningTool(CWorkspace* workspace);

    virtual void SetProperty(std::shared_ptr<SigningProperty> property) = 0;
    virtual void SetAnchor(int anchor) = 0;
    // The text signature's font; a picture signature has none.
    virtual void SetFontName(const std::u16string& /*face*/) { }
    virtual void SetFontSize(unsigned /*size*/) { }
    virtual void SetBold(bool /*on*/) { }
    virtual void SetUnderline(bool /*on*/) { }
    virtual void SetItalic(bool /*on*/) { }
    virtual void SetStrikeOut(bool /*on*/) { }
    virtual void SetTextColor(COLORREF /*colour*/) { }

    // Puts a box of that image size at the anchor on the image.
    void PlaceAtAnchor(SIZE size, int anchor);
    // The box's left (top) for an anchor, size in client pixels; 0 outside 700 to 708.
    static LONG AnchorX(const RECT& area, LONG width, int anchor);
    static LONG AnchorY(const RECT& area, LONG height, int anchor);
};

class CSigningImageTool : public CSigningTool {
public:
    CSigningImageTool(CWorkspace* workspace, std::shared_ptr<SigningProperty> property);
    ~CSigningImageTool() override;

    bool HasImage() const { return m_bitmap != nullptr; }
    SIZE GetImageSize() const;

    // The stamp shows no frame and cannot be moved or sized with the mouse.
    void Activate() override { }
    void Deactivate() override { }
    bool OnMouseMove(UINT, POINT) override { return true; }
    bool OnLButtonDown(UINT, POINT) override { return true; }
    bool OnLButtonUp(UINT, POINT) override { return true; }
    bool OnLButtonDblClk(UINT, POINT) override { return true; }
    bool OnSetCursor(POINT) override { return false; }
    bool OnKeyDown(UINT, UINT, UINT) override { return false; }
    void SetOrigin(POINT origin) override;
    void SetProperty(std::shared_ptr<SigningProperty> property) override;
    void SetAnchor(int anchor) override;
    // A picture handed over as pixels (the signature panel's); an empty one is ignored.
    void SetImage(const CSurface& image);

protected:
    void DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect) override;

private:
    bool LoadImage(const std::u16string& path);

    std::shared_ptr<SigningProperty> m_property;
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

} // namespace editor::tools
