#pragma once

// The photo-basket screen (main-area window 0): the basket list with its top toolbar (whole
// basket or photos being edited) and bottom toolbar (add, exclude, the selection's
// information) above the edit toolbar (thumbnail size, edit, collage, upload progress).

#include "lists/basket/CEditThumbList.h"
#include "lists/basket/UploadProgressRelay.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "lists/sync/CThumbListSyncMgr.h"

#include "PlugInWindows.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "scroll/CSkinScrollWnd.h"
#include "slider/CSkinSlider.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editorlists {

// Where the bottom toolbar draws the selection's two texts (widths measured by the caller).
struct InfoPlacement {
    RECT first {};
    RECT second {};
};
// `infoStart` is where the information begins, `available` the width it may take, `dividerWidth`
// the divider picture's; the texts are `w1` × `h1` and `w2` × `h2`.
InfoPlacement PlaceSelectionInfo(int infoStart, int available, int dividerWidth, int w1, int h1, int w2, int h2);

class CImageListTopToolbar : public CWindowImpl<CImageListTopToolbar>, public IThumbListSyncListener {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorBasketTop", 0, COLOR_WINDOW)
    static constexpr int kHeight = 33;
    static constexpr int kModeButton = 347;

    BEGIN_MSG_MAP(CImageListTopToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    explicit CImageListTopToolbar(CThumbListSyncMgr& sync) : m_sync(sync) { }
    void ShowMode(int mode);
    void OnModeChanged(int mode) override { ShowMode(mode); }
    HWND GetModeButton() const { return m_mode.m_hWnd; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);

    CThumbListSyncMgr& m_sync;
    skin::CImageButton m_mode;
    // The mode button's bold face.
    HFONT m_font { nullptr };
};

class CImageListBottomToolbar : public CWindowImpl<CImageListBottomToolbar>, public editor::IEditListFileChangeListener {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorBasketBottom", 0, COLOR_WINDOW)
    static constexpr int kHeight = 33;
    static constexpr int kAddButton = 356;
    static constexpr int kExcludeButton = 357;
    static constexpr int kBatchButton = 358;
    static constexpr int kRemoveSelected = 32815; // "선택 사진 비우기"
    static constexpr int kRemoveAll = 32816; // "전체 사진 비우기"

    using ChooseFiles = std::function<std::vector<std::u16string>(HWND owner, const std::u16string& filter)>;
    using ShowNotice = std::function<void(HWND owner, const std::u16string& text, const std::u16string& caption)>;
    // Runs the change-all dialog over the selected photos.
    using RunBatch = std::function<void(HWND owner, const std::vector<std::u16string>& paths)>;

    BEGIN_MSG_MAP(CImageListBottomToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    CImageListBottomToolbar(CThumbListSyncMgr& sync, CEditThumbList& list) : m_sync(sync), m_list(list) { }
    // The open-file dialog and the refusal notice; the platform's when not set.
    void SetChooseFiles(ChooseFiles choose) { m_choose = std::move(choose); }
    void SetShowNotice(ShowNotice notice) { m_notice = std::move(notice); }
    // The change-all dialog's run; the editor's dialog when not set.
    void SetBatchRunner(RunBatch run) { m_runBatch = std::move(run); }

    void OnFileChanged(const std::u16string& path, int width, int height, unsigned sizeLow, unsigned sizeHigh,
        int bitsPerPixel, int count) override;
    // The add button's action.
    void AddPhotos();
    const std::u16string& ShownName() const { return m_name; }
    int ShownCount() const { return m_count; }
    // The 8-point face of the selection's texts.
    HFONT GetFont() const { return m_font; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    // The ground and, with a file named, the selection's two texts.
    void DrawInformation(HDC dc, const RECT& client);

    CThumbListSyncMgr& m_sync;
    CEditThumbList& m_list;
    skin::CImageButton m_add;
    skin::CImageButton m_exclude;
    skin::CImageButton m_batch;
    ChooseFiles m_choose;
    ShowNotice m_notice;
    RunBatch m_runBatch;
    std::u16string m_name;
    int m_width { 0 };
    int m_height { 0 };
    uint64_t m_bytes { 0 };
    int m_bits { 0 };
    int m_count { 0 };
    int m_infoStart { 0 };
    HFONT m_font { nullptr };
};

class CImageListEditToolbar : public CWindowImpl<CImageListEditToolbar>, public editor::IEidtThumbListListener {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorBasketEdit", 0, COLOR_WINDOW)
    static constexpr int kHeight = 61;
    static constexpr int kViewerButton = 355;
    static constexpr int kShrinkButton = 342;
    static constexpr int kEnlargeButton = 343;
    static constexpr int kEditButton = 346;
    static constexpr int kCollageButton = 362;
    static constexpr UINT kSliderMoved = 4024;

    BEGIN_MSG_MAP(CImageListEditToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(kSliderMoved, OnSliderMoved)
    MESSAGE_HANDLER(skin::WM_SKINSLIDER_CHANGED, OnSliderMoved)
    MESSAGE_HANDLER(skin::WM_SKINSLIDER_CHANGING, OnSliderMoved)
    END_MSG_MAP()

    explicit CImageListEditToolbar(CEditThumbList& list) : m_list(list) { }
    // Runs an action of the basket (edit the selection, show the viewer, make a collage).
    void SetCommandSink(std::function<void(int)> sink) { m_sink = std::move(sink); }

    void SetThumbSize(int size);
    int GetThumbSize() const { return m_size; }
    void StepThumbSizeUp();
    void StepThumbSizeDown();
    void ShowUploadProgress(int percent, const std::u16string& name);
    int GetUploadProgress() const { return m_progress; }
    const std::u16string& GetUploadName() const { return m_uploadName; }
    // The 8-point face of the upload panel's text.
    HFONT GetFont() const { return m_font; }

    void OnZoomWheel(int up) override { up ? StepThumbSizeUp() : StepThumbSizeDown(); }
    void OnSelectionChanged(int hasSelection, int) override;

    static constexpr int kUploadPanelWidth = 235;
    // The size grip keeps this far from the bottom right corner.
    static constexpr int kGripMargin = 3;

private:
    // The ground under the buttons: caps and middle, the separator, the size grip while the main
    // window is not maximized.
    void DrawGround(HDC dc, const RECT& client);
    // The upload panel, centred above the bottom: its ground, the file's name, the track and as
    // much of it filled as was sent.
    void DrawUploadPanel(HDC dc, const RECT& client);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSliderMoved(UINT, WPARAM, LPARAM, BOOL&);

    CEditThumbList& m_list;
    std::function<void(int)> m_sink;
    skin::CImageButton m_viewer;
    skin::CImageButton m_shrink;
    skin::CImageButton m_enlarge;
    skin::CImageButton m_edit;
    skin::CImageButton m_collage;
    skin::CSkinSlider m_slider;
    int m_size { 150 };
    int m_progress { -1 };
    std::u16string m_uploadName;
    HFONT m_font { nullptr };
    bool m_mainNotMaximized { true };
};

// The basket list window: top toolbar, the list in its skinned scroll bars, bottom toolbar.
class CImageListWnd : public CWindowImpl<CImageListWnd> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorBasketList", 0, COLOR_WINDOW)

    BEGIN_MSG_MAP(CImageListWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    END_MSG_MAP()

    explicit CImageListWnd(CThumbListSyncMgr& sync);
    CEditThumbList& GetThumbList() { return m_list; }
    CImageListBottomToolbar& GetBottomToolbar() { return m_bottom; }
    CImageListTopToolbar& GetTopToolbar() { return m_top; }
    editor::IBaseThumbList* GetBaseThumbList() { return m_list.m_hWnd ? &m_list : nullptr; }
    editor::IEditThumbList* GetEditThumbList() { return m_list.m_hWnd ? &m_list : nullptr; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }

    CThumbListSyncMgr& m_sync;
    CEditThumbList m_list;
    CImageListTopToolbar m_top;
    CImageListBottomToolbar m_bottom;
    skin::CSkinScrollWnd m_scroll;
};

// The screen. It lies over the photo-edit window in the main window and shows itself while it
// is the main area's screen.
class CImageListEditWnd : public CWindowImpl<CImageListEditWnd>,
                          public editor::IBasketWindow,
                          public cloud::IFileTransferSendListener {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorBasket", 0, COLOR_WINDOW)

    BEGIN_MSG_MAP(CImageListEditWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(UploadProgressRelay::kReportsWaitingMessage, OnUploadReports)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    END_MSG_MAP()

    explicit CImageListEditWnd(CThumbListSyncMgr& sync);
    ~CImageListEditWnd() override;

    // IBasketWindow
    HWND Create(HWND parent, const RECT& rect, DWORD style) override;
    HWND GetHwnd() const override { return m_hWnd; }
    editor::IBaseThumbList* GetBaseThumbList() override { return m_listWnd.GetBaseThumbList(); }
    editor::IEditThumbList* GetEditThumbList() override { return m_listWnd.GetEditThumbList(); }

    // The screen while its window exists (one main window per process), else null.
    static CImageListEditWnd* Current();

    CImageListWnd& GetImageListWnd() { return m_listWnd; }
    CImageListEditToolbar& GetEditToolbar() { return m_toolbar; }
    // The screen's side bar, when the program gave one (UIInterfaceMgr's basket side bar factory).
    HWND GetEditToolWnd() const { return m_sideBar ? m_sideBar->GetHwnd() : nullptr; }

    // Makes the basket (0) or the photo-edit window (1) the main area's screen.
    void ShowArea(int id);
    // The basket's actions: 32776 edit the selected photos, 346 the edit button (the edit window to its
    // tools, then 32776 with a selection), 355 the viewer, 362 a collage.
    void RunCommand(int id);

    // A cloud upload's report: the edit toolbar's panel shows the file's name and percentage,
    // and goes once the upload ended. While the window lives, the editor's uploads reach it
    // through UploadProgressRelay::Instance().
    void OnTransferProgress(int32_t state, std::u16string path, int64_t total, int64_t transferred) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnUploadReports(UINT, WPARAM, LPARAM, BOOL&);

    CThumbListSyncMgr& m_sync;
    CImageListWnd m_listWnd;
    CImageListEditToolbar m_toolbar;
    std::unique_ptr<editor::IBasketSideBar> m_sideBar;
};

} // namespace editorlists
