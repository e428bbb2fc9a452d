#pragma once

// Chooses the show's theme from a grid of named tiles. The tile under the mouse plays its theme
// live: a worker renders it off screen at tile size with eight sample photos, and the tile
// window paints the newest frame. The dialog stores nothing; the caller applies the choice.

#include "slideshow/photos/CZPEPhotoResouce.h"

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "SkinFont.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace viewer {

namespace slideshow {

class IZPESlideTheme;

// The preview's photos: the eight sample photos of the package, copied into a working folder.
class CPreviewPhotoResource : public CZPEPhotoResouce {
public:
    static constexpr int kSampleCount = 8;
    // Writes the working copies into `folder` (made when missing).
    explicit CPreviewPhotoResource(std::u16string folder);

    PhotoItem* GetCurrentPhoto() override;
    PhotoItem* GetNextPhoto() override;
    PhotoItem* MovePhoto(int delta) override;
    int GetCurrentIndex() override { return m_current; }
    int GetPhotoCount() override { return kSampleCount; }
    void Reset() { m_current = 0; }
    // "<roaming application data>/kelvoEffect/img_sample".
    static std::u16string DefaultFolder();

private:
    std::u16string m_folder;
    int m_current { 0 };
};

struct SlideThemeItem {
    static constexpr uint32_t kPlain = 32;
    static constexpr uint32_t kSelected = 1;
    static constexpr uint32_t kHover = 16;
    RECT picture {};
    RECT label {};
    std::u16string name;
    uint32_t state { kPlain };
    int index { 0 };
    const ATL::CImage* image { nullptr };
};

class CDlgSlideShowThemeWnd : public CWindowImpl<CDlgSlideShowThemeWnd> {
public:
    static constexpr int kTileWidth = 150;
    static constexpr int kTileHeight = 105;
    static constexpr int kPreviewMessage = WM_APP + 115;

    explicit CDlgSlideShowThemeWnd(std::u16string sampleFolder);
    ~CDlgSlideShowThemeWnd() override;

    DECLARE_WND_CLASS_EX(u"KelvoSlideThemeTiles", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    void AddTheme(const std::u16string& name);
    void SetSelectedTheme(int index);
    int GetSelectedTheme() const { return m_selected; }
    const std::vector<SlideThemeItem>& Tiles() const { return m_tiles; }
    int HitTest(POINT p) const;
    // The registry's theme id for a tile index (unknown indices play Dissolve).
    static int ThemeIdForIndex(int index);

    // The tile being previewed (-1 when none), the frames rendered so far and a copy of the
    // newest one (32-bit, bottom row first, preview size).
    int PreviewIndex() const { return m_previewIndex; }
    int PreviewFrames() const { return m_previewFrames; }
    std::vector<uint8_t> PreviewFrame(int* width, int* height) const;
    void StartPreview(int index);
    void StopPreview();

    BEGIN_MSG_MAP_EX(CDlgSlideShowThemeWnd)
    MSG_WM_CREATE(OnCreate)
    MSG_WM_SIZE(OnSize)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_ERASEBKGND(OnEraseBkgnd)
    MSG_WM_MOUSEMOVE(OnMouseMove)
    MSG_WM_MOUSELEAVE(OnMouseLeave)
    MSG_WM_LBUTTONDOWN(OnLButtonDown)
    MSG_WM_DESTROY(OnDestroy)
    MESSAGE_HANDLER_EX(kPreviewMessage, OnPreviewFrame)
    MESSAGE_HANDLER_EX(WM_PRINT, OnPrint)
    MESSAGE_HANDLER_EX(WM_PRINTCLIENT, OnPrint)
    END_MSG_MAP()

private:
    int OnCreate(LPCREATESTRUCT);
    void OnSize(UINT, CSize);
    void OnPaint(HDC);
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnMouseMove(UINT, CPoint p);
    void OnMouseLeave();
    void OnLButtonDown(UINT, CPoint p);
    void OnDestroy();
    LRESULT OnPreviewFrame(UINT, WPARAM, LPARAM);
    LRESULT OnPrint(UINT, WPARAM dc, LPARAM);
    void Layout();
    void PaintTiles(HDC dc, const RECT& client);
    void RunPreview(IZPESlideTheme* theme);

    std::vector<SlideThemeItem> m_tiles;
    int m_selected { 0 };
    int m_previewIndex { -1 };
    RECT m_previewRect {};
    CPreviewPhotoResource m_photos;
    skin::CSkinFont m_font;
    IZPESlideTheme* m_previewTheme { nullptr };
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_framePosted { false };
    std::atomic<int> m_previewFrames { 0 };
    mutable std::mutex m_frameLock;
    std::vector<uint8_t> m_frame;
    int m_frameWidth { 0 };
    int m_frameHeight { 0 };
};

class CDlgSlideShowTheme : public CDialogImpl<CDlgSlideShowTheme> {
public:
    enum { IDD = 262 };
    static constexpr int kApplyId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kCloseId = 8;
    static constexpr int kWidth = 498;
    static constexpr int kHeight = 650;

    explicit CDlgSlideShowTheme(std::u16string sampleFolder = CPreviewPhotoResource::DefaultFolder());

    INT_PTR DoModal(HWND owner);
    void AddTheme(const std::u16string& name) { m_tiles.AddTheme(name); }
    void SetSelectedTheme(int index) { m_tiles.SetSelectedTheme(index); }
    int GetSelectedTheme() const { return m_tiles.GetSelectedTheme(); }
    CDlgSlideShowThemeWnd& TileWindow() { return m_tiles; }
    // The ten tile names the slideshow offers, in tile order.
    static std::vector<std::u16string> ThemeNames();
    // Offers the ten themes with `index` preselected; true with `index` replaced after apply,
    // false with it untouched after cancel or close.
    static bool Choose(HWND owner, int& index, std::u16string sampleFolder = CPreviewPhotoResource::DefaultFolder());

    BEGIN_MSG_MAP_EX(CDlgSlideShowTheme)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_SIZE(OnSize)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_ERASEBKGND(OnEraseBkgnd)
    COMMAND_ID_HANDLER_EX(kApplyId, OnApply)
    COMMAND_ID_HANDLER_EX(kCancelId, OnEnd)
    COMMAND_ID_HANDLER_EX(kCloseId, OnEnd)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND, LPARAM);
    void OnSize(UINT, CSize size);
    void OnPaint(HDC);
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnEnd(UINT, int id, HWND) { EndDialog(id); }
    void OnApply(UINT, int id, HWND);

    skin::CImageButton m_apply;
    skin::CImageButton m_cancel;
    skin::CImageButton m_close;
    CDlgSlideShowThemeWnd m_tiles;
};

} // namespace slideshow

} // namespace viewer
