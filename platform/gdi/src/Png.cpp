/*
 * Writes the pixels of a bitmap, or of a DC's target, to a PNG file through cairo, loading the
 * bitmap before its view is read.
 */
#include "GdiInternal.h"

#include <cairo.h>

namespace gdi {

bool WriteSurfacePng(const SurfaceView& view, const std::string& path)
{
    if (!view.top || view.width <= 0 || view.height <= 0)
        return false;
    // Cairo borrows the pixels without copying them. If it rejects the stride it returns an error
    // surface, and the write below then reports the failure.
    cairo_surface_t* s
        = cairo_image_surface_create_for_data(view.top, CAIRO_FORMAT_ARGB32, view.width, view.height, view.stride);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

bool WriteBitmapPng(HBITMAP bitmap, const std::string& path)
{
    auto bm = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm)
        return false;
    bm->Load();
    return WriteSurfacePng(bm->view, path);
}

bool WriteDCPng(HDC hdc, const std::string& path)
{
    auto dc = LookupDC(hdc);
    if (!dc || dc->dcKind == DCKind::Display || !dc->Target())
        return false;
    dc->Target()->Load();
    return WriteSurfacePng(dc->Target()->view, path);
}

} // namespace gdi
