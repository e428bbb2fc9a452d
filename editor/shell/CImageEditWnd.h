#pragma once

// The photo-edit window: a canvas per open photo shown in the canvas area, the top toolbar with
// the photo's name and size, the image box at the left, the side bar at the right, the bottom
// strip with the zoom and the edit title toolbar below. Panels, tools and lists reach it only
// through its interfaces (UIInterfaceMgr); previews run on its effect queue.

#include "CEditToolWnd.h"
#include "CImageBoxWnd.h"
#include "CImageEditBottomToolbar.h"
#include "CImageEditToolbar.h"
#include "CImageEditTopToolbar.h"
#include "CLayoutBottomToolbar.h"
#include "CanvasWindow.h"
#include "CollageInterfaces.h"
#include "CutPanelControllers.h"
#include "EditorMenus.h"
#include "EffectQueue.h"
#include "FigureInterfaces.h"
#include "IImageEditWindow.h"
#include "ImageEditInterfaces.h"
#include "UIInterfaceMgr.h"
#include "atlwin.h"
#include "workspace/IWorkspaceListener.h"

#include <functional>
#include <set>
#include <span>
#include <memory>
#include <vector>

namespace editor {

class CBaseEffectFunction;
class CStateEffectFunction;
class IWorkspaceAction;

class CImageEditWnd : public CWindowImpl<CImageEditWnd>,
                      public IImageEditWindow,
                      public IImageRotate,
                      public IImageHue,
                      public IImageSharpness,
                      public IImageHistory,
                      public IImageEffectFilter,
                      public IImageFrame,
                      public ISticker,
                      public IWorkspaceListener,
                      public IImageResize,
                      public IRemoveRedEye,
                      public IToolLayerController,
                      public ICutUiToWorkspaceEvent,
                      public IFigure,
                      public ISigning,
                      public ILayout,
                      public IEditToolWnd,
                      public ILayoutReSize,
                      public IWorkspaceServices {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorImageEdit", 0, COLOR_WINDOW)

    static constexpr int kTopToolbarBottom = 34;
    static constexpr int kSideBarWidth = 250;
    static constexpr int kImageBoxWidth = 106;
    static constexpr int kTitleToolbarHeight = 61;
    static constexpr int kBottomStripTop = 95; // above the bottom edge
    // The zoom sliders: wParam the position 0 to 100.
    static constexpr UINT kZoomSliderMoving = 4024;
    static constexpr UINT kZoomSliderReleased = 4025;
    // A preview finished on the effect queue's worker.
    static constexpr UINT kPreviewDone = WM_APP + 0x1E0;
    static constexpr int kDefaultLayoutSize = 600;
    // While a preview is computed its canvas shows the progress box, read this often.
    static constexpr UINT_PTR kPreviewProgressTimer = 0x1E1;
    static constexpr UINT kPreviewProgressMs = 100;

    BEGIN_MSG_MAP(CImageEditWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(kZoomSliderMoving, OnZoomSlider)
    MESSAGE_HANDLER(kZoomSliderReleased, OnZoomSlider)
    MESSAGE_HANDLER(skin::WM_SKINSLIDER_CHANGING, OnZoomSlider)
    MESSAGE_HANDLER(skin::WM_SKINSLIDER_CHANGED, OnZoomSlider)
    MESSAGE_HANDLER(kPreviewDone, OnPreviewDone)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    CImageEditWnd();
    ~CImageEditWnd() override;

    // How the window asks the user (a message box by default; tests answer themselves).
    using AskUser = std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)>;
    void SetAsk(AskUser ask) { m_ask = std::move(ask); }
    // Where the canvas menu's click statistics go (the account part's sender when empty).
    void SetClickSender(std::function<void(int kind, int index)> send) { m_sendClick = std::move(send); }

    // IImageEditWindow
    void AddListener(IImageEditWindowListener* listener) override;
    void RemoveListener(IImageEditWindowListener* listener) override;
    void OpenCollageFromSendList() override;
    bool LoadPhoto(const std::u16string& path) override;
    void ZoomActualSize() override;
    void ZoomFitWindow() override;
    void ZoomFitWidth() override;
    void ZoomFitHeight() override;
    void RefitImage() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void SetZoom(int percent) override;
    void CopyToClipboard() override;
    void ClosePhotos(const std::vector<std::u16string>& paths) override;
    std::u16string GetPhotoPath() override;
    // The shown photo lies in the cloud drive's local cache (what cannot be copied or set out).
    bool IsCloudDrivePhoto();
    void SetViewMode(int mode) override;
    int GetViewMode() const override { return m_viewMode; }
    CWorkspace* GetWorkspace() override;
    CWorkspace* FindWorkspace(const std::u16string& path) override;
    ObjectManager::CHistoryAllManager* GetHistoryManager() override;
    bool IsModified() const override;
    bool IsShownModified() const override;
    void MarkSaved() override;
    std::unique_ptr<CSurface> EditedPicture(const std::u16string& path, std::u16string& file) override;
    void MarkFileSaved(const std::u16string& file) override;
    std::vector<std::u16string> GetUnsavedFiles() const override;

    // The Ctrl keys of the edit window (the main window hands WM_KEYDOWN here); true when taken.
    // Ctrl+S and Ctrl+Shift+S are the main window's accelerator's.
    bool OnEditKeyDown(UINT key, bool ctrl, bool shift);

    // An edit on the shown canvas with the flags (record, redraw true); false without a canvas.
    bool RunAction(IWorkspaceAction& action, bool record = true);
    // Previews: queued; the newest replaces a waiting one and cancels the running one.
    void QueueAction(std::unique_ptr<IWorkspaceAction> action);
    void QueueEffect(std::shared_ptr<CStateEffectFunction> effect);
    EffectQueue& Queue() { return m_queue; }
    // The preview timer's step: the computed preview's percent on its canvas's progress box, or
    // the box hidden once no preview is computed (finished, cancelled or replaced).
    void ShowPreviewProgress();
    // The canvas menu's command: zoom and copy here, the rest as edit commands.
    void OnWorkspaceMenuCommand(UINT command);
    // The canvas's right click: the photo's menu, or on a collage its background's or the
    // clicked cell's menu.
    void ShowCanvasMenu(POINT screen);
    // The collage menus' commands; `canvasPoint` is where the menu was opened.
    void OnLayoutMenuCommand(UINT command, POINT canvasPoint);
    // How menus are shown (the editor's popup menu by default): the chosen command or 0.
    using MenuChooser = std::function<UINT(std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT screen)>;
    void SetMenuChooser(MenuChooser chooser) { m_chooseMenu = std::move(chooser); }
    // Commits a preview that finished (the queue's message does this too). True when it was
    // its shown-size picture and the job went back to the queue for the full size.
    bool CommitFinishedPreviews();

    // IImageRotate, IImageHue, IImageSharpness
    void PreviewRotate(const std::vector<RotationStep>& steps) override;
    void ApplyRotate() override;
    void CancelRotate() override { CancelPreview(); }
    void PreviewHue(const std::vector<HueStep>& steps) override;
    void ApplyHue() override { ApplyPreview(); }
    void CancelHue() override { CancelPreview(); }
    void PreviewSharpen(int value) override;
    void ApplySharpen() override { ApplyPreview(); }
    void CancelSharpen() override { CancelPreview(); }
    // IImageHistory
    void Undo() override;
    void Redo() override;
    void RestoreOriginal() override;
    void SaveCurrent() override;
    // IImageEffectFilter
    void PreviewPencilSketch(int value) override;
    void PreviewMosaic(int value) override;
    void PreviewNoise(int value) override;
    void PreviewWarm(int value) override;
    void PreviewSoftFocus(int value) override;
    void PreviewEmphasis(int value) override;
    void PreviewZoomBlur(int value) override;
    void PreviewPoster(int value) override;
    void PreviewLomo(int value) override;
    void PreviewGreyScale(int value) override;
    void PreviewSepia() override;
    void PreviewInvert() override;
    void ApplyFilter() override { ApplyPreview(); }
    void CancelFilter() override { CancelPreview(); }
    void PreviewCameraPreset(int effectId) override;
    // IImageFrame
    void PreviewFrame(const FrameItem& item) override;
    void ApplyFrame(const FrameItem& item) override;
    void CancelFrame() override;
    // ISticker
    void AddSticker(const std::u16string& path) override;
    void ReplaceSticker(const std::u16string& path) override;
    void ApplySticker() override;
    void CancelSticker() override { ClearTools(); }
    // IImageResize
    void ResizeTo(SIZE size, uint32_t preset) override;
    void ResizeByPercent(int percent) override;
    SIZE GetImageSize() override;
    SIZE KeepAspect(int width, int height, bool widthFromHeight) override;
    // IRemoveRedEye
    void StartRedEyeTool(int radius) override;
    void StopRedEyeTool() override;
    void SetRedEyeRadius(int radius) override;
    void ApplyRedEye() override;
    void PreviewRedEye() override;
    void CancelRedEye() override { CancelPreview(); }
    // IToolLayerController
    void ClearTools() override;
    // ICutUiToWorkspaceEvent
    void SetCropPercent(CCutProperty& property, int percent) override;
    void SetCropRatio(CCutProperty& property) override;
    void SetCropSize(CCutProperty& property) override;
    void SetCropWidth(CCutProperty& property) override;
    void SetCropHeight(CCutProperty& property) override;
    void ApplyCrop(CCutProperty& property) override;
    // IFigure (the text setters are shared with ISigning by name; each interface has its own
    // below through the Figure/Signing helpers)
    void AddFigure(const FigureDescription& description) override;
    bool IsFigureToolCurrent() override;
    void EditFigure(const FigureDescription& description) override;
    void SetOutlineOn(bool on) override;
    void SetFillOn(bool on) override;
    void SetFillColor(COLORREF colour) override;
    void SetOutlineColor(COLORREF colour) override;
    void SetLineWidth(float width) override;
    void SetOpacity(int percent) override;
    void ApplyFigure() override;
    void CancelFigure() override { ClearTools(); }
    // Shared by IFigure and ISigning: the figure tool when one is current, else the signature.
    void SetBold(bool on) override;
    void SetUnderline(bool on) override;
    void SetItalic(bool on) override;
    void SetStrikeout(bool on) override;
    void SetTextColor(COLORREF colour) override;
    void SetFontSize(int size) override;
    void SetFontFace(const std::u16string& face) override;
    // ISigning
    void AddSignature(int kind, std::shared_ptr<SignatureData> data) override;
    void ApplySignature(int kind, int placement) override;
    void CancelSignature() override { ClearTools(); }
    void SetPlacement(int preset) override;
    virtual bool HasSigningTool();
    // ILayout
    void OpenLayout(const std::vector<std::u16string>& paths) override { OpenCollage(paths); }
    void SetCellLineValue(int value) override;
    void SetBackgroundColor(COLORREF colour) override;
    void SetBackgroundSkin(const std::u16string& imageName) override;
    void SetCellLineWidth(int width) override;
    void SetCellLineFlag(bool on) override;
    void SetCellLineColor(COLORREF colour) override;
    void ApplyTemplate(const std::u16string& templatePath) override;
    void ClearCells() override;
    void PutPhoto(const std::u16string& path) override;
    void FillCells(const std::vector<std::u16string>& paths) override;
    void RotateSelectedCell(int direction) override;
    void SetSelectedCellValue(int value) override;
    void ClearCellAt(POINT clientPoint) override;
    void RemovePhoto(const std::u16string& path) override;
    bool IsSelectedCellEmpty() override;
    int GetFilledCellCount() override;
    void ExcludeSelectedPhoto() override;
    void ApplyLayout() override;
    bool IsLayoutModified() override;
    // IEditToolWnd
    void SetCollageMode(int on) override;
    int GetToolMode() override { return m_toolMode; }
    void OpenCollage(const std::vector<std::u16string>& paths) override;
    // ILayoutReSize
    SIZE GetLayoutSize() override { return GetImageSize(); }
    SIZE GetDefaultLayoutSize() override { return { kDefaultLayoutSize, kDefaultLayoutSize }; }
    void ResizeLayout(std::shared_ptr<CResizeLayoutProperty> property) override;

    CanvasWindow& Canvas() { return m_canvas; }
    CImageBoxWnd& ImageBox() { return m_imageBox; }
    CEditToolWndMgr& ToolColumn() { return m_tools; }
    CImageEditBottomToolbar& BottomBar() { return m_bottom; }
    CLayoutBottomToolbar& LayoutBottomBar() { return m_layoutBottom; }
    CImageEditToolbar& TitleBar() { return m_title; }
    CImageEditTopToolbar& TopBar() { return m_top; }
    // The side bar (null until made).
    CEditToolWnd* SideBar() { return m_tools.GetEditToolWnd(); }
    CCutUiToWorkspaceControler& CutController() { return m_cutUi; }
    CWorkspaceToCutUiControler& CutFeedback() { return m_cutFeedback; }
    // The parts registered with UIInterfaceMgr.
    UIInterfaceMgr::EditWindowParts Parts();

    // The parts' places in client coordinates.
    struct Places {
        RECT topToolbar, imageBox, canvas, bottomStrip, sideBar, titleToolbar;
    };
    Places Layout() const;

    // IWorkspaceListener
    void OnZoomChanged(int zoomPercent, int fitMode) override;
    void OnCanvasChanged() override;
    void OnHistoryChanged(int count, bool canUndo, bool canRedo) override;
    // IWorkspaceServices: local photos only until the cloud drive is in.
    void SetEditState(const std::u16string& path, int state) override;
    bool IsInCacheFolder(const std::u16string&) override { return false; }
    std::u16string ThumbPathToOrgPath(const std::u16string& path) override { return path; }
    void SetResizeTarget(int width, int height) override;
    void ClearResizeTarget() override;
    // The collage's save dialog (the save form, over the active window) and the saved file's
    // way into the edit set.
    bool ShowCollageSaveDialog(
        const std::u16string& proposed, const std::u16string& filter, int& filterIndex, std::u16string& chosen) override;
    void AddEditFiles(const std::vector<std::u16string>& paths) override;

private:
    struct OpenPhoto {
        std::shared_ptr<CWorkspace> workspace;
        int savedPosition { 0 };
        // The file as opened; a collage canvas has none.
        ImageFileInfo file;
        bool collage { false };
    };

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    // What the children leave uncovered belongs to the main window.
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnZoomSlider(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPreviewDone(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);

    void MoveChildren();
    void Show(size_t index);
    void ShowNothing();
    void HideCurrentPixels();
    void MarkSaved(OpenPhoto& photo);
    // The top bar's information of the shown canvas.
    void ShowImageInfo();
    void RepaintBars();
    void RefreshHistoryButtons();
    void UpdateZoomDisplay();
    OpenPhoto* Current();
    const OpenPhoto* Current() const;
    // The canvas the zoom operations act on: the original view in view mode 1.
    CWorkspace* ZoomTarget();
    void ApplyPreview();
    void CancelPreview();
    void ReportImageSize();
    void QueuePreview(std::shared_ptr<CStateEffectFunction> effect);
    // Cancels every preview and takes a shown-size picture off the shown canvas.
    void DropPreviews();
    void QueueFilter(int effectId, const int* value);
    void RunFigureEdit(IWorkspaceAction& action);
    void RunSigningEdit(int kind, int number, const std::u16string& text);
    ILayoutTool* CurrentLayoutTool();
    void LayoutChanged();
    void CreateLayoutCanvas(const std::vector<std::u16string>& paths);
    void Tell(const std::function<void(IImageEditWindowListener&)>& notify);
    void SendClick(int kind, int index);

    CanvasWindow m_canvas;
    CImageBoxWnd m_imageBox;
    CEditToolWndMgr m_tools;
    CImageEditBottomToolbar m_bottom;
    CLayoutBottomToolbar m_layoutBottom;
    CImageEditToolbar m_title;
    CImageEditTopToolbar m_top;
    std::vector<OpenPhoto> m_photos;
    size_t m_current { SIZE_MAX };
    std::unique_ptr<CWorkspace> m_original;
    std::vector<IImageEditWindowListener*> m_listeners;
    ISigningTool* m_signingTool { nullptr };
    CCutUiToWorkspaceControler m_cutUi;
    CWorkspaceToCutUiControler m_cutFeedback;
    int m_viewMode { kViewEdited };
    int m_toolMode { kEditMode };
    bool m_layoutChanged { true };
    AskUser m_ask;
    std::function<void(int, int)> m_sendClick;
    MenuChooser m_chooseMenu;
    EffectQueue m_queue;
    // The canvas whose progress box shows a preview's percent.
    std::weak_ptr<CWorkspace> m_progressCanvas;
};

} // namespace editor
