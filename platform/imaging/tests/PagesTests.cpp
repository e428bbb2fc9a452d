/*
 * Round-trips multi-frame pictures through files and memory, and checks that timing, placement,
 * transparency and page counts survive. The GIF tests share one small animation that is built in
 * memory, saved, read back frame by frame and also composed page by page, so the same pixel
 * positions recur with the same expected colours. The playback test feeds that animation to a
 * state machine driven by repeated process and cancel-wait calls, and checks the canvas after each
 * drawn step. Other cases read files made by the gm command-line tool, which must be runnable from
 * the shell, and byte streams cut short on purpose.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "TempEnv.h"
#include "TestImages.h"
#include "ltfil.h"
#include "ltplay.h"

using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

// The base fixture supplies tempDir(), under which the tests build their file paths.
class PagesTest : public glimmora::test::TempEnvTest { };

LTBITMAP Solid(int32_t w, int32_t h, COLORREF c, int32_t bits = 24)
{
    // Rows run from the top, so byte 0 of Data belongs to the top-left pixel. Animation depends on
    // this when it edits one pixel by hand.
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, bits, ORDER_BGR, nullptr, TOP_LEFT);
    LtFillBitmap(&b, c, 255);
    return b;
}

// Three frames: a red background, a blue square with one see-through corner that is cleared to
// the background afterwards, and a green dot that stays.
LTPAGELIST Animation()
{
    // The list's 20 x 10 is the canvas size, which the first frame fills and the other two do not.
    LTPAGELIST list;
    list.Width = 20;
    list.Height = 10;
    list.Loop = 3;
    list.Pages.push_back(Solid(20, 10, RGB(255, 0, 0)));
    list.Pages.back().DelayMs = 100;
    list.Pages.back().Disposal = 1;
    LTBITMAP blue = Solid(4, 4, RGB(0, 0, 255), 32);
    // At 32 bits a pixel takes four bytes in B, G, R, A order, so index 3 is the alpha of pixel
    // (0, 0). The bitmap has to be made at 32 bits for this byte to exist as alpha.
    blue.Data[3] = 0; // top-left pixel transparent
    // With a 4 x 4 size, this places the square on canvas columns 5 to 8 and rows 2 to 5. The
    // see-through corner is therefore row 2, column 5, and row 3, column 6 is solid blue; the
    // tests below probe both.
    blue.Left = 5;
    blue.Top = 2;
    blue.DelayMs = 200;
    // In GIF terms, disposal 2 restores the frame's area to the background before the next frame,
    // while 1 leaves the frame in place.
    blue.Disposal = 2;
    list.Pages.push_back(std::move(blue));
    // Left and Top are not set here, and the tests expect 0 for both, so the dot covers rows and
    // columns 0 and 1.
    LTBITMAP green = Solid(2, 2, RGB(0, 255, 0));
    green.DelayMs = 50;
    green.Disposal = 1;
    list.Pages.push_back(std::move(green));
    return list;
}

} // namespace

TEST_F(PagesTest, GifFramesKeepDelaysDisposalAndPlace)
{
    const fs::path p = tempDir() / "anim.gif";
    LTPAGELIST source = Animation();
    ASSERT_EQ(LtSaveFilePages(U16(p).c_str(), &source, FILE_GIF, 8, 0, nullptr), LT_SUCCESS);

    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, FILEINFO_TOTALPAGES, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Format, FILE_GIF);
    EXPECT_EQ(info.TotalPages, 3);
    EXPECT_EQ(info.Width, 20);
    EXPECT_EQ(info.AnimationLoop, 3);
    EXPECT_EQ(info.BitsPerPixel, 32); // transparent: it takes 32 bits to keep it

    LTPAGELIST pages;
    // Asking for 0 bits brings the frames back at their stored 8 bits, as the loop below checks,
    // even though the file information reports 32 for the same file.
    ASSERT_EQ(LtLoadFilePages(U16(p).c_str(), &pages, 0, ORDER_BGR), LT_SUCCESS);
    ASSERT_EQ(pages.Pages.size(), 3u);
    struct Expect {
        int32_t delay, disposal, left, top, width;
    };
    // The width column shows that frames come back at their own size, 4 and 2, and are not widened
    // to the canvas width of 20.
    const Expect expected[] = { { 100, 1, 0, 0, 20 }, { 200, 2, 5, 2, 4 }, { 50, 1, 0, 0, 2 } };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages.Pages[i].DelayMs, expected[i].delay);
        EXPECT_EQ(pages.Pages[i].Disposal, expected[i].disposal);
        EXPECT_EQ(pages.Pages[i].Left, expected[i].left);
        EXPECT_EQ(pages.Pages[i].Top, expected[i].top);
        EXPECT_EQ(pages.Pages[i].Width, expected[i].width);
        EXPECT_EQ(pages.Pages[i].BitsPerPixel, 8);
    }
    // Transparency is 0 or more for a frame that has a see-through entry and negative for one that
    // has none, so 0 must not be read as "no transparency".
    EXPECT_GE(pages.Pages[1].Transparency, 0);
    EXPECT_LT(pages.Pages[0].Transparency, 0);

    // A page decodes to the canvas as a player shows it at that frame.
    LTLOADOPTIONS options;
    // Page numbers count from 1, so page 2 is the blue frame held at pages.Pages[1].
    options.PageNumber = 2;
    LTBITMAP frame;
    ASSERT_EQ(LtLoadFile(U16(p).c_str(), &frame, 32, ORDER_BGR, &options, nullptr), LT_SUCCESS);
    EXPECT_EQ(frame.Width, 20);
    // The row comes before the column in LtGetPixelColor: (3, 6) is row 3, column 6. The call with
    // (9, 19) further down shows the order, since the canvas has 10 rows and 20 columns.
    EXPECT_EQ(LtGetPixelColor(&frame, 3, 6), RGB(0, 0, 255));
    EXPECT_EQ(LtGetPixelColor(&frame, 2, 5), RGB(255, 0, 0)); // seen through the clear corner
    options.PageNumber = 3;
    ASSERT_EQ(LtLoadFile(U16(p).c_str(), &frame, 32, ORDER_BGR, &options, nullptr), LT_SUCCESS);
    // Starts at 255 so that the check for 0 passes only if the call really writes the alpha.
    uint8_t alpha = 255;
    LtGetPixelColor(&frame, 3, 6, &alpha);
    EXPECT_EQ(alpha, 0); // the blue square was cleared
    EXPECT_EQ(LtGetPixelColor(&frame, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(LtGetPixelColor(&frame, 9, 19), RGB(255, 0, 0));
    // One past the last of three pages must give its own error code and not fall back to some
    // other page.
    options.PageNumber = 4;
    EXPECT_EQ(LtLoadFile(U16(p).c_str(), &frame, 32, ORDER_BGR, &options, nullptr), LTERR_PAGE_NOT_FOUND);
}

TEST_F(PagesTest, GifFromAnotherWriterPlays)
{
    const fs::path a = tempDir() / "a.bmp", b = tempDir() / "b.bmp", gif = tempDir() / "gm.gif";
    LTBITMAP red = Solid(6, 4, RGB(255, 0, 0)), blue = Solid(6, 4, RGB(0, 0, 255));
    ASSERT_EQ(LtSaveFile(U16(a).c_str(), &red, FILE_BMP, 24, 0, nullptr), LT_SUCCESS);
    ASSERT_EQ(LtSaveFile(U16(b).c_str(), &blue, FILE_BMP, 24, 0, nullptr), LT_SUCCESS);
    // The quotes keep each path one shell argument even if it contains spaces. The delay of 20 is
    // in hundredths of a second, GIF's own unit, which makes the 200 milliseconds expected below.
    const std::string cmd = "gm convert -delay 20 '" + a.string() + "' '" + b.string() + "' '" + gif.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    LTPAGELIST pages;
    ASSERT_EQ(LtLoadFilePages(U16(gif).c_str(), &pages, 24, ORDER_BGR), LT_SUCCESS);
    ASSERT_EQ(pages.Pages.size(), 2u);
    EXPECT_EQ(pages.Pages[1].DelayMs, 200);
    EXPECT_EQ(LtGetPixelColor(&pages.Pages[1], 0, 0), RGB(0, 0, 255));
}

TEST_F(PagesTest, TiffPagesAndDepths)
{
    const fs::path p = tempDir() / "pages.tif";
    LTPAGELIST list;
    list.Pages.push_back(Solid(20, 10, RGB(10, 200, 30)));
    // The second page differs in size from the first, so a width of 8 proves that page 2 was read
    // and not page 1.
    list.Pages.push_back(Solid(8, 4, RGB(0, 0, 255)));
    ASSERT_EQ(LtSaveFilePages(U16(p).c_str(), &list, FILE_TIF, 24, 0, nullptr), LT_SUCCESS);
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, FILEINFO_TOTALPAGES, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.TotalPages, 2);
    LTLOADOPTIONS options;
    options.PageNumber = 2;
    // The page number in the options selects which page the information describes; the count of
    // pages was asked for separately above.
    ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, 0, &options), LT_SUCCESS);
    EXPECT_EQ(info.Width, 8);
    LTBITMAP page;
    ASSERT_EQ(LtLoadFile(U16(p).c_str(), &page, 24, ORDER_BGR, &options, nullptr), LT_SUCCESS);
    EXPECT_EQ(page.Width, 8);
    EXPECT_EQ(LtGetPixelColor(&page, 1, 1), RGB(0, 0, 255));

    // Depths and compressions from another writer.
    const fs::path bmp = tempDir() / "src.bmp";
    LTBITMAP src = Gradient(24, 12);
    ASSERT_EQ(LtSaveFile(U16(bmp).c_str(), &src, FILE_BMP, 24, 0, nullptr), LT_SUCCESS);
    struct Case {
        const char* options;
        int32_t bits;
    };
    // The expected bits follow from the encoding: Group4 is a two-level fax compression, so 1;
    // three channels of 16 bits make 48; a single grey channel gives 8; and a colour JPEG has
    // three channels of 8, so 24.
    for (Case c : { Case { "-monochrome -compress Group4", 1 }, Case { "-depth 16 -compress Zip", 48 },
             Case { "-colorspace GRAY -compress LZW", 8 }, Case { "-compress JPEG", 24 } }) {
        SCOPED_TRACE(c.options);
        const fs::path tif = tempDir() / "gm.tif";
        // The "TIFF:" prefix tells gm the output format outright. Every round writes to the same
        // gm.tif, so each case must be read before the next begins.
        const std::string cmd
            = std::string("gm convert '") + bmp.string() + "' " + c.options + " 'TIFF:" + tif.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_EQ(LtFileInfo(U16(tif).c_str(), &info, 0, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.BitsPerPixel, c.bits);
        LTBITMAP b;
        // The load converts to 24 bits whatever the stored depth, so one call covers the four
        // encodings.
        ASSERT_EQ(LtLoadFile(U16(tif).c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
        EXPECT_EQ(b.Width, 24);
    }
}

TEST_F(PagesTest, PlaybackComposesFramesInTurn)
{
    LTPAGELIST list = Animation();
    // One pass, so that playback reaches its end state after the third frame.
    list.Loop = 1;
    LTBITMAP canvas;
    // The canvas needs 32 bits because a cleared area is recognised below by an alpha of 0.
    ASSERT_EQ(
        LtCreateBitmap(&canvas, TYPE_CONV, list.Width, list.Height, 32, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    LTPLAYBACK* play = nullptr;
    ASSERT_EQ(LtCreatePlayback(&play, &canvas, &list), LT_SUCCESS);
    int state = 0;
    // No frame has the index -2, so a call that failed to fill it in would not pass the check for
    // 0.
    int32_t index = -2;
    RECT update {};
    uint8_t alpha = 0;

    ASSERT_EQ(LtProcessPlayback(play, &state), LT_SUCCESS);
    EXPECT_EQ(state, PLAYSTATE_RENDERED);
    LtGetPlaybackIndex(play, &index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(LtGetPixelColor(&canvas, 5, 5), RGB(255, 0, 0));
    LtGetPlaybackUpdateRect(play, &update, true);
    EXPECT_EQ(update.right, 20);

    // The frame's delay runs until the caller cancels the wait.
    ASSERT_EQ(LtProcessPlayback(play, &state), LT_SUCCESS);
    EXPECT_EQ(state, PLAYSTATE_WAITDELAY);
    LtCancelPlaybackWait(play);
    ASSERT_EQ(LtProcessPlayback(play, &state), LT_SUCCESS);
    EXPECT_EQ(state, PLAYSTATE_RENDERED);
    EXPECT_EQ(LtGetPixelColor(&canvas, 3, 6), RGB(0, 0, 255));
    EXPECT_EQ(LtGetPixelColor(&canvas, 2, 5), RGB(255, 0, 0));
    LtGetPlaybackUpdateRect(play, &update, true);
    EXPECT_EQ(update.left, 5);
    // The right edge is exclusive: left 5 plus width 4 is 9. The first frame's 0 to 20 must no
    // longer be part of the rectangle by now.
    EXPECT_EQ(update.right, 9);

    LtCancelPlaybackWait(play);
    // A single call both clears the blue square and draws the green dot. The state names the
    // clearing, but the index has already moved to the last frame.
    ASSERT_EQ(LtProcessPlayback(play, &state), LT_SUCCESS);
    EXPECT_EQ(state, PLAYSTATE_POSTCLEAR); // the blue square went back to the background
    LtGetPixelColor(&canvas, 3, 6, &alpha);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(LtGetPixelColor(&canvas, 1, 1), RGB(0, 255, 0));
    LtGetPlaybackIndex(play, &index);
    EXPECT_EQ(index, 2);

    LtCancelPlaybackWait(play);
    ASSERT_EQ(LtProcessPlayback(play, &state), LT_SUCCESS);
    EXPECT_EQ(state, PLAYSTATE_END);
    // Takes the address of the pointer so that it can set it to null, which lets the same variable
    // receive the second playback.
    LtDestroyPlayback(&play);
    EXPECT_EQ(play, nullptr);

    // Endless loops start over.
    list.Loop = 0;
    ASSERT_EQ(LtCreatePlayback(&play, &canvas, &list), LT_SUCCESS);
    LtProcessPlayback(play, &state);
    // The call before the loop draws frame 0, and the two rounds draw frames 1 and 2. The next
    // call reports the restart, and the one after it draws frame 0 again.
    for (int i = 0; i < 2; ++i) {
        LtCancelPlaybackWait(play);
        LtProcessPlayback(play, &state);
    }
    LtCancelPlaybackWait(play);
    ASSERT_EQ(LtProcessPlayback(play, &state), LT_SUCCESS);
    EXPECT_EQ(state, PLAYSTATE_RESTART);
    ASSERT_EQ(LtProcessPlayback(play, &state), LT_SUCCESS);
    LtGetPlaybackIndex(play, &index);
    EXPECT_EQ(index, 0);
    // This pixel was green from the dot at the end of the first pass, so red proves that the
    // background frame was drawn anew.
    EXPECT_EQ(LtGetPixelColor(&canvas, 1, 1), RGB(255, 0, 0));
    LtDestroyPlayback(&play);
}

TEST_F(PagesTest, GifWithoutTrailerReadsButCutFramesDoNot)
{
    LTPAGELIST source = Animation();
    const fs::path p = tempDir() / "whole.gif";
    ASSERT_EQ(LtSaveFilePages(U16(p).c_str(), &source, FILE_GIF, 8, 0, nullptr), LT_SUCCESS);
    std::string bytes = glimmora::test::ReadFile(p);
    // 0x3B is the trailer byte that closes a GIF stream. Checking it first makes sure the pop
    // below removes the trailer and nothing of the last frame.
    ASSERT_EQ(bytes.back(), '\x3B');
    bytes.pop_back();
    std::vector<uint8_t> noTrailer(bytes.begin(), bytes.end());
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfoMemory(noTrailer.data(), &info, noTrailer.size(), FILEINFO_TOTALPAGES, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.TotalPages, 3);
    LTPAGELIST pages;
    ASSERT_EQ(LtLoadMemoryPages(noTrailer.data(), noTrailer.size(), &pages, 0, ORDER_BGR), LT_SUCCESS);
    EXPECT_EQ(pages.Pages.size(), 3u);
    // One byte less cuts the last frame's data.
    noTrailer.pop_back();
    LTBITMAP b;
    // The first two frames are still whole, yet a plain load fails just as loading the full list
    // does.
    EXPECT_EQ(
        LtLoadMemory(noTrailer.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, noTrailer.size(), nullptr, nullptr),
        LTERR_BAD_DATA);
    EXPECT_EQ(LtLoadMemoryPages(noTrailer.data(), noTrailer.size(), &pages, 0, ORDER_BGR), LTERR_BAD_DATA);
}

TEST_F(PagesTest, OpaqueGifInformationSaysEightBits)
{
    const fs::path p = tempDir() / "opaque.gif";
    LTBITMAP red = Solid(20, 10, RGB(255, 0, 0));
    // Saved without any see-through pixel, so the information reports 8 bits, where the animation
    // with its clear corner reported 32.
    ASSERT_EQ(LtSaveFile(U16(p).c_str(), &red, FILE_GIF, 8, 0, nullptr), LT_SUCCESS);
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Format, FILE_GIF);
    EXPECT_EQ(info.BitsPerPixel, 8);
    EXPECT_EQ(info.SizeMem, 200); // 20 bytes a row (one per pixel, 4-byte aligned), 10 rows
    EXPECT_EQ(info.Flags & FILEINFO_HAS_ALPHA, 0u);
}
