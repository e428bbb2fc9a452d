#pragma once

// Hands the kit's codecs to GDI+ (Bitmap::FromFile, Image::Save with JPEG quality) and to
// CImage. Programs call it once at start; calling it again changes nothing.

namespace imaging {

void RegisterGdiplusCodecs();

} // namespace imaging
