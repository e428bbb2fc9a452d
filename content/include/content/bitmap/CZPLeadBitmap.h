#pragma once

// The image object of both programs: one bitmap of the imaging kit with the file information
// the kit reported when the file was read.
//
// Orientation: the bitmap record's view perspective is the orientation in use (how the stored
// rows are to be shown); pixels are never turned here. Everything that needs the upright
// picture goes through the kit, whose LtApplyOrientation is the one routine that knows the
// eight values.

#include "content/bitmap/IZPBitmap.h"
#include "content/bitmap/ZPExifTexts.h"

#include "ltfil.h"
#include "ltkrn.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace content {

class CZPLeadBitmap : public IZPBitmap {
public:
    CZPLeadBitmap();
    ~CZPLeadBitmap() override;

    CLTImageProcessor* GetProcessor() override;
    BOOL IsLoadableFile(const WCHAR* path) override;
    BOOL IsDisplayable() override;
    BOOL CopyTo(BitmapPtr& target) override;
    BOOL Free() override;
    std::u16string GetRecordedFileName() override;
    std::u16string GetFilePath() override;
    HDC GetImageDC() override;
    void ReleaseImageDC(HDC dc) override;
    BOOL CreateBlank(int width, int height, int bitsPerPixel) override;
    BOOL LoadFromBitmapObject(IZPBitmap* other) override;
    BOOL LoadFromHBITMAP(HBITMAP bitmap) override;
    BOOL LoadFromStorage(IStorage* storage, const WCHAR* streamName) override;
    BOOL LoadFromMemory(const BYTE* buffer, int size, int applyOrientation, int readExifTexts) override;
    // As LoadFromMemory (orientation not applied, no EXIF texts), at the strongest reduction the
    // format decodes at directly that keeps at least minSide pixels on each side: a thumbnail
    // shown smaller needs no more. `stored` gets the picture's size before the reduction.
    BOOL LoadFromMemoryAtLeast(const BYTE* buffer, int size, int minSide, SIZE* stored);
    BOOL LoadFile(const WCHAR* path, int applyOrientation) override;
    BOOL LoadFileWithCallback(
        const WCHAR* path, ZPLoadCallback callback, void* user, int applyOrientation, int page) override;
    BOOL LoadFromResource(HMODULE module, int resourceId) override;
    int64_t GetImageByteSize(int width, int height, int bitsPerPixel) override;
    BOOL LoadFileToOwnBuffer(const WCHAR* path) override;
    BOOL LoadFileAsThumbnail(const WCHAR* path, int* useEmbedded, int page, int boxWidth, int boxHeight,
        COLORREF background, int resample, UINT resizeFlags, int applyOrientation) override;
    BitmapPtr MakeThumbnail(
        int width, int height, BYTE* buffer, int* size, UINT resizeFlags, int applyOrientation) override;
    int LoadMemoryAsThumbnail(int width, int height, const BYTE* source, int sourceSize, int qualityFactor, int* size,
        UINT resizeFlags, int applyOrientation) override;
    BOOL SaveToRecordedFile(int format, int bitsPerPixel, int quality) override;
    BOOL SaveToMemory(BYTE** buffer, int* size, int format, int bitsPerPixel, int quality) override;
    BOOL ResaveInPlace(int quality) override;
    int SaveFileWithResult(const WCHAR* path, int format, int bitsPerPixel, int quality) override;
    BOOL SaveRegion(const WCHAR* path, int format, int bitsPerPixel, int quality, const RECT* rect, int keepScale,
        double zoom) override;
    BOOL SaveFile(const WCHAR* path, int format, int bitsPerPixel, int quality) override;
    BOOL SaveFileWithProgress(HWND window, const WCHAR* path, int format, int bitsPerPixel, int quality) override;
    BOOL CopyToClipboard(const RECT* rect, int keepScale, double zoom) override;
    BOOL IsAnimated() override;
    BOOL IsAnimationRunning() override;
    int StartAnimation(HWND window, UINT message, WPARAM wParam, int onlyIfNotRunning) override;
    void StopAnimation(int wait) override;
    BOOL Draw(HDC dc, const RECT* source, const RECT* sourceClip, const RECT* dest, const RECT* destClip,
        int quality) override;
    BOOL IsAllocated() override;
    BOOL HasPartialJpegBlocksFile(const WCHAR* path) override;
    BOOL HasPartialJpegBlocks() override;
    BOOL HasAlphaContent() override;
    int GetFileWidth() override;
    int GetFileHeight() override;
    int GetFileBits() override;
    int GetWidth() override;
    int GetHeight() override;
    int GetBitsPerPixel() override;
    int GetFileFormat() override;
    BOOL GetShotDateTime(ZPDateTime* out) override;
    BOOL IsOrientationApplied() override;
    int GetFileOrientation(const WCHAR* path) override;
    int GetOrientation() override;
    void SetOrientation(int orientation) override;
    HPALETTE CreatePaintPalette(HDC dc) override;
    void SetHasAlpha(int hasAlpha) override;
    BOOL GetFileInfo(const WCHAR* path, int* bitsPerPixel, int* width, int* height, int* pageCount) override;
    void SetFilePath(const WCHAR* path) override;
    // `tag` points to the EXIF tag number as a 32-bit unsigned value.
    WCHAR* GetExifText(const void* tag, WCHAR* text, int* length) override;
    int GetUserValue() override;
    void SetUserValue(int value) override;
    void SetMatteColour(DWORD rgb) override;
    BOOL HasMatteCopy() override;
    void LoadFileComments(const WCHAR* path, int firstId, int endId) override;
    BOOL LoadFileFitted(
        const WCHAR* path, int applyOrientation, int boxWidth, int boxHeight, UINT resizeFlags) override;
    void SetAllowPartial(int allow) override { m_allowPartial = allow ? 1 : 0; }
    int IsPartial() override { return m_partial; }

    // For the processor, the frame objects and the thumbnail cache.
    LTBITMAP* GetBitmap() { return &m_bitmap; }
    const LTFILEINFO& GetFileInfoRecord() const { return m_info; }
    void SetOrientationApplied(int applied) { m_orientationApplied = applied ? 1 : 0; }
    // Copies another bitmap record into this object (file information and path stay).
    BOOL CopyBitmapFrom(const LTBITMAP& source);
    // Colour (0x00BBGGRR) and alpha of a pixel of the picture as shown (display coordinates).
    BOOL GetDisplayPixel(int x, int y, COLORREF* colour, BYTE* alpha = nullptr);
    // Fit rule: the largest size of the image's aspect inside the box, each side at least 1.
    static SIZE FitInto(int width, int height, int boxWidth, int boxHeight);
    // The clipboard's CF_DIB data of a rectangle of the picture as shown (null: all of it),
    // scaled by zoom unless keepScale is set: a global block the caller owns, or null.
    HGLOBAL CreateClipboardDIB(const RECT* rect, int keepScale, double zoom);

private:
    void ResetBitmap();
    BOOL LoadMemory(
        const BYTE* buffer, int size, int applyOrientation, int readExifTexts, int minSide, SIZE* stored = nullptr);
    void NoteAlpha();
    BOOL LoadDecoded(LTBITMAP&& bitmap, const LTFILEINFO& info, int fileOrientation, int applyOrientation);
    int SaveAdjusted(const LTBITMAP& bitmap, const WCHAR* path, int format, int bitsPerPixel, int quality,
        HWND progressWindow, bool withProgress);
    int SaveUnadjusted(const WCHAR* path, int format, int bitsPerPixel, int quality);
    int CutRegion(const RECT* rect, int keepScale, double zoom, LTBITMAP* out);
    bool MatteIsCurrent() const;
    bool BuildMatte(DWORD rgb);
    // Tells a playing animation thread to end, without waiting; it never touches this object.
    void ReleaseAnimation();
    // Makes the EXIF texts anew from the comments of the encoded buffer just decoded.
    void BuildExifTexts(const BYTE* buffer, int size);

    LTBITMAP m_bitmap;
    LTFILEINFO m_info;
    HPALETTE m_palette { nullptr };
    int m_hasAlpha { 0 };
    std::u16string m_path;
    int m_animated { 0 };
    int m_allowPartial { 0 };
    int m_partial { 0 };
    int m_orientationApplied { 0 };
    HANDLE m_thread { nullptr };
    std::vector<uint8_t> m_encoded; // whole encoded buffer of an animated GIF loaded from memory
    std::vector<uint8_t> m_ownBuffer;
    // The picture flattened over a colour (0x00RRGGBB), in stored order, and a stamp of the
    // pixels it was made from: a copy made for a replaced picture is remade, never shown.
    std::vector<uint32_t> m_matte;
    DWORD m_matteColour { 0 };
    uint64_t m_matteStamp { 0 };

    // The device context handed out by GetImageDC over a copy of the pixels.
    struct ImageDC;
    struct ImageDCDeleter {
        void operator()(ImageDC* state) const;
    };
    std::unique_ptr<ImageDC, ImageDCDeleter> m_imageDC;
    // Stop counter shared with the animation thread, which may outlive this object.
    std::shared_ptr<std::atomic<LONG>> m_stop;
    std::unique_ptr<CLTImageProcessor> m_processor;
    std::unique_ptr<ZPExifTexts> m_exifTexts;
};

} // namespace content
