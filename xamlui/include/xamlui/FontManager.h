#pragma once

// The program's own font files, registered for this process only, and the process-wide cache
// of GDI fonts shared by key ("height_weight_underline_face", see FormatFontKey).

#include "xamlui/Object.h"

#include "wingdi.h"

#include <string>
#include <string_view>
#include <vector>

namespace XamlUi {

// One font file of the program.
struct FontRecord {
    std::u16string face; // the face name GDI knows the font by
    std::u16string family; // the name references use after "#"
    std::u16string path; // full path of the file
};

class FontManager : public Object {
public:
    // Created empty on first use; ReleaseInstance deletes it and unregisters its files.
    static FontManager* GetInstance();
    static void ReleaseInstance();

    std::u16string GetTypeName() const override { return u"XamlUi::FontManager"; }
    std::u16string ToString() const override { return u"XamlUi::FontManager"; }

    // Registers the file privately; remembers the record only when that worked.
    void AddFont(const FontRecord& record);
    // The face name for a family reference such as "…/Fonts/#MiruvoGothic": the face of the first
    // record whose family equals the part after "#" (ignoring case); the reference unchanged
    // when nothing matches; "돋움" when no font was registered at all.
    std::u16string ResolveFamily(std::u16string_view reference) const;
    std::u16string SubstituteFace(std::u16string_view face) const;
    void GetSubstitutionList(std::vector<std::u16string>& out) const;
    const std::vector<FontRecord>& Fonts() const { return m_fonts; }

private:
    FontManager() = default;
    ~FontManager() override;
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    std::vector<FontRecord> m_fonts;
    std::vector<std::u16string> m_substitutions;
};

// The font under the key, created from the values when it is not cached yet. Every successful
// call counts one use; null (and nothing cached) when the font cannot be made.
HFONT CreateCachedFont(int height, int weight, int underline, std::u16string_view face, std::u16string_view key);
// Gives one use back; the font is deleted with its last use. Unknown or empty keys are ignored.
void ReleaseCachedFont(std::u16string_view key);
// Deletes every cached font (framework shutdown); handles callers still hold become invalid.
void ClearFontCache();
// Number of fonts in the cache.
size_t CachedFontCount();

} // namespace XamlUi
