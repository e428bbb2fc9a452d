/*
 * Converts between a RichText and its RTF form. WriteRtf gathers the fonts and colours of the runs
 * into numbered tables, then writes each run with its full formatting. ReadRtf hands the bytes to
 * a Reader, whose loop in Run splits them into groups, control words and characters. Apply changes
 * the current State, and Put turns each accepted character into a piece of styled text or a table
 * entry, depending on the state's mode. The RichText is built only after the loop, from the
 * collected pieces and one alignment per paragraph.
 */
#include "tools/text/RichTextRtf.h"

#include "stringapiset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <vector>

namespace editor::tools {

namespace {

// Used to decode \'hh bytes when the input names no code page with \ansicpg, or names 0.
constexpr UINT kKoreanCodePage = 949;

// Groups whose content is not text of the box.
constexpr std::string_view kSkippedDestinations[] = { "stylesheet", "info", "pict", "object", "objdata", "header",
    "footer", "headerl", "headerr", "footerl", "footerr", "fldinst", "listtable", "listoverridetable", "rsidtbl",
    "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "revtbl", "filetbl", "xmlnstbl",
    "bkmkstart", "bkmkend", "pn", "nonshppict", "shp", "footnote", "annotation" };

const char* AlignmentWord(Alignment a)
{
    switch (a) {
    case Alignment::Right: return "\\qr";
    case Alignment::Center: return "\\qc";
    default: return "\\ql";
    }
}

void AppendEscaped(std::string& out, std::u16string_view text)
{
    for (char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            // The trailing space ends the control word. Without it a following letter would join
            // the name, as in \tabx.
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else {
            // Signed 16-bit, as RTF readers expect; '?' for readers without Unicode.
            out += "\\u" + std::to_string(int(int16_t(c))) + "?";
        }
    }
}

// The formatting that belongs to a group. Run saves a copy at '{' and restores it at '}', so a
// change made inside a group, including a change of mode, ends with that group.
struct State {
    int font { 0 };
    int halfPoints { 20 };
    bool bold { false };
    bool italic { false };
    bool underline { false };
    bool strike { false };
    int colour { 0 };
    int skipAfterUnicode { 1 };
    Alignment alignment { Alignment::Left };
    enum class Mode { Text, FontTable, ColourTable, Skip } mode { Mode::Text };
};

class Reader {
public:
    Reader(std::string_view rtf, const CharStyle& defaults)
        : m_in(rtf)
        , m_defaults(defaults)
        , m_text(defaults)
    {
    }

    // Returns nothing for oversized input, a wrong opening or too deep nesting. Input that merely
    // stops early still yields the text read so far.
    std::optional<RichText> Run()
    {
        if (m_in.size() > kMaxRtfBytes || m_in.substr(0, 5) != "{\\rtf")
            return std::nullopt;
        std::vector<State> stack;
        State state;
        state.halfPoints = m_defaults.points * 2;
        bool groupStart = false;
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos++];
            if (c == '{') {
                FlushBytes(state);
                // With 64 groups already open, the next '{' is refused.
                if (int(stack.size()) >= kMaxRtfDepth)
                    return std::nullopt;
                stack.push_back(state);
                groupStart = true;
                continue;
            }
            if (c == '}') {
                FlushBytes(state);
                // A font entry may end with its group instead of a ';', so the name gathered so
                // far is stored before the state is restored.
                if (state.mode == State::Mode::FontTable)
                    EndFont();
                // The stack can't be empty here: the input is known to start with '{', and the
                // loop ends as soon as the outermost group closes.
                state = stack.back();
                stack.pop_back();
                groupStart = false;
                // The document's own group is closed: what follows is not part of it.
                if (stack.empty())
                    break;
                continue;
            }
            // Only the token directly after '{' counts as the start of a group; that is where a
            // destination word or \* is recognised.
            const bool first = groupStart;
            groupStart = false;
            if (c == '\\') {
                ControlWord(state, first);
                continue;
            }
            // Line breaks in the source are layout only; real breaks come from \par and \line.
            if (c == '\r' || c == '\n')
                continue;
            // Pending \'hh bytes came earlier in the text, so they must be decoded before this
            // character is added.
            FlushBytes(state);
            Put(state, char16_t(uint8_t(c)));
        }
        FlushBytes(state);
        // Each \par has recorded the alignment of the paragraph it ends. The last paragraph has no
        // \par after it yet, so its entry is added here.
        m_alignments.push_back(state.alignment);
        // The story's own final paragraph mark is not part of the text.
        if (!m_pieces.empty() && m_pieces.back().first.back() == RichText::kParagraph) {
            // The mark and the extra alignment entry go together, keeping one alignment per
            // paragraph. For "a\par b\par" three entries were recorded for two paragraphs, and the
            // third is dropped.
            m_pieces.back().first.pop_back();
            m_alignments.pop_back();
        }
        m_text.SetText(u"");
        for (const auto& [text, style] : m_pieces)
            m_text.Insert(m_text.GetLength(), text, style);
        size_t at = 0;
        const std::u16string all = m_text.GetText();
        for (size_t p = 0; p < m_alignments.size(); ++p) {
            // An empty range at the paragraph's first position is enough to address that
            // paragraph; the search below then moves to the position after its mark.
            m_text.SetAlignment(at, at, m_alignments[p]);
            const size_t next = all.find(RichText::kParagraph, at);
            if (next == std::u16string::npos)
                break;
            at = next + 1;
        }
        return m_text;
    }

private:
    // Handles what follows a backslash: a symbol such as \'hh, \* or an escaped brace, or a word
    // with an optional number. Other symbols are dropped. The word is limited to 32 letters and
    // the number to 11 characters including its sign.
    void ControlWord(State& state, bool groupStart)
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (!std::isalpha(uint8_t(c))) {
            ++m_pos;
            if (c == '\'') {
                if (m_pos + 2 > m_in.size())
                    return;
                const std::string hex(m_in.substr(m_pos, 2));
                m_pos += 2;
                if (state.mode == State::Mode::Text && !SkipFallback())
                    m_bytes.push_back(char(std::strtol(hex.c_str(), nullptr, 16)));
                return;
            }
            // \* marks a destination that a reader may ignore, so the whole group is skipped,
            // whatever word follows.
            if (c == '*' && groupStart) {
                state.mode = State::Mode::Skip;
                return;
            }
            if (c == '\\' || c == '{' || c == '}') {
                FlushBytes(state);
                Put(state, char16_t(c));
            }
            return;
        }
        size_t start = m_pos;
        while (m_pos < m_in.size() && std::isalpha(uint8_t(m_in[m_pos])) && m_pos - start < 32)
            ++m_pos;
        const std::string_view word = m_in.substr(start, m_pos - start);
        bool hasParam = false;
        long param = 0;
        start = m_pos;
        if (m_pos < m_in.size() && (m_in[m_pos] == '-' || std::isdigit(uint8_t(m_in[m_pos])))) {
            ++m_pos;
            while (m_pos < m_in.size() && std::isdigit(uint8_t(m_in[m_pos])) && m_pos - start < 11)
                ++m_pos;
            param = std::strtol(std::string(m_in.substr(start, m_pos - start)).c_str(), nullptr, 10);
            hasParam = true;
        }
        // One space after a control word is its delimiter and not text; a second space would be
        // kept.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        if (word != "u")
            FlushBytes(state);
        Apply(state, word, hasParam, param, groupStart);
    }

    void Apply(State& s, std::string_view word, bool hasParam, long param, bool groupStart)
    {
        // Nested groups inherit Skip through the copied state, so nothing inside a skipped group
        // takes effect until its closing brace.
        if (s.mode == State::Mode::Skip)
            return;
        if (groupStart && std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word)
                != std::end(kSkippedDestinations)) {
            s.mode = State::Mode::Skip;
            return;
        }
        // A toggle without a number switches on: \b and \b1 give bold, \b0 ends it.
        const bool on = !hasParam || param != 0;
        if (word == "fonttbl") {
            s.mode = State::Mode::FontTable;
        } else if (word == "colortbl") {
            s.mode = State::Mode::ColourTable;
            m_colours.clear();
            m_colour = {};
        } else if (word == "ansicpg") {
            m_codePage = UINT(param);
        } else if (s.mode == State::Mode::ColourTable) {
            if (word == "red")
                m_colour[0] = int(param);
            else if (word == "green")
                m_colour[1] = int(param);
            else if (word == "blue")
                m_colour[2] = int(param);
        } else if (word == "f") {
            // Inside the font table \f opens an entry, so the previous one is stored first.
            // Elsewhere it selects a font for the text.
            if (s.mode == State::Mode::FontTable) {
                EndFont();
                m_fontIndex = int(param);
            }
            s.font = int(param);
        } else if (word == "fs") {
            // Sizes are in half points, so the range is 1 to 1638 points.
            s.halfPoints = std::clamp(int(param), 2, 3276);
        } else if (word == "b") {
            s.bold = on;
        } else if (word == "i") {
            s.italic = on;
        } else if (word == "ul") {
            s.underline = on;
        } else if (word == "ulnone") {
            s.underline = false;
        } else if (word == "strike") {
            s.strike = on;
        } else if (word == "cf") {
            s.colour = int(param);
        } else if (word == "uc") {
            s.skipAfterUnicode = std::clamp(int(param), 0, 4);
        } else if (word == "plain") {
            // Resets the character formatting but leaves the alignment alone; \pard does the
            // reverse. WriteRtf starts each run with \plain, so no formatting carries over from
            // the run before.
            s.bold = s.italic = s.underline = s.strike = false;
            s.halfPoints = m_defaults.points * 2;
            s.colour = 0;
            s.font = 0;
        } else if (word == "pard") {
            s.alignment = Alignment::Left;
        } else if (word == "ql" || word == "qj") {
            // Justified text is read as left-aligned.
            s.alignment = Alignment::Left;
        } else if (word == "qr") {
            s.alignment = Alignment::Right;
        } else if (word == "qc") {
            s.alignment = Alignment::Center;
        } else if (word == "par") {
            // The mark goes in before the alignment is recorded, using the alignment in force
            // where the paragraph ends.
            Put(s, RichText::kParagraph);
            m_alignments.push_back(s.alignment);
        } else if (word == "line") {
            Put(s, u'\n');
        } else if (word == "tab") {
            Put(s, u'\t');
        } else if (word == "u") {
            FlushBytes(s);
            Put(s, char16_t(param < 0 ? param + 65536 : param));
            m_skip = s.skipAfterUnicode;
        }
    }

    // Characters after a \u escape are its fallback and are dropped.
    bool SkipFallback()
    {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    // Decodes the collected bytes as one sequence and passes the result to Put with the given
    // state. A failed conversion returns 0, and the bytes are then lost.
    void FlushBytes(const State& s)
    {
        if (m_bytes.empty())
            return;
        const UINT page = m_codePage ? m_codePage : kKoreanCodePage;
        // One UTF-16 unit per byte is enough room, since a multi-byte character never takes more
        // units than it has bytes.
        std::u16string wide(m_bytes.size(), u'\0');
        const int n = MultiByteToWideChar(page, 0, m_bytes.data(), int(m_bytes.size()), wide.data(), int(wide.size()));
        m_bytes.clear();
        for (int i = 0; i < n; ++i)
            Put(s, wide[size_t(i)]);
    }

    // Stores the entry being read and clears it. Calling it again is harmless: after ';' the index
    // is -1, so the closing brace stores nothing more.
    void EndFont()
    {
        if (m_fontIndex >= 0 && !m_fontName.empty())
            m_fonts[m_fontIndex] = m_fontName;
        m_fontName.clear();
        m_fontIndex = -1;
    }

    // Every character passes through here. The mode decides whether it extends a font name, closes
    // a colour entry or becomes styled text.
    void Put(const State& s, char16_t c)
    {
        if (s.mode == State::Mode::Skip)
            return;
        // Checked before the modes, so fallback characters stay out of font names too. A paragraph
        // mark is never taken as fallback, or two paragraphs would run together.
        if (c != RichText::kParagraph && SkipFallback())
            return;
        if (s.mode == State::Mode::FontTable) {
            if (c == u';')
                EndFont();
            else if (m_fontName.size() < 64)
                m_fontName += c;
            return;
        }
        if (s.mode == State::Mode::ColourTable) {
            if (c == u';') {
                // An empty entry also counts. The leading ';' that WriteRtf puts in the table
                // takes index 0, so the first real colour is number 1.
                m_colours.push_back(RGB(m_colour[0], m_colour[1], m_colour[2]));
                m_colour = {};
            }
            return;
        }
        CharStyle style = m_defaults;
        // A font number missing from the table leaves the default face in place.
        const auto font = m_fonts.find(s.font);
        if (font != m_fonts.end())
            style.face = font->second;
        // Whole points only: \fs21 becomes 10.
        style.points = s.halfPoints / 2;
        style.bold = s.bold;
        style.italic = s.italic;
        style.underline = s.underline;
        style.strikeOut = s.strike;
        // Index 0 means the automatic colour, so the default style's colour stays, as it does for
        // an index beyond the table.
        if (s.colour > 0 && size_t(s.colour) < m_colours.size())
            style.colour = m_colours[size_t(s.colour)];
        // Characters of equal style extend the last piece. A piece is created with one character,
        // so Run can look at its last one without checking for an empty string.
        if (!m_pieces.empty() && m_pieces.back().second == style)
            m_pieces.back().first += c;
        else
            m_pieces.push_back({ std::u16string(1, c), style });
    }

    std::string_view m_in;
    size_t m_pos { 0 };
    CharStyle m_defaults;
    RichText m_text;
    std::map<int, std::u16string> m_fonts;
    std::u16string m_fontName;
    int m_fontIndex { -1 };
    std::vector<COLORREF> m_colours;
    std::array<int, 3> m_colour {};
    UINT m_codePage { 0 };
    std::string m_bytes;
    int m_skip { 0 };
    std::vector<std::pair<std::u16string, CharStyle>> m_pieces;
    // One entry per paragraph, in text order.
    std::vector<Alignment> m_alignments;
};

} // namespace

// Makes two passes over the runs: the first collects the distinct faces and colours, the second
// refers to them by position. Both tables must be complete before the body, because a reader
// resolves the numbers as it goes.
std::string WriteRtf(const RichText& text)
{
    std::vector<std::u16string> fonts;
    std::vector<COLORREF> colours;
    for (const TextRun& run : text.GetRuns()) {
        if (std::find(fonts.begin(), fonts.end(), run.style.face) == fonts.end())
            fonts.push_back(run.style.face);
        if (std::find(colours.begin(), colours.end(), run.style.colour) == colours.end())
            colours.push_back(run.style.colour);
    }
    // Text without runs still gets font 0, which \deff0 in the header refers to.
    if (fonts.empty())
        fonts.push_back(text.GetDefaultStyle().face);
    std::string out = "{\\rtf1\\ansi\\ansicpg949\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset129 ";
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += "}{\\colortbl ;";
    for (COLORREF c : colours)
        out += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue"
            + std::to_string(GetBValue(c)) + ";";
    out += "}\n\\pard";
    out += AlignmentWord(text.GetAlignment(0));
    size_t paragraph = 0;
    for (const TextRun& run : text.GetRuns()) {
        const CharStyle& s = run.style;
        const size_t font = size_t(std::find(fonts.begin(), fonts.end(), s.face) - fonts.begin());
        // The +1 steps over the empty entry at index 0 of the colour table. The search always
        // succeeds, as the table was built from these same runs.
        const size_t colour = size_t(std::find(colours.begin(), colours.end(), s.colour) - colours.begin()) + 1;
        out += "\\plain\\f" + std::to_string(font) + "\\fs" + std::to_string(s.points * 2) + "\\cf"
            + std::to_string(colour) + (s.bold ? "\\b" : "") + (s.italic ? "\\i" : "") + (s.underline ? "\\ul" : "")
            + (s.strikeOut ? "\\strike" : "") + " ";
        size_t from = 0;
        // Splits the run at its paragraph marks. When a mark is the run's last character, from
        // equals the size, and one more pass appends nothing and leaves the loop.
        while (from <= run.text.size()) {
            const size_t end = run.text.find(RichText::kParagraph, from);
            AppendEscaped(out, std::u16string_view(run.text).substr(from, end == std::u16string::npos ? end : end - from));
            if (end == std::u16string::npos)
                break;
            ++paragraph;
            out += "\\par\n\\pard";
            // \pard has just reset the alignment, so the new paragraph states its own.
            out += AlignmentWord(text.GetAlignment(paragraph));
            out += " ";
            from = end + 1;
        }
    }
    // Ends the last paragraph; Run removes this final mark again, so a round trip adds no empty
    // paragraph.
    out += "\\par\n}";
    return out;
}

std::optional<RichText> ReadRtf(std::string_view rtf, const CharStyle& defaults)
{
    return Reader(rtf, defaults).Run();
}

} // namespace editor::tools
