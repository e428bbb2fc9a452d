/*
 * Draws the pieces that elements paint with: a solid fill, one stretched image, a nine-part frame
 * and text. Image setters look the path up in the asset package and hold a plain pointer for the
 * next Draw. GetSize, where there is one, reports the natural size that layout can ask for.
 * Missing images or an incomplete font setup make Draw do nothing and GetSize return zero.
 */
#include "xamlui/Presenters.h"

#include "xamlui/ZipManager.h"

#include "atlimage.h"
#include "winuser.h"

#include <cfloat>

namespace XamlUi {

namespace {

const ATL::CImage* PackageImage(const std::u16string& path)
{
    return ZipManager::GetInstance()->GetCImage(path);
}

// Stretches the whole image into the rectangle; alpha-blended when the image has alpha.
void Blit(const ATL::CImage* image, HDC dc, int x, int y, int w, int h)
{
    if (!image || w <= 0 || h <= 0)
        return;
    image->Draw(dc, x, y, w, h, 0, 0, image->GetWidth(), image->GetHeight());
}

} // namespace

// ---- SolidBrushPresenter ----

const std::u16string& SolidBrushPresenter::GetColor()
{
    // An unset colour becomes opaque white and is stored, so later calls return the same string.
    if (m_color.empty())
        m_color = u"#ffffffff";
    return m_color;
}

void SolidBrushPresenter::Draw(HDC dc, const RECT& rect)
{
    COLORREF color = ToColorRef(ParseColor(GetColor()));
    COLORREF old = SetBkColor(dc, color);
    if (old == CLR_INVALID)
        return;
    // Opaque text output with no characters fills the rectangle with the background colour, so no
    // brush has to be created and freed.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// ---- Image1Presenter ----

void Image1Presenter::SetSource(const std::u16string& path)
{
    // An empty path, like one the package has no image for, leaves the current image in place
    // rather than clearing it.
    if (path.empty() || path == m_source)
        return;
    m_source = path;
    if (const ATL::CImage* image = PackageImage(path))
        m_image = image;
}

void Image1Presenter::Draw(HDC dc, const RECT& rect)
{
    if (!m_image || IsRectEmpty(&rect))
        return;
    Blit(m_image, dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

SIZE Image1Presenter::GetSize()
{
    if (!m_image)
        return SIZE { 0, 0 };
    return SIZE { m_image->GetWidth(), m_image->GetHeight() };
}

} // namespace XamlUi

namespace XamlUiEx {

// Loading a part from a file beside the program would let any file on disk stand in for a
// skin image; the parts come from the asset package only.
void Image9Presenter::SetImage(int part, const std::u16string& path)
{
    if (part < 1 || part > 9)
        return;
    // Parts are numbered from 1, row by row from the top left, so part 7 is index 6, the bottom
    // left corner.
    auto index = static_cast<size_t>(part - 1);
    if (path.empty() || path == m_paths[index])
        return;
    m_paths[index] = path;
    if (const ATL::CImage* image = XamlUi::PackageImage(path))
        m_images[index] = image;
}

bool Image9Presenter::Complete() const
{
    for (auto* image : m_images)
        if (!image)
            return false;
    return true;
}

SIZE Image9Presenter::GetSize()
{
    if (!Complete())
        return SIZE { 0, 0 };
    // Width comes from the top row and height from the left column.
    return SIZE { m_images[0]->GetWidth() + m_images[1]->GetWidth() + m_images[2]->GetWidth(),
        m_images[0]->GetHeight() + m_images[3]->GetHeight() + m_images[6]->GetHeight() };
}

void Image9Presenter::Draw(HDC dc, const RECT& rect)
{
    if (!Complete() || IsRectEmpty(&rect))
        return;
    SIZE natural = GetSize();
    // A rectangle smaller than the natural size in either direction gets no drawing at all, which
    // also keeps the fixed borders from overlapping.
    if (rect.right - rect.left < natural.cx || rect.bottom - rect.top < natural.cy)
        return;
    // The outer columns keep their image width and the middle takes the rest. With a rectangle
    // from 0 to 100, a left part 10 wide and a right part 12 wide, the cuts are 0, 10, 88 and 100.
    const float x[4] = { static_cast<float>(rect.left), static_cast<float>(rect.left + m_images[0]->GetWidth()),
        static_cast<float>(rect.right - m_images[2]->GetWidth()), static_cast<float>(rect.right) };
    const float y[4] = { static_cast<float>(rect.top), static_cast<float>(rect.top + m_images[0]->GetHeight()),
        static_cast<float>(rect.bottom - m_images[6]->GetHeight()), static_cast<float>(rect.bottom) };
    for (int k = 0; k < 9; ++k) {
        int row = k / 3, column = k % 3;
        float w = x[column + 1] - x[column];
        float h = y[row + 1] - y[row];
        if (w <= FLT_EPSILON || h <= FLT_EPSILON)
            continue;
        XamlUi::Blit(m_images[static_cast<size_t>(k)], dc, static_cast<int>(x[column]), static_cast<int>(y[row]),
            static_cast<int>(w), static_cast<int>(h));
    }
}

} // namespace XamlUiEx

namespace XamlUi {

// ---- TextPresenter ----

void TextPresenter::SetFontFamily(const std::u16string& family)
{
    if (!family.empty())
        m_family = family;
}

bool TextPresenter::CanDraw() const
{
    return !m_family.empty() && m_size > 0 && IsWindow(m_owner);
}

void TextPresenter::EnsureFont()
{
    int underline = m_decorations == u"Underline" ? 1 : 0;
    // The size passed on is 1.1 times m_size, cut to a whole number: 12 gives 13. Only weight 1 is
    // bold.
    m_font.Take(static_cast<int>(m_size * 1.1), m_weight == 1 ? 700 : 400, underline, m_family);
}

void TextPresenter::Draw(HDC dc, const RECT& rect)
{
    if (!CanDraw())
        return;
    SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, ToColorRef(m_foreground));
    EnsureFont();
    HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    RECT r = rect;
    DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &r, DT_WORDBREAK);
    if (oldFont)
        SelectObject(dc, oldFont);
    SetTextColor(dc, oldColor);
}

SIZE TextPresenter::GetSize()
{
    if (!CanDraw())
        return SIZE { 0, 0 };
    HDC dc = GetDC(m_owner);
    if (!dc)
        return SIZE { 0, 0 };
    SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, ToColorRef(m_foreground));
    EnsureFont();
    HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    RECT r {};
    // Measured without word wrap, so only line breaks in the text itself start a new line, while
    // Draw wraps at the rectangle's width.
    DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &r, DT_CALCRECT);
    SIZE size { r.right - r.left, r.bottom - r.top };
    if (m_decorations == u"Underline")
        ++size.cy;
    if (oldFont)
        SelectObject(dc, oldFont);
    SetTextColor(dc, oldColor);
    ReleaseDC(m_owner, dc);
    return size;
}

} // namespace XamlUi
