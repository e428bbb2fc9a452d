#pragma once

#include "GdiInternal.h"

#include <pango/pango.h>

#include <string>

namespace gdi {

// A font made concrete for pango: description and the GDI metrics callers read.
struct FontData {
    ~FontData();
    unsigned generation { 0 };
    PangoFontDescription* description { nullptr };
    double emPixels { 12 };
    int ascent { 0 };
    int descent { 0 };
    int height { 0 };
    int internalLeading { 0 };
    int aveCharWidth { 0 };
    int maxCharWidth { 0 };
    int weight { FW_NORMAL };
};

// Realises (or re-realises after font registrations) a font. Needs text::Lock().
FontData& Realize(Font& font);
std::string FaceOf(const LOGFONTW& lf);

} // namespace gdi
