/*
 * Checks a typed file name before a rename and puts the old extension back on a stem. The checks
 * run in a fixed order and the first that fails sets the verdict; the trimmed name is returned
 * only with Ok.
 */
#include "suitelists/RenameName.h"

#include "edit/RenameRules.h"
#include "winutf.h"

namespace {

// Counted in UTF-8 bytes, not characters: 85 Hangul syllables of 3 bytes make 255 and fit, 86 make
// 258 and do not.
constexpr size_t kMaxNameBytes = 255;

bool IsBlank(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == 0x3000;
}

} // namespace

bool IsRefusedRenameChar(char16_t ch)
{
    return skin::IsForbiddenNameChar(ch);
}

RenameCheck CheckRenameComponent(const std::u16string& typed)
{
    size_t first = 0;
    size_t end = typed.size();
    while (first < end && IsBlank(typed[first]))
        ++first;
    while (end > first && IsBlank(typed[end - 1]))
        --end;
    RenameCheck check;
    // Blanks inside the name stay. A name of blanks alone returns the check with its initial
    // verdict.
    const std::u16string name = typed.substr(first, end - first);
    if (name.empty())
        return check;
    if (name == u"." || name == u"..") {
        check.verdict = RenameVerdict::DotName;
        return check;
    }
    for (char16_t ch : name) {
        if (ch == u'/' || ch == u'\\') {
            check.verdict = RenameVerdict::Separator;
            return check;
        }
        if (IsRefusedRenameChar(ch)) {
            check.verdict = RenameVerdict::ForbiddenChar;
            return check;
        }
    }
    if (win32::ToUtf8(name).size() > kMaxNameBytes) {
        check.verdict = RenameVerdict::TooLong;
        return check;
    }
    check.verdict = RenameVerdict::Ok;
    check.name = name;
    return check;
}

std::u16string WithOldExtension(const std::u16string& stem, const std::u16string& oldName)
{
    // Only the last extension is kept: a.tar.gz adds .gz. A leading dot, as in .profile, starts no
    // extension.
    const size_t dot = oldName.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0)
        return stem;
    return stem + oldName.substr(dot);
}
