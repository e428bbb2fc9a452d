#pragma once

// The 26 image types the viewer can make itself the opener of, one row each, in list order:
// extension, the system's own program identifier to give the type back to, and the desktop's
// MIME type of the files (empty where the desktop has none).

#include <array>
#include <string>

namespace viewer {

struct ImageFormatRow {
    const char* className;
    const char16_t* extension;
    const char16_t* windowsProgId;
    const char* mimeType;
};

inline constexpr std::array<ImageFormatRow, 26> kImageFormatRows { {
    { "CBmpFormat", u"BMP", u"Paint.Picture", "image/bmp" },
    { "CJpgFormat", u"JPG", u"jpegfile", "image/jpeg" },
    { "CTiffFormat", u"TIFF", u"", "image/tiff" },
    { "CGifFormat", u"GIF", u"giffile", "image/gif" },
    { "CPcxFormat", u"PCX", u"", "image/vnd.zbrush.pcx" },
    { "CJpeFormat", u"JPE", u"jpegfile", "image/jpeg" },
    { "CPngFormat", u"PNG", u"pngfile", "image/png" },
    { "CJpegFormat", u"JPEG", u"jpegfile", "image/jpeg" },
    { "CTifFormat", u"TIF", u"", "image/tiff" },
    { "CPsdFormat", u"PSD", u"", "image/vnd.adobe.photoshop" },
    { "CTgaFormat", u"TGA", u"", "image/x-tga" },
    { "CPspFormat", u"PSP", u"", "" },
    { "CCurFormat", u"CUR", u"curfile", "image/x-win-bitmap" },
    { "CIcoFormat", u"ICO", u"icofile", "image/vnd.microsoft.icon" },
    { "CAniFormat", u"ANI", u"", "application/x-navi-animation" },
    { "CCalFormat", u"CAL", u"", "" },
    { "CFaxFormat", u"FAX", u"", "image/fax-g3" },
    { "CHdpFormat", u"HDP", u"", "image/jxr" },
    { "CMacFormat", u"MAC", u"", "image/x-macpaint" },
    { "CPbmFormat", u"PBM", u"", "image/x-portable-bitmap" },
    { "CPcdFormat", u"PCD", u"", "image/x-photo-cd" },
    { "CPctFormat", u"PCT", u"", "image/x-pict" },
    { "CPgmFormat", u"PGM", u"", "image/x-portable-graymap" },
    { "CPpmFormat", u"PPM", u"", "image/x-portable-pixmap" },
    { "CRasFormat", u"RAS", u"", "image/x-cmu-raster" },
    { "CWmfFormat", u"WMF", u"", "image/wmf" },
} };

class CImageFormat {
public:
    explicit CImageFormat(const ImageFormatRow& row)
        : m_row(row)
    {
    }
    virtual ~CImageFormat() = default;

    // Upper case, without the dot.
    virtual std::u16string GetExtension() const { return m_row.extension; }
    // The identifier the system's own opener uses; empty for most types.
    virtual std::u16string GetWindowsProgID() const { return m_row.windowsProgId; }
    const char* GetMimeType() const { return m_row.mimeType; }

    void SetEnabled(int enabled) { m_enabled = enabled; }
    int IsEnabled() const { return m_enabled; }

private:
    const ImageFormatRow& m_row;
    int m_enabled { 0 };
};

} // namespace viewer
