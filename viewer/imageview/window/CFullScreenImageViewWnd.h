#pragma once

// The full-screen image view (viewer window type 3): a borderless popup over the monitor of
// the main frame showing the current photo, with a bottom bar (tool window and toolbar) that
// slides in when the mouse touches the bottom edge and out when it leaves, an information pane
// at the right and, for multi-page TIFF files, the page strip at the left.

#include "imageview/window/IPageView.h"
#include "imageview/window/ITiffPageStrip.h"
#include "imageview/window/PhotoWindowCommands.h"
#include "core/model/IMenuStatus.h"
#include "core/view/CViewerWndBase.h"

#include <memory>
#include <string>

namespace viewer {

class CFullScreenImageViewToolWnd;
class CFullScreenInputHandler;
class CFullScreenToolbar;
class CItemInfoView;
class CVirtualViewLayer;
class CZPVFullScreenImagePageView;
class CZPFileChangeImageEvent;

} // namespace viewer

namespace common { class CZPRegData; }

namespace viewer {

class CFullScreenImageViewWnd : public CViewerWndBase, public IPageView, public IMenuStatus {
public:
    static constexpr UINT_PTR kSlideInTimer = 5230;
    static constexpr UINT_PTR kSlideOutTimer = 5231;
    static constexpr UINT kSliderMovingMessage = 4024;
    static constexpr UINT kSliderReleasedMessage = 4025;
    static constexpr UINT kToggleInfoMessage = 7819;
    static constexpr UINT kShellNotifyMessage = 0x81F4;
    static constexpr UINT kTiffPageChosenMessage = 7125;
    static constexpr int kInfoButton = 346;
    static constexpr int kEscapeButton = 349;
    // Menu item states.
    static constexpr UINT kEnabled = 0;
    static constexpr UINT kGreyed = 3;
    static constexpr UINT kChecked = 8;

    explicit CFullScreenImageViewWnd(CViewerView* view);
    ~CFullScreenImageViewWnd() override;

    int CreateWnd(HWND parent, LPARAM argument) override;
    int QueryState(int, int, int) override { return 0; }
    void OnShowChanged(int* shown, int* created) override;
    int TranslateInput(MSG* message) override;
    IImageViewContent* GetImageViewContent() override;
    // The photo the next/previous steps start from: the TIFF file while one of its pages is
    // shown, else the page's photo.
    int GetStripIndex() override;
    int GetTiffStripPage() override;
    void AttachTiffStrip(int page) override;
    void ApplyThumbStripSetting() override;
    // The photo menu at the middle of the page.
    bool PopupContextMenu() override;

    CZPVFullScreenImagePageView* GetPageView() const { return m_page.get(); }
    HWND DefaultFocus() const override;
    CFullScreenToolbar* GetToolbar() const { return m_toolbar.get(); }
    CFullScreenImageViewToolWnd* GetToolWnd() const { return m_toolWnd.get(); }
    CItemInfoView* GetInfoPane() const { return m_info.get(); }
    bool IsInfoPaneShown() const { return m_infoShown; }
    int GetBarHeight() const { return m_barHeight; }
    bool IsSliding() const { return m_sliding; }
    // The bar's reaction to the mouse at y (client coordinates).
    void CheckBarSlide(int mouseY);
    // One step of the running slide (what its timer does).
    void OnBarTimer(UINT_PTR id);
    void ShowInfoPane(bool show);
    void ToggleInfoPane();
    // A settings change (the store's change code) carried to the page and the bar.
    void OnRegDataChanged(int code);
    void SetTiffStrip(ITiffPageStrip* strip) { m_strip = strip; }
    bool IsTiffStripShown() const { return m_stripShown; }
    // Shows a page of the TIFF in the strip, as the docked window does.
    void ShowTiffPage(int page);

    // IPageView: a multi-page TIFF brings the strip, anything else takes it away.
    void OnPageShown(int pageCount, const char16_t* path, content::IZPContentBase* content) override;

    // IMenuStatus
    UINT GetMenuItemState(int id) override;

    BEGIN_MSG_MAP(CFullScreenImageViewWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kShellNotifyMessage, OnShellNotify)
    MESSAGE_HANDLER(kSliderMovingMessage, OnSlider)
    MESSAGE_HANDLER(kSliderReleasedMessage, OnSlider)
    MESSAGE_HANDLER(kToggleInfoMessage, OnToggleInfo)
    MESSAGE_HANDLER(kTiffPageChosenMessage, OnTiffPageChosen)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    CHAIN_MSG_MAP(CViewerWndBase)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShellNotify(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSlider(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnToggleInfo(UINT, WPARAM, LPARAM, BOOL&)
    {
        ToggleInfoPane();
        return 0;
    }
    LRESULT OnTiffPageChosen(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        ShowTiffPage(static_cast<int>(wParam));
        return 0;
    }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    void OnMenuCommand(int id);
    void OnZoomChanged(int percent);
    void OnLayerChanged(CVirtualViewLayer* layer);
    photowindow::Target CommandTarget();
    void PlaceChildren();
    void StartSlide(UINT_PTR timer);
    void Hook();
    void Unhook();

    std::unique_ptr<CFullScreenInputHandler> m_input;
    std::unique_ptr<CZPVFullScreenImagePageView> m_page;
    std::unique_ptr<CFullScreenToolbar> m_toolbar;
    std::unique_ptr<CFullScreenImageViewToolWnd> m_toolWnd;
    std::unique_ptr<CItemInfoView> m_info;
    common::CZPRegData* m_settings { nullptr };
    std::unique_ptr<CZPFileChangeImageEvent> m_fileChanges;
    ITiffPageStrip* m_strip { nullptr };
    // The folder index of the TIFF whose page is shown (source 1).
    int m_tiffFileIndex { 0 };
    bool m_stripShown { false };
    int m_barHeight { 0 };
    int m_step { 0 };
    bool m_sliding { false };
    bool m_registered { false };
    bool m_infoShown { false };
    int m_sliderDragging { 0 };
    photowindow::Hooks m_hooks;
};

} // namespace viewer
