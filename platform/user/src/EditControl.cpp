/*
 * Implements a text edit control, plain or rich, single-line or multi-line, driven by the window
 * messages that Handle dispatches. The text is turned into a shown string, with password
 * characters or an IME composition in place, and that string into lines; both are caches rebuilt
 * on demand by Shown and EnsureLayout. Typing, pasting and program insertions pass through
 * Replace, which applies the limits, records a single undo step and notifies the parent. Text
 * positions and shown positions differ during a composition, and ToShown and FromShown convert
 * between them. A notification can destroy the window, which is why m_hwnd is tested again after
 * many of them.
 */
#include "EditControl.h"

#include "Controls.h"
#include "imm.h"
#include "winmem.h"
#include "winstring.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace user::edit {

namespace {

constexpr int kDefaultLimit = 32767;
// The ceiling that SetLimit and SetRichLimit fall back to when asked for more; it still fits an
// int.
constexpr int kMaxLimit = 0x7FFFFFFE;
constexpr int kRichDefaultLimit = 64000;
constexpr WCHAR kDefaultPasswordChar = 0x25CF; // black circle
// Lines moved for one wheel notch of WHEEL_DELTA.
constexpr int kWheelLines = 3;

// Scroll-bar request codes of WM_HSCROLL / WM_VSCROLL and EM_SCROLL.
constexpr int kLineUp = 0;
constexpr int kLineDown = 1;
constexpr int kPageUp = 2;
constexpr int kPageDown = 3;
constexpr int kThumbPosition = 4;
constexpr int kThumbTrack = 5;
constexpr int kTop = 6;
constexpr int kBottom = 7;

// Only the blank and the tab separate words here; line breaks are tested apart, because word moves
// and wrapping treat them differently.
bool IsSpace(WCHAR c)
{
    return c == u' ' || c == u'\t';
}

bool IsBreak(WCHAR c)
{
    return c == u'\r' || c == u'\n';
}

// First half of a surrogate pair. Positions count UTF-16 units, so a character outside the basic
// plane takes two, and the caret, deletion and wrapping must keep them together.
bool IsHigh(WCHAR c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLow(WCHAR c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The step of a line or page request; 0 for the other codes.
int StepDelta(int code, int line, int page)
{
    // With a page of 10 lines kPageUp gives -10. Thumb, top and bottom codes give 0, so BarDelta
    // deals with those before it calls this.
    return code == kLineUp ? -line : code == kLineDown ? line : code == kPageUp ? -page : code == kPageDown ? page : 0;
}

// Ideographs, kana and Hangul break anywhere, as GDI does for double-byte text.
bool BreaksAnywhere(WCHAR c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

} // namespace

// Runs during WM_NCCREATE, so the styles and the first text come from the creation data. The
// multi-line choice is taken here once, while most other styles are read from the window whenever
// they are needed.
EditControl::EditControl(HWND hwnd, const CREATESTRUCTW& cs, bool rich)
    : m_hwnd(hwnd)
    , m_multi((cs.style & ES_MULTILINE) != 0)
    , m_rich(rich)
{
    // A multi-line control ignores ES_PASSWORD, so m_password stays unset there and the text is
    // shown as it is.
    if (cs.style & ES_PASSWORD && !m_multi)
        m_password = rich ? u'*' : kDefaultPasswordChar;
    // The name can be a resource number in place of a pointer, and reading that as a string would
    // fault.
    if (cs.lpszName && !IS_INTRESOURCE(cs.lpszName))
        m_text = cs.lpszName;
    // A rich control keeps one format for each UTF-16 unit of m_text; every change of the text has
    // to keep both the same length.
    if (m_rich)
        m_formats.assign(m_text.size(), m_insertFormat);
    m_limit = rich ? kRichDefaultLimit : kDefaultLimit;
    ResetFormatRect();
}

EditControl::~EditControl()
{
    // The fonts go first: DropFonts takes its font out of the measuring DC, which must still exist
    // for that. m_font is not deleted, as the control only borrows it.
    DropFonts();
    if (m_measure)
        DeleteDC(m_measure);
}

DWORD EditControl::Style() const
{
    // Read from the window on each call, so a style changed from outside takes effect without a
    // copy to update. Without a window every style test comes out false.
    return m_hwnd ? static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE)) : 0;
}

bool EditControl::Wraps() const
{
    // A style that scrolls sideways turns wrapping off, so a wrapped control needs no horizontal
    // offset.
    return m_multi && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL));
}

// ---- Text changes --------------------------------------------------------------------------

std::u16string EditControl::Convert(std::u16string text) const
{
    // Both case functions work in place and keep the length, so positions computed for the text
    // stay right. Uppercase wins when both styles are set.
    DWORD style = Style();
    if (style & ES_UPPERCASE)
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    else if (style & ES_LOWERCASE)
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Calls DefWindowProcW directly; a WM_SETTEXT sent to the window would come back through Handle to
// SetText and from there to here again.
void EditControl::SyncWindowText()
{
    // The window's own copy answers GetWindowText from other threads.
    DefWindowProcW(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.c_str()));
}

// Loads a whole new text. Unlike Replace it applies no length limit and records no undo step: the
// old step is dropped, since its positions belong to the old text, and the caret and both scroll
// positions return to the start.
void EditControl::SetText(std::u16string text)
{
    m_text = Convert(std::move(text));
    if (m_rich)
        m_formats.assign(m_text.size(), m_insertFormat);
    m_anchor = m_caret = 0;
    m_xOffset = 0;
    m_firstLine = 0;
    m_modified = false;
    m_undo = Undo {};
    m_shownDirty = true;
    Relayout();
    SyncWindowText();
    UpdateCaret();
}

// The shared step under Replace and DoUndo: swaps the range from..to for the insert in the text
// and, for a rich control, in the formats. It needs valid offsets with from <= to, and leaves the
// caret, the undo step and notifications to the caller. Null formats give the new characters
// m_insertFormat.
void EditControl::Apply(int from, int to, const std::u16string& insert, const std::vector<CharFormat>* formats)
{
    m_text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), insert);
    if (m_rich) {
        std::vector<CharFormat> added = formats ? *formats : std::vector<CharFormat>(insert.size(), m_insertFormat);
        // Padding or trimming to the insert's length keeps m_formats in step with m_text whatever
        // the caller passed.
        added.resize(insert.size(), m_insertFormat);
        m_formats.erase(m_formats.begin() + from, m_formats.begin() + to);
        m_formats.insert(m_formats.begin() + from, added.begin(), added.end());
    }
    m_shownDirty = true;
    Relayout();
}

// Tells whether the candidate could be shown without scrolling. Only a control that lacks the
// auto-scroll style for its direction is limited: width for a single line, height for several.
bool EditControl::FitsWithoutScrolling(const std::u16string& candidate)
{
    DWORD style = Style();
    bool checkWidth = !m_multi && !(style & ES_AUTOHSCROLL);
    bool checkHeight = m_multi && !(style & ES_AUTOVSCROLL);
    if (!checkWidth && !checkHeight)
        return true;
    // Lay the candidate out in place of the text, then put everything back.
    std::u16string saved = std::move(m_text);
    std::vector<CharFormat> savedFormats = m_formats;
    m_text = candidate;
    if (m_rich)
        m_formats.resize(m_text.size(), m_insertFormat);
    // The shown string is still that of the old text, so it has to be rebuilt before the candidate
    // can be measured.
    m_shownDirty = true;
    Relayout();
    EnsureLayout();
    bool fits = true;
    // The height limit is at least one line, so a very low control still takes text. With lines of
    // 16 and a rectangle of 40, two lines (32) fit and three (48) do not.
    if (checkWidth)
        fits = LineWidth(m_lines.front()) <= m_rect.right - m_rect.left;
    else
        fits = static_cast<int>(m_lines.size()) * m_lineHeight <= std::max(m_rect.bottom - m_rect.top, m_lineHeight);
    m_text = std::move(saved);
    m_formats = std::move(savedFormats);
    // The caches now describe the candidate and must be rebuilt from the restored text as well.
    m_shownDirty = true;
    Relayout();
    return fits;
}

// Replaces the selection with the insert; deletion is the same call with an empty insert. The
// order matters: the insert is converted and shortened first, then tested for room on screen, then
// the undo step is taken from the old text, and only then does the text change. Returns true once
// a replacement was made, false when nothing changed.
bool EditControl::Replace(std::u16string insert, Source source, bool undoable)
{
    int from = SelMin(), to = SelMax();
    insert = Convert(std::move(insert));
    if (!m_multi) {
        // One line only: what follows a line break is dropped.
        auto cut = insert.find_first_of(u"\r\n");
        if (cut != std::u16string::npos)
            insert.resize(cut);
    }
    bool maxText = false;
    // What may be inserted is the limit less the text that stays: limit 10, length 8 and 3
    // selected leave 10 - (8 - 3) = 5. The result is negative when the text is already over the
    // limit, which SetText allows.
    long long room = static_cast<long long>(m_limit) - (static_cast<long long>(m_text.size()) - (to - from));
    if (static_cast<long long>(insert.size()) > room) {
        size_t keep = static_cast<size_t>(std::max(room, 0LL));
        // A cut straight after a high surrogate would leave half a character, so that half goes
        // too.
        if (keep > 0 && IsHigh(insert[keep - 1]))
            --keep;
        insert.resize(keep);
        maxText = true;
    }
    // Nothing to insert and nothing selected: only the limit message is due, and the undo step
    // stays as it was.
    if (insert.empty() && from == to) {
        if (maxText)
            Notify(EN_MAXTEXT);
        return false;
    }
    // Text from a program may overflow the rectangle. Text from the user that does not fit is
    // refused whole rather than shortened.
    if (source != Source::Program) {
        std::u16string candidate = m_text;
        candidate.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), insert);
        if (!FitsWithoutScrolling(candidate)) {
            Notify(EN_MAXTEXT);
            return false;
        }
    }
    if (undoable) {
        // Typing joins the last step when that was typing too, nothing is selected and the caret
        // stands right after the earlier insert. A step at 4 holding "ab" takes a character typed
        // at 6, so one undo removes the run.
        bool coalesce = source == Source::Typing && m_undo.valid && m_undo.typing && from == to
            && m_undo.pos + static_cast<int>(m_undo.inserted.size()) == from;
        if (coalesce) {
            m_undo.inserted += insert;
        } else {
            m_undo = Undo {};
            m_undo.valid = true;
            m_undo.pos = from;
            // Taken before Apply, which erases this text and its formats.
            m_undo.removed = m_text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
            if (m_rich)
                m_undo.removedFormat.assign(m_formats.begin() + from, m_formats.begin() + to);
            m_undo.inserted = insert;
            m_undo.typing = source == Source::Typing;
        }
    } else {
        // After an unrecorded change the stored positions would no longer match the text, so the
        // old step is dropped.
        m_undo = Undo {};
    }
    Apply(from, to, insert, nullptr);
    m_anchor = m_caret = from + static_cast<int>(insert.size());
    m_modified = true;
    // The window's copy is updated before the parent hears of the change, so a GetWindowText in
    // its handler finds the new text.
    SyncWindowText();
    ScrollCaret();
    if (maxText)
        Notify(EN_MAXTEXT);
    // The parent may have destroyed the window during the notification. The text did change, so
    // the answer is still true.
    if (!m_hwnd)
        return true;
    // EN_UPDATE comes before the repaint is requested and EN_CHANGE after it; a parent can rely on
    // that order.
    Notify(EN_UPDATE);
    if (!m_hwnd)
        return true;
    Invalidate();
    UpdateCaret();
    Notify(EN_CHANGE);
    return true;
}

// Takes back the last step by swapping its inserted text for the removed one, then stores the
// opposite step in its place.
void EditControl::DoUndo()
{
    if (!m_undo.valid)
        return;
    // One level, as the system control keeps: undoing twice redoes.
    Undo u = std::move(m_undo);
    // The inserted text lies at pos..end. If "abc" replaced "xy" at 5, units 5..8 become "xy"
    // again, and the new step holds "abc" as removed and "xy" as inserted.
    int end = u.pos + static_cast<int>(u.inserted.size());
    std::vector<CharFormat> insertedFormat;
    // Saved before Apply erases them, so that undoing a second time brings the formats back with
    // the text.
    if (m_rich)
        insertedFormat.assign(m_formats.begin() + u.pos, m_formats.begin() + end);
    Apply(u.pos, end, u.removed, m_rich ? &u.removedFormat : nullptr);
    m_undo = Undo {};
    m_undo.valid = true;
    m_undo.pos = u.pos;
    m_undo.removed = u.inserted;
    m_undo.removedFormat = std::move(insertedFormat);
    m_undo.inserted = u.removed;
    // The text brought back ends up selected, with the caret behind it.
    m_anchor = u.pos;
    m_caret = u.pos + static_cast<int>(u.removed.size());
    m_modified = true;
    SyncWindowText();
    ScrollCaret();
    Notify(EN_UPDATE);
    if (!m_hwnd)
        return;
    Invalidate();
    UpdateCaret();
    Notify(EN_CHANGE);
}

// ---- Selection and caret ------------------------------------------------------------------

int EditControl::Clamp(int pos) const
{
    // Both ends are valid positions. The pair test below leaves them out, because position 0 has
    // no character before it and the end has none after it.
    pos = std::clamp(pos, 0, static_cast<int>(m_text.size()));
    // Never between the halves of a surrogate pair or of a CR LF.
    if (pos > 0 && pos < static_cast<int>(m_text.size())) {
        // A position inside a pair moves to the front of the pair, not past it.
        if (IsLow(m_text[pos]) && IsHigh(m_text[pos - 1]))
            --pos;
        else if (m_text[pos] == u'\n' && m_text[pos - 1] == u'\r')
            --pos;
    }
    return pos;
}

// The common path for moving the caret or the selection. The anchor stays while a selection is
// extended, the caret is the moving end, and either may be the smaller one.
void EditControl::SetSel(int anchor, int caret, bool scroll)
{
    int len = static_cast<int>(m_text.size());
    if (anchor < 0) {
        // -1 removes the selection and leaves the caret where it was.
        anchor = caret = m_caret;
    }
    // A caret of -1 or past the end means the end, so the pair 0, -1 selects everything.
    if (caret < 0 || caret > len)
        caret = len;
    // Compared below so that setting the same position again keeps m_insertFormat, which a program
    // may just have chosen for the text to be typed here.
    int oldAnchor = m_anchor, oldCaret = m_caret;
    m_anchor = Clamp(anchor);
    m_caret = Clamp(caret);
    // A caret moved elsewhere types with the format of the character before it.
    if (m_rich && m_anchor == m_caret && m_caret > 0 && (m_anchor != oldAnchor || m_caret != oldCaret))
        m_insertFormat = m_formats[static_cast<size_t>(m_caret - 1)];
    if (scroll)
        ScrollCaret();
    Invalidate();
    UpdateCaret();
}

// One caret step back. CR LF and a surrogate pair count as one step, so Backspace, which uses
// this, removes them whole.
int EditControl::PrevPos(int pos) const
{
    if (pos <= 0)
        return 0;
    if (pos >= 2 && m_text[pos - 1] == u'\n' && m_text[pos - 2] == u'\r')
        return pos - 2;
    if (pos >= 2 && IsLow(m_text[pos - 1]) && IsHigh(m_text[pos - 2]))
        return pos - 2;
    return pos - 1;
}

// The step forward to match PrevPos; at the end it returns the end, which Delete reads as nothing
// to remove.
int EditControl::NextPos(int pos) const
{
    int len = static_cast<int>(m_text.size());
    if (pos >= len)
        return len;
    if (pos + 1 < len
        && ((m_text[pos] == u'\r' && m_text[pos + 1] == u'\n') || (IsHigh(m_text[pos]) && IsLow(m_text[pos + 1]))))
        return pos + 2;
    return pos + 1;
}

// Skips blanks to the left and then the word before them: in "ab  cd" position 6 goes to 4, and 4
// goes to 0.
int EditControl::PrevWord(int pos) const
{
    while (pos > 0 && (IsSpace(m_text[pos - 1])))
        --pos;
    // A line break is a stop of its own, so one word move never crosses more than one line
    // boundary.
    if (pos > 0 && IsBreak(m_text[pos - 1]))
        return PrevPos(pos);
    while (pos > 0 && !IsSpace(m_text[pos - 1]) && !IsBreak(m_text[pos - 1]))
        --pos;
    return pos;
}

// Goes to the start of the next word, over the rest of this one and the blanks after it: in "ab
// cd" position 0 goes to 4. At a line break it crosses only the break.
int EditControl::NextWord(int pos) const
{
    int len = static_cast<int>(m_text.size());
    if (pos < len && IsBreak(m_text[pos]))
        return NextPos(pos);
    while (pos < len && !IsSpace(m_text[pos]) && !IsBreak(m_text[pos]))
        ++pos;
    while (pos < len && IsSpace(m_text[pos]))
        ++pos;
    return pos;
}

void EditControl::SelectWordAt(int pos)
{
    int len = static_cast<int>(m_text.size());
    // Sorts a character as word, blank or break. The selection grows both ways over neighbours of
    // the same kind, so a double click on blanks selects the blanks.
    auto kind = [&](int i) { return IsBreak(m_text[i]) ? 2 : IsSpace(m_text[i]) ? 1 : 0; };
    // A click behind the last character takes the word that ends there.
    if (pos >= len && pos > 0)
        pos = len - 1;
    if (pos < 0 || len == 0)
        return SetSel(0, 0);
    int k = kind(pos);
    int a = pos, b = pos;
    while (a > 0 && kind(a - 1) == k)
        --a;
    while (b < len && kind(b) == k)
        ++b;
    SetSel(a, b);
}

// The string that is measured and painted. Password characters replace the text one for one, so
// positions do not move; a composition stands in for the selection and does move those after it.
// The reference is to the cache and holds the new text only after the next call that follows a
// change.
const std::u16string& EditControl::Shown()
{
    if (m_shownDirty) {
        m_shown = m_password ? std::u16string(m_text.size(), m_password) : m_text;
        if (m_composing && !m_composition.empty())
            m_shown.replace(static_cast<size_t>(SelMin()), static_cast<size_t>(SelMax() - SelMin()), m_composition);
        m_shownDirty = false;
    }
    return m_shown;
}

// With units 4..6 selected and a composition of 3, text position 8 becomes 8 - 2 + 3 = 9.
// Positions inside the hidden selection all map to its start.
int EditControl::ToShown(int pos) const
{
    if (!m_composing || m_composition.empty() || pos <= SelMin())
        return pos;
    if (pos < SelMax())
        return SelMin();
    return pos - (SelMax() - SelMin()) + static_cast<int>(m_composition.size());
}

// The way back: with the same numbers shown position 9 becomes 9 - 3 + 2 = 8. Positions within the
// composition have no place in the text and give the selection start.
int EditControl::FromShown(int pos) const
{
    if (!m_composing || m_composition.empty() || pos <= SelMin())
        return pos;
    int compEnd = SelMin() + static_cast<int>(m_composition.size());
    if (pos < compEnd)
        return SelMin();
    return pos - static_cast<int>(m_composition.size()) + (SelMax() - SelMin());
}

CharFormat EditControl::ShownFormat(int shownPos) const
{
    // A plain control has one format for everything, so measuring and painting are not split into
    // runs by format.
    if (!m_rich)
        return {};
    // The composition is not in m_formats yet; it is drawn in the format it would get when
    // inserted.
    if (m_composing && !m_composition.empty() && shownPos >= SelMin()
        && shownPos < SelMin() + static_cast<int>(m_composition.size()))
        return m_insertFormat;
    int pos = FromShown(shownPos);
    return pos < static_cast<int>(m_formats.size()) ? m_formats[static_cast<size_t>(pos)] : m_insertFormat;
}

void EditControl::UpdateCaret()
{
    // A thread has one caret, and it belongs to the window with the focus; setting it from here
    // without the focus would move another window's.
    if (!m_hwnd || !m_focused)
        return;
    EnsureLayout();
    // During a composition the caret follows the IME's cursor inside the composed text.
    int shownCaret = m_composing && !m_composition.empty() ? SelMin() + m_compositionCursor : ToShown(m_caret);
    POINT pt = PointOfShown(shownCaret);
    SetCaretPos(pt.x, pt.y);
}

// Changes the scroll positions as little as needed to bring the caret into view. It does not
// repaint; callers invalidate afterwards.
void EditControl::ScrollCaret()
{
    if (!m_hwnd)
        return;
    EnsureLayout();
    int shown = ToShown(m_caret);
    int width = m_rect.right - m_rect.left;
    bool hscroll = (Style() & (ES_AUTOHSCROLL | WS_HSCROLL)) && !Wraps();
    if (hscroll) {
        const Line& line = m_lines[static_cast<size_t>(LineOfShown(shown))];
        auto adv = Advances(line.start, shown - line.start);
        // The caret's distance from the left edge of the unscrolled text, so it can be compared
        // with m_xOffset.
        int x = AlignOffset(line) + adv.back();
        // When the caret leaves the view the text jumps a quarter of the width further, so the
        // next characters do not scroll again. With width 100 and offset 0, a caret at 150 gives
        // 150 - 100 + 1 + 25 = 76.
        if (x < m_xOffset)
            m_xOffset = std::max(0, x - width / 4);
        else if (x > m_xOffset + width - 1)
            m_xOffset = x - width + 1 + width / 4;
        // The extra pixel makes room for the caret itself. If 150 is also the widest line, 76 is
        // cut to 51 and the caret sits on the last pixel, 99.
        m_xOffset = std::clamp(m_xOffset, 0, std::max(0, std::max(WidestLine() - width + 1, x - width + 1)));
    } else {
        m_xOffset = 0;
    }
    if (m_multi) {
        int line = LineOfShown(shown);
        int visible = VisibleLines();
        if (line < m_firstLine)
            m_firstLine = line;
        else if (line >= m_firstLine + visible)
            m_firstLine = line - visible + 1;
        m_firstLine = std::clamp(m_firstLine, 0, std::max(0, static_cast<int>(m_lines.size()) - 1));
    }
    SyncScrollBars();
}

// ---- Layout ---------------------------------------------------------------------------------

void EditControl::Invalidate()
{
    if (!m_hwnd)
        return;
    // No erase is asked for, since painting covers the whole client area; erasing first would only
    // flicker.
    InvalidateRect(m_hwnd, nullptr, FALSE);
    SyncScrollBars();
}

// The window's own bars follow the text: lines and the first visible line down, pixels and
// the horizontal offset across. They stay shown (disabled when everything fits), so the
// client area does not change under the layout.
void EditControl::SyncScrollBars()
{
    const DWORD style = Style();
    if (!m_hwnd || m_syncingBars || !(style & (WS_VSCROLL | WS_HSCROLL)))
        return;
    // SetScrollInfo can cause messages that lead back here through Invalidate; the flag ends such
    // a nested call at once.
    m_syncingBars = true;
    EnsureLayout();
    auto give = [&](int bar, int last, int page, int pos) {
        // The range ends at the last index, not at the count. With 30 lines and a page of 10 it is
        // 0..29, and the bar itself stops at 29 - 10 + 1 = 20.
        SCROLLINFO si { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, last),
            static_cast<UINT>(std::max(0, page)), pos, 0 };
        SCROLLINFO& was = m_barShown[bar];
        // Equal values are not sent again, which spares the bar a redraw on every keystroke. A
        // cbSize of zero marks a bar that has not been set yet.
        if (was.cbSize && was.nMax == si.nMax && was.nPage == si.nPage && was.nPos == si.nPos)
            return;
        was = si;
        SetScrollInfo(m_hwnd, bar, &si, TRUE);
    };
    if ((style & WS_VSCROLL) && m_multi)
        give(SB_VERT, static_cast<int>(m_lines.size()) - 1, VisibleLines(), m_firstLine);
    if (style & WS_HSCROLL)
        give(SB_HORZ, WidestLine() - 1, m_rect.right - m_rect.left, m_xOffset);
    m_syncingBars = false;
}

void EditControl::ResetFormatRect()
{
    RECT client {};
    if (m_hwnd)
        GetClientRect(m_hwnd, &client);
    m_rect = client;
    m_rect.left += m_leftMargin;
    m_rect.right -= m_rightMargin;
    // Margins wider than the client area leave an empty rectangle, not a negative one: client
    // width 10 with margins 6 and 6 gives 6..6.
    if (m_rect.right < m_rect.left)
        m_rect.right = m_rect.left;
    Relayout();
}

// A memory DC made on first use and kept for all measuring. Code that selects another font into it
// puts the former one back, so the base font stays selected between calls.
HDC EditControl::MeasureDC()
{
    if (!m_measure) {
        m_measure = CreateCompatibleDC(nullptr);
        SelectObject(m_measure, FontFor(0));
    }
    return m_measure;
}

// The font for a set of effects. The base font is borrowed; variants are made once for each
// combination, owned by the control and deleted in DropFonts.
HFONT EditControl::FontFor(DWORD effects)
{
    HFONT base = m_font ? m_font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // Other bits, such as the automatic colour, do not change the font and would only fill the
    // cache with equal entries.
    effects &= CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
    if (!m_rich || effects == 0)
        return base;
    auto it = m_variants.find(effects);
    if (it != m_variants.end())
        return it->second;
    LOGFONTW lf {};
    GetObjectW(base, sizeof lf, &lf);
    if (effects & CFE_BOLD)
        lf.lfWeight = FW_BOLD;
    // An effect only adds to the base font: if the base is italic already, text without the italic
    // effect stays italic.
    lf.lfItalic = (effects & CFE_ITALIC) ? 1 : lf.lfItalic;
    lf.lfUnderline = (effects & CFE_UNDERLINE) ? 1 : lf.lfUnderline;
    lf.lfStrikeOut = (effects & CFE_STRIKEOUT) ? 1 : lf.lfStrikeOut;
    HFONT font = CreateFontIndirectW(&lf);
    m_variants[effects] = font;
    return font;
}

// Must run before the base font changes, since the variants were derived from it.
void EditControl::DropFonts()
{
    // A font must not be selected into a DC when it is deleted, so the stock font takes its place
    // first.
    if (m_measure)
        SelectObject(m_measure, GetStockObject(SYSTEM_FONT));
    for (auto& [effects, font] : m_variants)
        DeleteObject(font);
    m_variants.clear();
}

// Widths from `start` to each caret position up to start + count (count + 1 values).
std::vector<int> EditControl::Advances(int start, int count)
{
    // Characters 5, 6 and 7 pixels wide give 0, 5, 11, 18. The leading zero is there even for a
    // count of 0, so callers may always take back().
    const std::u16string& shown = Shown();
    std::vector<int> out(static_cast<size_t>(count) + 1, 0);
    HDC dc = MeasureDC();
    int base = 0;
    int i = 0;
    while (i < count) {
        // One run of characters with the same format.
        CharFormat f = ShownFormat(start + i);
        int j = i + 1;
        while (j < count && ShownFormat(start + j) == f)
            ++j;
        // The run is measured with the same font PaintLine selects for it, which keeps the caret,
        // hit tests and drawing in agreement.
        HGDIOBJ old = SelectObject(dc, FontFor(f.effects));
        std::vector<int> dx(static_cast<size_t>(j - i), 0);
        SIZE size {};
        // GDI gives running totals from the start of the run, hence the base added below. With a
        // null fit pointer it ignores the width limit and fills in all of them.
        GetTextExtentExPointW(dc, shown.data() + start + i, j - i, 0, nullptr, dx.data(), &size);
        SelectObject(dc, old);
        for (int k = 0; k < j - i; ++k)
            out[static_cast<size_t>(i + k + 1)] = base + dx[static_cast<size_t>(k)];
        base = out[static_cast<size_t>(j)];
        i = j;
    }
    return out;
}

// Where a line that starts `start` characters into the paragraph at `pos` ends: the most that
// fits `width`. Spaces hang past the edge; otherwise the break comes after a space or between
// characters that break anywhere; a word longer than the line breaks anywhere.
int EditControl::WrapCut(int pos, int start, int count, const std::vector<int>& adv, int width)
{
    const std::u16string& shown = Shown();
    // At least one character is taken even if it is wider than the line; otherwise the wrapping
    // loop would not advance.
    int fit = start + 1;
    while (fit < count && adv[static_cast<size_t>(fit + 1)] - adv[static_cast<size_t>(start)] <= width)
        ++fit;
    int cut = fit;
    // At 10 pixels a character and width 50, "hello world" fits 5 units. The blank after them
    // stays on this line, so the next one starts with "world".
    if (IsSpace(shown[pos + fit])) {
        while (cut < count && IsSpace(shown[pos + cut]))
            ++cut;
    } else {
        // At width 80 eight units fit, up to the middle of "world". The search goes back to 6,
        // just after the blank. If it reaches the start there is no break point, and the cut stays
        // where the width ends.
        int k = fit;
        while (k > start && !IsSpace(shown[pos + k - 1])
            && !(BreaksAnywhere(shown[pos + k - 1]) || BreaksAnywhere(shown[pos + k])))
            --k;
        if (k > start)
            cut = k;
    }
    // Moves the cut in front of a surrogate pair, unless that would leave the line empty.
    if (cut > start + 1 && cut < count && IsLow(shown[pos + cut]))
        --cut;
    return cut;
}

// The lines of one paragraph of `count` characters at `pos`, wrapped to the format rectangle;
// the last one carries the paragraph's line break of `breakLength` characters.
void EditControl::AddWrappedLines(int pos, int count, int breakLength)
{
    const int width = m_rect.right - m_rect.left;
    // The paragraph is measured once; the width of each line is a difference of two entries.
    auto adv = Advances(pos, count);
    int start = 0; // relative to pos
    while (adv[static_cast<size_t>(count)] - adv[static_cast<size_t>(start)] > width) {
        int cut = WrapCut(pos, start, count, adv, width);
        // Only blanks were left past the edge. They stay on the last line, and no empty line
        // follows.
        if (cut >= count)
            break;
        // Break length 0 marks a soft break: the next line starts right where this one ends.
        m_lines.push_back(
            { pos + start, cut - start, 0, adv[static_cast<size_t>(cut)] - adv[static_cast<size_t>(start)] });
        start = cut;
    }
    m_lines.push_back(
        { pos + start, count - start, breakLength, adv[static_cast<size_t>(count)] - adv[static_cast<size_t>(start)] });
}

// Rebuilds m_lines and m_lineHeight when they are out of date. Afterwards there is at least one
// line, even for empty text, and the lines are ordered by start; front() and LineOfShown rely on
// both.
void EditControl::EnsureLayout()
{
    if (!m_layoutDirty)
        return;
    m_layoutDirty = false;
    HDC dc = MeasureDC();
    SelectObject(dc, FontFor(0));
    TEXTMETRICW tm {};
    GetTextMetricsW(dc, &tm);
    // Other code divides by the line height, so it must not be zero.
    m_lineHeight = std::max<int>(1, tm.tmHeight);
    const std::u16string& shown = Shown();
    int len = static_cast<int>(shown.size());
    m_lines.clear();
    if (!m_multi) {
        m_lines.push_back({ 0, len, 0, Advances(0, len).back() });
        return;
    }
    const bool wrap = Wraps();
    int pos = 0;
    while (true) {
        int end = pos;
        while (end < len && !IsBreak(shown[end]))
            ++end;
        int brk = 0;
        // CR LF counts as one break of 2 units, a lone CR or LF as one of 1. The break is not part
        // of the line's length or width.
        if (end < len)
            brk = (shown[end] == u'\r' && end + 1 < len && shown[end + 1] == u'\n') ? 2 : 1;
        if (wrap && end > pos)
            AddWrappedLines(pos, end - pos, brk);
        else
            m_lines.push_back({ pos, end - pos, brk, Advances(pos, end - pos).back() });
        if (end >= len)
            break;
        pos = end + brk;
        // A text that ends with a break has an empty line after it where the caret can stand: "ab"
        // with CR LF gives a line at 0 of length 2 and one at 4 of length 0.
        if (pos >= len) {
            m_lines.push_back({ len, 0, 0, 0 });
            break;
        }
    }
}

int EditControl::LineOfShown(int shownPos)
{
    EnsureLayout();
    // The last line starting at or before the position: a position at a soft break
    // belongs to the line that follows it.
    auto it = std::upper_bound(
        m_lines.begin(), m_lines.end(), shownPos, [](int pos, const Line& l) { return pos < l.start; });
    return it == m_lines.begin() ? 0 : static_cast<int>(it - m_lines.begin()) - 1;
}

int EditControl::LineWidth(const Line& line)
{
    return line.width;
}

int EditControl::AlignOffset(const Line& line)
{
    DWORD align = Style() & (ES_CENTER | ES_RIGHT);
    if (align == ES_LEFT)
        return 0;
    // A line as wide as the rectangle or wider starts at the left edge, whatever the alignment, so
    // its beginning stays reachable.
    int spare = (m_rect.right - m_rect.left) - LineWidth(line);
    if (spare <= 0)
        return 0;
    return align == ES_CENTER ? spare / 2 : spare;
}

// Client coordinates of the top left corner of a position, scrolling included; the point can lie
// outside the visible area.
POINT EditControl::PointOfShown(int shownPos)
{
    EnsureLayout();
    int index = LineOfShown(shownPos);
    const Line& line = m_lines[static_cast<size_t>(index)];
    // A position within the line break is drawn at the end of the line, as the break has no width.
    int offset = std::min(shownPos - line.start, line.length);
    int x = m_rect.left + AlignOffset(line) - m_xOffset + Advances(line.start, offset).back();
    int y = m_rect.top + (m_multi ? (index - m_firstLine) * m_lineHeight : 0);
    return { x, y };
}

int EditControl::ShownFromPoint(POINT pt, int* lineOut)
{
    EnsureLayout();
    int index = 0;
    if (m_multi) {
        int rel = pt.y - m_rect.top;
        // Division in C++ rounds towards zero, so points above the rectangle are counted apart.
        // With lines of 16, -1 and -16 both give one line up and -17 gives two.
        index = m_firstLine + (rel < 0 ? -1 - (-rel - 1) / m_lineHeight : rel / m_lineHeight);
        index = std::clamp(index, 0, static_cast<int>(m_lines.size()) - 1);
    }
    if (lineOut)
        *lineOut = index;
    const Line& line = m_lines[static_cast<size_t>(index)];
    // Takes out margin, alignment and scrolling, which PointOfShown adds, so the result can be
    // compared with the advances.
    int x = pt.x - (m_rect.left + AlignOffset(line) - m_xOffset);
    // For a character from 0 to 9 the border is (0 + 9 + 1) / 2 = 5: x = 4 lands before it and x =
    // 5 after it.
    auto adv = Advances(line.start, line.length);
    // Nearest caret position: past half of a character counts as after it.
    for (int i = 0; i < line.length; ++i)
        if (x < (adv[static_cast<size_t>(i)] + adv[static_cast<size_t>(i + 1)] + 1) / 2)
            return line.start + i;
    return line.start + line.length;
}

int EditControl::WidestLine()
{
    EnsureLayout();
    int widest = 0;
    // The alignment offset counts too, because the right edge of a centred line lies further out
    // than its width says.
    for (auto& l : m_lines)
        widest = std::max(widest, AlignOffset(l) + LineWidth(l));
    return widest;
}

int EditControl::VisibleLines() const
{
    // Counts whole lines only, and at least one, so that a page step moves the text even in a very
    // low control.
    return std::max(1, (m_rect.bottom - m_rect.top) / std::max(1, m_lineHeight));
}

void EditControl::ScrollLines(int lines)
{
    EnsureLayout();
    int last = std::max(0, static_cast<int>(m_lines.size()) - 1);
    int first = std::clamp(m_firstLine + lines, 0, last);
    if (first != m_firstLine) {
        m_firstLine = first;
        Invalidate();
        UpdateCaret();
    }
}

void EditControl::ScrollPixels(int dx)
{
    // The text cannot be moved right of its starting position, so the offset does not fall below
    // 0.
    int x = std::max(0, m_xOffset + dx);
    if (x != m_xOffset) {
        m_xOffset = x;
        Invalidate();
        UpdateCaret();
    }
}

// ---- Input --------------------------------------------------------------------------------

void EditControl::OnKeyDown(int vk)
{
    // GetKeyState returns a negative value while the key is held. The movement keys only compute a
    // target, which is set at the end; Delete and Insert act and return.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    int len = static_cast<int>(m_text.size());
    int target = m_caret;
    bool collapse = !shift;
    switch (vk) {
    case VK_LEFT:
        // With a selection a plain arrow goes to the edge of the selection on its side instead of
        // moving one step from the caret.
        if (!shift && m_anchor != m_caret && !ctrl)
            target = SelMin();
        else
            target = ctrl ? PrevWord(m_caret) : PrevPos(m_caret);
        break;
    case VK_RIGHT:
        if (!shift && m_anchor != m_caret && !ctrl)
            target = SelMax();
        else
            target = ctrl ? NextWord(m_caret) : NextPos(m_caret);
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        // A single line has nothing above or below, so the vertical keys step back or forward by
        // one character.
        if (!m_multi) {
            target = (vk == VK_UP || vk == VK_PRIOR) ? PrevPos(m_caret) : NextPos(m_caret);
            break;
        }
        EnsureLayout();
        int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : VisibleLines();
        int dir = (vk == VK_UP || vk == VK_PRIOR) ? -1 : 1;
        // Vertical moves go through pixels: the x of the caret is kept, y is set to the target
        // line, and the point is turned back into a position. That works for proportional fonts,
        // where equal columns would not line up.
        POINT pt = PointOfShown(ToShown(m_caret));
        int line = LineOfShown(ToShown(m_caret));
        int to = std::clamp(line + dir * step, 0, static_cast<int>(m_lines.size()) - 1);
        // The page is scrolled first, because the y below is worked out from the first visible
        // line.
        if (vk == VK_PRIOR || vk == VK_NEXT)
            ScrollLines(to - line);
        pt.y = m_rect.top + (to - m_firstLine) * m_lineHeight;
        target = FromShown(ShownFromPoint(pt));
        break;
    }
    case VK_HOME:
    case VK_END: {
        // Without Ctrl a multi-line control stays on the caret's laid-out line, so Home and End
        // stop at soft breaks as well.
        if (ctrl || !m_multi) {
            target = vk == VK_HOME ? 0 : len;
            break;
        }
        EnsureLayout();
        const Line& line = m_lines[static_cast<size_t>(LineOfShown(ToShown(m_caret)))];
        target = FromShown(vk == VK_HOME ? line.start : line.start + line.length);
        break;
    }
    case VK_DELETE:
        if (ReadOnly())
            return;
        // Sent as a message rather than called, so it passes the window procedure like a WM_CUT
        // from outside.
        if (shift) {
            SendMessageW(m_hwnd, WM_CUT, 0, 0);
            return;
        }
        // Without a selection the next character or word is selected first; Replace then deletes
        // it like any other selection.
        if (m_anchor == m_caret) {
            int end = ctrl ? NextWord(m_caret) : NextPos(m_caret);
            if (end == m_caret)
                return;
            m_anchor = end;
        }
        Replace(u"", Source::User, true);
        return;
    case VK_INSERT:
        if (ctrl)
            SendMessageW(m_hwnd, WM_COPY, 0, 0);
        else if (shift)
            SendMessageW(m_hwnd, WM_PASTE, 0, 0);
        return;
    default: return;
    }
    m_undo.typing = false; // moving the caret ends a typing run
    // Without Shift anchor and caret meet at the target; with Shift the anchor stays and the
    // selection grows or shrinks.
    SetSel(collapse ? target : m_anchor, target);
}

void EditControl::OnChar(WCHAR ch)
{
    // Ctrl with a letter arrives as a control code: 0x03 for C, 0x16 for V, 0x18 for X, 0x1A for
    // Z. These come before the read-only test, since copying and selecting work there too.
    switch (ch) {
    case 0x01: // Ctrl+A
        SetSel(0, static_cast<int>(m_text.size()));
        return;
    case 0x03: SendMessageW(m_hwnd, WM_COPY, 0, 0); return;
    case 0x16: SendMessageW(m_hwnd, WM_PASTE, 0, 0); return;
    case 0x18: SendMessageW(m_hwnd, WM_CUT, 0, 0); return;
    case 0x1A: SendMessageW(m_hwnd, WM_UNDO, 0, 0); return;
    default: break;
    }
    // The beep is only for keys that would have changed the text; other control codes are ignored
    // in silence.
    if (ReadOnly()) {
        if (ch >= 0x20 || ch == u'\b' || ch == u'\r')
            MessageBeep(0);
        return;
    }
    switch (ch) {
    case u'\b':
    case 0x7F: {
        if (m_anchor == m_caret) {
            // Ctrl+Backspace arrives as 0x7F and removes back to the start of the word.
            bool word = ch == 0x7F || GetKeyState(VK_CONTROL) < 0;
            int start = word ? PrevWord(m_caret) : PrevPos(m_caret);
            if (start == m_caret)
                return;
            m_anchor = start;
        }
        Replace(u"", Source::User, true);
        return;
    }
    case u'\r':
    case u'\n':
        // The break is stored as CR LF. It is not sent as typing, so Enter starts an undo step of
        // its own.
        if (m_multi)
            Replace(u"\r\n", Source::User, true);
        return;
    case u'\t':
        // A tab counts as typing and joins the undo run of the characters around it.
        if (m_multi)
            Replace(u"\t", Source::Typing, true);
        return;
    default: break;
    }
    if (ch < 0x20)
        return;
    // The digits-only style is checked for typed characters; Paste and EM_REPLACESEL do not come
    // this way.
    if ((Style() & ES_NUMBER) && !(ch >= u'0' && ch <= u'9')) {
        MessageBeep(0);
        return;
    }
    // One message carries one UTF-16 unit, so a character outside the basic plane comes in two
    // calls, which Replace joins in one undo step.
    Replace(std::u16string(1, ch), Source::Typing, true);
}

void EditControl::OnComposition(LPARAM flags)
{
    HIMC imc = ImmGetContext(m_hwnd);
    // The first call asks for the size in bytes, the second fills the string. An error is a
    // negative size and gives an empty string.
    auto read = [&](DWORD index) {
        LONG bytes = ImmGetCompositionStringW(imc, index, nullptr, 0);
        std::u16string s(bytes > 0 ? static_cast<size_t>(bytes) / 2 : 0, u'\0');
        if (bytes > 0)
            ImmGetCompositionStringW(imc, index, s.data(), static_cast<DWORD>(bytes));
        return s;
    };
    // One message can bring a finished text and the start of the next composition. The finished
    // part goes in first, so that the new composition is shown behind it.
    if (flags & GCS_RESULTSTR) {
        std::u16string result = read(GCS_RESULTSTR);
        // Cleared before Replace, so the measuring and scrolling it does see the text without the
        // old composition.
        m_composition.clear();
        m_shownDirty = true;
        Relayout();
        if (!result.empty() && !ReadOnly()) {
            // The finished text is one step of its own in the undo buffer.
            m_undo.typing = false;
            Replace(result, Source::User, true);
            m_undo.typing = false;
        }
        if (!m_hwnd)
            return;
    }
    if (flags & GCS_COMPSTR) {
        m_composition = ReadOnly() ? std::u16string() : read(GCS_COMPSTR);
        LONG cursor = ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0);
        // The cursor position can be an error code below zero, so it is brought into the range of
        // the composition.
        m_compositionCursor = std::clamp<int>(cursor, 0, static_cast<int>(m_composition.size()));
        m_shownDirty = true;
        Relayout();
    }
    ImmReleaseContext(m_hwnd, imc);
    Invalidate();
    UpdateCaret();
}

void EditControl::Copy()
{
    // A password is not put on the clipboard, and an empty selection leaves the clipboard's
    // content alone.
    if (m_anchor == m_caret || m_password)
        return;
    std::u16string text = m_text.substr(static_cast<size_t>(SelMin()), static_cast<size_t>(SelMax() - SelMin()));
    if (!OpenClipboard(m_hwnd))
        return;
    EmptyClipboard();
    // The extra unit is the closing zero that CF_UNICODETEXT requires.
    size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(h)) {
            std::memcpy(p, text.c_str(), bytes);
            GlobalUnlock(h);
            // The clipboard owns the block once it has accepted it, so it is neither freed nor
            // touched here afterwards.
            SetClipboardData(CF_UNICODETEXT, h);
        } else {
            GlobalFree(h);
        }
    }
    CloseClipboard();
}

void EditControl::Paste()
{
    if (ReadOnly() || !OpenClipboard(m_hwnd))
        return;
    std::u16string text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        // The data may come from another program and lack the closing zero, so the search for it
        // stops at the size of the block.
        SIZE_T count = GlobalSize(h) / sizeof(char16_t);
        if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
            SIZE_T n = 0;
            while (n < count && p[n])
                ++n;
            text.assign(p, n);
            GlobalUnlock(h);
        }
    }
    // Closed before Replace, because its notifications run the parent's code, which may want to
    // open the clipboard itself.
    CloseClipboard();
    // Without text on the clipboard the selection stays as it is instead of being deleted.
    if (!text.empty())
        Replace(text, Source::User, true);
}

void EditControl::Notify(WORD code)
{
    if (!m_hwnd)
        return;
    // A rich control reports changes, updates and scrolling only if its event mask asks for them;
    // other codes, such as EN_MAXTEXT and the focus ones, go out regardless.
    if (m_rich) {
        if ((code == EN_CHANGE && !(m_eventMask & ENM_CHANGE)) || (code == EN_UPDATE && !(m_eventMask & ENM_UPDATE))
            || ((code == EN_HSCROLL || code == EN_VSCROLL) && !(m_eventMask & ENM_SCROLL)))
            return;
    }
    ctl::NotifyCommand(m_hwnd, code);
}

// ---- Painting -----------------------------------------------------------------------------

// Sets the DC's colours and fills the client area: the rich edit with its own background, the
// others with the brush the parent answers to WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC. False when
// the parent destroyed the control meanwhile.
bool EditControl::PaintBackground(HDC hdc, const RECT& client, bool staticLook)
{
    // These are defaults set before the parent is asked, so a parent that does not answer still
    // gets a readable control.
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(staticLook ? COLOR_3DFACE : COLOR_WINDOW));
    SetBkMode(hdc, OPAQUE);
    if (m_rich) {
        COLORREF bk = m_systemBackground ? GetSysColor(COLOR_WINDOW) : m_background;
        SetBkColor(hdc, bk);
        HBRUSH brush = CreateSolidBrush(bk);
        FillRect(hdc, &client, brush);
        DeleteObject(brush);
        return true;
    }
    // The parent picks the colours through the DC and answers the background brush.
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(m_hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
            reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(m_hwnd)));
    // The parent's handler ran meanwhile; without a window there is nothing left to paint.
    if (!m_hwnd)
        return false;
    if (!brush)
        brush = GetSysColorBrush(staticLook ? COLOR_3DFACE : COLOR_WINDOW);
    // This brush belongs to the parent or the system and is not deleted, unlike the rich control's
    // own brush above.
    FillRect(hdc, &client, brush);
    return true;
}

// The shown ranges drawn apart: the selection (when shown) and the composition, which hides it.
EditControl::ShownMarks EditControl::Marks() const
{
    ShownMarks marks;
    // The composition stands in for the selected text in the shown string, so a selection drawn as
    // well would mark the wrong characters.
    if (m_composing && !m_composition.empty()) {
        marks.compositionStart = SelMin();
        marks.compositionEnd = SelMin() + static_cast<int>(m_composition.size());
    } else if (m_anchor != m_caret && (m_focused || (Style() & ES_NOHIDESEL))) {
        // Converted to shown positions; the end is exclusive. Without the focus a selection is
        // drawn only under ES_NOHIDESEL.
        marks.selectionStart = ToShown(SelMin());
        marks.selectionEnd = ToShown(SelMax());
    }
    return marks;
}

// One line in runs of characters that share their format, selection and composition.
void EditControl::PaintLine(HDC hdc, const Line& line, int y, const LineInk& ink, const ShownMarks& marks)
{
    const std::u16string& shown = Shown();
    const int x0 = m_rect.left + AlignOffset(line) - m_xOffset;
    auto adv = Advances(line.start, line.length);
    auto selected = [&](int p) { return p >= marks.selectionStart && p < marks.selectionEnd; };
    auto composed = [&](int p) { return p >= marks.compositionStart && p < marks.compositionEnd; };
    int i = 0;
    while (i < line.length) {
        int p = line.start + i;
        CharFormat f = ShownFormat(p);
        int j = i + 1;
        // The run ends where one of the attributes changes: in a plain line of 10 with 3..6
        // selected the runs are 0..3, 3..6 and 6..10.
        while (j < line.length) {
            int q = line.start + j;
            if (selected(q) != selected(p) || composed(q) != composed(p) || !(ShownFormat(q) == f))
                break;
            ++j;
        }
        // The edges come from the advances of the whole line, so neighbouring runs touch without
        // gap or overlap.
        RECT cell { x0 + adv[static_cast<size_t>(i)], y, x0 + adv[static_cast<size_t>(j)], y + m_lineHeight };
        COLORREF colour = ink.text;
        if (selected(p)) {
            FillRect(hdc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
            colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else {
            // The text is drawn transparent, so a background colour that the parent set together
            // with opaque mode is filled in by hand behind each run.
            if (ink.opaque && !m_rich) {
                HBRUSH cellBrush = CreateSolidBrush(ink.back);
                FillRect(hdc, &cell, cellBrush);
                DeleteObject(cellBrush);
            }
            // The character's own colour gives way to the selection, to the grey of a disabled
            // control and to the automatic colour.
            if (m_rich && ink.enabled && !(f.effects & CFE_AUTOCOLOR))
                colour = f.color;
        }
        HGDIOBJ oldFont = SelectObject(hdc, FontFor(f.effects));
        SetTextColor(hdc, colour);
        ExtTextOutW(hdc, cell.left, y, 0, nullptr, shown.data() + p, static_cast<UINT>(j - i), nullptr);
        SelectObject(hdc, oldFont);
        if (composed(p)) {
            // The syllable being composed is underlined in place.
            RECT under { cell.left, cell.bottom - 1, cell.right, cell.bottom };
            HBRUSH inkBrush = CreateSolidBrush(colour);
            FillRect(hdc, &under, inkBrush);
            DeleteObject(inkBrush);
        }
        i = j;
    }
}

void EditControl::Paint(HDC hdc)
{
    EnsureLayout();
    RECT client;
    GetClientRect(m_hwnd, &client);
    const bool enabled = IsWindowEnabled(m_hwnd);
    // The parent's colours, the background mode and the clipping must not stay in a DC that may
    // belong to a caller, as with WM_PRINTCLIENT.
    const int saved = SaveDC(hdc);
    if (!PaintBackground(hdc, client, !enabled || ReadOnly())) {
        RestoreDC(hdc, saved);
        return;
    }
    // Read after the parent had its turn and before the mode becomes transparent below; a
    // different order would lose what the parent chose.
    const LineInk ink { enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT), GetBkColor(hdc),
        GetBkMode(hdc) == OPAQUE, enabled };
    SetBkMode(hdc, TRANSPARENT);
    RECT clip = m_rect;
    // A single line is clipped only at the sides, so a font taller than the rectangle may use the
    // full client height.
    if (!m_multi) {
        clip.top = client.top;
        clip.bottom = client.bottom;
    }
    IntersectClipRect(hdc, clip.left, clip.top, clip.right, clip.bottom);
    const ShownMarks marks = Marks();
    const int first = m_multi ? m_firstLine : 0;
    // One line more than fits whole, to fill a partly visible row: with height 40 and lines of 16,
    // VisibleLines is 2 and up to 3 are drawn.
    const int last = m_multi ? std::min(static_cast<int>(m_lines.size()), first + VisibleLines() + 1) : 1;
    for (int index = first; index < last; ++index)
        PaintLine(hdc, m_lines[static_cast<size_t>(index)], m_rect.top + (index - first) * m_lineHeight, ink, marks);
    RestoreDC(hdc, saved);
}

// ---- Queries ------------------------------------------------------------------------------

LRESULT EditControl::DialogCode(const MSG* msg) const
{
    // The dialog asks again for each key, so leaving DLGC_WANTALLKEYS out below gives up just the
    // key in the message.
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (m_multi) {
        code |= DLGC_WANTALLKEYS;
        if (msg && msg->message == WM_KEYDOWN) {
            // Enter, Escape and Tab stay with the dialog unless the control asks for Enter.
            if ((msg->wParam == VK_RETURN && !(Style() & ES_WANTRETURN)) || msg->wParam == VK_ESCAPE
                || msg->wParam == VK_TAB)
                code &= ~DLGC_WANTALLKEYS;
        }
    }
    return code;
}

LRESULT EditControl::GetLine(int index, LPWSTR buffer) const
{
    if (!buffer)
        return 0;
    // On entry the first WORD of the buffer holds its capacity; it must be read before the text
    // overwrites it. The copy gets no closing zero, so the caller has to use the returned count.
    WORD size = 0;
    std::memcpy(&size, buffer, sizeof size);
    // Laying out changes only cached data, which is why a const query may do it.
    auto* self = const_cast<EditControl*>(this);
    self->EnsureLayout();
    if (!m_multi)
        index = 0;
    if (index < 0 || index >= static_cast<int>(m_lines.size()))
        return 0;
    const Line& line = m_lines[static_cast<size_t>(index)];
    // Lines are stored in shown positions, while the copy comes from the text, so both ends are
    // converted.
    int from = FromShown(line.start);
    int to = FromShown(line.start + line.length);
    int n = std::min<int>(size, to - from);
    std::copy_n(m_text.data() + from, n, buffer);
    return n;
}

LRESULT EditControl::CharFormatMessage(bool set, WPARAM target, CHARFORMATW* format)
{
    // A larger size is accepted, because longer versions of the structure begin with the same
    // members.
    if (!format || format->cbSize < sizeof(CHARFORMATW))
        return 0;
    constexpr DWORD kEffects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    if (set) {
        auto change = [&](CharFormat& f) {
            // Only effects named in the mask change. A mask of bold with effects bold and italic
            // sets bold and leaves italic as it was.
            f.effects = (f.effects & ~(format->dwMask & kEffects)) | (format->dwEffects & format->dwMask & kEffects);
            if (format->dwMask & CFM_COLOR) {
                f.effects = (f.effects & ~CFE_AUTOCOLOR) | (format->dwEffects & CFE_AUTOCOLOR);
                f.color = format->crTextColor;
            }
        };
        // The insertion format changes along with the text, so characters typed later match the
        // rest.
        if (target & SCF_ALL) {
            for (auto& f : m_formats)
                change(f);
            change(m_insertFormat);
        } else if (target & SCF_SELECTION) {
            // Without a selection the format is kept for the next characters typed; the loop below
            // then has nothing to do.
            if (m_anchor == m_caret)
                change(m_insertFormat);
            for (int i = SelMin(); i < SelMax(); ++i)
                change(m_formats[static_cast<size_t>(i)]);
        } else {
            change(m_insertFormat);
        }
        // Bold and italic change the character widths, so the lines have to be measured anew.
        Relayout();
        Invalidate();
        UpdateCaret();
        return 1;
    }
    CharFormat first = m_insertFormat;
    // Starts with every property and loses those in which the selected characters differ. Face and
    // size stay, since the whole control uses one base font.
    DWORD consistent = kEffects | CFM_COLOR | CFM_FACE | CFM_SIZE;
    if ((target & SCF_SELECTION) && m_anchor != m_caret) {
        first = m_formats[static_cast<size_t>(SelMin())];
        for (int i = SelMin() + 1; i < SelMax(); ++i) {
            const CharFormat& f = m_formats[static_cast<size_t>(i)];
            // The exclusive or leaves the bits that differ from the first character. It can be
            // applied to the mask because these effects and their mask flags have the same values.
            consistent &= ~((f.effects ^ first.effects) & kEffects);
            if (f.color != first.color || ((f.effects ^ first.effects) & CFE_AUTOCOLOR))
                consistent &= ~CFM_COLOR;
        }
    }
    LOGFONTW lf {};
    GetObjectW(FontFor(0), sizeof lf, &lf);
    format->dwMask = consistent;
    format->dwEffects = first.effects & (kEffects | CFE_AUTOCOLOR);
    format->crTextColor = first.color;
    // A height of 16 pixels gives 240 twips, which is 12 points. The sign is dropped, since a
    // negative lfHeight only tells that the character height is meant.
    format->yHeight = std::abs(lf.lfHeight) * 15; // pixels at 96 dpi to twips
    format->yOffset = 0;
    format->bCharSet = lf.lfCharSet;
    format->bPitchAndFamily = lf.lfPitchAndFamily;
    std::copy(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), format->szFaceName);
    return consistent;
}

// ---- Message handlers -----------------------------------------------------------------------

void EditControl::OnCreate()
{
    // Done again after the constructor, which ran before the window had its final client area.
    ResetFormatRect();
    SyncWindowText();
}

// The format rectangle, the caret and the bars follow a change of size, style or margins.
void EditControl::Refit()
{
    ScrollCaret();
    Invalidate();
    UpdateCaret();
}

void EditControl::OnSize()
{
    // Built anew from the client area, so a rectangle given through SetFormatRect does not outlast
    // a change of size.
    ResetFormatRect();
    Refit();
}

void EditControl::OnStyleChanged()
{
    // Wrapping and alignment are read from the style, so existing lines may be wrong now.
    m_shownDirty = true;
    Relayout();
    Refit();
}

void EditControl::OnSetText(LPCWSTR text)
{
    // A null pointer counts as empty text.
    SetText(text ? text : u"");
    ScrollCaret();
    Invalidate();
    // Multi-line edits stay quiet when a program sets their text.
    if (!m_multi || m_rich) {
        Notify(EN_UPDATE);
        Notify(EN_CHANGE);
    }
}

LRESULT EditControl::GetText(size_t capacity, LPWSTR buffer) const
{
    if (!buffer || capacity == 0)
        return 0;
    // The capacity includes the closing zero: with 5 units "abcdef" is copied as "abcd" and 4 is
    // returned.
    size_t n = std::min(m_text.size(), capacity - 1);
    std::copy_n(m_text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

void EditControl::OnSetFont(HFONT font, bool redraw)
{
    // Comes before the new font is stored, because the measuring DC must let go of the old one and
    // the variants made from it are useless.
    DropFonts();
    m_font = font;
    if (m_measure)
        SelectObject(m_measure, FontFor(0));
    // The margins follow the new font, so the rectangle has to be rebuilt after this line. Margins
    // set earlier are replaced.
    m_leftMargin = m_rightMargin = FontMargin();
    ResetFormatRect();
    if (m_focused) {
        EnsureLayout();
        // The caret is as high as a line, so a new font needs a new one. A fresh caret is hidden
        // until ShowCaret.
        CreateCaret(m_hwnd, nullptr, 1, m_lineHeight);
        ShowCaret(m_hwnd);
    }
    ScrollCaret();
    UpdateCaret();
    if (redraw)
        Invalidate();
}

// Half the font's average character width, at least a pixel: the margins EC_USEFONTINFO asks for.
int EditControl::FontMargin()
{
    TEXTMETRICW tm {};
    // The measuring DC holds the base font, so an average width of 7 gives a margin of 3.
    GetTextMetricsW(MeasureDC(), &tm);
    return std::max<int>(1, tm.tmAveCharWidth / 2);
}

void EditControl::OnSetFocus()
{
    // Set before UpdateCaret, which does nothing for a control without the focus.
    m_focused = true;
    EnsureLayout();
    CreateCaret(m_hwnd, nullptr, 1, m_lineHeight);
    UpdateCaret();
    ShowCaret(m_hwnd);
    // The selection is drawn differently with and without the focus, so the text must be repainted
    // both here and when the focus goes.
    Invalidate();
    Notify(EN_SETFOCUS);
}

void EditControl::OnKillFocus()
{
    m_focused = false;
    m_tracking = false;
    // An unfinished composition is thrown away, not inserted; the selection it covered is still in
    // the text.
    if (m_composing)
        DropComposition();
    DestroyCaret();
    Invalidate();
    Notify(EN_KILLFOCUS);
}

void EditControl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hwnd, &ps);
    if (hdc)
        Paint(hdc);
    // The parent may destroy the control while it picks the colours.
    if (m_hwnd)
        EndPaint(m_hwnd, &ps);
}

void EditControl::OnPrintClient(HDC hdc)
{
    if (hdc)
        Paint(hdc);
}

void EditControl::OnStartComposition()
{
    m_composing = true;
    // The selection stays in place; it is deleted only when a finished text replaces it.
    m_composition.clear();
}

// The composition ends: the shown text is the text again.
void EditControl::DropComposition()
{
    m_composing = false;
    m_composition.clear();
    m_shownDirty = true;
    Relayout();
}

void EditControl::OnEndComposition()
{
    DropComposition();
    Invalidate();
    UpdateCaret();
}

void EditControl::OnButtonDown(WPARAM keys, POINT pt)
{
    // Changing the focus sends messages to this window and the one that loses it, so the control
    // may be gone afterwards, hence the test below.
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    if (!m_hwnd)
        return;
    int pos = FromShown(ShownFromPoint(pt));
    m_undo.typing = false;
    // With Shift the old anchor is kept and the click extends the selection.
    SetSel((keys & MK_SHIFT) ? m_anchor : pos, pos);
    // Without the capture, moves outside the window and the button's release there would not
    // arrive.
    SetCapture(m_hwnd);
    m_tracking = true;
}

void EditControl::OnMouseMove(POINT pt)
{
    if (!m_tracking)
        return;
    // Dragging past the edges scrolls.
    if (m_multi && pt.y < m_rect.top)
        ScrollLines(-1);
    else if (m_multi && pt.y >= m_rect.bottom)
        ScrollLines(1);
    // Runs after the scrolling above, so the point falls on a line that has just come into view.
    SetSel(m_anchor, FromShown(ShownFromPoint(pt)));
}

void EditControl::OnButtonUp()
{
    if (!m_tracking)
        return;
    // Reset first: releasing the capture sends WM_CAPTURECHANGED, which finds the tracking already
    // over.
    m_tracking = false;
    ReleaseCapture();
}

void EditControl::OnWheel(int delta)
{
    if (!m_multi)
        return;
    Notify(EN_VSCROLL);
    // Turning the wheel away from the user gives a positive delta and moves up: 120 makes -3
    // lines, -240 makes 6.
    if (m_hwnd)
        ScrollLines(-delta * kWheelLines / WHEEL_DELTA);
}

// How far a request from the window's own bar moves the text: lines down, pixels across.
int EditControl::BarDelta(bool vertical, int code, int thumb)
{
    const int current = vertical ? m_firstLine : m_xOffset;
    // The thumb gives an absolute position, so the current one is subtracted to get a distance.
    if (code == kThumbPosition || code == kThumbTrack)
        return thumb - current;
    if (code == kTop)
        return -current;
    if (code == kBottom)
        return vertical ? static_cast<int>(m_lines.size()) - VisibleLines() - current
                        : std::max(0, WidestLine() - (m_rect.right - m_rect.left)) - current;
    const int page = vertical ? VisibleLines() : (m_rect.right - m_rect.left);
    const int line = vertical ? 1 : std::max(1, m_lineHeight / 2);
    return StepDelta(code, line, page);
}

void EditControl::OnScroll(bool vertical, int code, int thumb)
{
    Notify(vertical ? EN_VSCROLL : EN_HSCROLL);
    if (!m_hwnd)
        return;
    const int delta = BarDelta(vertical, code, thumb);
    if (vertical && m_multi)
        ScrollLines(delta);
    else if (!vertical)
        ScrollPixels(delta);
}

void EditControl::Cut()
{
    // The password test is needed here as well: Copy would refuse, and the text would then be
    // deleted without having been copied.
    if (ReadOnly() || m_password || m_anchor == m_caret)
        return;
    Copy();
    Replace(u"", Source::User, true);
}

void EditControl::Clear()
{
    // Works on a password too, since deleting reveals nothing.
    if (!ReadOnly() && m_anchor != m_caret)
        Replace(u"", Source::User, true);
}

// The system control's own menu; the commands are the messages they send.
HMENU EditControl::CreateContextMenu() const
{
    const bool readOnly = ReadOnly();
    const bool selection = m_anchor != m_caret;
    const int length = static_cast<int>(m_text.size());
    // Command numbers in this menu are message numbers, so the chosen one can be sent as it is.
    // Each entry is greyed by the conditions its handler tests, and the caller destroys the menu.
    auto state = [](bool on) { return MF_STRING | (on ? MF_ENABLED : MF_GRAYED); };
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, state(m_undo.valid && !readOnly), WM_UNDO, u"실행 취소(&U)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, state(selection && !m_password && !readOnly), WM_CUT, u"잘라내기(&T)");
    AppendMenuW(menu, state(selection && !m_password), WM_COPY, u"복사(&C)");
    AppendMenuW(menu, state(!readOnly && IsClipboardFormatAvailable(CF_UNICODETEXT)), WM_PASTE, u"붙여넣기(&P)");
    AppendMenuW(menu, state(selection && !readOnly), WM_CLEAR, u"삭제(&D)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, state(length > 0 && (SelMin() > 0 || SelMax() < length)), EM_SETSEL, u"모두 선택(&A)");
    return menu;
}

// Where the menu opens: at the pointer, or from the keyboard (-1) at the middle of the control.
POINT EditControl::ContextMenuPoint(LPARAM lParam) const
{
    // Read as signed values, because screens left of or above the main one have negative
    // coordinates.
    POINT pt { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
    if (lParam == -1) {
        RECT r {};
        GetClientRect(m_hwnd, &r);
        pt = { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        ClientToScreen(m_hwnd, &pt);
    }
    return pt;
}

void EditControl::OnContextMenu(LPARAM lParam)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    HMENU menu = CreateContextMenu();
    const POINT pt = ContextMenuPoint(lParam);
    // TrackPopupMenu runs a message loop in which other code can act, so the chosen command goes
    // to a copy of the handle and not to the member.
    HWND self = m_hwnd;
    const UINT command = static_cast<UINT>(TrackPopupMenu(menu,
        TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, 0, self, nullptr));
    DestroyMenu(menu);
    // Select all is the one command that needs parameters. A dismissed menu returns 0 and sends
    // nothing.
    if (command == EM_SETSEL)
        SendMessageW(self, EM_SETSEL, 0, -1);
    else if (command)
        SendMessageW(self, command, 0, 0);
}

LRESULT EditControl::OnUndo()
{
    // With nothing to undo a single-line control still answers TRUE and a multi-line one FALSE.
    if (!m_undo.valid)
        return m_multi ? FALSE : TRUE;
    DoUndo();
    return TRUE;
}

LRESULT EditControl::GetSel(DWORD* start, DWORD* end) const
{
    if (start)
        *start = static_cast<DWORD>(SelMin());
    if (end)
        *end = static_cast<DWORD>(SelMax());
    // The packed answer has 16 bits for each end, so larger positions are capped at 65535; the
    // pointers above receive the full values.
    return MAKELRESULT(std::min(SelMin(), 0xFFFF), std::min(SelMax(), 0xFFFF));
}

void EditControl::SetSelFromProgram(int anchor, int caret)
{
    m_undo.typing = false;
    // A selection set this way does not scroll; a program that wants the caret in view sends
    // EM_SCROLLCARET.
    SetSel(anchor, caret, false);
}

void EditControl::GetSelRange(CHARRANGE* range) const
{
    if (!range)
        return;
    range->cpMin = SelMin();
    range->cpMax = SelMax();
}

LRESULT EditControl::SetSelRange(const CHARRANGE* range)
{
    if (range) {
        m_undo.typing = false;
        int len = static_cast<int>(m_text.size());
        // A negative end means the end of the text, while a negative start means no selection at
        // all.
        int cpMax = range->cpMax < 0 ? len : range->cpMax;
        if (range->cpMin == 0 && range->cpMax == -1)
            SetSel(0, len);
        else if (range->cpMin < 0)
            SetSel(cpMax, cpMax); // no selection: the caret goes to cpMax
        else
            SetSel(range->cpMin, cpMax);
    }
    // Read back after SetSel, so the caller learns the end that was really set after clamping.
    return SelMax();
}

void EditControl::SetLimit(WPARAM limit)
{
    // Zero asks for the maximum. A text already longer is not shortened; Replace then merely finds
    // no room.
    m_limit = limit == 0 || limit > static_cast<WPARAM>(kMaxLimit) ? kMaxLimit : static_cast<int>(limit);
}

void EditControl::SetRichLimit(LPARAM limit)
{
    // Here zero means the rich default of 64000, and negative or too large values give the
    // maximum.
    m_limit = limit <= 0 || limit > kMaxLimit ? (limit == 0 ? kRichDefaultLimit : kMaxLimit) : static_cast<int>(limit);
}

void EditControl::SetReadOnly(bool readOnly)
{
    DWORD style = Style();
    // The state lives in the window style, not in a member, so it can also be read from outside.
    SetWindowLongW(m_hwnd, GWL_STYLE, static_cast<LONG>(readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY)));
    Invalidate();
}

void EditControl::SetPasswordChar(WCHAR password)
{
    if (m_multi)
        return;
    // Stored before the style changes, because SetWindowLongW sends WM_STYLECHANGED and that
    // already lays the text out again. A zero character shows the text plainly.
    m_password = password;
    DWORD style = Style();
    SetWindowLongW(m_hwnd, GWL_STYLE, static_cast<LONG>(m_password ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
    m_shownDirty = true;
    Relayout();
    Refit();
}

void EditControl::GetFormatRect(RECT* rect) const
{
    if (rect)
        *rect = m_rect;
}

// EM_SETRECT and EM_SETRECTNP: a rectangle, or offsets to the current one; null resets it.
void EditControl::SetFormatRect(const RECT* rect, bool relative, bool redraw)
{
    // The plain single-line control keeps its own rectangle, as on Windows.
    if (!m_multi && !m_rich)
        return;
    if (!rect) {
        ResetFormatRect();
    } else if (relative) {
        // Each offset is added to its own side, so a positive left value narrows the rectangle.
        m_rect.left += rect->left;
        m_rect.top += rect->top;
        m_rect.right += rect->right;
        m_rect.bottom += rect->bottom;
    } else {
        m_rect = *rect;
    }
    Relayout();
    ScrollCaret();
    UpdateCaret();
    if (redraw)
        Invalidate();
}

void EditControl::SetMargins(WPARAM which, LPARAM margins)
{
    // Tested as a whole value first, since it has all bits set and would also match both flags
    // below.
    if (which == EC_USEFONTINFO) {
        m_leftMargin = m_rightMargin = FontMargin();
    } else {
        if (which & EC_LEFTMARGIN)
            m_leftMargin = LOWORD(margins);
        if (which & EC_RIGHTMARGIN)
            m_rightMargin = HIWORD(margins);
    }
    ResetFormatRect();
    Refit();
}

LRESULT EditControl::LineCount()
{
    EnsureLayout();
    return m_multi ? static_cast<LRESULT>(m_lines.size()) : 1;
}

LRESULT EditControl::LineIndex(int line)
{
    EnsureLayout();
    // -1 asks for the line with the caret. For a single-line control that becomes 0, the only
    // index it accepts.
    if (line == -1)
        line = LineOfShown(ToShown(m_caret));
    if (!m_multi)
        return line == 0 ? 0 : -1;
    if (line < 0 || line >= static_cast<int>(m_lines.size()))
        return -1;
    return FromShown(m_lines[static_cast<size_t>(line)].start);
}

LRESULT EditControl::LineLength(int pos)
{
    // Laid out up front, so the line references taken below stay valid: later calls find the
    // layout current and leave m_lines alone.
    EnsureLayout();
    auto lineAt = [&](int p) -> const Line& { return m_lines[static_cast<size_t>(LineOfShown(ToShown(Clamp(p))))]; };
    if (pos == -1) {
        // Characters on the selected lines that are not selected.
        const Line& a = lineAt(SelMin());
        const Line& b = lineAt(SelMax());
        // With units 2..5 of "hello world" selected on one line this is 2 + (11 - 5) = 8.
        return (SelMin() - FromShown(a.start)) + (FromShown(b.start + b.length) - SelMax());
    }
    if (pos < 0 || pos > static_cast<int>(m_text.size()))
        return 0;
    // The argument is a character position, not a line number, and the line break is not counted.
    const Line& l = lineAt(pos);
    return FromShown(l.start + l.length) - FromShown(l.start);
}

LRESULT EditControl::LineFromChar(int pos)
{
    if (!m_multi)
        return 0;
    // -1 asks for the line where the selection starts, or for the caret's line without one.
    if (pos == -1)
        pos = m_anchor != m_caret ? SelMin() : m_caret;
    return LineOfShown(ToShown(Clamp(pos)));
}

// A single-line edit answers the first visible character.
LRESULT EditControl::FirstVisibleLine()
{
    if (m_multi)
        return m_firstLine;
    auto adv = Advances(0, static_cast<int>(Shown().size()));
    int i = 0;
    // With advances 0, 10, 20, 30 and an offset of 15 the answer is 1: character 1 is the first
    // not wholly scrolled out.
    while (i + 1 < static_cast<int>(adv.size()) && adv[static_cast<size_t>(i + 1)] <= m_xOffset)
        ++i;
    return i;
}

LRESULT EditControl::LineScroll(int columns, int lines)
{
    if (!m_multi)
        return FALSE;
    ScrollLines(lines);
    // Wrapped text has no horizontal offset. A column counts as half the line height, the same
    // step a line request of the horizontal bar takes.
    if (!Wraps())
        ScrollPixels(columns * std::max(1, m_lineHeight / 2));
    return TRUE;
}

LRESULT EditControl::ScrollByRequest(int code)
{
    if (!m_multi)
        return FALSE;
    // The answer is the distance really moved, which is shorter than asked near either end;
    // upwards it is negative, stored in the low 16 bits.
    int before = m_firstLine;
    ScrollLines(StepDelta(code, 1, VisibleLines()));
    return MAKELRESULT(static_cast<WORD>(m_firstLine - before), TRUE);
}

LRESULT EditControl::PosFromChar(int pos)
{
    // The position behind the last character has no character, so it gives -1 as well.
    if (pos < 0 || pos >= static_cast<int>(m_text.size()))
        return -1;
    POINT pt = PointOfShown(ToShown(pos));
    return MAKELRESULT(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

LRESULT EditControl::CharFromPos(POINT pt)
{
    int line = 0;
    // One hit test yields both halves of the answer, position and line; each keeps only its low 16
    // bits.
    int pos = FromShown(ShownFromPoint(pt, &line));
    return MAKELRESULT(static_cast<WORD>(pos), static_cast<WORD>(line));
}

LRESULT EditControl::SetBackground(bool system, COLORREF color)
{
    // The answer is the colour in effect until now, which is the system colour if the old setting
    // asked for that.
    COLORREF old = m_systemBackground ? GetSysColor(COLOR_WINDOW) : m_background;
    m_systemBackground = system;
    m_background = color;
    Invalidate();
    return old;
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT EditControl::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unpacked for every message but used only where lParam carries a point.
    const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_SIZE: OnSize(); return 0;
    case WM_STYLECHANGED: OnStyleChanged(); return 0;
    case WM_ENABLE: Invalidate(); return 0;
    case WM_SETTEXT: OnSetText(reinterpret_cast<LPCWSTR>(lParam)); return TRUE;
    case WM_GETTEXT: return GetText(static_cast<size_t>(wParam), reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(m_text.size());
    case WM_SETFONT: OnSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    case WM_GETDLGCODE: return DialogCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SETFOCUS: OnSetFocus(); return 0;
    case WM_KILLFOCUS: OnKillFocus(); return 0;
    case WM_ERASEBKGND: return 1; // WM_PAINT fills the whole client area
    case WM_PAINT: OnPaint(); return 0;
    case WM_PRINTCLIENT: OnPrintClient(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<int>(wParam)); return 0;
    case WM_CHAR: OnChar(static_cast<WCHAR>(wParam)); return 0;
    case WM_IME_STARTCOMPOSITION: OnStartComposition(); return 0;
    case WM_IME_COMPOSITION: OnComposition(lParam); return 0;
    case WM_IME_ENDCOMPOSITION: OnEndComposition(); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(wParam, at); return 0;
    case WM_MOUSEMOVE: OnMouseMove(at); return 0;
    case WM_LBUTTONUP: OnButtonUp(); return 0;
    // The capture is already gone here, so only the flag is cleared and nothing is released.
    case WM_CAPTURECHANGED: m_tracking = false; return 0;
    case WM_LBUTTONDBLCLK: SelectWordAt(FromShown(ShownFromPoint(at))); return 0;
    case WM_MOUSEWHEEL: OnWheel(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: OnScroll(message == WM_VSCROLL, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))); return 0;
    case WM_CUT: Cut(); return 0;
    case WM_COPY: Copy(); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR: Clear(); return 0;
    case WM_CONTEXTMENU: OnContextMenu(lParam); return 0;
    case WM_UNDO:
    case EM_UNDO: return OnUndo();
    case EM_CANUNDO: return m_undo.valid ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: m_undo = Undo {}; return 0;
    case EM_GETSEL: return GetSel(reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETSEL: SetSelFromProgram(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case EM_EXGETSEL: GetSelRange(reinterpret_cast<CHARRANGE*>(lParam)); return 0;
    case EM_EXSETSEL: return SetSelRange(reinterpret_cast<const CHARRANGE*>(lParam));
    case EM_REPLACESEL:
        // A null pointer inserts nothing and so deletes the selection. wParam decides whether the
        // step can be undone.
        Replace(lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"", Source::Program, wParam != 0);
        return 0;
    case EM_LIMITTEXT: SetLimit(wParam); return 0;
    case EM_EXLIMITTEXT: SetRichLimit(lParam); return 0;
    case EM_GETLIMITTEXT: return m_limit;
    case EM_GETMODIFY: return m_modified ? TRUE : FALSE;
    case EM_SETMODIFY: m_modified = wParam != 0; return 0;
    case EM_SETREADONLY: SetReadOnly(wParam != 0); return TRUE;
    case EM_SETPASSWORDCHAR: SetPasswordChar(static_cast<WCHAR>(wParam)); return 0;
    case EM_GETPASSWORDCHAR: return m_password;
    case EM_GETRECT: GetFormatRect(reinterpret_cast<RECT*>(lParam)); return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        SetFormatRect(reinterpret_cast<const RECT*>(lParam), wParam == 1, message == EM_SETRECT);
        return 0;
    case EM_SETMARGINS: SetMargins(wParam, lParam); return 0;
    case EM_GETMARGINS: return MAKELRESULT(m_leftMargin, m_rightMargin);
    case EM_GETLINECOUNT: return LineCount();
    case EM_LINEINDEX: return LineIndex(static_cast<int>(wParam));
    case EM_LINELENGTH: return LineLength(static_cast<int>(wParam));
    case EM_GETLINE: return GetLine(static_cast<int>(wParam), reinterpret_cast<LPWSTR>(lParam));
    case EM_LINEFROMCHAR: return LineFromChar(static_cast<int>(wParam));
    case EM_GETFIRSTVISIBLELINE: return FirstVisibleLine();
    case EM_LINESCROLL: return LineScroll(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam));
    case EM_SCROLL: return ScrollByRequest(static_cast<int>(wParam));
    case EM_SCROLLCARET: Refit(); return TRUE;
    case EM_POSFROMCHAR: return PosFromChar(static_cast<int>(wParam));
    case EM_CHARFROMPOS: return CharFromPos(at);
    // Stores the new mask and answers the former one.
    case EM_SETEVENTMASK: return std::exchange(m_eventMask, lParam);
    case EM_GETEVENTMASK: return m_eventMask;
    case EM_SETBKGNDCOLOR: return SetBackground(wParam != 0, static_cast<COLORREF>(lParam));
    // A plain control keeps no character formats, so it answers 0 without touching the structure.
    case EM_SETCHARFORMAT: return m_rich ? CharFormatMessage(true, wParam, reinterpret_cast<CHARFORMATW*>(lParam)) : 0;
    case EM_GETCHARFORMAT: return m_rich ? CharFormatMessage(false, wParam, reinterpret_cast<CHARFORMATW*>(lParam)) : 0;
    default: return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}

} // namespace user::edit
