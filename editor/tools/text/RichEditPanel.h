#pragma once

// A windowless rich-text editor that lives on the canvas: it keeps a RichText, lays it out with
// pango (one layout per paragraph, word wrap at the panel's width), draws itself into whatever
// DC it is given (the canvas at its zoom with caret, selection and the syllable being composed,
// or the photo at 1:1 without them) and takes the canvas window's input that a tool forwards.
// It uses the host window's caret, capture and input-method context. Its owner hears of size
// requests, selection changes and focus loss through RichEditNotify.

#include "tools/text/RichText.h"

#include "wintypes.h"

#include <memory>
#include <string>
#include <utility>

struct LOGFONTW;

namespace editor::tools {

// What the tools need to know of the last input when the content asks for a new size.
struct RichEditCaretState {
    // The last key message that reached the panel was Enter.
    bool lastKeyEnter { false };
    // The caret's x in the host window's client coordinates, as last placed.
    int caretX { 0 };
};

// The data of kRequestResize: the rectangle the content needs (the panel's left, top and
// width; the height of the laid-out text).
struct RichEditResizeRequest {
    RECT rect {};
};

class RichEditNotify {
public:
    virtual ~RichEditNotify() = default;
    virtual void OnRichEditNotify(UINT code, void* data, const RichEditCaretState& caret) = 0;
};

class RichEditPanel {
public:
    static constexpr UINT kKillFocus = 0x0200;
    static constexpr UINT kRequestResize = 0x0701;
    static constexpr UINT kSelectionChange = 0x0702;
    static constexpr size_t kMaxLength = 16777216;
    // A click that follows a double click within this many pixels selects everything.
    static constexpr int kTripleClickSlop = 3;

    // Without a font the stock GUI font is used. The LOGFONTW height is taken as points.
    RichEditPanel(HWND host, const RECT& rect, const LOGFONTW* font, COLORREF colour, RichEditNotify* sink);
    ~RichEditPanel();
    RichEditPanel(const RichEditPanel&) = delete;
    RichEditPanel& operator=(const RichEditPanel&) = delete;

    void SetText(std::u16string_view text);
    // The text without the story's final paragraph mark.
    std::u16string GetText() const;
    // 7-bit RTF, one character per byte; empty when the content cannot be written.
    std::u16string GetRtf() const;
    // Each character is taken as its low byte. Unreadable RTF leaves the content as it was.
    bool SetRtf(const std::u16string& rtf);
    const RichText& GetContent() const { return m_text; }
    // The whole content replaced (a stored signature), caret at the start.
    void SetContent(RichText text);

    // The alignment of the selection's paragraphs, and of paragraphs made later.
    void SetAlignment(Alignment alignment);
    // The alignment of the paragraphs a range touches (range rule below), and of later ones.
    void SetAlignment(long start, long end, Alignment alignment);
    // Range rule: (0, 0) is the selection; an end below 0 runs to the story's end.
    void SetRangeFont(long start, long end, const LOGFONTW* font, COLORREF colour);
    void SetFontName(long start, long end, const std::u16string& face);
    // The size × 1.2 points.
    void SetFontSize(long start, long end, unsigned size);
    void SetBold(long start, long end, bool on);
    void SetUnderline(long start, long end, bool on);
    void SetItalic(long start, long end, bool on);
    void SetStrikeOut(long start, long end, bool on);
    void SetTextColor(long start, long end, COLORREF colour);

    // Final: at 1:1, no caret, selection or composition (the text going into the photo).
    void Draw(HDC dc, const RECT& rect, bool final);
    void SetActive(bool on);
    bool IsActive() const { return m_active; }
    void SetRect(const RECT& rect, int zoomPercent);
    // Reports the size the content needs (kRequestResize).
    void RequestResize();
    void SelectAll();
    RECT GetRect() const { return m_rect; }
    bool ContainsPoint(POINT point) const;

    // Input from the host window (client coordinates); each answers 1 when consumed.
    LRESULT OnMouseMove(UINT flags, POINT point);
    LRESULT OnLButtonDown(UINT flags, POINT point, bool allowTripleClick);
    LRESULT OnLButtonUp(UINT flags, POINT point);
    LRESULT OnLButtonDblClk(UINT flags, POINT point, bool selectWord);
    LRESULT OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnKeyUp(UINT key, UINT repeat, UINT flags);
    LRESULT OnChar(UINT code, UINT repeat, UINT flags);
    // WM_IME_SETCONTEXT, WM_IME_KEYUP, WM_IME_STARTCOMPOSITION, WM_IME_ENDCOMPOSITION and
    // WM_IME_COMPOSITION. A composition's result is inserted here: a message answered 1 must
    // not reach DefWindowProc, which would type the result a second time.
    LRESULT ForwardImeMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The window whose caret, capture and input-method context the panel uses.
    void SetHost(HWND host) { m_host = host; }
    HWND GetHost() const { return m_host; }
    bool SetNotify(RichEditNotify* sink);
    void DetachNotify(RichEditNotify* sink);

    // Selection as (anchor, caret); start and end in order.
    std::pair<size_t, size_t> GetSelection() const;
    void SetSelection(size_t start, size_t end);
    const std::u16string& GetComposition() const { return m_composition; }
    // The zoom as the text services keep it: numerator over 64.
    int GetZoomNumerator() const { return m_zoomNumerator; }
    RichEditCaretState GetCaretState() const { return m_caret; }
    // Height in pixels of the laid-out content at the current zoom.
    int GetContentHeight() const;
    // The character position under a client point (nearest), and a position's caret spot.
    size_t HitTest(POINT point) const;
    RECT CaretRect(size_t position) const;

private:
    struct Layout;

    LRESULT SendToTextServices(UINT message, WPARAM wParam, LPARAM lParam);
    bool AcceptsMessage(UINT message, LPARAM lParam) const;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleKey(UINT key);
    LRESULT HandleChar(UINT code);
    LRESULT HandleIme(UINT message, LPARAM lParam);
    std::pair<size_t, size_t> Range(long start, long end) const;
    void ReplaceSelection(std::u16string_view text);
    void Changed();
    void MoveCaret(size_t position, bool extend);
    void UpdateCaret();
    void Notify(UINT code, void* data);
    double Scale() const;
    const Layout& GetLayout() const;
    void Invalidate();

    HWND m_host;
    RECT m_rect;
    RichText m_text;
    CharStyle m_defaultStyle;
    Alignment m_defaultAlignment { Alignment::Left };
    int m_dpi { 96 };
    int m_zoomNumerator { 64 };
    bool m_active { false };
    bool m_capture { false };
    bool m_notifications { true };
    RichEditCaretState m_caret;
    bool m_triplePending { false };
    POINT m_doubleClickPoint {};
    size_t m_anchor { 0 };
    size_t m_caretPos { 0 };
    std::u16string m_composition;
    int m_compositionCursor { 0 };
    int m_lastRequestedHeight { -1 };
    bool m_caretCreated { false };
    bool m_final { false };
    mutable std::unique_ptr<Layout> m_layout;
    RichEditNotify* m_sink { nullptr };
};

// "Velora Glimmora로 편집", the text a new text box or signature starts with.
extern const char16_t kSampleText[];

} // namespace editor::tools
