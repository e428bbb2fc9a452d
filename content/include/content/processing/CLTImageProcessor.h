#pragma once

// Pixel operations on the bitmap of one CZPLeadBitmap (or of a bitmap record handed in):
// resizing, cropping, turning, colour work, the photo effects with arithmetic of their own,
// turning and flipping image files on disk, file comments, and DIB conversion.
//
// Sizes and rectangles are those of the picture as shown (the kit maps them to the stored
// pixels). Operations answer 1 on success and 0 on failure unless said otherwise; every
// operation on the bitmap answers 0 when it holds no pixels.

#include "ltkrn.h"

#include "wintypes.h"

#include <cstdint>
#include <vector>

namespace content {

class CZPLeadBitmap;

// Progress of the photo effects: (percent, 0).
using ZPProgressCallback = int (*)(int value, int reserved);

// Interface of the processor. Without a virtual destructor: owners delete the concrete class.
class IBaseImageProcessor {
public:
    virtual HDC GetImageDC() = 0; // 0
    virtual void Reserved1() { } // 1
    virtual BOOL Rotate(int degrees, int flags, COLORREF fill) = 0; // 2
    virtual int RotateFile(const WCHAR* source, const WCHAR* destination, int degrees) = 0; // 3
    virtual BOOL ApplyKernelValueOp(int value) = 0; // 4
    virtual BOOL RotateJpegLossless(const WCHAR* source, const WCHAR* destination, int degrees) = 0; // 5
    virtual int FlipFile(const WCHAR* source, const WCHAR* destination, int mode) = 0; // 6
    virtual BOOL FlipVertical() = 0; // 7
    virtual BOOL Mirror() = 0; // 8
    virtual BOOL ResizeRecord(LTBITMAP* record, int width, int height, UINT flags) = 0; // 9
    virtual BOOL Resize(int width, int height, UINT flags) = 0; // 10
    virtual BOOL Crop(const RECT& rect) = 0; // 11
    virtual BOOL Reserved12(int) = 0; // 12
    virtual BOOL Reserved13(int) = 0; // 13
    virtual BOOL ApplyColourValueOp(int value) = 0; // 14
    virtual BOOL Reserved15() { return 0; } // 15
    virtual BOOL Reserved16() { return 0; } // 16
    virtual BOOL Reserved17(int, int) { return 0; } // 17
    virtual BOOL Reserved18(int) { return 0; } // 18
    virtual BOOL Reserved19(int) { return 0; } // 19
    virtual BOOL Reserved20(int) { return 0; } // 20
    virtual BOOL Reserved21(int) { return 0; } // 21
    virtual BOOL ApplyKernelEightOp() = 0; // 22
    virtual BOOL ApplyColourFixedOp() = 0; // 23
    virtual BOOL Sharpen(int strength) = 0; // 24
    virtual BOOL ApplyEffectValueOp(int value) = 0; // 25
    virtual BOOL OldPhotoTone() = 0; // 26
    virtual BOOL Reserved27() = 0; // 27
    virtual BOOL Saturation(int amount) = 0; // 28
    virtual BOOL GreyScale(int redWeight, int greenWeight, int blueWeight) = 0; // 29
    virtual BOOL TintedGrey(int red, int green, int blue) = 0; // 30
    virtual BOOL RedBoost() = 0; // 31
    virtual BOOL BrightGlow() = 0; // 32
    virtual BOOL SoftGlow(double blurSize, double brightness, double contrast) = 0; // 33
    virtual BOOL RemoveRedEye(const RECT& rect) = 0; // 34
    virtual BOOL FocusBlur(double amount, double radius, int centreX, int centreY) = 0; // 35
    virtual BOOL ColourSpot(double radius, double feather, int centreX, int centreY) = 0; // 36
    virtual BOOL Reserved37(int, int, int, int, int, int, int, int) = 0; // 37
    virtual BOOL TintBlend(int red, int green, int blue, int amount) = 0; // 38
    virtual BOOL IsAllocated() = 0; // 39
    virtual int ReadComment(const WCHAR* path, int id, BYTE* buffer) = 0; // 40
    virtual int GetCommentSize(const WCHAR* path, int id) = 0; // 41
    virtual BOOL SetProgressCallback(ZPProgressCallback callback) = 0; // 42
    virtual BOOL ClearProgressCallback() = 0; // 43

protected:
    IBaseImageProcessor() = default;
    ~IBaseImageProcessor() = default;
};

class CLTImageProcessor : public IBaseImageProcessor {
public:
    // Works on the object's bitmap; the object owns the processor.
    explicit CLTImageProcessor(CZPLeadBitmap* owner);
    // Works on a record that outlives the processor (GetImageDC then answers null).
    explicit CLTImageProcessor(LTBITMAP* record);
    ~CLTImageProcessor();
    CLTImageProcessor(const CLTImageProcessor&) = delete;
    CLTImageProcessor& operator=(const CLTImageProcessor&) = delete;

    HDC GetImageDC() override;
    BOOL Rotate(int degrees, int flags, COLORREF fill) override;
    int RotateFile(const WCHAR* source, const WCHAR* destination, int degrees) override;
    BOOL ApplyKernelValueOp(int value) override;
    BOOL RotateJpegLossless(const WCHAR* source, const WCHAR* destination, int degrees) override;
    int FlipFile(const WCHAR* source, const WCHAR* destination, int mode) override;
    BOOL FlipVertical() override;
    BOOL Mirror() override;
    BOOL ResizeRecord(LTBITMAP* record, int width, int height, UINT flags) override;
    BOOL Resize(int width, int height, UINT flags) override;
    BOOL Crop(const RECT& rect) override;
    BOOL Reserved12(int) override { return 0; }
    BOOL Reserved13(int) override { return 0; }
    BOOL ApplyColourValueOp(int value) override;
    BOOL ApplyKernelEightOp() override;
    BOOL ApplyColourFixedOp() override;
    BOOL Sharpen(int strength) override;
    BOOL ApplyEffectValueOp(int value) override;
    BOOL OldPhotoTone() override;
    BOOL Reserved27() override { return 0; }
    BOOL Saturation(int amount) override;
    BOOL GreyScale(int redWeight, int greenWeight, int blueWeight) override;
    BOOL TintedGrey(int red, int green, int blue) override;
    BOOL RedBoost() override;
    BOOL BrightGlow() override;
    BOOL SoftGlow(double blurSize, double brightness, double contrast) override;
    BOOL RemoveRedEye(const RECT& rect) override;
    BOOL FocusBlur(double amount, double radius, int centreX, int centreY) override;
    BOOL ColourSpot(double radius, double feather, int centreX, int centreY) override;
    BOOL Reserved37(int, int, int, int, int, int, int, int) override { return 0; }
    BOOL TintBlend(int red, int green, int blue, int amount) override;
    BOOL IsAllocated() override;
    int ReadComment(const WCHAR* path, int id, BYTE* buffer) override;
    int GetCommentSize(const WCHAR* path, int id) override;
    BOOL SetProgressCallback(ZPProgressCallback callback) override;
    BOOL ClearProgressCallback() override;

    // Packed DIB of the record in a movable global block (the caller frees it), or null.
    static HGLOBAL ToDib(const LTBITMAP* record);
    // Replaces the record by the DIB's picture; 1 also for a null DIB, 0 when it is refused.
    static BOOL FromDib(HGLOBAL dib, LTBITMAP* record);
    // First pixel byte of a locked packed DIB (after the header and colour table).
    static BYTE* DibBits(BYTE* dib);
    static int Lightness(int red, int green, int blue);

private:
    // A copy of the picture as a packed bottom-up DIB, worked on in place and written back.
    struct Dib {
        std::vector<uint8_t> bytes;
        uint8_t* bits { nullptr };
        int32_t width { 0 };
        int32_t height { 0 };
        int32_t stride { 0 };
        int32_t step { 0 };
        uint8_t* Pixel(int32_t row, int32_t col) { return bits + size_t(stride) * row + size_t(step) * col; }
    };
    BOOL ReadDib(Dib* out);
    BOOL WriteDib(const Dib& dib);
    void Progress(int value);
    void EndProgress();
    int ChangeFile(const WCHAR* source, const WCHAR* destination, int angle, int flipMode);
    int ChangePages(const WCHAR* source, const WCHAR* destination, int angle, int flipMode, int quality);

    LONG m_progressActive { 0 };
    LTSTATUSCALLBACK m_previousStatus { nullptr };
    void* m_previousStatusUser { nullptr };
    ZPProgressCallback m_progress { nullptr };
    LTBITMAP* m_bitmap { nullptr };
    CZPLeadBitmap* m_owner { nullptr };
};

} // namespace content
