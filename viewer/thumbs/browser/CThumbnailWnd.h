#pragma once

// The browser: viewer window 0. Hosts the thumbnail list of the current folder (and, through
// IBrowserPanes, the browsing panes around it), follows the content manager's current folder,
// routes the list's events, and rotates or flips the selected photos.

#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "content/folders/CZPContentObserver.h"
#include "thumbs/browser/EventHandlerList.h"
#include "thumbs/widgets/CNCSplitterWindow.h"
#include "cells/ThumbSizeSteps.h"
#include "scroll/CSkinScrollWnd.h"

#include <memory>
#include <vector>

namespace viewer {

class CThumbList;
class CItemInfoView;
class CImageListWnd;
class CThumbViewToolbar;
class CThumbViewToolWnd;
class CThumbViewToolWndEvent;
class CZPFileChangeThumbEvent;
class CBaseList;

} // namespace viewer

namespace content { class CZPFolder; }
namespace content { class IZPContentBase; }
namespace viewer {

class CDirInfoView;

// The browsing panes (My PC pane with the folder tree, the folder information header with the
// address bar) are made by the panes' module. The browser puts them into its splitters: the left
// pane beside the list area, the header above the list. Without panes the list area fills the
// browser above the toolbar.
class IBrowserPanes {
public:
    virtual ~IBrowserPanes() = default;
    // Makes the left pane as a child of `parent` (a splitter) and answers it; null for none.
    // `notify` is the browser, which gets the panes' commands.
    virtual HWND CreateLeftPane(HWND parent, HWND notify) = 0;
    // Makes the folder information header as a child of `parent`; null for none.
    virtual HWND CreateHeader(HWND parent, HWND notify) = 0;
    virtual void Destroy() = 0;
    // A folder item of the list was opened: answers true when the tree took it over.
    virtual bool OpenFolder(content::CZPFolder* folder) = 0;
    // The list's sort key changed (or was restored): the header names it.
    virtual void ShowSortKey(int /*key*/) { }
    // The header's show-names toggle: 1 checked (names shown under the cells).
    virtual void ShowNameToggle(int /*shown*/) { }
    // The folder information header made by CreateHeader; null without one.
    virtual CDirInfoView* GetHeader() { return nullptr; }
    // The My PC pane marks the bookmark of the folder shown (none when no bookmark has it).
    virtual void SelectBookmark(const std::u16string& /*path*/) { }
    // The list style the browser switches to (the My PC pane marks its collection button).
    virtual void OnViewStyleChanged(int /*style*/) { }
    // The photo basket reads the edit set again.
    virtual void RefreshBasket() { }
};
using BrowserPanesFactory = std::function<std::unique_ptr<IBrowserPanes>()>;
void SetBrowserPanesFactory(BrowserPanesFactory factory);

class CThumbnailWnd : public CViewerWndBase, public IBrowserWnd {
public:
    static constexpr auto& kThumbSizeSteps = ThumbSizeSteps::kSteps;
    static constexpr COLORREF kBackground = RGB(97, 97, 97);
    static constexpr UINT kShellNotifyMessage = 33268;
    static constexpr UINT kSliderMovingMessage = 4024;
    // A posted folder request of the control (lParam: a BrowserFolderRequest made with new).
    static constexpr UINT kFolderRequestMessage = 33068;
    static constexpr UINT kSliderMovedMessage = 4025;
    // Fixed pane sizes of the browser's splitters.
    static constexpr int kToolbarHeight = 61;
    static constexpr int kHeaderHeight = 34;
    static constexpr int kToolWndHeight = 34;
    static constexpr int kInfoViewWidth = 250;
    // The frame is widened to this while the item information view is shown.
    static constexpr int kMinWidthWithInfo = 990;
    static constexpr UINT kInfoViewCloseMessage = 7819;
    static constexpr COLORREF kMaximizedBackground = RGB(34, 34, 34);
    static constexpr COLORREF kInfoScrollBackground = RGB(30, 31, 38);
    static constexpr int kMinLeftPane = 222;
    // Half the width of the band around the left pane's edge that drags it.
    static constexpr int kPaneEdgeBand = 5;

    explicit CThumbnailWnd(CViewerView& view);
    ~CThumbnailWnd() override;

    // CViewerWndBase.
    int CreateWnd(HWND parent, LPARAM leftPaneWidth) override;
    int QueryState(int, int, int) override { return m_listStyle; }
    void OnShowChanged(int* shown, int* created) override;
    int TranslateInput(MSG* message) override;
    IBrowserWnd* AsBrowser() override { return this; }
    // The list's menu at its focused item (its top-left corner without one).
    bool PopupContextMenu() override;
    int GetMinTrackWidth() override { return IsItemInfoViewShown() ? kMinWidthWithInfo : kMinTrackWidth; }

    // IBrowserWnd.
    bool CanLeave() override { return true; }
    bool IsBusy() override { return false; }
    int GetViewStyle() override { return m_listStyle; }
    IBaseList* GetListObject() override;
    void SetThumbMaximize(int on) override { SetThumbListMaximized(on); }
    void SetViewStyle(int style) override;
    void SortList(int key, int order) override;
    void MoveUpDir() override;
    void RequestFolder(const std::u16string& path, int treeMode, int index) override;
    void RequestFolderAt(const BrowserFolderRequest& request, bool post) override;
    int GetSplitterPos() override { return m_hWnd ? m_leftPaneWidth : 0; }
    void SetSplitterPos(int position) override;
    void ToggleItemInfoView() override;
    void RotateSelection(int direction) override;
    void FlipSelection(int direction) override;
    void GrowThumbnails() override { ThumbSizeUp(); }
    void ShrinkThumbnails() override { ThumbSizeDown(); }
    void RefreshBasket() override
    {
        if (m_panes)
            m_panes->RefreshBasket();
    }

    // The list area maximized: the left pane and the toolbar hidden, the dark background.
    void SetThumbListMaximized(int flag);
    int IsThumbListMaximized() const { return m_maximized; }
    // The item information view at the right of the list: made on first use.
    bool IsItemInfoViewShown() const;
    void ShowItemInfoView(int show);
    CItemInfoView* GetItemInfoView() const { return m_infoView.get(); }

    // The list shown (one of the host's lists).
    CThumbList* GetList() const { return m_list; }
    CImageListWnd* GetListHost() const { return m_host.get(); }
    CThumbViewToolbar* GetToolbar() const { return m_toolbar.get(); }
    CThumbViewToolWnd* GetToolWnd() const { return m_toolWnd.get(); }
    // The folder information header of the panes; null without one.
    CDirInfoView* GetHeader() const { return m_panes ? m_panes->GetHeader() : nullptr; }
    int GetLeftPaneWidth() const { return m_leftPaneWidth; }
    // The left pane's edge, dragged by the mouse (through the thread's mouse hook): a press
    // in the band around it starts, moves follow, the release ends. Browser client points; each
    // answers whether it took the action.
    bool BeginPaneDrag(POINT point);
    bool TrackPaneSplitter(POINT point);
    bool EndPaneDrag();
    int GetThumbSize() const { return m_thumbSize; }
    void ThumbSizeUp();
    void ThumbSizeDown();
    void ApplyThumbSize(int size);
    // Next larger / smaller step of the table (a size within 5 px above a step counts as it).
    static int StepUp(int size);
    static int StepDown(int size);

    // Progress of a batch rotate or flip, in percent.
    EventHandlerList<int> OnBatchProgress;

    // A popup-menu id: a viewer command sent to the control, or handled here. False for an id
    // the browser does not handle.
    bool OnMenuCommand(int menuId);

    // Handlers hooked on the current list.
    void OnSelectContentChanged(
        content::CZPFolder* folder, content::IZPContentBase* first, int index, int count, int, int items, int64_t bytes);
    void OnListFolderOpened(content::CZPFolder* folder, int flag);
    // The header's summary, the bookmark and the main window's title follow the folder shown;
    // a null folder only empties the summary.
    void UpdateFolderInfo(content::CZPFolder* folder, int flag);
    void SetMainTitle(const std::u16string& text);
    // The shown folder was renamed or moved outside the viewer: show it under its new path.
    void FollowRenamedFolder(const std::u16string& newPath);
    // Listens to the file monitor (nothing when it already does) / stops listening.
    void HookFileChangeListener();
    void UnhookFileChangeListener();
    bool IsListeningToFiles() const { return m_fileChange != nullptr; }

    BEGIN_MSG_MAP(CThumbnailWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(kShellNotifyMessage, OnShellNotify)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(kSliderMovingMessage, OnSliderMoving)
    MESSAGE_HANDLER(kFolderRequestMessage, OnFolderRequest)
    MESSAGE_HANDLER(kSliderMovedMessage, OnSliderMoving)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(kInfoViewCloseMessage, OnInfoViewClose)
    CHAIN_MSG_MAP(CViewerWndBase)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShellNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnSliderMoving(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnFolderRequest(UINT, WPARAM, LPARAM lParam, BOOL&);
    // Shows the request's folder and focuses its photo, now when the list shows the folder,
    // else when it comes to show it.
    void ApplyFolderRequest(const BrowserFolderRequest& request);
    void FocusPendingIndex();
    // The browser's own pixels (its edge columns) let the mouse through to the frame below.
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnInfoViewClose(UINT, WPARAM, LPARAM, BOOL&)
    {
        ToggleItemInfoView();
        return 0;
    }
    void CreateItemInfoView();
    // The slideshow button and the tool window's selection buttons follow the folder shown
    // (a photo in it, on the cloud drive or not) and what is selected in it.
    void UpdateButtonStates(content::CZPFolder* folder, bool selection);
    // Announces the selection again and brings the first selected item into view.
    void RevealSelection(int fire);

    // The five splitters with the panes, the toolbar, the tool window and the list host.
    void CreatePaneTree();
    void LayoutPaneTree();
    static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);

    void HookListEvents();
    void UnhookListEvents();
    void ShowFolder(content::CZPFolder* folder);
    // Moves the selection's first index and the folder over to another list and shows it.
    void SwitchList(CThumbList* list);
    // The title a collection list goes by (empty for folder lists).
    static std::u16string CollectionTitle(int style);
    void RestoreSettings();
    void SaveSettings();
    // The folder the list shows, kept as the place the next start without a path opens.
    void SaveLastFolder();

    std::unique_ptr<CNCHorizontalSplitter> m_root;
    std::unique_ptr<CMySplitterWindow> m_side;
    std::unique_ptr<CNCHorizontalSplitter> m_header;
    std::unique_ptr<CNCHorizontalSplitter> m_strip;
    std::unique_ptr<CNCVerticalSplitter> m_info;
    std::unique_ptr<CThumbViewToolbar> m_toolbar;
    std::unique_ptr<CThumbViewToolWnd> m_toolWnd;
    std::unique_ptr<CThumbViewToolWndEvent> m_toolEvent;
    HWND m_leftPane { nullptr };
    HWND m_headerPane { nullptr };
    HHOOK m_mouseHook { nullptr };
    HCURSOR m_savedCursor { nullptr };
    int m_paneDrag { 0 };
    std::unique_ptr<CImageListWnd> m_host;
    CThumbList* m_list { nullptr };
    std::unique_ptr<IBrowserPanes> m_panes;
    std::unique_ptr<CZPFileChangeThumbEvent> m_fileChange;
    std::unique_ptr<CItemInfoView> m_infoView;
    skin::CSkinScrollWnd m_infoScroll;
    int m_listStyle { 32934 };
    int m_settingsRestored { 0 };
    int m_maximized { 0 };
    int m_leftPaneWidth { 222 };
    int m_thumbSize { 150 };
    bool m_listHooked { false };
    std::vector<int> m_contentCookies;
    // The folder index to focus once the list shows the folder of that path.
    std::u16string m_pendingPath;
    int m_pendingIndex { -1 };
    // Shared with the content manager's listener, which outlives no window: cleared at destroy.
    std::shared_ptr<CThumbnailWnd*> m_alive;
    // The content manager's listener of the current folder; 0 while none is added.
    uint64_t m_folderListener { 0 };
};

} // namespace viewer
