#pragma once

// A text box on the photo, typed into in place. Editing (the panel active: keys, clicks and
// moves go to the text) or framing (the box moved and sized by its handles). The box never
// shrinks while typing: it widens by 27 image pixels when a line wraps with the caret near its
// right edge, and otherwise grows downwards.

#include "tools/canvas/CShapeTool.h"
#include "tools/text/RichEditPanel.h"

#include <memory>

namespace editor {
class ShapeProperty;
class TextProperty;
} // namespace editor

namespace editor::tools {

class CTextTool : public CShapeTool, public IFigureTool, public RichEditNotify {
public:
    static constexpr SIZE kBaseSize { 110, 110 };
    static constexpr SIZE kInitialSize { 320, 40 };
    // Image pixels between the box and its text.
    static constexpr int kInset = 8;
    // How much a box widens when a line wraps near its right edge (image pixels), and how
    // near counts (canvas pixels).
    static constexpr int kWiden = 27;

    // The box starts with the sample text selected, being typed into.
    CTextTool(CWorkspace* workspace, std::shared_ptr<ShapeProperty> shape, std::shared_ptr<TextProperty> text);
    ~CTextTool() override;

    RichEditPanel& GetPanel() const { return *m_panel; }
    bool IsEditing() const { return m_panel && m_panel->IsActive(); }
    bool IsWidthSetByUser() const { return m_widthSetByUser; }
    RECT TextRectFromBox(const RECT& box, bool final) const;
    RECT BoxRectFromText(const RECT& text) const;

    void SetWindow(HWND window) override;
    void Activate() override;
    void Deactivate() override;
    bool OnMouseMove(UINT flags, POINT point) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonUp(UINT flags, POINT point) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    bool OnSetCursor(POINT point) override;
    bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    bool OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    bool OnChar(UINT code, UINT repeat, UINT flags) override;
    bool OnImeSetContext(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    bool OnImeKeyUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    bool OnImeStartComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    bool OnImeEndComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    bool OnImeComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    // While typing, Delete deletes characters, not the box.
    bool IsDeletedByKey() const override { return !IsEditing(); }

    void OnRichEditNotify(UINT code, void* data, const RichEditCaretState& caret) override;

    void SetAttributes(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape) override;
    void SetFontFace(const std::u16string& face) override;
    void SetFontSize(int size) override;
    void SetBold(bool on) override;
    void SetUnderline(bool on) override;
    void SetItalic(bool on) override;
    void SetStrikeout(bool on) override;
    void SetTextColor(COLORREF colour) override;

    void OnRequestResize(const RECT& requested, const RichEditCaretState& caret);

protected:
    void DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect) override;
    void SetRectAndHandles(LONG left, LONG top, LONG right, LONG bottom) override;
    void OnRectChanged(const RECT& rect) override;

private:
    int ZoomPercent() const;
    SIZE InsetOnCanvas() const;
    void KeepInsideImageVertically(RECT& rect) const;
    void GrowDown(const RECT& grown);
    bool ForwardIme(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);
    // The range of a style change: the selection while typing, else the whole text.
    long RangeEnd() const { return IsEditing() ? 0 : -1; }

    std::shared_ptr<RichEditPanel> m_panel;
    std::shared_ptr<ShapeProperty> m_shape;
    std::shared_ptr<TextProperty> m_text;
    bool m_sizedOnce { false };
    bool m_widthSetByUser { false };
};

} // namespace editor::tools
