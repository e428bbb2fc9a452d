#pragma once

// The last text signature and the user's signature picture, kept in the registry under
// "Software\Tessaly Corporation\Glimmora\Signing": "width", "height" (decimal text),
// "signingText" (the signature as RTF, 7-bit, so also UTF-8) and "signingImagePath".

#include "tools/text/RichText.h"

#include "wintypes.h"

#include <optional>
#include <string>

namespace editor::tools {

struct SavedSignature {
    // 0 × 0: nothing saved (the sample text is used).
    SIZE size {};
    std::optional<RichText> text;
};

class SigningStore {
public:
    static constexpr char16_t kKey[] = u"Software\\Tessaly Corporation\\Glimmora\\Signing";
    static constexpr char16_t kWidth[] = u"width";
    static constexpr char16_t kHeight[] = u"height";
    static constexpr char16_t kText[] = u"signingText";
    static constexpr char16_t kImagePath[] = u"signingImagePath";

    // The text is read only when both sizes are above 0; a text of white space only, or one
    // that is not readable RTF, counts as nothing saved.
    static SavedSignature Load(const CharStyle& defaults = {});
    static void Save(SIZE size, const RichText& text);
    static std::u16string LoadImagePath();
    static void SaveImagePath(const std::u16string& path);
    // The leading decimal digits of a text (0 without any).
    static int ParseSize(const std::u16string& text);
};

} // namespace editor::tools
