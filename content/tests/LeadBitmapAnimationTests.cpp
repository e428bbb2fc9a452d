#include "content/bitmap/CZPLeadBitmap.h"
#include "content/bitmap/ZPImageEvents.h"
#include "BitmapFiles.h"

#include "TempEnv.h"

#include "ltdis.h"
#include "ltefx.h"
#include "synchapi.h"
#include "wingdi.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

constexpr UINT kFrameMessage = WM_APP + 7;

// Time that moves only when the animation thread sleeps. It lives for the whole process, so
// a thread still ending after its test can never reach a dead clock.
class ManualClock final : public ZPAnimationClock {
public:
    uint64_t Now() override { return now.load(); }
    void Sleep(DWORD milliseconds) override
    {
        now += milliseconds;
        std::this_thread::yield();
    }
    void ThreadEnded() override { ++ended; }
    std::atomic<uint64_t> now { 5000 };
    std::atomic<int> ended { 0 };
};

ManualClock& Clock()
{
    static ManualClock* clock = new ManualClock;
    return *clock;
}

struct Frame {
    int index;
    int first;
    uint64_t at;
    RECT update;
    int width, height;
    COLORREF centre;
    COLORREF painted[3]; // at (0, 0), (1, 1) and (4, 2) of a white DC after Draw
};

std::vector<Frame> g_frames;
std::function<LRESULT(const Frame&)> g_answer;

LRESULT CALLBACK FrameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kFrameMessage)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    EXPECT_EQ(wParam, WPARAM(42));
    auto* data = reinterpret_cast<IAniGifData*>(lParam);
    auto* gif = static_cast<CAniGifData*>(data);
    Frame f {};
    f.index = gif->GetFrameIndex();
    f.first = data->IsFirstFrame();
    f.at = Clock().now.load();
    data->GetUpdateRect(&f.update);
    f.width = data->GetWidth();
    f.height = data->GetHeight();
    CZPLeadBitmap* frame = gif->GetFrameBitmap();
    EXPECT_NE(frame, nullptr);
    if (frame)
        frame->GetDisplayPixel(f.width / 2, f.height / 2, &f.centre);
    // Paint the frame into a white memory DC: transparent parts stay white.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, f.width, f.height);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all { 0, 0, f.width, f.height };
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    data->Draw(dc, nullptr, &all, nullptr, SRCCOPY);
    f.painted[0] = GetPixel(dc, 0, 0);
    f.painted[1] = GetPixel(dc, 1, 1);
    f.painted[2] = GetPixel(dc, 4, 2);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    g_frames.push_back(f);
    return g_answer ? g_answer(f) : 1;
}

class LeadBitmapAnimationTest : public glimmora::test::TempEnvTest {
protected:
    static void SetUpTestSuite()
    {
        setenv("GLIMMORA_DISPLAY", "null", 1);
        WNDCLASSW wc {};
        wc.lpfnWndProc = FrameWindowProc;
        wc.lpszClassName = u"ZPFrameRecorder";
        RegisterClassW(&wc);
    }
    void SetUp() override
    {
        fs::create_directories(Dir());
        m_previous = SetAnimationClock(&Clock());
        m_endedBefore = Clock().ended.load();
        g_frames.clear();
        g_answer = nullptr;
        m_window = CreateWindowExW(
            0, u"ZPFrameRecorder", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        SetAnimationClock(m_previous);
        g_answer = nullptr;
    }
    fs::path Dir() const { return root() / "pics"; }

    // Receives frames (sent messages are delivered while this thread looks for messages)
    // until the condition holds or the thread has plainly gone quiet.
    void PumpUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Pumps until `threads` animation threads started by this test have ended, then delivers
    // what is still queued.
    void PumpUntilEnded(int threads = 1)
    {
        PumpUntil([&] { return Clock().ended.load() - m_endedBefore >= threads; });
        EXPECT_EQ(Clock().ended.load() - m_endedBefore, threads);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Three 8-bit frames on a 6 x 4 screen: red full frame (300 ms), a green 2 x 2 at (1, 1)
    // disposed to background (150 ms), then a blue full frame whose left half is transparent
    // (50 ms).
    fs::path WriteAnimation(int loop = 0)
    {
        LTPAGELIST list;
        list.Width = 6;
        list.Height = 4;
        list.Loop = loop;
        auto page = [](int w, int h, COLORREF c) {
            LTBITMAP b;
            LtCreateBitmap(&b, TYPE_CONV, w, h, 24, ORDER_BGR, nullptr, TOP_LEFT);
            LtFillBitmap(&b, c);
            return b;
        };
        list.Pages.push_back(page(6, 4, RGB(255, 0, 0)));
        list.Pages.back().DelayMs = 300;
        list.Pages.push_back(page(2, 2, RGB(0, 255, 0)));
        list.Pages.back().Left = 1;
        list.Pages.back().Top = 1;
        list.Pages.back().DelayMs = 150;
        list.Pages.back().Disposal = 2;
        LTBITMAP blue;
        LtCreateBitmap(&blue, TYPE_CONV, 6, 4, 32, ORDER_BGR, nullptr, TOP_LEFT);
        LtFillBitmap(&blue, RGB(0, 0, 255));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                blue.Data[size_t(blue.BytesPerLine) * y + size_t(x) * 4 + 3] = 0;
        list.Pages.push_back(std::move(blue));
        list.Pages.back().DelayMs = 50;
        const fs::path path = Dir() / "anim.gif";
        EXPECT_EQ(LtSaveFilePages(U16(path).c_str(), &list, FILE_GIF, 8, 0, nullptr), LT_SUCCESS);
        return path;
    }

    HWND m_window { nullptr };
    ZPAnimationClock* m_previous { nullptr };
    int m_endedBefore { 0 };
};

TEST_F(LeadBitmapAnimationTest, FramesComeInOrderWithTheirDelays)
{
    const fs::path path = WriteAnimation();
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    ASSERT_TRUE(b->IsAnimated());
    g_answer = [](const Frame&) { return g_frames.size() < 5 ? 1 : 0; };
    ASSERT_EQ(b->StartAnimation(m_window, kFrameMessage, 42, 1), 1);
    EXPECT_TRUE(b->IsAnimationRunning());
    EXPECT_EQ(b->StartAnimation(m_window, kFrameMessage, 42, 1), -1);
    PumpUntil([] { return g_frames.size() >= 5; });
    PumpUntilEnded();
    ASSERT_EQ(g_frames.size(), 5u); // the fifth answer 0 ended it
    const int order[] = { 0, 1, 2, 0, 1 };
    const int first[] = { 1, 0, 0, 1, 0 };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g_frames[i].index, order[i]) << i;
        EXPECT_EQ(g_frames[i].first, first[i]) << i;
        EXPECT_EQ(g_frames[i].width, 6);
        EXPECT_EQ(g_frames[i].height, 4);
    }
    // Each frame waits for its own delay, and frames are at least 100 ms apart. The delay of
    // a frame runs from when it was drawn, so the frame held back to keep 100 ms (the fourth)
    // is followed sooner.
    const uint64_t spacing[] = { 300, 150, 100, 250 };
    for (size_t i = 0; i < 4; ++i) {
        const uint64_t gap = g_frames[i + 1].at - g_frames[i].at;
        EXPECT_GE(gap + 2, spacing[i]) << i; // spacing counts from before the sleep
        EXPECT_LE(gap, std::max<uint64_t>(spacing[i], 300) + 5) << i;
    }
    // Pixels. Frame 0: all red. Frame 1: green at (1, 1)-(3, 3); only its update rectangle
    // is painted, so (0, 0) of the white DC stays white.
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
    EXPECT_TRUE(Near(g_frames[0].centre, red, 8));
    EXPECT_TRUE(Near(g_frames[0].painted[0], red, 8));
    EXPECT_EQ(g_frames[1].update.left, 1);
    EXPECT_EQ(g_frames[1].update.top, 1);
    EXPECT_EQ(g_frames[1].update.right, 3);
    EXPECT_EQ(g_frames[1].update.bottom, 3);
    EXPECT_TRUE(Near(g_frames[1].painted[0], white, 0));
    EXPECT_TRUE(Near(g_frames[1].painted[1], green, 8));
    // Frame 2: the green area was disposed to the background (transparent) and the new
    // frame's left half is transparent: red shows through at (0, 0), the DC's white at
    // (1, 1); its right half is blue.
    EXPECT_TRUE(Near(g_frames[2].painted[0], red, 8));
    EXPECT_TRUE(Near(g_frames[2].painted[1], white, 0));
    EXPECT_TRUE(Near(g_frames[2].painted[2], blue, 8));
    EXPECT_TRUE(Near(g_frames[2].centre, blue, 8));
    // The loop starts over on a clear canvas.
    EXPECT_TRUE(Near(g_frames[3].painted[1], red, 8));

    // The thread ended by itself and lowered the counter; stopping now does not wait.
    b->StopAnimation(1);
    EXPECT_FALSE(b->IsAnimationRunning());
}

TEST_F(LeadBitmapAnimationTest, AZeroAnswerEndsAfterOneFrame)
{
    const fs::path path = WriteAnimation();
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    g_answer = [](const Frame&) { return 0; };
    ASSERT_EQ(b->StartAnimation(m_window, kFrameMessage, 42, 1), 1);
    PumpUntil([] { return !g_frames.empty(); });
    PumpUntilEnded();
    EXPECT_EQ(g_frames.size(), 1u);
    b->StopAnimation(1);
}

TEST_F(LeadBitmapAnimationTest, StillPicturesDoNotPlay)
{
    const fs::path gif = Dir() / "one.gif";
    ASSERT_TRUE(Write(gif, Marked(16, 16), FILE_GIF, 8));
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(gif).c_str(), 1));
    EXPECT_FALSE(b->IsAnimated());
    EXPECT_EQ(b->StartAnimation(m_window, kFrameMessage, 42, 0), -1);
    EXPECT_FALSE(b->IsAnimationRunning());
    b->StopAnimation(1); // nothing to stop
}

TEST_F(LeadBitmapAnimationTest, StopWhileRunningEndsTheFrames)
{
    const fs::path path = WriteAnimation();
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    ASSERT_EQ(b->StartAnimation(m_window, kFrameMessage, 42, 1), 1);
    PumpUntil([] { return g_frames.size() >= 2; });
    ASSERT_GE(g_frames.size(), 2u);
    b->StopAnimation(1);
    EXPECT_FALSE(b->IsAnimationRunning());
    PumpUntilEnded();
    const size_t seen = g_frames.size();
    PumpUntilEnded();
    EXPECT_EQ(g_frames.size(), seen);
    EXPECT_LE(seen, 3u); // at most the frame that was on its way
}

TEST_F(LeadBitmapAnimationTest, OwnerDestroyedWhilePlaying)
{
    const fs::path path = WriteAnimation();
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (bool fromMemory : { false, true }) {
        SCOPED_TRACE(fromMemory);
        g_frames.clear();
        BitmapPtr b = CreateBitmapObject(1);
        ASSERT_TRUE(
            fromMemory ? b->LoadFromMemory(bytes.data(), int(bytes.size()), 1, 0) : b->LoadFile(U16(path).c_str(), 1));
        ASSERT_TRUE(b->IsAnimated());
        ASSERT_EQ(b->StartAnimation(m_window, kFrameMessage, 42, 1), 1);
        PumpUntil([] { return g_frames.size() >= 2; });
        ASSERT_GE(g_frames.size(), 2u);
        const size_t before = g_frames.size();
        b.reset(); // the thread holds nothing of the object
        PumpUntilEnded(fromMemory ? 2 : 1);
        EXPECT_LE(g_frames.size(), before + 1);
    }
}

TEST_F(LeadBitmapAnimationTest, DamagedFileEndsTheThreadWithoutFrames)
{
    const fs::path path = WriteAnimation();
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    // The file is cut after it was loaded; the thread reads it again and gives up.
    Truncate(path, 0.6);
    ASSERT_EQ(b->StartAnimation(m_window, kFrameMessage, 42, 1), 1);
    PumpUntilEnded();
    EXPECT_TRUE(g_frames.empty());
    b->StopAnimation(1);
}

TEST_F(LeadBitmapAnimationTest, CutGifsAreErrorsAtEveryLength)
{
    const fs::path path = WriteAnimation();
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 40u);
    // Cut anywhere before the last frame ends: an error, or (cut between two frames) the
    // whole frames before the cut; never pages read past the end.
    for (size_t keep = 0; keep + 2 < bytes.size(); ++keep) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(keep));
        LTPAGELIST pages;
        const int r = LtLoadMemoryPages(cut.empty() ? nullptr : cut.data(), cut.size(), &pages, 0, ORDER_BGR);
        if (r == LT_SUCCESS) {
            EXPECT_LT(pages.Pages.size(), 3u) << keep;
            for (const LTBITMAP& p : pages.Pages)
                EXPECT_TRUE(LtIsAllocated(&p));
        }
    }
    // Damaged bytes inside a frame: either an error or pages of the screen's size.
    for (size_t at = 13; at < bytes.size(); at += 3) {
        std::vector<uint8_t> broken = bytes;
        broken[at] ^= 0xA5;
        LTPAGELIST pages;
        if (LtLoadMemoryPages(broken.data(), broken.size(), &pages, 0, ORDER_BGR) == LT_SUCCESS) {
            for (const LTBITMAP& p : pages.Pages)
                EXPECT_TRUE(LtIsAllocated(&p));
        }
    }
}

TEST(AniGifDataTest, WithoutCanvasSizesAreMinusOne)
{
    CAniGifData data(3, nullptr, 1, 2, 3, 4, nullptr, 1);
    EXPECT_EQ(data.GetWidth(), -1);
    EXPECT_EQ(data.GetHeight(), -1);
    EXPECT_EQ(data.GetFrameIndex(), 3);
    EXPECT_EQ(data.IsFirstFrame(), 1);
    RECT r {};
    EXPECT_EQ(data.GetUpdateRect(&r), &r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    CFileReadCBData rows(nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    EXPECT_EQ(rows.GetWidth(), -1);
    EXPECT_EQ(rows.GetHeight(), -1);
}

// Progressive loads.

class ReadCallbackTest : public glimmora::test::TempEnvTest {
protected:
    fs::path Dir() const { return root() / "pics"; }
    void SetUp() override { fs::create_directories(Dir()); }
};

struct ReadLog {
    int calls { 0 };
    int answer { 1 };
    bool askSharpen { false };
    std::vector<uint32_t> flags;
    std::vector<std::pair<int, int>> bands;
};

int LogRows(IFileReadCBData* rows)
{
    auto* log = static_cast<ReadLog*>(rows->GetUserData());
    ++log->calls;
    log->flags.push_back(rows->GetFlags());
    log->bands.emplace_back(rows->GetRow(), rows->GetLineCount());
    EXPECT_EQ(rows->GetSharpenRequest(), 0);
    if (log->askSharpen)
        rows->SetSharpenRequest(1);
    return log->answer;
}

TEST_F(ReadCallbackTest, RowsArriveInOrderAndAZeroAnswerFailsTheLoad)
{
    const fs::path path = Dir() / "p.jpg";
    ASSERT_TRUE(Write(path, Marked(40, 100), FILE_JPEG, 24));
    {
        ReadLog log;
        BitmapPtr b = CreateBitmapObject(1);
        ASSERT_TRUE(b->LoadFileWithCallback(U16(path).c_str(), LogRows, &log, 1, 1));
        ASSERT_GE(log.calls, 2);
        int next = 0;
        for (auto [first, count] : log.bands) {
            EXPECT_EQ(first, next);
            next = first + count;
        }
        EXPECT_EQ(next, 100);
        EXPECT_EQ(log.flags.back(), 11u);
    }
    {
        ReadLog log;
        log.answer = 0;
        BitmapPtr b = CreateBitmapObject(1);
        EXPECT_FALSE(b->LoadFileWithCallback(U16(path).c_str(), LogRows, &log, 1, 1));
        EXPECT_EQ(log.calls, 1);
        EXPECT_FALSE(b->IsAllocated());
    }
}

TEST_F(ReadCallbackTest, SharpenRequestWithTheLastRowsSharpensOnce)
{
    const fs::path path = Dir() / "p.png";
    ASSERT_TRUE(Write(path, Marked(40, 30), FILE_PNG, 24, 6));
    LTBITMAP expect;
    LTLOADOPTIONS o;
    LtGetDefaultLoadOptions(&o);
    ASSERT_EQ(LtLoadFile(U16(path).c_str(), &expect, 24, ORDER_BGR, &o, nullptr), LT_SUCCESS);
    LTBITMAP plain;
    ASSERT_EQ(LtCopyBitmap(&plain, &expect), LT_SUCCESS);
    ASSERT_EQ(LtSharpenBitmap(&expect, 900), LT_SUCCESS);

    ReadLog log;
    log.askSharpen = true;
    CZPLeadBitmap b;
    ASSERT_TRUE(b.LoadFileWithCallback(U16(path).c_str(), LogRows, &log, 1, 1));
    ASSERT_EQ(b.GetBitmap()->Size, expect.Size);
    EXPECT_EQ(std::memcmp(b.GetBitmap()->Data, expect.Data, expect.Size), 0);

    // Asked for with other flags only: nothing is sharpened.
    auto onlyEarly = +[](IFileReadCBData* rows) {
        if (rows->GetFlags() != 11)
            rows->SetSharpenRequest(1);
        return 1;
    };
    CZPLeadBitmap c;
    ASSERT_TRUE(c.LoadFileWithCallback(U16(path).c_str(), onlyEarly, nullptr, 1, 1));
    EXPECT_EQ(std::memcmp(c.GetBitmap()->Data, plain.Data, plain.Size), 0);
}

TEST_F(ReadCallbackTest, PaintRowsPaintsOnlyTheRowsReceived)
{
    LTBITMAP b;
    ASSERT_EQ(LtCreateBitmap(&b, TYPE_CONV, 8, 8, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    LtFillBitmap(&b, RGB(0, 0, 200));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all { 0, 0, 8, 8 };
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    CFileReadCBData rows(nullptr, &b, b.Data + size_t(b.BytesPerLine) * 2, FILEREAD_FIRSTPASS, 2, 3, nullptr);
    EXPECT_EQ(rows.PaintRows(dc, nullptr, nullptr, &all, nullptr, SRCCOPY), LT_SUCCESS);
    for (int y = 0; y < 8; ++y) {
        const bool inside = y >= 2 && y < 5;
        EXPECT_EQ(GetPixel(dc, 4, y), inside ? RGB(0, 0, 200) : RGB(255, 255, 255)) << y;
    }
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

} // namespace
