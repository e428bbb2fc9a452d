#pragma once

// The bar below the canvas while the photo-edit window shows a collage: add photos to the
// basket, set size, fit and the fit-mode menu, zoom out, the zoom slider with its ratio balloon,
// zoom in, and at the right edge fill and empty the collage. Its buttons act on the photo-edit
// window through UIInterfaceMgr; the window tells it the zoom.

#include "CImageEditBottomToolbar.h"
#include "EditorMenus.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "popup/CBalloonCtrl.h"
#include "slider/CSkinSlider.h"

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace editor {

class CLayoutBottomToolbar : public CWindowImpl<CLayoutBottomToolbar>, public IImageEditBottomToolbar {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorLayoutBottomBar", 0, COLOR_WINDOW)

    static constexpr int kAddPhotos = 356;
    static constexpr int kSetSize = 363;
    static constexpr int kFit = 360;
    static constexpr int kFitMenu = 368;
    static constexpr int kEmpty = 367;
    static constexpr int kFill = 366;
    static constexpr int kZoomOut = 342;
    static constexpr int kZoomIn = 343;
    static constexpr int kSlider = 1;
    // Fit modes: the screen's width, its height, the whole collage.
    static constexpr int kFitModeWidth = 0;
    static constexpr int kFitModeHeight = 1;
    static constexpr int kFitModeLayout = 2;
    // At most this many photos fill the collage at once.
    static constexpr size_t kFillLimit = 50;

    BEGIN_MSG_MAP(CLayoutBottomToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    using AskUser = std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)>;
    using MenuChooser = std::function<UINT(HWND owner, std::span<const MenuItem> items, const std::set<UINT>& greyed,
        POINT screen, UINT flags, UINT radio)>;

    // The slider's messages go to this window.
    void SetNotifyWnd(HWND window);
    void SetZoom(int percent);
    int GetZoom() const { return m_zoom; }
    int GetFitMode() const { return m_fitMode; }
    // 1 presses set size, 2 fit, anything else neither.
    void SetViewButtonState(int state);
    void FitToWindow() override;
    void ShowActualSize() override { ShowSetSize(); }
    void ShowSetSize();

    skin::CImageButton& Button(int id);
    skin::CSkinSliderEx& Slider() { return m_slider; }
    skin::CTextBalloonCtrl& Balloon() { return m_balloon; }
    RECT SliderFrame() const { return m_sliderFrame; }

    void SetPhotoChooser(std::function<std::vector<std::u16string>(HWND owner)> choose) { m_choose = std::move(choose); }
    // Where chosen photos go (the edit set's synchroniser by default).
    void SetPhotoAdder(std::function<void(const std::vector<std::u16string>&)> add) { m_add = std::move(add); }
    void SetAsk(AskUser ask) { m_ask = std::move(ask); }
    void SetMenuChooser(MenuChooser chooser) { m_chooseMenu = std::move(chooser); }
    void SetClickSender(std::function<void(int kind, int index)> send) { m_sendClick = std::move(send); }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    void SendClick(int kind, int index);
    void AddPhotos();
    void ShowFitMenu();
    void OnMenuCommand(UINT id);
    void FillCollage();

    skin::CImageButton m_addPhotos, m_setSize, m_empty, m_fill, m_fit, m_fitMenu, m_zoomOut, m_zoomIn;
    skin::CSkinSliderEx m_slider;
    skin::CTextBalloonCtrl m_balloon;
    RECT m_sliderFrame {};
    HWND m_notify { nullptr };
    int m_zoom { 0 };
    int m_fitMode { kFitModeLayout };
    std::function<std::vector<std::u16string>(HWND)> m_choose;
    std::function<void(const std::vector<std::u16string>&)> m_add;
    AskUser m_ask;
    MenuChooser m_chooseMenu;
    std::function<void(int, int)> m_sendClick;
};

} // namespace editor
