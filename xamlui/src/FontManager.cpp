/*
 * Registers private font files, turns family references into face names and shares font handles
 * between users. FontManager owns the file registrations, while the handle cache is separate
 * state, counted per key. A caller resolves the family, builds a key from it, takes a handle with
 * CreateCachedFont and later passes the same key to ReleaseCachedFont.
 */
#include "xamlui/FontManager.h"

#include "shlwapi.h"
#include "winstring.h"

#include <map>

namespace XamlUi {

namespace {

// Removal has to pass the same flags as AddFontResourceExW, or Windows does not remove the font.
constexpr DWORD kPrivateFontFlags = FR_PRIVATE | FR_NOT_ENUM;
constexpr char16_t kFallbackFace[] = u"돋움";

FontManager* g_fontManager = nullptr;

struct CachedFont {
    HFONT font { nullptr };
    int uses { 0 };
};

std::map<std::u16string, CachedFont, std::less<>>& Cache()
{
    static std::map<std::u16string, CachedFont, std::less<>> cache;
    return cache;
}

} // namespace

FontManager* FontManager::GetInstance()
{
    if (!g_fontManager)
        g_fontManager = new FontManager();
    return g_fontManager;
}

void FontManager::ReleaseInstance()
{
    delete g_fontManager;
    g_fontManager = nullptr;
}

FontManager::~FontManager()
{
    for (const auto& record : m_fonts) {
        if (PathFileExistsW(record.path.c_str()))
            RemoveFontResourceExW(record.path.c_str(), kPrivateFontFlags, nullptr);
    }
}

void FontManager::AddFont(const FontRecord& record)
{
    if (!PathFileExistsW(record.path.c_str()))
        return;
    if (AddFontResourceExW(record.path.c_str(), kPrivateFontFlags, nullptr) == 0)
        return;
    // Recorded only after Windows accepted the file, so the destructor does not try to remove a
    // font that was not added.
    m_fonts.push_back(record);
}

std::u16string FontManager::ResolveFamily(std::u16string_view reference) const
{
    if (m_fonts.empty())
        return kFallbackFace;
    // If a record has the family Foo, "dir/#Foo" has its hash at 4 and gives that record's face.
    // "Foo", "#Foo" and a name without a matching record come back unchanged.
    size_t hash = reference.find(u'#');
    if (hash == std::u16string_view::npos || hash == 0)
        return std::u16string(reference);
    std::u16string family(reference.substr(hash + 1));
    for (const auto& record : m_fonts) {
        if (_wcsicmp(family.c_str(), record.family.c_str()) == 0)
            return record.face;
    }
    return std::u16string(reference);
}

std::u16string FontManager::SubstituteFace(std::u16string_view face) const
{
    for (const auto& entry : m_substitutions) {
        if (entry == face)
            return kFallbackFace;
    }
    return std::u16string(face);
}

void FontManager::GetSubstitutionList(std::vector<std::u16string>& out) const
{
    out = m_substitutions;
}

HFONT CreateCachedFont(int height, int weight, int underline, std::u16string_view face, std::u16string_view key)
{
    auto& cache = Cache();
    // A hit ignores the other arguments, so the key has to encode every one of them.
    if (auto it = cache.find(key); it != cache.end()) {
        ++it->second.uses;
        return it->second.font;
    }
    std::u16string faceName(face);
    HFONT font = CreateFontW(height, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
        OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH, faceName.c_str());
    if (!font)
        return nullptr;
    // A new font starts with one use more than its first caller takes, so it stays cached
    // after the last window gives it back and a later request gets the same handle.
    cache.emplace(std::u16string(key), CachedFont { font, 2 });
    return font;
}

void ReleaseCachedFont(std::u16string_view key)
{
    if (key.empty())
        return;
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it == cache.end())
        return;
    // The first take sets 2, its release leaves 1 and the next take makes 2 again, so balanced
    // calls do not reach zero.
    if (--it->second.uses <= 0) {
        DeleteObject(it->second.font);
        cache.erase(it);
    }
}

void ClearFontCache()
{
    // Handles given out earlier are invalid after this, so their users must have finished drawing
    // with them.
    auto& cache = Cache();
    for (auto& [key, entry] : cache)
        DeleteObject(entry.font);
    cache.clear();
}

size_t CachedFontCount()
{
    return Cache().size();
}

} // namespace XamlUi
