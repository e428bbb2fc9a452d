/*
 * Turns a point size into a cached font for the screen's resolution, holding one font at a time
 * together with the key that gives it back to the cache.
 */
#include "SkinFont.h"

#include "common/windows/FontKey.h"
#include "winuser.h"
#include "xamlui/FontManager.h"

using namespace common;

namespace skin {

HFONT CSkinFont::Acquire(int points, int weight, int underline)
{
    Release();
    HDC screen = GetDC(GetDesktopWindow());
    // MulDiv rounds, so 8 points at 96 dpi give -11; the minus sign asks for character height, not
    // cell height.
    const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(GetDesktopWindow(), screen);
    const std::u16string face = XamlUi::FontManager::GetInstance()->ResolveFamily(kSkinFontReference);
    const CString key = FormatFontKey(height, weight, underline, face.c_str());
    const std::u16string keyText(key.GetString(), static_cast<size_t>(key.GetLength()));
    if (HFONT font = XamlUi::CreateCachedFont(height, weight, underline, face, keyText)) {
        m_font = font;
        m_key = keyText;
    }
    return m_font;
}

void CSkinFont::Release()
{
    // An empty key means nothing is held, so a repeated call gives nothing back twice.
    if (!m_key.empty())
        XamlUi::ReleaseCachedFont(m_key);
    m_key.clear();
    m_font = nullptr;
}

} // namespace skin
