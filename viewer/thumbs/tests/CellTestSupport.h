/*
 * Builds the pictures, asset package, thumbnails and drawing targets that drawing tests sample
 * pixel by pixel. Png and FramePng save a generated picture into the caller's directory and hand
 * back the file's bytes; OpenCellPackage gathers these into a zip in memory and opens it in the
 * process-wide ZipManager, where it stays until ForgetPackage. GiveThumbnail puts a solid bitmap
 * on a content. PaintedView takes a folder view through a real WM_PAINT, while Surface offers a
 * memory DC whose bits can be read directly. Near then compares a sampled colour with the expected
 * one.
 */
#pragma once

// What the cell and folder-view drawing tests share: an asset package of plain generated
// pictures at the 154-pixel step, a folder of photos on disk whose thumbnails are solid
// colours, and a window that paints a folder view.

#include "../../../xamlui/tests/ZipFixture.h"

#include "cells/CThumbCellLayout.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/CThumbShadowDrawer.h"
#include "suitelists/CFolderView.h"

#include "core/app/ViewerStartup.h"
#include "TempEnv.h"
#include "atlimage.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "userscreen.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace viewer {

namespace celltest {

// Each pair of these four colours differs by more than Near's default tolerance in some channel,
// so a sampled pixel tells which layer was drawn there; folder and star, for instance, are 80
// apart in blue.
inline constexpr COLORREF kListBackground = RGB(44, 46, 52);
inline constexpr COLORREF kFolderColour = RGB(240, 196, 80);
inline constexpr COLORREF kOverlayColour = RGB(200, 150, 40);
inline constexpr COLORREF kStarColour = RGB(255, 220, 0);

// A PNG of one colour (alpha 255 unless given), or of `paint`'s drawing.
inline std::string Png(
    const std::filesystem::path& dir, int w, int h, COLORREF colour, BYTE alpha = 255, int digit = -1)
{
    ATL::CImage image;
    image.Create(w, h, 32, ATL::CImage::createAlphaChannel);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, colour);
    if (digit >= 0) {
        HDC dc = image.GetDC();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT r { 0, 0, w, h };
        // The character is built by its offset from '0', so digit has to lie in 0 to 9; the
        // default of -1 skips the text.
        const char16_t text[2] = { static_cast<char16_t>(u'0' + digit), 0 };
        DrawTextW(dc, text, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        image.ReleaseDC();
    }
    // GDI drawing does not maintain the alpha byte, so alpha is written over the whole picture
    // last, after the fill and the text. Stepping by GetPitch also works for a bottom-up image,
    // whose pitch is negative.
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch();
        for (int x = 0; x < w; ++x)
            row[x * 4 + 3] = alpha;
    }
    // The function is inline, so the whole process shares this counter and repeated calls get
    // pic1.png, pic2.png and so on instead of overwriting one file.
    static int serial = 0;
    const auto file = dir / ("pic" + std::to_string(++serial) + ".png");
    image.Save(file.u16string().c_str());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder overlay: a frame band round a transparent middle.
inline std::string FramePng(const std::filesystem::path& dir, int w, int h, int band)
{
    ATL::CImage image;
    image.Create(w, h, 32, ATL::CImage::createAlphaChannel);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch();
        for (int x = 0; x < w; ++x) {
            // For the 138 × 111 picture with a band of 8 used below, the frame covers columns 0 to
            // 7 and 130 to 137, and rows 0 to 7 and 103 to 110.
            const bool edge = x < band || y < band || x >= w - band || y >= h - band;
            row[x * 4 + 0] = edge ? GetBValue(kOverlayColour) : 0;
            row[x * 4 + 1] = edge ? GetGValue(kOverlayColour) : 0;
            row[x * 4 + 2] = edge ? GetRValue(kOverlayColour) : 0;
            row[x * 4 + 3] = edge ? 255 : 0;
        }
    }
    // The name is fixed, so a second call in the same directory overwrites the file; by then the
    // first call has already returned its bytes.
    const auto file = dir / "frame.png";
    image.Save(file.u16string().c_str());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pictures the cells draw at widths 154 to 160, opened as the asset package; `shadowInk`
// colours the shadow frame pieces. Without `strokeCorners` the selection stroke is four lines.
inline void OpenCellPackage(
    const std::filesystem::path& dir, COLORREF shadowInk = RGB(0, 0, 0), bool strokeCorners = true)
{
    const std::string base = "Assets/Images/Main/ThumnailList/Folder/";
    std::vector<ziptest::Entry> entries {
        { base + "Folder/154.png", Png(dir, 138, 111, kFolderColour) },
        { base + "Folder/select/154.png", Png(dir, 138, 111, RGB(250, 210, 110)) },
        { base + "img Folder/154.png", FramePng(dir, 138, 111, 8) },
        { base + "img Folder/select/154.png", FramePng(dir, 138, 111, 8) },
        { base + "Upfolder/154.png", Png(dir, 80, 60, RGB(120, 124, 132)) },
        { base + "Upfolder/select/154.png", Png(dir, 80, 60, RGB(140, 144, 152)) },
        { base + "Compression/Back/154.png", Png(dir, 120, 100, RGB(150, 110, 70)) },
        { base + "Compression/Icon/ZIP/154/154.png", Png(dir, 24, 24, RGB(0, 160, 0)) },
        { "Assets/Images/Main/ThumnailList/btn_body_star_01.png", Png(dir, 64, 16, kStarColour) },
        { "Assets/Images/Main/ThumnailList/btn_body_star_02.png", Png(dir, 64, 16, RGB(255, 140, 0)) },
        { "Assets/Images/Main/Tif/img_TIFF_box_left_01.png", Png(dir, 3, 14, RGB(20, 20, 20)) },
        { "Assets/Images/Main/Tif/img_TIFF_box_center_01.png", Png(dir, 1, 14, RGB(20, 20, 20)) },
        { "Assets/Images/Main/Tif/img_TIFF_box_right_01.png", Png(dir, 3, 14, RGB(20, 20, 20)) },
        { "Assets/Images/Main/Shadow/img_body_stroke_top_l_01.png", Png(dir, 8, 8, RGB(27, 144, 255)) },
        { "Assets/Images/Main/Shadow/img_body_stroke_top_r_01.png", Png(dir, 8, 8, RGB(27, 144, 255)) },
        { "Assets/Images/Main/Shadow/img_body_stroke_btm_l_01.png", Png(dir, 8, 8, RGB(27, 144, 255)) },
        { "Assets/Images/Main/Shadow/img_body_stroke_btm_r_01.png", Png(dir, 8, 8, RGB(27, 144, 255)) },
    };
    if (!strokeCorners)
        std::erase_if(entries, [](const ziptest::Entry& e) { return e.name.find("img_body_stroke_") != std::string::npos; });
    for (const char* piece : { "top_l", "top_m", "top_r", "mid_l", "mid_r", "btm_l", "btm_m", "btm_r" }) {
        const bool corner = std::string(piece).find("_m") == std::string::npos;
        // Size follows position: the top and bottom middles are 1 wide and the other pieces 6; top
        // pieces are 3 high, sides 1 and bottom pieces 9. So top_l is 6 × 3, mid_r 6 × 1 and btm_m
        // 1 × 9.
        const int w = std::string(piece) == "top_m" || std::string(piece) == "btm_m" ? 1 : 6;
        const int h = std::string(piece).rfind("mid", 0) == 0 ? 1 : (std::string(piece).rfind("top", 0) == 0 ? 3 : 9);
        (void)corner;
        entries.push_back({ std::string("Assets/Images/Main/Shadow/img_body_shadow_") + piece + "_01.png",
            Png(dir, w, h, shadowInk, 60) });
    }
    for (int d = 0; d <= 9; ++d) {
        entries.push_back(
            { base + "Number/154/" + std::to_string(d) + ".png", Png(dir, 9, 13, RGB(60, 60, 60), 255, d) });
        entries.push_back(
            { base + "TifNumber/154/" + std::to_string(d) + ".png", Png(dir, 7, 11, RGB(20, 20, 20), 255, d) });
    }
    const std::string zip = ziptest::Build(entries);
    // On failure ASSERT_TRUE returns from this function alone, which is why it must be void; the
    // calling test goes on.
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(zip.data(), static_cast<int>(zip.size())));
}

// Closes the asset package (the cells' caches let its pictures go themselves).
inline void ForgetPackage()
{
    XamlUi::ZipManager::ReleaseInstance();
}

// A solid thumbnail of `w` × `h` set on the content, with the photo's recorded size and pages.
inline void GiveThumbnail(
    content::IZPContentBase* content, int w, int h, COLORREF colour, int sourceW, int sourceH, int large = 0, int pages = 1)
{
    auto bitmap = std::make_shared<content::CZPLeadBitmap>();
    ASSERT_TRUE(bitmap->CreateBlank(w, h, 24));
    HDC dc = bitmap->GetImageDC();
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all { 0, 0, w, h };
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    bitmap->ReleaseImageDC(dc);
    int32_t size = large, ignored = 0, state = 1;
    content->SetThumbnail(bitmap, size, ignored, state);
    // Source size and page count are recorded on photo contents alone. For another kind of content
    // the cast gives null and these arguments have no effect.
    if (auto* photo = dynamic_cast<content::CZPPhotoContent*>(content)) {
        int32_t sw = sourceW, sh = sourceH, bits = 24;
        photo->SetImageInfo(sw, sh, bits, pages);
    }
}

// The test window: the list background, then the folder view's cells and rubber band.
class PaintedView {
public:
    explicit PaintedView(suitelists::CFolderView& view, int width, int height)
    {
        // A class name can be registered once per process, so the static registers it for the
        // first window and later ones reuse it.
        static const ATOM atom = [] {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = u"CellTestList";
            return RegisterClassExW(&wc);
        }();
        (void)atom;
        m_hwnd = CreateWindowExW(0, u"CellTestList", u"cells", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
            nullptr, nullptr, nullptr);
        // Proc finds the view through this slot. It is filled after CreateWindowExW returns, so
        // messages sent during creation read null. The view is not owned and must outlive the
        // painting of this window.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&view));
        view.SetWindow(m_hwnd);
    }
    ~PaintedView() { DestroyWindow(m_hwnd); }
    HWND hwnd() const { return m_hwnd; }
    void Paint() const
    {
        // Invalidating the whole client first means there is a WM_PAINT due even when nothing has
        // changed since the last one.
        InvalidateRect(m_hwnd, nullptr, TRUE);
        user::test::PaintPending();
    }
    COLORREF Pixel(int x, int y) const
    {
        // The surface gives 0xAARRGGBB while a COLORREF has red in its low byte, so the channels
        // are repacked: 0xFF2C2E34 becomes RGB(44, 46, 52), the list background.
        const uint32_t argb = user::test::SurfacePixel(m_hwnd, x, y);
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_PAINT) {
            auto* view = reinterpret_cast<suitelists::CFolderView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            PAINTSTRUCT ps;
            // The BeginPaint and EndPaint pair validates the update region; without it Windows
            // would keep sending WM_PAINT.
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client;
            GetClientRect(hwnd, &client);
            HBRUSH brush = CreateSolidBrush(kListBackground);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            if (view) {
                view->Draw(dc, client);
                view->DrawRubberBand(dc);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    HWND m_hwnd { nullptr };
};

// A 32-bit surface to draw on, every pixel starting opaque white.
struct Surface {
    Surface(int w, int h)
        : width(w)
        , height(h)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down, so row 0 comes first in memory and At can
        // index from the start of the bits.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        RECT all { 0, 0, w, h };
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        GdiFlush();
    }
    ~Surface()
    {
        // A bitmap cannot be deleted while a DC holds it, so the old object goes back in before
        // both are released.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const
    {
        // GDI may batch its drawing; the flush makes sure it has reached the bits before they are
        // read. The coordinates are not checked and must lie inside the surface. In a 300-wide
        // one, (130, 90) is at byte (90 * 300 + 130) * 4 = 108520.
        GdiFlush();
        const BYTE* p = bits + (y * width + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }
    int width, height;
    HBITMAP bitmap {};
    BYTE* bits {};
    HDC dc {};
    HGDIOBJ old {};
};

// The tolerance is inclusive and applies to each channel by itself: with the default, red 200
// matches 206 but not 207.
inline bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace celltest

} // namespace viewer
