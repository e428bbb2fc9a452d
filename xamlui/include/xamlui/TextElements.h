#pragma once

// Text in a document: TextBlock (static text drawn by a text presenter) and TextBox (an
// edit control inside the element window, framed by its BorderBrush).

#include "xamlui/ElementFont.h"
#include "xamlui/FrameworkElement.h"

namespace XamlUi {

class TextBlock : public FrameworkElement {
public:
    ~TextBlock() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUi::TextBlock"; }

    // "\\n" in the document's text becomes a line feed.
    const std::u16string& GetText();
    // "돋움" when absent.
    const std::u16string& GetFontFamily();
    int GetFontWeight();
    // Read as a real, truncated; 0 or less → 13.
    int GetFontSize();
    Color GetForeground();
    const std::u16string& GetTextDecorations();

    // Relayouts only when the block has no fixed size.
    void SetText(const std::u16string& text);
    void SetFontFamily(const std::u16string& family);
    void SetFontWeight(int weight);
    void SetFontSize(int size);
    void SetForeground(Color color);
    void SetTextDecorations(const std::u16string& decorations);

    SIZE MeasureDesired() override;
    void DrawBackground(HDC dc) override;
    void ApplyProperties() override;

    TextPresenter& Presenter() { return m_presenter; }

private:
    void Changed(bool layout);

    TextPresenter m_presenter;
    Cached<std::u16string> m_text;
    Cached<std::u16string> m_fontFamily;
    Cached<int> m_fontWeight;
    Cached<int> m_fontSize;
    Cached<Color> m_foreground;
    Cached<std::u16string> m_textDecorations;
};

class TextBox : public FrameworkElement {
public:
    // The edit control; Escape never reaches it (a dialog closes on it instead).
    class _Wnd : public CWindowImpl<_Wnd> {
    public:
        DECLARE_WND_SUPERCLASS(u"XamlUi::TextBox::_Wnd", u"Edit")
        BEGIN_MSG_MAP(_Wnd)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        END_MSG_MAP()

    private:
        LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
        {
            handled = wParam == VK_ESCAPE;
            return 0;
        }
    };

    ~TextBox() override;
    std::u16string GetTypeName() const override { return u"XamlUi::TextBox"; }

    // The whole text of the edit once it exists (however long), else the document's text
    // with "\\n" turned into CR LF.
    std::u16string GetText();
    const std::u16string& GetFontFamily();
    int GetFontWeight();
    int GetFontSize();
    Color GetForeground();
    Color GetBackground();
    const std::u16string& GetBorderBrush();
    int GetIsReadOnly();
    int GetTextWrapping();
    int GetAcceptsReturn();
    int GetVerticalScrollBarVisibility();

    void SetText(const std::u16string& text);
    void SetFontFamily(const std::u16string& family);
    void SetFontWeight(int weight);
    void SetFontSize(int size);
    void SetForeground(Color color);
    void SetBackground(Color color);
    void SetBorderBrush(const std::u16string& color);
    void SetIsReadOnly(int value);
    void SetTextWrapping(int value);
    void SetAcceptsReturn(int value);
    void SetVerticalScrollBarVisibility(int value);
    void SetIsEnabled(int enabled) override;
    BOOL Invalidate(BOOL erase = FALSE) override;
    void DrawBackground(HDC dc) override;
    void ApplyProperties() override;

    HWND GetEditHwnd() const { return m_edit.m_hWnd; }
    HFONT GetFont() const { return m_font.Get(); }

    BEGIN_MSG_MAP(TextBox)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColorEdit)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

private:
    void UpdateFont();
    void ApplyPadding();
    void SetStyleBit(Cached<int>& field, int value, DWORD bit);
    void ReplaceBrush(Color color);
    LRESULT OnCtlColorEdit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFont(UINT, WPARAM, LPARAM, BOOL&);

    ElementFont m_font;
    SolidBrushPresenter m_border;
    HBRUSH m_brush { nullptr };
    _Wnd m_edit;
    Cached<std::u16string> m_text;
    Cached<std::u16string> m_fontFamily;
    Cached<int> m_fontWeight;
    Cached<int> m_fontSize;
    Cached<Color> m_foreground;
    Cached<Color> m_background;
    Cached<std::u16string> m_borderBrush;
    Cached<int> m_isReadOnly;
    Cached<int> m_textWrapping;
    Cached<int> m_acceptsReturn;
    Cached<int> m_verticalScrollBarVisibility;
};

// Attribute forms shared by the text and button elements.
std::u16string FontFamilyOrDefault(const std::u16string& text);
int FontWeightCode(const std::u16string& text);
int FontSizeOrDefault(const std::u16string& text);
// "True" → 1, "False" → 0, anything else → fallback.
int BooleanOr(const std::u16string& text, int fallback);

} // namespace XamlUi
