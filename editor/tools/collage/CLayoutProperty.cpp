/*
 * Paints what lies behind the collage through one of three interchangeable drawers: plain colour,
 * tiled skin or stretched picture. CLayoutProperty starts with a colour drawer; a setter updates
 * the current drawer in place if it is of the wanted kind and otherwise replaces it, so a pointer
 * from GetBackground can go stale after a change. Pictures are turned into GDI+ bitmaps when they
 * are loaded, and painting only reads them.
 */
#include "tools/collage/CLayoutProperty.h"

#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"
#include "shlwapi.h"
#include "wingdi.h"

namespace editor::tools {

namespace {

// A null or empty surface becomes a null bitmap, which the picture drawers' Draw takes as nothing
// to paint.
std::unique_ptr<Gdiplus::Bitmap> ToPicture(std::unique_ptr<CSurface> surface)
{
    if (!surface || surface->IsEmpty())
        return nullptr;
    return ToGdiplusBitmap(*surface);
}

} // namespace

void DrawBackgroundColor::Draw(Gdiplus::Graphics* graphics, const RECT* rect, const bool*, CWorkspace*)
{
    if (!graphics || !rect)
        return;
    // A COLORREF keeps red in its lowest byte while Gdiplus::Color takes alpha, red, green and
    // blue, so the channels are passed one by one; alpha 255 makes the fill opaque.
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour)));
    graphics->FillRectangle(&brush, INT(rect->left), INT(rect->top), INT(rect->right - rect->left),
        INT(rect->bottom - rect->top));
}

DrawBackgroundSkin::DrawBackgroundSkin(const std::u16string& name)
{
    LoadSkin(name);
}

DrawBackgroundSkin::~DrawBackgroundSkin() = default;

void DrawBackgroundSkin::LoadSkin(const std::u16string& name)
{
    m_picture = ToPicture(CreateSurfaceFromPackageImage(kFolder + name));
}

void DrawBackgroundSkin::SetPicture(std::unique_ptr<Gdiplus::Bitmap> picture)
{
    m_picture = std::move(picture);
}

void DrawBackgroundSkin::Draw(Gdiplus::Graphics* graphics, const RECT* rect, const bool* final, CWorkspace* workspace)
{
    if (!graphics || !rect || !m_picture)
        return;
    const INT sw = INT(m_picture->GetWidth());
    const INT sh = INT(m_picture->GetHeight());
    SIZE tile { sw, sh };
    // A null final counts as painting on the canvas. Only there is the tile scaled to the screen;
    // in the final image it keeps the picture's own pixel size.
    if (!(final && *final) && workspace)
        tile = workspace->ImageToScreenSize(tile);
    // A tile of no size would never advance.
    if (sw <= 0 || sh <= 0 || tile.cx <= 0 || tile.cy <= 0)
        return;
    for (LONG x = rect->left; x < rect->right; x += tile.cx) {
        INT width = tile.cx;
        INT sourceWidth = sw;
        // The source is cut in the same proportion as the tile, so the last column keeps its scale
        // instead of being squeezed. A 64 pixel picture drawn as 100 pixel tiles with 50 left
        // gives sourceWidth 64 * 50 / 100 = 32. Rows work likewise.
        if (x + tile.cx > rect->right) {
            width = rect->right - x;
            sourceWidth = sw * width / tile.cx;
        }
        for (LONG y = rect->top; y < rect->bottom; y += tile.cy) {
            INT height = tile.cy;
            INT sourceHeight = sh;
            if (y + tile.cy > rect->bottom) {
                height = rect->bottom - y;
                sourceHeight = sh * height / tile.cy;
            }
            graphics->DrawImage(m_picture.get(), Gdiplus::RectF(float(x), float(y), float(width), float(height)), 0.0f,
                0.0f, float(sourceWidth), float(sourceHeight), Gdiplus::UnitPixel);
        }
    }
}

DrawBackgroundImage::DrawBackgroundImage(const std::u16string& path)
{
    LoadImage(path);
}

DrawBackgroundImage::~DrawBackgroundImage() = default;

void DrawBackgroundImage::LoadImage(const std::u16string& path)
{
    m_picture = ToPicture(CreateSurfaceFromFile(path));
}

void DrawBackgroundImage::Draw(Gdiplus::Graphics* graphics, const RECT* rect, const bool*, CWorkspace*)
{
    if (!graphics || !rect || !m_picture)
        return;
    // Width and height are fitted separately, so the picture's proportions follow the rectangle.
    graphics->DrawImage(m_picture.get(), float(rect->left), float(rect->top), float(rect->right - rect->left),
        float(rect->bottom - rect->top));
}

CLayoutProperty& CLayoutProperty::GetInstance()
{
    static CLayoutProperty instance;
    return instance;
}

CLayoutProperty::CLayoutProperty()
    : m_background(std::make_shared<DrawBackgroundColor>(kDefaultColour))
{
}

void CLayoutProperty::SetBackgroundColor(const COLORREF& colour)
{
    // The cast gives null for another kind of drawer, and for no drawer, which leads to a new one.
    if (auto* plain = dynamic_cast<DrawBackgroundColor*>(m_background.get()))
        plain->SetColor(colour);
    else
        m_background = std::make_shared<DrawBackgroundColor>(colour);
}

void CLayoutProperty::SetBackgroundSkin(const std::u16string& name)
{
    if (auto* skin = dynamic_cast<DrawBackgroundSkin*>(m_background.get()))
        skin->LoadSkin(name);
    else
        m_background = std::make_shared<DrawBackgroundSkin>(name);
}

void CLayoutProperty::SetBackgroundImage(const std::u16string& path)
{
    // Checked before the drawer is touched, so a wrong path can't cost the user the present
    // background.
    if (!PathFileExistsW(path.c_str()))
        return;
    if (auto* picture = dynamic_cast<DrawBackgroundImage*>(m_background.get()))
        picture->LoadImage(path);
    else
        m_background = std::make_shared<DrawBackgroundImage>(path);
}

void CLayoutProperty::DrawBackground(Gdiplus::Graphics* graphics, const RECT* rect, const bool* final, CWorkspace* workspace)
{
    if (m_background)
        m_background->Draw(graphics, rect, final, workspace);
}

} // namespace editor::tools
