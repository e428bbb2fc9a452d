/*
 * Trims a typed file name and judges it; the checks run in a fixed order and the first that fails
 * gives the verdict.
 */
#include "rename/RenameRules.h"

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\x3000';
}

} // namespace

namespace renamedlg {

std::u16string TrimRenameText(std::u16string_view text)
{
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    size_t last = text.size();
    // Stopping at first keeps text of nothing but blanks from running below the start; it comes
    // out empty.
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return std::u16string(text.substr(first, last - first));
}

RenameVerdict JudgeNewName(std::u16string_view name)
{
    if (name.find(u'\0') != std::u16string_view::npos)
        return RenameVerdict::HasNul;
    if (name.find_first_of(u"/\\") != std::u16string_view::npos)
        return RenameVerdict::HasSeparator;
    // This must come before the stem check: ".." would leave the stem "." and be accepted, and "."
    // would be reported as Empty.
    if (name == u"." || name == u"..")
        return RenameVerdict::DotName;
    // The stem is what is left without the extension (the text from the last dot).
    size_t dot = name.rfind(u'.');
    std::u16string_view stem = dot == std::u16string_view::npos ? name : name.substr(0, dot);
    if (stem.empty())
        return RenameVerdict::Empty;
    return RenameVerdict::Accepted;
}

} // namespace renamedlg
