#pragma once

// The content of a text box: runs of characters with their face, size, weight, slant, lines
// and colour, and paragraphs with their alignment. Paragraphs end in '\r' (a box of n
// paragraphs holds n - 1 of them). Adjacent runs of the same style are kept merged.

#include "wintypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace editor::tools {

struct CharStyle {
    std::u16string face { u"MiruvoGothic" };
    int points { 10 };
    bool bold { false };
    bool italic { false };
    bool underline { false };
    bool strikeOut { false };
    COLORREF colour { 0 };
    bool operator==(const CharStyle&) const = default;
};

// The paragraph alignments of the text panel (left 1, right 2, centre 3).
enum class Alignment { Left = 1, Right = 2, Center = 3 };

struct TextRun {
    std::u16string text;
    CharStyle style;
};

class RichText {
public:
    static constexpr char16_t kParagraph = u'\r';
    // The end of the story for a range's end below 0.
    static constexpr size_t kStoryEnd = 16777216;

    explicit RichText(CharStyle defaults = {});

    size_t GetLength() const;
    std::u16string GetText() const;
    const std::vector<TextRun>& GetRuns() const { return m_runs; }
    const CharStyle& GetDefaultStyle() const { return m_defaults; }
    // The whole story replaced by plain text in the default style, alignment left.
    void SetText(std::u16string_view text);
    // Inserts in a style; without one the text takes the style of the character before it.
    void Insert(size_t position, std::u16string_view text, const CharStyle& style);
    void Insert(size_t position, std::u16string_view text);
    void Delete(size_t start, size_t end);
    CharStyle StyleAt(size_t position) const;

    // Changes the style of the characters in [start, end) (clamped to the story).
    template <typename Change> void ApplyStyle(size_t start, size_t end, Change change)
    {
        Split(start, end);
        size_t at = 0;
        for (TextRun& run : m_runs) {
            if (at >= start && at + run.text.size() <= end && !run.text.empty())
                change(run.style);
            at += run.text.size();
        }
        Normalize();
    }
    void SetFontName(size_t start, size_t end, const std::u16string& face);
    void SetFontSize(size_t start, size_t end, int points);
    void SetBold(size_t start, size_t end, bool on);
    void SetItalic(size_t start, size_t end, bool on);
    void SetUnderline(size_t start, size_t end, bool on);
    void SetStrikeOut(size_t start, size_t end, bool on);
    void SetTextColor(size_t start, size_t end, COLORREF colour);

    size_t GetParagraphCount() const { return m_alignments.size(); }
    Alignment GetAlignment(size_t paragraph) const;
    // The paragraphs touched by [start, end).
    void SetAlignment(size_t start, size_t end, Alignment alignment);
    size_t ParagraphOf(size_t position) const;
    // The word around a position (letters and digits, or one other character).
    std::pair<size_t, size_t> WordAt(size_t position) const;

    // The text panel's range rule: (0, 0) is the selection; an end below 0 runs to the story's end.
    static std::pair<size_t, size_t> ResolveRange(
        long start, long end, std::pair<size_t, size_t> selection, size_t length);

private:
    // Splits runs so that start and end fall on run boundaries.
    void Split(size_t& start, size_t& end);
    void SplitAt(size_t position);
    void Normalize();

    CharStyle m_defaults;
    std::vector<TextRun> m_runs;
    std::vector<Alignment> m_alignments { Alignment::Left };
};

} // namespace editor::tools
