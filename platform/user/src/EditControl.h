/*
 * Keeps one control's text in UTF-16 beside two caches derived from it, the shown text and the
 * line table. Both caches start out dirty, so they have to be built before first use, and an edit
 * marks them stale instead of patching them. Two position systems meet here: the selection counts
 * in the stored text, while lines and painting marks count in the shown text, and ToShown and
 * FromShown convert between them. Window messages enter through Handle, and the private members
 * share the object's state without a lock of their own.
 */
#pragma once

// The engine behind the "Edit" and rich-edit window classes: text, selection, undo, layout,
// painting, keyboard, mouse and input-method handling of one control.

#include "richedit.h"
#include "winuser.h"

#include <map>
#include <string>
#include <vector>

namespace user::edit {

// Per-character format of the rich-edit classes.
struct CharFormat {
    DWORD effects { 0 }; // CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR
    COLORREF color { 0 };
    // Compares both members, so two formats that carry CFE_AUTOCOLOR but hold different color
    // values count as different.
    bool operator==(const CharFormat&) const = default;
};

class EditControl {
public:
    EditControl(HWND hwnd, const CREATESTRUCTW& cs, bool rich);
    ~EditControl();
    // The object holds raw window, font and device context handles. A copy would hold the same
    // handles a second time, leaving two objects to answer for them.
    EditControl(const EditControl&) = delete;
    EditControl& operator=(const EditControl&) = delete;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Just forgets the window handle. Text, line table, fonts and the measuring DC stay with the
    // object, so code that runs afterwards has to expect a null m_hwnd.
    void Detach() { m_hwnd = nullptr; }

private:
    // Lines tile the shown text: the next one begins after both the text and its break. With start
    // 0, length 2 and a two-character break, the next line starts at 0 + 2 + 2 = 4. Because start
    // counts in shown text, it must go through FromShown before it is compared with the selection.
    struct Line {
        int start { 0 }; // in shown text
        int length { 0 }; // without the line break
        int breakLength { 0 };
        int width { 0 }; // pixels, measured with the layout
    };
    // Holds what is needed to reverse one replacement: at pos, inserted is taken out and removed
    // goes back together with its formats. The object has one such record, m_undo, so there is no
    // deeper history.
    struct Undo {
        bool valid { false };
        int pos { 0 };
        std::u16string removed;
        std::u16string inserted;
        std::vector<CharFormat> removedFormat;
        bool typing { false };
    };
    enum class Source { Program, User, Typing };
    // What a line is painted with, read from the DC once the background is done.
    struct LineInk {
        COLORREF text { 0 };
        COLORREF back { 0 };
        bool opaque { false }; // the parent asked for an opaque background behind the text
        bool enabled { true };
    };
    // Shown ranges painted apart; empty when start == end.
    struct ShownMarks {
        // The -1 defaults make start equal to end in both pairs, so an object nobody filled in
        // marks nothing.
        int selectionStart { -1 };
        int selectionEnd { -1 };
        int compositionStart { -1 };
        int compositionEnd { -1 };
    };

    DWORD Style() const;
    bool Multi() const { return m_multi; }
    bool Wraps() const;
    // Evaluated from Style() on each call, unlike Multi(), whose stored flag holds until something
    // assigns it.
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    // The caret may lie on either side of the anchor, so neither field can be used directly as the
    // lower bound. Anchor 7 and caret 3 give SelMin 3 and SelMax 7; equal values mean an empty
    // selection.
    int SelMin() const { return std::min(m_anchor, m_caret); }
    int SelMax() const { return std::max(m_anchor, m_caret); }

    // Text changes.
    void SetText(std::u16string text);
    bool Replace(std::u16string insert, Source source, bool undoable);
    void Apply(int from, int to, const std::u16string& insert, const std::vector<CharFormat>* formats);
    std::u16string Convert(std::u16string text) const;
    bool FitsWithoutScrolling(const std::u16string& candidate);
    void DoUndo();
    void SyncWindowText();

    // Selection and caret.
    void SetSel(int anchor, int caret, bool scroll = true);
    int Clamp(int pos) const;
    int PrevPos(int pos) const;
    int NextPos(int pos) const;
    int PrevWord(int pos) const;
    int NextWord(int pos) const;
    void SelectWordAt(int pos);
    void UpdateCaret();
    void ScrollCaret();

    // Shown text: the password mask and the composition spliced in.
    const std::u16string& Shown();
    // Positions in m_text and in the shown text agree only as long as nothing is spliced in. With
    // three composing characters inserted at 4, the character stored at 6 is shown at 9.
    int ToShown(int pos) const;
    int FromShown(int pos) const;
    CharFormat ShownFormat(int shownPos) const;

    // Layout.
    void Invalidate();
    // Sets the flag and measures nothing, so several changes in a row cost a single layout. Code
    // that reads m_lines needs EnsureLayout first, or it may see lines of the previous text.
    void Relayout() { m_layoutDirty = true; }
    void EnsureLayout();
    void AddWrappedLines(int pos, int count, int breakLength);
    int WrapCut(int pos, int start, int count, const std::vector<int>& adv, int width);
    void ResetFormatRect();
    HDC MeasureDC();
    HFONT FontFor(DWORD effects);
    void DropFonts();
    std::vector<int> Advances(int start, int count);
    int LineOfShown(int shownPos);
    int LineWidth(const Line& line);
    int AlignOffset(const Line& line);
    POINT PointOfShown(int shownPos);
    int ShownFromPoint(POINT pt, int* lineOut = nullptr);
    int VisibleLines() const;
    int WidestLine();
    void ScrollLines(int lines);
    void ScrollPixels(int dx);
    void SyncScrollBars();

    // Message handlers.
    void OnCreate();
    void Refit();
    void OnSize();
    void OnStyleChanged();
    void OnSetText(LPCWSTR text);
    LRESULT GetText(size_t capacity, LPWSTR buffer) const;
    void OnSetFont(HFONT font, bool redraw);
    int FontMargin();
    void OnSetFocus();
    void OnKillFocus();
    void OnPaint();
    void OnPrintClient(HDC hdc);
    void OnStartComposition();
    void DropComposition();
    void OnEndComposition();
    void OnButtonDown(WPARAM keys, POINT pt);
    void OnMouseMove(POINT pt);
    void OnButtonUp();
    void OnWheel(int delta);
    int BarDelta(bool vertical, int code, int thumb);
    void OnScroll(bool vertical, int code, int thumb);
    void Cut();
    void Clear();
    HMENU CreateContextMenu() const;
    POINT ContextMenuPoint(LPARAM lParam) const;
    void OnContextMenu(LPARAM lParam);
    LRESULT OnUndo();
    LRESULT GetSel(DWORD* start, DWORD* end) const;
    void SetSelFromProgram(int anchor, int caret);
    void GetSelRange(CHARRANGE* range) const;
    LRESULT SetSelRange(const CHARRANGE* range);
    void SetLimit(WPARAM limit);
    void SetRichLimit(LPARAM limit);
    void SetReadOnly(bool readOnly);
    void SetPasswordChar(WCHAR password);
    void GetFormatRect(RECT* rect) const;
    void SetFormatRect(const RECT* rect, bool relative, bool redraw);
    void SetMargins(WPARAM which, LPARAM margins);
    LRESULT LineCount();
    LRESULT LineIndex(int line);
    LRESULT LineLength(int pos);
    LRESULT LineFromChar(int pos);
    LRESULT FirstVisibleLine();
    LRESULT LineScroll(int columns, int lines);
    LRESULT ScrollByRequest(int code);
    LRESULT PosFromChar(int pos);
    LRESULT CharFromPos(POINT pt);
    LRESULT SetBackground(bool system, COLORREF color);

    // Input, painting and queries.
    void OnKeyDown(int vk);
    void OnChar(WCHAR ch);
    void OnComposition(LPARAM flags);
    void Copy();
    void Paste();
    void Paint(HDC hdc);
    bool PaintBackground(HDC hdc, const RECT& client, bool staticLook);
    ShownMarks Marks() const;
    void PaintLine(HDC hdc, const Line& line, int y, const LineInk& ink, const ShownMarks& marks);
    void Notify(WORD code);
    LRESULT DialogCode(const MSG* msg) const;
    LRESULT GetLine(int line, LPWSTR buffer) const;
    LRESULT CharFormatMessage(bool set, WPARAM target, CHARFORMATW* format);

    HWND m_hwnd { nullptr };
    bool m_multi { false };
    bool m_rich { false };
    std::u16string m_text;
    // Runs parallel to m_text in the rich classes: inserting or erasing characters has to do the
    // same here at the same index, or later characters take on their neighbours' formats.
    std::vector<CharFormat> m_formats; // rich edit only, one per character
    // Starts with the automatic colour, so the zero in color does not stand for a chosen black
    // while that flag is set.
    CharFormat m_insertFormat { CFE_AUTOCOLOR, 0 };
    int m_anchor { 0 };
    int m_caret { 0 };
    int m_limit { 32767 };
    WCHAR m_password { 0 };
    HFONT m_font { nullptr };
    int m_leftMargin { 0 };
    int m_rightMargin { 0 };
    RECT m_rect {};
    int m_xOffset { 0 };
    int m_firstLine { 0 };
    // SB_HORZ is 0 and SB_VERT is 1, so the bar constants serve directly as indexes.
    SCROLLINFO m_barShown[2] {}; // what the window's SB_HORZ / SB_VERT were last given
    bool m_syncingBars { false };
    bool m_modified { false };
    bool m_focused { false };
    bool m_tracking { false };
    Undo m_undo;
    bool m_composing { false };
    std::u16string m_composition;
    int m_compositionCursor { 0 };
    LPARAM m_eventMask { 0 };
    COLORREF m_background { 0 };
    bool m_systemBackground { true };

    // Shown() returns a reference to the text, not a copy, so a caller that keeps it across an
    // edit can find different contents behind it.
    std::u16string m_shown;
    bool m_shownDirty { true };
    std::vector<Line> m_lines;
    bool m_layoutDirty { true };
    int m_lineHeight { 16 };
    HDC m_measure { nullptr };
    std::map<DWORD, HFONT> m_variants;
};

} // namespace user::edit
