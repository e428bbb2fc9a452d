/*
 * Fills in the default font of a text signature and fits face names into the fixed buffer of
 * LOGFONTW.
 */
#include "tools/signing/SigningProperty.h"

#include <algorithm>

namespace editor::tools {

namespace {

constexpr char16_t kDefaultFace[] = u"굴림체";
constexpr LONG kDefaultHeight = 20;
constexpr BYTE kOutputPrecision = 2;
constexpr BYTE kClipPrecision = 1;

} // namespace

SigningDefaultProperty::SigningDefaultProperty()
{
    // GDI takes a positive height as the cell height, a negative one as the character height.
    font.lfHeight = kDefaultHeight;
    font.lfWeight = FW_NORMAL;
    font.lfOutPrecision = kOutputPrecision;
    font.lfClipPrecision = kClipPrecision;
    SetFaceName(kDefaultFace);
}

void SigningDefaultProperty::SetFaceName(const std::u16string& face)
{
    // One place is kept for the terminator: LF_FACESIZE is 32, so a 40-unit name is cut to 31. The
    // zero fill supplies the terminator and wipes the rest of a longer old name.
    const size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy_n(face.begin(), length, font.lfFaceName);
}

} // namespace editor::tools
