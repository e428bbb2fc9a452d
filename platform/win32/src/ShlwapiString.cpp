// Logical (numbers-aware) name comparison of the shell's light-weight utility library.

#include "shlwapi.h"

#include "winstring.h"

#include <algorithm>

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The order of two names with each unit mapped by `fold`: 0 only when the folded names are
// equal. Digit runs are read on the folded units so that both public forms agree by
// construction.
template <typename Fold> int LogicalOrder(std::u16string_view a, std::u16string_view b, Fold fold)
{
    // A shared prefix decides nothing, except that it may end inside a digit run that goes on
    // differently: restart at that run's first digit. Runs inside the prefix are the same text,
    // so they hold the same leading zeros.
    size_t i = std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin();
    while (i > 0 && IsDigit(fold(a[i - 1])))
        --i;
    size_t j = i;
    int zeros = 0; // the first difference in leading zeros: fewer first
    while (i < a.size() && j < b.size()) {
        const char16_t x = fold(a[i]);
        const char16_t y = fold(b[j]);
        if (IsDigit(x) && IsDigit(y)) {
            // Compared as numbers without converting them, so any length works.
            size_t ia = i, jb = j;
            while (ia < a.size() && fold(a[ia]) == u'0')
                ++ia;
            while (jb < b.size() && fold(b[jb]) == u'0')
                ++jb;
            size_t ea = ia, eb = jb;
            while (ea < a.size() && IsDigit(fold(a[ea])))
                ++ea;
            while (eb < b.size() && IsDigit(fold(b[eb])))
                ++eb;
            if (ea - ia != eb - jb)
                return ea - ia < eb - jb ? -1 : 1;
            for (size_t k = 0; k < ea - ia; ++k) {
                const char16_t da = fold(a[ia + k]);
                const char16_t db = fold(b[jb + k]);
                if (da != db)
                    return da < db ? -1 : 1;
            }
            if (zeros == 0 && ia - i != jb - j)
                zeros = ia - i < jb - j ? -1 : 1;
            i = ea;
            j = eb;
            continue;
        }
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return zeros;
}

} // namespace

int StrCmpLogicalW(LPCWSTR a, LPCWSTR b)
{
    const std::u16string_view left = a ? a : u"";
    const std::u16string_view right = b ? b : u"";
    const int order = LogicalOrder(left, right, win32::ToLowerChar);
    if (order != 0)
        return order;
    return left == right ? 0 : (left < right ? -1 : 1);
}

namespace win32 {

int CompareLogicalFolded(std::u16string_view a, std::u16string_view b)
{
    return LogicalOrder(a, b, [](char16_t c) { return c; });
}

} // namespace win32
