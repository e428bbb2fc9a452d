/*
 * Holds the rules for file names, from single characters to whole names typed in a rename.
 * CheckRenameComponent and JudgeNewName are two separate judges: the first trims the text, checks
 * all its characters and hands back the cleaned name, while the second takes the text as it is and
 * looks at separators, NULs and the stem. The functions share no state and touch no disk, so a
 * name that passes may still clash with an existing file.
 */
#include "common/files/FileNameRules.h"

#include "winutf.h"

namespace common {

namespace {

constexpr size_t kMaxNameBytes = 255;

bool IsBlank(char16_t c, Blanks blanks)
{
    if (c == u' ' || c == u'\t' || c == u'\x3000')
        return true;
    // Line breaks count as blanks just in the AllWhiteSpace mode; the ideographic space U+3000
    // counts in both.
    return blanks == Blanks::AllWhiteSpace && (c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f');
}

} // namespace

bool IsForbiddenNameChar(char16_t c)
{
    constexpr std::u16string_view forbidden = u"\"*/:<>?\\|";
    return forbidden.find(c) != std::u16string_view::npos || c < 0x20 || c == 0x7F;
}

bool IsRefusedTypedChar(char16_t c)
{
    // Control characters are let through here although names may not hold them: a backspace (0x08)
    // gives false, a colon gives true.
    return c >= 0x20 && c != 0x7F && IsForbiddenNameChar(c);
}

bool IsValidFileName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (IsForbiddenNameChar(c))
            return false;
    return name.back() != u'.' && name.back() != u' ';
}

std::u16string WithoutForbiddenChars(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text)
        if (!IsForbiddenNameChar(c))
            out += c;
    return out;
}

std::u16string TrimBlanks(std::u16string_view text, Blanks blanks)
{
    size_t first = 0;
    size_t end = text.size();
    while (first < end && IsBlank(text[first], blanks))
        ++first;
    while (end > first && IsBlank(text[end - 1], blanks))
        --end;
    return std::u16string(text.substr(first, end - first));
}

RenameCheck CheckRenameComponent(std::u16string_view typed)
{
    RenameCheck check;
    std::u16string name = TrimBlanks(typed, Blanks::SpacesAndTabs);
    if (name.empty())
        return check;
    if (name == u"." || name == u"..") {
        check.verdict = RenameVerdict::DotName;
        return check;
    }
    for (char16_t c : name) {
        if (c == u'/' || c == u'\\') {
            check.verdict = RenameVerdict::Separator;
            return check;
        }
        if (IsForbiddenNameChar(c)) {
            check.verdict = RenameVerdict::ForbiddenChar;
            return check;
        }
    }
    // The limit counts UTF-8 bytes, not characters: 85 three-byte characters make 255 and pass, 86
    // make 258 and fail.
    if (win32::ToUtf8(name).size() > kMaxNameBytes) {
        check.verdict = RenameVerdict::TooLong;
        return check;
    }
    check.verdict = RenameVerdict::Ok;
    check.name = std::move(name);
    return check;
}

RenameVerdict JudgeNewName(std::u16string_view name)
{
    if (name.find(u'\0') != std::u16string_view::npos)
        return RenameVerdict::HasNul;
    if (name.find_first_of(u"/\\") != std::u16string_view::npos)
        return RenameVerdict::Separator;
    // This must come before the stem test, which would report "." as Empty instead of DotName.
    if (name == u"." || name == u"..")
        return RenameVerdict::DotName;
    // The stem is what is left without the extension (the text from the last dot).
    const size_t dot = name.rfind(u'.');
    const std::u16string_view stem = dot == std::u16string_view::npos ? name : name.substr(0, dot);
    // Both an empty name and a bare extension such as ".txt" end here; "a.b.txt" has the stem
    // "a.b" and passes.
    if (stem.empty())
        return RenameVerdict::Empty;
    return RenameVerdict::Ok;
}

std::u16string WithOldExtension(const std::u16string& stem, const std::u16string& oldName)
{
    const size_t dot = oldName.rfind(u'.');
    // A leading dot marks a hidden name, not an extension, so ".profile" adds nothing. For
    // "img.tar.gz" only ".gz" is carried over.
    if (dot == std::u16string::npos || dot == 0)
        return stem;
    return stem + oldName.substr(dot);
}

} // namespace common
