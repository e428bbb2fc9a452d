#pragma once

// The one type through which the programs hold a decoded image. Two classes implement it:
// CZPLeadBitmap (the imaging kit; the only kind the factory makes) and CZPGdiplusBitmap (a
// thin holder of a GDI+ image, used mainly to save one). An operation a class does not
// provide answers the neutral value and does nothing else.

#include "content/bitmap/BitmapPtr.h"

#include "wintypes.h"

#include <cstdint>
#include <string>

class IStorage;
namespace content {

class CLTImageProcessor;

// Image format ids (the imaging kit's numbering).
namespace zpformat {
constexpr int kKeepSource = 0; // batch convert "DoNotChange"; never passed to a bitmap
constexpr int kPcx = 1;
constexpr int kGif = 2;
constexpr int kTiff = 3;
constexpr int kBmp = 6;
constexpr int kJpeg = 10; // blocks of 8 x 8
constexpr int kJpeg411 = 21; // blocks of 16 x 16
constexpr int kJpeg422 = 23; // blocks of 16 wide, 8 high
constexpr int kGdiplusTiff = 24; // TIFF as CZPGdiplusBitmap::GetFileFormat reports it
constexpr int kPng = 75;
constexpr int kLimit24 = 76;
constexpr int kExifJpeg422 = 98;
constexpr int kExifJpeg411 = 101;

// The JPEG family: wherever the programs ask whether a file is a JPEG they test this set.
constexpr bool IsJpegFamily(int format)
{
    return format == kJpeg || format == kJpeg411 || format == kJpeg422 || format == kExifJpeg422
        || format == kExifJpeg411;
}
} // namespace zpformat

// Paths handed to a bitmap hold at most this many characters; longer ones are refused
// before any file access. The system's own limit (PATH_MAX less its terminator): every UTF-16
// unit is at least one byte of the native path, so no path the system takes is refused here.
constexpr size_t kZPMaxBitmapPath = 4095;

// Only these bits of Draw's quality mode count.
constexpr int kZPDrawQualityMask = 0x600;
constexpr int kZPDrawHighQuality = 512;
constexpr int kZPDrawPrintQuality = 1024;

// Shot date as the EXIF date comments give it.
struct ZPDateTime {
    int32_t second { 0 };
    int32_t minute { 0 };
    int32_t hour { 0 };
    int32_t day { 0 }; // 1 to 31
    int32_t month { 0 }; // 1 to 12
    int32_t year { 0 }; // 1970 to 3000
};

class IFileReadCBData;

// Progress callback of LoadFileWithCallback: called with each group of rows decoded (see
// ZPImageEvents.h; the caller's data is GetUserData). Answering 1 lets the load go on; any
// other answer stops it and the load fails.
using ZPLoadCallback = int (*)(IFileReadCBData* rows);

class IZPBitmap {
public:
    virtual ~IZPBitmap() = default; // 0

    virtual CLTImageProcessor* GetProcessor() = 0; // 1
    virtual BOOL IsLoadableFile(const WCHAR* path) = 0; // 2
    virtual BOOL IsDisplayable() = 0; // 3
    virtual HBITMAP CreateHBitmap() { return nullptr; } // 4
    virtual BOOL CopyTo(BitmapPtr& target) = 0; // 5
    virtual BOOL CopyRegionTo(IZPBitmap* /*target*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/)
    {
        return 0;
    } // 6
    virtual BOOL Free() = 0; // 7
    virtual std::u16string GetRecordedFileName() = 0; // 8
    virtual std::u16string GetFilePath() = 0; // 9
    virtual HDC GetImageDC() = 0; // 10
    virtual void ReleaseImageDC(HDC dc) = 0; // 11
    virtual BOOL CreateBlank(int width, int height, int bitsPerPixel) = 0; // 12
    virtual BOOL LoadFromBitmapObject(IZPBitmap* other) = 0; // 13
    virtual BOOL LoadFromHBITMAP(HBITMAP bitmap) = 0; // 14
    virtual BOOL LoadFromStorage(IStorage* storage, const WCHAR* streamName) = 0; // 15
    virtual BOOL LoadFromMemory(const BYTE* buffer, int size, int applyOrientation,
        int readExifTexts) = 0; // 16
    virtual BOOL LoadFile(const WCHAR* path, int applyOrientation) = 0; // 17
    virtual BOOL LoadFileWithCallback(
        const WCHAR* path, ZPLoadCallback callback, void* user, int applyOrientation, int page)
        = 0; // 18
    virtual BOOL LoadFromResource(HMODULE module, int resourceId) = 0; // 19
    virtual int64_t GetImageByteSize(int /*width*/, int /*height*/, int /*bitsPerPixel*/) { return 0; } // 20
    virtual BOOL LoadFileToOwnBuffer(const WCHAR* path) = 0; // 21
    virtual BOOL LoadFileAsThumbnail(const WCHAR* path, int* useEmbedded, int page, int boxWidth, int boxHeight,
        COLORREF background, int resample, UINT resizeFlags,
        int applyOrientation)
        = 0; // 22
    virtual BitmapPtr MakeThumbnail(
        int width, int height, BYTE* buffer, int* size, UINT resizeFlags, int applyOrientation)
        = 0; // 23
    virtual int LoadMemoryAsThumbnail(int width, int height, const BYTE* source, int sourceSize, int qualityFactor,
        int* size, UINT resizeFlags, int applyOrientation)
        = 0; // 24
    virtual BOOL SaveToRecordedFile(int format, int bitsPerPixel, int quality) = 0; // 25
    // The block is the object's to allocate with new[]; the caller deletes it with delete[].
    virtual BOOL SaveToMemory(BYTE** buffer, int* size, int format, int bitsPerPixel,
        int quality) = 0; // 26
    virtual BOOL ResaveInPlace(int quality) = 0; // 27
    virtual int SaveFileWithResult(const WCHAR* path, int format, int bitsPerPixel,
        int quality) = 0; // 28
    virtual BOOL SaveRegion(
        const WCHAR* path, int format, int bitsPerPixel, int quality, const RECT* rect, int keepScale, double zoom)
        = 0; // 29
    virtual BOOL SaveFile(const WCHAR* path, int format, int bitsPerPixel, int quality) = 0; // 30
    virtual BOOL SaveFileWithProgress(HWND window, const WCHAR* path, int format, int bitsPerPixel, int quality)
        = 0; // 31
    virtual BOOL CopyToClipboard(const RECT* rect, int keepScale, double zoom) = 0; // 32
    virtual BOOL IsAnimated() = 0; // 33
    virtual BOOL IsAnimationRunning() = 0; // 34
    virtual int StartAnimation(HWND window, UINT message, WPARAM wParam,
        int onlyIfNotRunning) = 0; // 35
    virtual void StopAnimation(int wait) = 0; // 36
    virtual BOOL Draw(
        HDC dc, const RECT* source, const RECT* sourceClip, const RECT* dest, const RECT* destClip, int quality)
        = 0; // 37
    virtual BOOL IsAllocated() = 0; // 38
    virtual BOOL HasPartialJpegBlocksFile(const WCHAR* path) = 0; // 39
    virtual BOOL HasPartialJpegBlocks() = 0; // 40
    virtual BOOL HasAlphaContent() = 0; // 41
    virtual int GetFileWidth() = 0; // 42
    virtual int GetFileHeight() = 0; // 43
    virtual int GetFileBits() = 0; // 44
    virtual int GetWidth() = 0; // 45
    virtual int GetHeight() = 0; // 46
    virtual int GetBitsPerPixel() = 0; // 47
    virtual int GetFileFormat() = 0; // 48
    virtual BOOL GetShotDateTime(ZPDateTime* out) = 0; // 49
    virtual BOOL IsOrientationApplied() = 0; // 50
    virtual int GetFileOrientation(const WCHAR* path) = 0; // 51
    virtual int GetOrientation() = 0; // 52
    virtual void SetOrientation(int orientation) = 0; // 53
    virtual HPALETTE CreatePaintPalette(HDC dc) = 0; // 54
    virtual void SetHasAlpha(int hasAlpha) = 0; // 55
    virtual BOOL GetFileInfo(const WCHAR* path, int* bitsPerPixel, int* width, int* height,
        int* pageCount) = 0; // 56
    virtual void SetFilePath(const WCHAR* path) = 0; // 57
    // Writes at most *length characters (terminator included) and the length written back.
    virtual WCHAR* GetExifText(const void* tag, WCHAR* text, int* length) = 0; // 58
    virtual int GetUserValue() = 0; // 59
    virtual void SetUserValue(int value) = 0; // 60
    virtual void SetMatteColour(DWORD rgb) = 0; // 61
    virtual BOOL HasMatteCopy() = 0; // 62
    virtual void LoadFileComments(const WCHAR* path, int firstId, int endId) = 0; // 63

    // Opening for display, after the 64 slots: the picture fitted into the box (as the
    // thumbnail loads fit it, never enlarged), decoded no larger than that needs and
    // resampled to it. File information, orientation and alpha as LoadFile gives them;
    // LoadFile stays the way to the full resolution. 0 where a class does not provide it.
    virtual BOOL LoadFileFitted(
        const WCHAR* /*path*/, int /*applyOrientation*/, int /*boxWidth*/, int /*boxHeight*/, UINT /*resizeFlags*/)
    {
        return 0;
    }
    // Opening a damaged file for display: once allowed, LoadFileWithCallback and LoadFileFitted
    // keep what a JPEG that ends early decoded (the rest filled) instead of failing, and
    // IsPartial answers 1 for such a picture until the next load.
    virtual void SetAllowPartial(int /*allow*/) { }
    virtual int IsPartial() { return 0; }

protected:
    IZPBitmap() = default;
    IZPBitmap(const IZPBitmap&) = delete;
    IZPBitmap& operator=(const IZPBitmap&) = delete;
};

// Bitmap factory: kind 1 makes a new, empty CZPLeadBitmap; any other kind gives an empty pointer.
constexpr int kZPBitmapLead = 1;
BitmapPtr CreateBitmapObject(int kind);

// True when the path may be handed to a bitmap operation: not null and at most 260 characters.
bool IsUsableBitmapPath(const WCHAR* path);

} // namespace content
