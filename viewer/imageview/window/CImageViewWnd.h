#pragma once

// The image view (viewer window type 1): the docked page view showing the current photo, with
// the zoom tool window and the toolbar below it, the information view at the right and, for
// multi-page TIFF files, the page strip at the left. It turns its buttons and private
// messages into page-view operations and viewer commands, and keeps the tool window's zoom
// slider in step with the page's zoom.

#include "imageview/window/IPageView.h"
#include "imageview/window/ITiffPageStrip.h"
#include "imageview/window/ImageViewLayout.h"
#include "imageview/window/PhotoWindowCommands.h"
#include "core/model/IMenuStatus.h"
#include "core/view/CViewerWndBase.h"

#include <memory>
#include <string>

namespace viewer {

class CImageViewToolbar;
class CImageViewToolWnd;
class CItemInfoView;
class CVirtualViewLayer;
class CPhotoInputHandler;
class CZPVImagePageView;
class CZPFileChangeImageEvent;

} // namespace viewer

namespace common { class CZPRegData; }
namespace suitelists { class CZPCacheManager; }
namespace content { class CZPFolder; }

namespace viewer {

class CImageViewWnd : public CViewerWndBase, public IPageView, public IMenuStatus {
public:
    static constexpr UINT kShowIndexMessage = 7813;
    static constexpr UINT kOpenPathMessage = 7814;
    static constexpr UINT kToggleInfoMessage = 7819;
    static constexpr UINT kSliderMovingMessage = 4024;
    static constexpr UINT kSliderReleasedMessage = 4025;
    static constexpr UINT kRatioChosenMessage = 5025;
    static constexpr UINT kShellNotifyMessage = 0x81F4;
    static constexpr UINT kTiffPageChosenMessage = 7125;
    static constexpr int kMinTrackWithInfo = 990;

    enum ButtonId : int {
        kZoomOutButton = 342,
        kZoomInButton = 343,
        kListButton = 349,
        kPrevButton = 360,
        kNextButton = 361,
        kRotateRightButton = 365,
        kRotateLeftButton = 366,
        kInfoButton = 346,
        kSlideshowButton = 347,
        kNothingButton = 357,
        kSizeLockButton = 362,
        kActualSizeButton = 363,
        kFitButton = 364,
        kFullScreenButton = 367,
        kSettingsButton = 368,
        kTwoPhotoButton = 372,
        kTwoPhotoAltButton = 373,
        kChangeAllButton = 396,
        kBasketButton = 397,
        kEditorButton = 398,
        kDeleteButton = 399,
    };
    static constexpr int kFirstMenuCommand = 32774;
    static constexpr int kLastMenuCommand = 33000;
    // Menu item states.
    static constexpr UINT kEnabled = 0;
    static constexpr UINT kGreyed = 3;
    static constexpr UINT kChecked = 8;

    explicit CImageViewWnd(CViewerView* view);
    ~CImageViewWnd() override;

    int CreateWnd(HWND parent, LPARAM argument) override;
    int QueryState(int, int, int) override;
    void OnShowChanged(int* shown, int* created) override;
    int GetMinTrackWidth() override;
    int TranslateInput(MSG* message) override;
    IImageViewContent* GetImageViewContent() override;
    // The photo the next/previous steps start from: the strip's, else the page's.
    int GetStripIndex() override;
    int GetTiffStripPage() override;
    void AttachTiffStrip(int page) override;
    void ApplyThumbStripSetting() override;
    // The photo menu at the middle of the page.
    bool PopupContextMenu() override;

    CZPVImagePageView* GetPageView() const { return m_page.get(); }
    HWND DefaultFocus() const override;
    CImageViewToolbar* GetToolbar() const { return m_toolbar.get(); }
    CImageViewToolWnd* GetToolWnd() const { return m_toolWnd.get(); }
    CItemInfoView* GetInfoView() const { return m_info.get(); }
    void BeginSizing();
    void EndSizing();
    void SetTiffStrip(ITiffPageStrip* strip) { m_strip = strip; }
    bool IsTiffStripShown() const { return m_stripShown; }
    // Shows a page of the TIFF in the strip: the page view takes the strip's pages as its
    // second source until the next photo of the folder.
    void ShowTiffPage(int page);
    bool IsInfoShown() const { return m_infoShown; }
    void ToggleInfoView();
    void ShowInfoView(bool show);
    void RefreshInfoFavorite();
    // The photo counter, the toolbar's count and the frame's title for the shown photo.
    void UpdatePageCounter(const std::u16string& name, photowindow::PhotoCounter counter, int cloudFile);
    // A settings change (the store's change code) carried to the page and the bars.
    void OnRegDataChanged(int code);

    // IMenuStatus
    UINT GetMenuItemState(int id) override;
    // The zoom slider's position, as the tool window shows it.
    int GetSliderPos() const { return m_sliderPos; }
    // The strip's and the information view's widths as dragged (before clamping to the window).
    imageviewlayout::PaneSizes GetPaneSizes() const { return m_panes; }

    // IPageView
    void OnPageShown(int pageCount, const char16_t* path, content::IZPContentBase* content) override;

    BEGIN_MSG_MAP(CImageViewWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(kShellNotifyMessage, OnShellNotify)
    MESSAGE_HANDLER(kShowIndexMessage, OnShowIndex)
    MESSAGE_HANDLER(kOpenPathMessage, OnOpenPath)
    MESSAGE_HANDLER(kSliderMovingMessage, OnSliderMoving)
    MESSAGE_HANDLER(kSliderReleasedMessage, OnSliderReleased)
    MESSAGE_HANDLER(kRatioChosenMessage, OnRatioChosen)
    MESSAGE_HANDLER(kToggleInfoMessage, OnToggleInfo)
    MESSAGE_HANDLER(kTiffPageChosenMessage, OnTiffPageChosen)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnBarPress)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnBarMove)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnBarRelease)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    CHAIN_MSG_MAP(CViewerWndBase)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnShellNotify(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowIndex(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOpenPath(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSliderMoving(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSliderReleased(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRatioChosen(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnToggleInfo(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTiffPageChosen(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        ShowTiffPage(static_cast<int>(wParam));
        return 0;
    }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    // Dragging the bars beside the strip and the information view.
    LRESULT OnBarPress(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBarMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBarRelease(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    imageviewlayout::SplitBar BarAt(POINT point);
    void OnZoomChanged(int percent);
    void OnLayerChanged(CVirtualViewLayer* layer);
    void OnMenuCommand(int id);
    photowindow::Target CommandTarget();
    void PlaceChildren();
    void Hook();
    void Unhook();

    std::unique_ptr<CPhotoInputHandler> m_input;
    std::unique_ptr<CZPVImagePageView> m_page;
    std::unique_ptr<CImageViewToolbar> m_toolbar;
    std::unique_ptr<CImageViewToolWnd> m_toolWnd;
    std::unique_ptr<CItemInfoView> m_info;
    common::CZPRegData* m_settings { nullptr };
    std::unique_ptr<CZPFileChangeImageEvent> m_fileChanges;
    ITiffPageStrip* m_strip { nullptr };
    int m_sliderDragging { 0 };
    int m_sliderPos { 0 };
    // The folder index of the TIFF whose page is shown (source 1).
    int m_tiffFileIndex { 0 };
    photowindow::Hooks m_hooks;
    imageviewlayout::PaneSizes m_panes;
    imageviewlayout::SplitBar m_dragBar { imageviewlayout::SplitBar::None };
    imageviewlayout::PaneSizes m_dragStart;
    int m_dragX { 0 };
    bool m_stripShown { false };
    bool m_infoShown { false };
    bool m_registered { false };
};

} // namespace viewer
