#pragma once

// A thin holder of one GDI+ image, used mainly to save a GDI+ image in a chosen format and
// quality: Attach, SaveFile, Detach. Operations of the imaging kit (thumbnail encoding,
// EXIF texts, orientation, animation, region saves) answer their neutral values.

#include "content/bitmap/IZPBitmap.h"

#include "gdiplus.h"

#include <vector>

namespace content {

class CZPGdiplusBitmap : public IZPBitmap {
public:
    CZPGdiplusBitmap();
    ~CZPGdiplusBitmap() override;

    // Takes ownership of the image (1 when it is not null).
    BOOL Attach(Gdiplus::Bitmap* image);
    // Gives the image back without freeing it.
    Gdiplus::Bitmap* Detach();
    Gdiplus::Bitmap* GetImage() const { return m_image; }
    // Keeps the new image when its status is Ok; otherwise deletes it and keeps the old one.
    void ReplaceImage(Gdiplus::Bitmap* image);
    BOOL SaveFileDefault(const WCHAR* path, int format);
    // CLSID of the installed encoder for the format id; false for formats without one.
    static bool EncoderFor(int format, CLSID* clsid);

    CLTImageProcessor* GetProcessor() override { return nullptr; }
    BOOL IsLoadableFile(const WCHAR*) override { return 1; }
    BOOL IsDisplayable() override { return 1; }
    HBITMAP CreateHBitmap() override;
    BOOL CopyTo(BitmapPtr& target) override;
    BOOL CopyRegionTo(IZPBitmap* target, int x, int y, int width, int height) override;
    BOOL Free() override;
    std::u16string GetRecordedFileName() override { return {}; }
    std::u16string GetFilePath() override { return {}; }
    HDC GetImageDC() override;
    void ReleaseImageDC(HDC dc) override;
    BOOL CreateBlank(int, int, int) override { return 0; }
    BOOL LoadFromBitmapObject(IZPBitmap* other) override;
    BOOL LoadFromHBITMAP(HBITMAP bitmap) override;
    BOOL LoadFromStorage(IStorage* storage, const WCHAR* streamName) override;
    BOOL LoadFromMemory(const BYTE* buffer, int size, int applyOrientation, int readExifTexts) override;
    BOOL LoadFile(const WCHAR* path, int applyOrientation) override;
    BOOL LoadFileWithCallback(const WCHAR*, ZPLoadCallback, void*, int, int) override { return 0; }
    BOOL LoadFromResource(HMODULE module, int resourceId) override;
    BOOL LoadFileToOwnBuffer(const WCHAR*) override { return 0; }
    BOOL LoadFileAsThumbnail(const WCHAR* path, int* useEmbedded, int page, int boxWidth, int boxHeight,
        COLORREF background, int resample, UINT resizeFlags, int applyOrientation) override;
    BitmapPtr MakeThumbnail(int, int, BYTE*, int*, UINT, int) override { return {}; }
    int LoadMemoryAsThumbnail(int, int, const BYTE*, int, int, int*, UINT, int) override { return 0; }
    BOOL SaveToRecordedFile(int, int, int) override { return 0; }
    BOOL SaveToMemory(BYTE** buffer, int* size, int format, int bitsPerPixel, int quality) override;
    BOOL ResaveInPlace(int) override { return 0; }
    int SaveFileWithResult(const WCHAR*, int, int, int) override { return 0; }
    BOOL SaveRegion(const WCHAR*, int, int, int, const RECT*, int, double) override { return 0; }
    BOOL SaveFile(const WCHAR* path, int format, int bitsPerPixel, int quality) override;
    BOOL SaveFileWithProgress(HWND, const WCHAR*, int, int, int) override { return 0; }
    BOOL CopyToClipboard(const RECT*, int, double) override { return 0; }
    BOOL IsAnimated() override { return 0; }
    BOOL IsAnimationRunning() override { return 0; }
    int StartAnimation(HWND, UINT, WPARAM, int) override { return -1; }
    void StopAnimation(int) override { }
    BOOL Draw(HDC dc, const RECT* source, const RECT* sourceClip, const RECT* dest, const RECT* destClip,
        int quality) override;
    BOOL IsAllocated() override;
    BOOL HasPartialJpegBlocksFile(const WCHAR*) override { return 0; }
    BOOL HasPartialJpegBlocks() override { return 0; }
    BOOL HasAlphaContent() override { return 0; }
    int GetFileWidth() override;
    int GetFileHeight() override;
    int GetFileBits() override;
    int GetWidth() override;
    int GetHeight() override;
    int GetBitsPerPixel() override;
    int GetFileFormat() override;
    // From the date properties of the encoded file the image was made from.
    BOOL GetShotDateTime(ZPDateTime* out) override;
    BOOL IsOrientationApplied() override { return 0; }
    int GetFileOrientation(const WCHAR*) override { return 0; }
    int GetOrientation() override { return 0; }
    void SetOrientation(int) override { }
    HPALETTE CreatePaintPalette(HDC) override { return nullptr; }
    void SetHasAlpha(int) override { }
    BOOL GetFileInfo(const WCHAR*, int*, int*, int*, int*) override { return 0; }
    void SetFilePath(const WCHAR*) override { }
    WCHAR* GetExifText(const void*, WCHAR*, int*) override { return nullptr; }
    int GetUserValue() override { return 1; }
    void SetUserValue(int) override { }
    void SetMatteColour(DWORD) override { }
    BOOL HasMatteCopy() override { return 0; }
    void LoadFileComments(const WCHAR*, int, int) override { }

private:
    bool IsValid() const;
    BOOL LoadEncoded(std::vector<uint8_t>&& bytes);

    Gdiplus::Bitmap* m_image { nullptr };
    std::vector<uint8_t> m_encoded; // the encoded file the image was made from
    GUID m_rawFormat {};
    Gdiplus::Graphics* m_graphics { nullptr };
    ULONG_PTR m_token { 0 };
};

} // namespace content
