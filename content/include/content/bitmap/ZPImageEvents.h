#pragma once

// What the imaging side hands out while it decodes: one frame of a playing animation (sent
// to a window as a message) and one group of rows of a progressive load (handed to the
// caller's callback). Each object lives for that one message or call; a receiver that wants
// to keep a frame copies the frame bitmap (CopyTo) and never keeps the pointers.

#include "ltfil.h"
#include "ltkrn.h"

#include "wintypes.h"

#include <cstdint>

namespace content {

class CZPLeadBitmap;

class IAniGifData {
public:
    virtual ~IAniGifData() = default; // 0
    virtual int Draw(HDC dc, const RECT* source, const RECT* dest, const RECT* destClip,
        DWORD rop) = 0; // 1
    virtual RECT* GetUpdateRect(RECT* out) = 0; // 2
    virtual int GetWidth() = 0; // 3
    virtual int GetHeight() = 0; // 4
    virtual int IsFirstFrame() = 0; // 5
};

class CAniGifData : public IAniGifData {
public:
    CAniGifData(int frameIndex, LTBITMAP* canvas, LONG left, LONG top, LONG right, LONG bottom, HPALETTE palette,
        int firstFrame);

    int Draw(HDC dc, const RECT* source, const RECT* dest, const RECT* destClip, DWORD rop) override;
    RECT* GetUpdateRect(RECT* out) override;
    int GetWidth() override;
    int GetHeight() override;
    int IsFirstFrame() override { return m_firstFrame; }

    int GetFrameIndex() const { return m_frameIndex; }
    // A copy of the canvas at this frame; owned by the animation thread.
    CZPLeadBitmap* GetFrameBitmap() const { return m_frame; }
    void SetFrameBitmap(CZPLeadBitmap* frame) { m_frame = frame; }

private:
    CZPLeadBitmap* m_frame { nullptr };
    LTBITMAP* m_canvas { nullptr };
    RECT m_update {};
    HPALETTE m_palette { nullptr };
    int m_firstFrame { 0 };
    int m_frameIndex { 0 };
};

class IFileReadCBData {
public:
    virtual ~IFileReadCBData() = default; // 0
    virtual int PaintRows(
        HDC dc, const RECT* source, const RECT* sourceClip, const RECT* dest, const RECT* destClip, DWORD rop)
        = 0; // 1
    virtual void* GetUserData() = 0; // 2
    virtual int GetWidth() = 0; // 3
    virtual int GetHeight() = 0; // 4
    virtual int GetRow() = 0; // 5
    virtual int GetFileBits() = 0; // 6
    virtual uint32_t GetFlags() = 0; // 7
    virtual int GetSharpenRequest() = 0; // 8
    virtual void SetSharpenRequest(int value) = 0; // 9
    virtual int GetLineCount() = 0; // 10
};

class CFileReadCBData : public IFileReadCBData {
public:
    CFileReadCBData(LTFILEINFO* info, LTBITMAP* bitmap, uint8_t* rows, uint32_t flags, int32_t firstRow,
        int32_t rowCount, void* user);

    int PaintRows(
        HDC dc, const RECT* source, const RECT* sourceClip, const RECT* dest, const RECT* destClip, DWORD rop) override;
    void* GetUserData() override { return m_user; }
    int GetWidth() override { return m_bitmap ? m_bitmap->Width : -1; }
    int GetHeight() override { return m_bitmap ? m_bitmap->Height : -1; }
    int GetRow() override { return m_firstRow; }
    int GetFileBits() override { return m_info ? m_info->BitsPerPixel : 0; }
    uint32_t GetFlags() override { return m_flags; }
    int GetSharpenRequest() override { return m_sharpen; }
    void SetSharpenRequest(int value) override { m_sharpen = value; }
    int GetLineCount() override { return m_rowCount; }

private:
    LTFILEINFO* m_info { nullptr };
    LTBITMAP* m_bitmap { nullptr };
    uint8_t* m_rows { nullptr };
    uint32_t m_flags { 0 };
    int32_t m_firstRow { 0 };
    int32_t m_rowCount { 0 };
    void* m_user { nullptr };
    int m_sharpen { 0 };
};

// Clock of the animation threads: milliseconds of a monotonic clock and a sleep. Timing
// tests install their own; the clock must outlive every thread started while it is set.
class ZPAnimationClock {
public:
    virtual ~ZPAnimationClock() = default;
    virtual uint64_t Now() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
    // Called by each animation thread that used this clock as the last thing it does.
    virtual void ThreadEnded() { }
};
// Installs a clock for threads started from now on (null: the system clock); answers the
// previous one.
ZPAnimationClock* SetAnimationClock(ZPAnimationClock* clock);
ZPAnimationClock* GetAnimationClock();

} // namespace content
