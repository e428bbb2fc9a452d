/*
 * Keeps one counted use of a cached font, keyed by size, weight, underline and face, and gives it
 * back on a change or on destruction.
 */
#include "xamlui/ElementFont.h"

#include "xamlui/FontManager.h"

#include <cstdio>

namespace XamlUi {

ElementFont::~ElementFont()
{
    if (!m_key.empty())
        ReleaseCachedFont(m_key);
}

void ElementFont::Take(int height, int weight, int underline, const std::u16string& family)
{
    std::u16string face = FontManager::GetInstance()->ResolveFamily(family);
    char head[48];
    int n = std::snprintf(head, sizeof head, "%d_%d_%d_", height, weight, underline);
    std::u16string key(head, head + n);
    key += face;
    if (m_font && key == m_key)
        return;
    // The new font is taken before the old key is released, so a failed creation leaves the
    // present font in use.
    if (HFONT font = CreateCachedFont(height, weight, underline, face, key)) {
        if (!m_key.empty())
            ReleaseCachedFont(m_key);
        m_font = font;
        m_key = std::move(key);
    }
}

} // namespace XamlUi
