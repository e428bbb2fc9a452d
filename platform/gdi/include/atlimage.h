#pragma once

// ATL's CImage: a DIB section with its own memory DC, loaded from PNG or BMP files and streams.
// Pictures with alpha are kept premultiplied, ready for AlphaBlend, so Draw shows them right.

#include "wingdi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

// Decodes a picture into premultiplied 32-bit pixels, top row first. The imaging layer adds
// formats beyond the built-in PNG and BMP here.
using ImageLoader = bool (*)(
    const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, int& width, int& height, bool& hasAlpha);
void RegisterImageLoader(ImageLoader loader);

} // namespace gdi

namespace ATL {

class CImage {
public:
    static constexpr DWORD createAlphaChannel = 0x01;

    CImage() = default;
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    BOOL Create(int width, int height, int bpp, DWORD flags = 0);
    void Destroy();
    void Attach(HBITMAP bitmap);
    HBITMAP Detach();
    operator HBITMAP() const { return m_bitmap; }
    bool IsNull() const { return m_bitmap == nullptr; }
    bool IsDIBSection() const { return m_bitmap != nullptr; }

    // S_OK or E_FAIL.
    HRESULT Load(LPCWSTR fileName);
    template <typename S>
    requires requires(S* s, void* b, ULONG n, ULONG* r) { s->Read(b, n, r); }
    HRESULT Load(S* stream)
    {
        if (!stream)
            return E_POINTER;
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        for (;;) {
            ULONG read = 0;
            stream->Read(buffer, sizeof(buffer), &read);
            bytes.insert(bytes.end(), buffer, buffer + read);
            if (read < sizeof(buffer))
                break;
        }
        return LoadFromMemory(bytes.data(), bytes.size());
    }
    HRESULT LoadFromMemory(const void* data, size_t size);
    // PNG only; the pixels are written un-premultiplied.
    HRESULT Save(LPCWSTR fileName) const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBPP() const { return m_bpp; }
    int GetPitch() const { return m_pitch; }
    // The first byte of the top row; with a negative pitch the rows run backwards in memory.
    void* GetBits() const { return m_top; }
    bool HasAlphaChannel() const { return m_hasAlpha; }
    void SetHasAlphaChannel(bool hasAlpha) { m_hasAlpha = hasAlpha; }
    COLORREF GetTransparentColor() const { return m_transparent; }
    COLORREF SetTransparentColor(COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    static BOOL IsTransparencySupported() { return TRUE; }

    // A memory DC with the picture selected; counted, so nested uses share it.
    HDC GetDC() const;
    void ReleaseDC() const;

    BOOL Draw(HDC dest, int x, int y) const;
    BOOL Draw(HDC dest, const POINT& p) const { return Draw(dest, p.x, p.y); }
    BOOL Draw(HDC dest, int x, int y, int width, int height) const;
    BOOL Draw(HDC dest, const RECT& destRect) const;
    BOOL Draw(HDC dest, const RECT& destRect, const RECT& srcRect) const;
    BOOL Draw(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) const;
    BOOL AlphaBlend(HDC dest, int x, int y, BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
    BOOL AlphaBlend(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
        BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
    BOOL BitBlt(HDC dest, int x, int y, DWORD rop = SRCCOPY) const;
    BOOL BitBlt(HDC dest, int xDest, int yDest, int width, int height, int xSrc, int ySrc, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dest, int x, int y, int width, int height, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
        DWORD rop = SRCCOPY) const;
    BOOL TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, UINT transparent = CLR_INVALID) const;
    BOOL TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
        UINT transparent = CLR_INVALID) const;

private:
    bool Adopt(HBITMAP bitmap);

    HBITMAP m_bitmap { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    int m_bpp { 0 };
    int m_pitch { 0 };
    uint8_t* m_top { nullptr };
    bool m_hasAlpha { false };
    COLORREF m_transparent { CLR_INVALID };
    mutable HDC m_dc { nullptr };
    mutable HGDIOBJ m_oldBitmap { nullptr };
    mutable int m_dcUses { 0 };
};

} // namespace ATL

using ATL::CImage;
