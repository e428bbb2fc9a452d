#pragma once

// A figure on the canvas: a shape tool whose outline one of the drawers makes, with up to two
// yellow option handles that adjust it (corner radius, apex, arrow proportions, star depth).

#include "tools/canvas/CShapeTool.h"
#include "tools/draw/IDrawShape.h"

#include <memory>

namespace editor::tools {

class CFigureTool : public CShapeTool, public IFigureTool {
public:
    static constexpr SIZE kBaseSize { 110, 110 };
    static constexpr SIZE kInitialSize { 200, 200 };

    CFigureTool(CWorkspace* workspace, std::shared_ptr<IDrawShape> drawer);

    // The option's value, -1 without that option.
    static int GetOptionValue(const OptionPtr& option);
    const OptionPtr& GetOption(int which) const { return which == 0 ? m_option0 : m_option1; }
    IDrawShape* GetDrawer() const { return m_drawer.get(); }

    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseMove(UINT flags, POINT point) override;
    bool OnLButtonUp(UINT flags, POINT point) override;
    bool OnSetCursor(POINT point) override;
    bool IsDeletedByKey() const override { return true; }

    // What the figure panel changes (through the figure-edit action).
    void SetAttributes(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape) override;
    void SetFillOn(bool on) override;
    void SetFillColor(COLORREF colour) override;
    void SetOutlineOn(bool on) override;
    void SetOutlineColor(COLORREF colour) override;
    void SetLineWidth(float width) override;
    // The panel's transparency, 0 opaque to 100 clear.
    void SetOpacity(int percent) override;

protected:
    void DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect) override;
    void DrawFrame(HDC dc, bool toImage, const RECT& rect) override;
    void SetRectAndHandles(LONG left, LONG top, LONG right, LONG bottom) override;

private:
    void Init();
    OptionData* DraggedOption() const;

    std::shared_ptr<IDrawShape> m_drawer;
    OptionPtr m_option0;
    OptionPtr m_option1;
};

} // namespace editor::tools
