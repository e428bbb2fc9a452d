/*
 * Stores styled text as a list of runs, with a separate list of paragraph alignments, and edits
 * both by character position. The runs joined in order are the story, and there is one more
 * alignment than there are '\r' marks, so an edit that adds or removes marks must change both
 * lists. Edits inside the story first split runs at the affected positions, then work on whole
 * runs, and finish by merging neighbours of equal style. Positions count UTF-16 code units, and
 * lookups walk or join the runs afresh.
 */
#include "tools/text/RichText.h"

#include <algorithm>
#include <cwctype>

namespace editor::tools {

namespace {

size_t CountParagraphs(std::u16string_view text)
{
    return size_t(std::count(text.begin(), text.end(), RichText::kParagraph));
}

// Both halves of a surrogate pair are above 0x80, so a word boundary does not fall inside a pair.
bool IsWordChar(char16_t c)
{
    // Hangul syllables and letters of the other scripts count as word characters.
    return c >= 0x80 ? c != 0x3000 : std::iswalnum(wint_t(c)) != 0 || c == u'_';
}

} // namespace

RichText::RichText(CharStyle defaults)
    : m_defaults(std::move(defaults))
{
}

size_t RichText::GetLength() const
{
    size_t length = 0;
    for (const TextRun& run : m_runs)
        length += run.text.size();
    return length;
}

std::u16string RichText::GetText() const
{
    std::u16string text;
    for (const TextRun& run : m_runs)
        text += run.text;
    return text;
}

void RichText::SetText(std::u16string_view text)
{
    m_runs.clear();
    // An empty story has no runs but still one paragraph, hence the + 1 below.
    if (!text.empty())
        m_runs.push_back({ std::u16string(text), m_defaults });
    m_alignments.assign(CountParagraphs(text) + 1, Alignment::Left);
}

CharStyle RichText::StyleAt(size_t position) const
{
    size_t at = 0;
    for (const TextRun& run : m_runs) {
        if (position < at + run.text.size())
            return run.style;
        at += run.text.size();
    }
    // A position at or past the end takes the last run's style, so typing there continues it.
    return m_runs.empty() ? m_defaults : m_runs.back().style;
}

size_t RichText::ParagraphOf(size_t position) const
{
    const std::u16string text = GetText();
    position = std::min(position, text.size());
    return CountParagraphs(std::u16string_view(text).substr(0, position));
}

void RichText::Insert(size_t position, std::u16string_view text)
{
    Insert(position, text, position == 0 ? StyleAt(0) : StyleAt(position - 1));
}

void RichText::Insert(size_t position, std::u16string_view text, const CharStyle& style)
{
    if (text.empty())
        return;
    position = std::min(position, GetLength());
    const size_t paragraph = ParagraphOf(position);
    SplitAt(position);
    size_t at = 0;
    // After the split, position is a run boundary, so the walk stops exactly on it: with "ab" and
    // "cd" and position 3, the new run goes between "c" and "d".
    auto it = m_runs.begin();
    while (it != m_runs.end() && at < position) {
        at += it->text.size();
        ++it;
    }
    m_runs.insert(it, TextRun { std::u16string(text), style });
    // New paragraphs take the alignment of the one they were split from.
    const size_t added = CountParagraphs(text);
    m_alignments.insert(m_alignments.begin() + long(paragraph) + 1, added, m_alignments[paragraph]);
    Normalize();
}

void RichText::Delete(size_t start, size_t end)
{
    const size_t length = GetLength();
    end = std::min(end, length);
    if (start >= end)
        return;
    // The marks must be counted before the runs are cleared. For "a\rb\rc" and the range [1, 4),
    // firstParagraph is 0 and removed is 2, so alignments 1 and 2 go and "ac" keeps alignment 0.
    const std::u16string text = GetText();
    const size_t firstParagraph = ParagraphOf(start);
    const size_t removed = CountParagraphs(std::u16string_view(text).substr(start, end - start));
    Split(start, end);
    size_t at = 0;
    for (TextRun& run : m_runs) {
        if (at >= start && at + run.text.size() <= end) {
            // The size is added before the clear, so at keeps counting in the positions of the old
            // text.
            at += run.text.size();
            run.text.clear();
        } else {
            at += run.text.size();
        }
    }
    // The joined paragraph keeps the first one's alignment.
    m_alignments.erase(m_alignments.begin() + long(firstParagraph) + 1,
        m_alignments.begin() + long(firstParagraph + removed) + 1);
    Normalize();
}

void RichText::SplitAt(size_t position)
{
    size_t at = 0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        const size_t size = m_runs[i].text.size();
        // Both comparisons are strict, so a position already on a boundary, or past the end,
        // splits nothing and creates no empty run.
        if (position > at && position < at + size) {
            TextRun tail { m_runs[i].text.substr(position - at), m_runs[i].style };
            m_runs[i].text.resize(position - at);
            m_runs.insert(m_runs.begin() + long(i) + 1, std::move(tail));
            return;
        }
        at += size;
    }
}

// The clamped values go back to the caller through the references, and a reversed range becomes
// empty.
void RichText::Split(size_t& start, size_t& end)
{
    const size_t length = GetLength();
    end = std::min(end, length);
    start = std::min(start, end);
    SplitAt(start);
    SplitAt(end);
}

void RichText::Normalize()
{
    std::vector<TextRun> merged;
    for (TextRun& run : m_runs) {
        if (run.text.empty())
            continue;
        // Comparing with the last kept run joins the neighbours of a dropped empty run as well.
        if (!merged.empty() && merged.back().style == run.style)
            merged.back().text += run.text;
        else
            merged.push_back(std::move(run));
    }
    m_runs = std::move(merged);
}

void RichText::SetFontName(size_t start, size_t end, const std::u16string& face)
{
    // This setter and those below change only whole runs inside the range, so an empty range
    // changes nothing.
    ApplyStyle(start, end, [&](CharStyle& s) { s.face = face; });
}

void RichText::SetFontSize(size_t start, size_t end, int points)
{
    ApplyStyle(start, end, [&](CharStyle& s) { s.points = points; });
}

void RichText::SetBold(size_t start, size_t end, bool on)
{
    ApplyStyle(start, end, [&](CharStyle& s) { s.bold = on; });
}

void RichText::SetItalic(size_t start, size_t end, bool on)
{
    ApplyStyle(start, end, [&](CharStyle& s) { s.italic = on; });
}

void RichText::SetUnderline(size_t start, size_t end, bool on)
{
    ApplyStyle(start, end, [&](CharStyle& s) { s.underline = on; });
}

void RichText::SetStrikeOut(size_t start, size_t end, bool on)
{
    ApplyStyle(start, end, [&](CharStyle& s) { s.strikeOut = on; });
}

void RichText::SetTextColor(size_t start, size_t end, COLORREF colour)
{
    ApplyStyle(start, end, [&](CharStyle& s) { s.colour = colour; });
}

Alignment RichText::GetAlignment(size_t paragraph) const
{
    return paragraph < m_alignments.size() ? m_alignments[paragraph] : Alignment::Left;
}

void RichText::SetAlignment(size_t start, size_t end, Alignment alignment)
{
    const size_t first = ParagraphOf(start);
    // The last character decides, not the end itself: in "ab\rcd" the range [0, 3) ends just after
    // the mark and touches only paragraph 0. An empty range touches the paragraph it stands in.
    const size_t last = ParagraphOf(std::max(start, end == start ? end : end - 1));
    for (size_t p = first; p <= last && p < m_alignments.size(); ++p)
        m_alignments[p] = alignment;
}

std::pair<size_t, size_t> RichText::WordAt(size_t position) const
{
    const std::u16string text = GetText();
    if (text.empty())
        return { 0, 0 };
    // A caret at the story's end picks the last character, so in "ab cd" position 5 gives { 3, 5
    // }.
    position = std::min(position, text.size() - 1);
    if (!IsWordChar(text[position]))
        return { position, position + 1 };
    size_t start = position, end = position;
    while (start > 0 && IsWordChar(text[start - 1]))
        --start;
    while (end < text.size() && IsWordChar(text[end]))
        ++end;
    return { start, end };
}

std::pair<size_t, size_t> RichText::ResolveRange(
    long start, long end, std::pair<size_t, size_t> selection, size_t length)
{
    if (start == 0 && end == 0)
        return selection;
    const size_t to = end < 0 ? std::min(kStoryEnd, length) : std::min(size_t(end), length);
    // A start beyond the end collapses to an empty range: with length 8, (5, 3) gives { 3, 3 },
    // while (5, -1) gives { 5, 8 }.
    const size_t from = std::min(size_t(std::max(start, 0L)), to);
    return { from, to };
}

} // namespace editor::tools
