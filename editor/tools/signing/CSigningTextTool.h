#pragma once

// The text signature: a rich text typed in place and stamped at one of the nine anchors. It
// starts from the last signature rendered into a photo (kept by SigningStore) or from the
// sample text, widens as the user types on one line and keeps its anchor's edges while it grows.

#include "tools/signing/CSigningTool.h"
#include "tools/text/RichEditPanel.h"

#include <memory>

namespace editor::tools {

class CSigningTextTool : public CSigningTool, public RichEditNotify {
public:
    static constexpr SIZE kInitialSize { 320, 40 };
    static constexpr int kInset = 1;
    static constexpr int kWiden = 27;

    CSigningTextTool(CWorkspace* workspace, std::shared_ptr<SigningProperty> property);
    ~CSigningTextTool() override;

    RichEditPanel& GetPanel() const { return *m_panel; }
    SIZE GetSavedSize() const { return m_savedSize; }
    RECT TextRectFromBox(const RECT& box, bool final) const;
    RECT BoxRectFromText(const RECT& text) const;

    void SetWindow(HWND window) override;
    void Activate() override;
    void Deactivate() override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseMove(UINT flags, POINT point) override;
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
    void SetOrigin(POINT origin) override;

    void OnRichEditNotify(UINT code, void* data, const RichEditCaretState& caret) override;

    void SetProperty(std::shared_ptr<SigningProperty> property) override;
    void SetAnchor(int anchor) override;
    void SetFontName(const std::u16string& face) override;
    void SetFontSize(unsigned size) override;
    void SetBold(bool on) override;
    void SetUnderline(bool on) override;
    void SetItalic(bool on) override;
    void SetStrikeOut(bool on) override;
    void SetTextColor(COLORREF colour) override;

    void OnRequestResize(const RECT& requested, const RichEditCaretState& caret);
    // The width (height) changed keeping the edge, or the centre, that the anchor holds.
    static void ResizeWidthAnchored(RECT& rect, LONG width, int anchor);
    static void ResizeHeightAnchored(RECT& rect, LONG height, int anchor);
    void LoadSettings();
    void SaveSettings() const;

protected:
    void DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect) override;
    void OnRectChanged(const RECT& rect) override;

private:
    int ZoomPercent() const;
    void Reanchor();
    void RefreshLayout();
    void ApplyAnchorAlignment();
    void UpdateSavedSize();
    bool ForwardIme(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);
    long RangeEnd() const { return m_panel->IsActive() ? 0 : -1; }

    std::shared_ptr<RichEditPanel> m_panel;
    std::shared_ptr<SigningProperty> m_property;
    SIZE m_savedSize {};
};

} // namespace editor::tools
