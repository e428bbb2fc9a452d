/*
 * Turns an anchor number into a box on the photo and draws a picture signature into that box.
 * PlaceAtAnchor converts an image size to screen pixels, gets the corner from AnchorX and AnchorY
 * and sets the rectangle; the image tool calls it again whenever its origin, property, picture or
 * anchor changes. The picture is held as a GDI+ bitmap, which DrawShape scales to the rectangle.
 */
#include "tools/signing/CSigningTool.h"

#include "tools/canvas/CanvasMapping.h"
#include "tools/signing/SigningStore.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"
#include "shlwapi.h"

namespace editor::tools {

namespace {

bool ValidAnchor(int anchor)
{
    return anchor >= kFirstAnchor && anchor <= kLastAnchor;
}

} // namespace

CSigningTool::CSigningTool(CWorkspace* workspace)
    : CShapeTool(workspace, kBaseSize)
{
}

LONG CSigningTool::AnchorX(const RECT& area, LONG width, int anchor)
{
    if (!ValidAnchor(anchor))
        return 0;
    // Anchors run row by row, so the remainder gives the column and the quotient in AnchorY the
    // row: 705 has offset 5, hence column 2 and row 1, the right edge at mid height.
    switch ((anchor - kFirstAnchor) % 3) {
    case 0: return area.left;
    // Half an odd width is rounded down: for an area from 0 to 800 and a width of 111 the left is
    // 400 - 55 = 345.
    case 1: return (area.left + area.right) / 2 - (width >> 1);
    default: return area.right - width;
    }
}

LONG CSigningTool::AnchorY(const RECT& area, LONG height, int anchor)
{
    if (!ValidAnchor(anchor))
        return 0;
    switch ((anchor - kFirstAnchor) / 3) {
    case 0: return area.top;
    case 1: return (area.top + area.bottom) / 2 - (height >> 1);
    default: return area.bottom - height;
    }
}

void CSigningTool::PlaceAtAnchor(SIZE size, int anchor)
{
    const SIZE s = m_workspace ? m_workspace->ImageToScreenSize(size) : size;
    // Without a workspace the area is the box itself, so each valid anchor gives 0, 0.
    const RECT area = m_workspace ? GetImageScreenRect(*m_workspace) : RECT { 0, 0, s.cx, s.cy };
    const LONG x = AnchorX(area, s.cx, anchor);
    const LONG y = AnchorY(area, s.cy, anchor);
    // Assigned directly because CSigningImageTool::SetOrigin calls this method, and going through
    // it would recurse without end.
    if (m_workspace)
        m_origin = m_workspace->GetImageOrigin();
    SetRect({ x, y, x + s.cx, y + s.cy });
}

CSigningImageTool::CSigningImageTool(CWorkspace* workspace, std::shared_ptr<SigningProperty> property)
    : CSigningTool(workspace)
    , m_property(property ? std::move(property) : std::make_shared<SigningProperty>())
{
    // The stored path is tried only when the property's own path yields no bitmap; if both fail,
    // the tool stays without a picture and is not placed.
    if (!LoadImage(m_property->image ? m_property->image->imagePath : std::u16string())
        && !LoadImage(SigningStore::LoadImagePath()))
        return;
    SIZE size = GetImageSize();
    if (!ResizeFitted(size))
        PlaceAtAnchor(size, m_property->anchor);
}

CSigningImageTool::~CSigningImageTool() = default;

bool CSigningImageTool::LoadImage(const std::u16string& path)
{
    // Dropped before the checks, so a failed load leaves no picture rather than the previous one.
    m_bitmap.reset();
    if (path.empty() || !PathFileExistsW(path.c_str()))
        return false;
    std::unique_ptr<CSurface> image = CreateSurfaceFromFile(path);
    if (!image || image->IsEmpty())
        return false;
    m_bitmap = ToGdiplusBitmap(*image);
    return m_bitmap != nullptr;
}

SIZE CSigningImageTool::GetImageSize() const
{
    return m_bitmap ? SIZE { LONG(m_bitmap->GetWidth()), LONG(m_bitmap->GetHeight()) } : SIZE {};
}

void CSigningImageTool::SetOrigin(POINT origin)
{
    CShapeTool::SetOrigin(origin);
    PlaceAtAnchor(GetImageSize(), m_property->anchor);
}

void CSigningImageTool::SetProperty(std::shared_ptr<SigningProperty> property)
{
    if (!property)
        return;
    m_property = std::move(property);
    LoadImage(m_property->image ? m_property->image->imagePath : std::u16string());
    PlaceAtAnchor(GetImageSize(), m_property->anchor);
    RequestRepaint();
}

void CSigningImageTool::SetImage(const CSurface& image)
{
    if (image.IsEmpty())
        return;
    // Converted into a local first, so a failed conversion keeps the current picture, unlike
    // LoadImage.
    std::unique_ptr<Gdiplus::Bitmap> bitmap = ToGdiplusBitmap(image);
    if (!bitmap)
        return;
    m_bitmap = std::move(bitmap);
    PlaceAtAnchor(GetImageSize(), m_property->anchor);
    RequestRepaint();
}

void CSigningImageTool::SetAnchor(int anchor)
{
    // The property is shared, so its other holders see the new anchor too.
    m_property->anchor = anchor;
    PlaceAtAnchor(GetImageSize(), anchor);
    RequestRepaint();
}

void CSigningImageTool::DrawShape(Gdiplus::Graphics* graphics, bool, const RECT& rect)
{
    if (!graphics || !m_bitmap || IsRectEmpty(&rect))
        return;
    graphics->DrawImage(m_bitmap.get(),
        Gdiplus::Rect(INT(rect.left), INT(rect.top), INT(rect.right - rect.left), INT(rect.bottom - rect.top)), 0, 0,
        INT(m_bitmap->GetWidth()), INT(m_bitmap->GetHeight()), Gdiplus::UnitPixel);
}

} // namespace editor::tools
