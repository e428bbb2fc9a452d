#pragma once

// The page strip of a multi-page TIFF: a narrow column of page thumbnails beside the photo in
// the image view windows. One strip serves both image windows: each puts it into itself when
// it shows a TIFF and hides it otherwise. The strip keeps its own thumbnail loader and cache
// ("tif" in the data folder), opens the TIFF as a folder of pages and hands page choices to the
// window it stands in (message 7125, wParam the page index).

#include "scroll/CSkinScrollWnd.h"
#include "atlwin.h"
#include "imageview/window/CImageViewWnd.h"

#include <memory>
#include <string>
#include <vector>

namespace viewer {

class CTifThumbList;

} // namespace viewer

namespace suitelists { class CZPCacheManager; }
namespace viewer {

class CViewerControl;

} // namespace viewer

namespace content { class CZPFolder; }

namespace viewer {

class CTifThumbWnd : public CWindowImpl<CTifThumbWnd, CWindow, CControlWinTraits>, public ITiffPageStrip {
public:
    DECLARE_WND_CLASS_EX(u"Glimmora_TifThumbWnd", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW + 1)

    static constexpr UINT kPageChosenMessage = 7125;
    static constexpr COLORREF kBackground = RGB(52, 55, 65);
    static constexpr int kStripWidth = 107;

    // The one strip of the program.
    static CTifThumbWnd& GetInstance();

    CTifThumbWnd();
    ~CTifThumbWnd() override;

    // ITiffPageStrip: made in (or moved into) `parent` at `rect`; shown with the pages of the
    // TIFF at `path`, or hidden.
    void Show(HWND parent, const RECT& rect, bool show, const std::u16string& path, int pageCount) override;
    content::CZPFolder* GetPageFolder() override { return GetFolder(); }
    suitelists::CZPCacheManager* GetPageLoader() override { return m_loader.get(); }
    void Place(const RECT& rect) override;

    HWND Create(HWND parent);
    void SetTargetWnd(HWND target) { m_target = target; }
    HWND GetTargetWnd() const { return m_target; }
    void SetControl(CViewerControl* control);
    // Mode 1 shows the pages of `path` from the first page, scrolled to the top (the pages stay
    // loaded while the path is the same); mode 0 hides.
    void ShowTif(int mode, const std::u16string& path, int pageCount);
    int IsShown() const { return m_shown; }
    void NextPage();
    void PrevPage();
    void SelectPage(int page);
    int GetSelectedPage() const;
    content::CZPFolder* GetFolder() const;
    CTifThumbList& GetList() { return *m_list; }
    suitelists::CZPCacheManager& GetLoader() { return *m_loader; }

    BEGIN_MSG_MAP(CTifThumbWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(kPageChosenMessage, OnPageChosen)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnPageChosen(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    void StartAtFirstPage();
    // The page list follows file changes and arriving thumbnails only while the strip is shown.
    void HookContentEvents();
    void UnhookContentEvents();

    std::unique_ptr<suitelists::CZPCacheManager> m_loader;
    std::unique_ptr<CTifThumbList> m_list;
    // The skin library's scroll bars around the page list.
    skin::CSkinScrollWnd m_scroll;
    std::u16string m_path;
    HWND m_target { nullptr };
    int m_shown { 0 };
    std::vector<int> m_contentCookies;
};

} // namespace viewer
