/*
 * Maps a font size menu id to its label through a table in menu order: 600 gives 8, 615 gives 44.
 */
#include "FontSizes.h"

namespace editor::panels {

namespace {

constexpr const char16_t* kFontSizes[] { u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24",
    u"28", u"32", u"36", u"40", u"44" };

} // namespace

std::u16string FontSizeLabel(int id)
{
    return id >= kFirstFontSizeEntry && id <= kLastFontSizeEntry ? kFontSizes[id - kFirstFontSizeEntry] : u"";
}

} // namespace editor::panels
