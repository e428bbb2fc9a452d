#pragma once

// The editor's canvas: one open photo (or collage) with its layers, the working copy previews
// start from, its undo history, its zoom and scroll state and the mapping of input to them.
//
// This is the canvas's model; the editor program's window forwards its size, paint and input
// messages to it and draws the back buffer it composes. Everything here runs on the canvas's
// (UI) thread except the CEffectHandler calls of a synchronous effect run.

#include "Effect/CBaseEffectFunction.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "workspace/CBitmapLayer.h"
#include "workspace/CHistoryStore.h"
#include "workspace/CScaleFactor.h"
#include "workspace/IWorkspaceListener.h"
#include "workspace/ToolShapes.h"

#include <gdiplus.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace editor {

class IWorkspaceAction;

class CWorkspace : public CEffectHandler, public ObjectManager::IHistoryAllManagerListener {
public:
    using LayerRef = std::pair<int, CBitmapLayer*>;

    // Fit modes.
    static constexpr int kFitWindow = 0;
    static constexpr int kFitWidth = 1;
    static constexpr int kFitHeight = 2;
    static constexpr int kActualSize = 3;
    static constexpr int kFreeZoom = 4;
    // Progress styles.
    static constexpr int kProgressEffect = 0;
    static constexpr int kProgressUpload = 1;
    static constexpr int kProgressDownload = 2;
    static constexpr uint32_t kRepaintIntervalMs = 200;

    // An empty canvas with its own history store.
    explicit CWorkspace(std::unique_ptr<CHistoryStore> store = std::make_unique<CHistoryStore>());
    // A collage canvas of the given size (transparent), in layout mode; no history record.
    CWorkspace(std::unique_ptr<CHistoryStore> store, std::vector<std::u16string> photoPaths, int width, int height);
    ~CWorkspace() override;
    CWorkspace(const CWorkspace&) = delete;
    CWorkspace& operator=(const CWorkspace&) = delete;

    // Loading. False without change when the same file is shown; false (canvas reset and
    // empty) when it cannot be decoded or its first record cannot be written.
    bool LoadFile(const std::u16string& path, bool keepSource = false);
    // Shows an image decoded elsewhere as the photo at `path`, with it as record 0.
    bool OpenImage(const std::u16string& path, std::unique_ptr<CSurface> image, bool keepSource = false);
    bool IsSameFile(const std::u16string& path) const;
    // A photo opened from the cloud drive's thumbnail cache is replaced by its original, read
    // from the original cache when it is current there, else downloaded (`path`: the file
    // path when null). Nothing happens for other photos or while signed out.
    void FetchOriginal(const std::u16string* path = nullptr);
    // Progress and end of the original's download (progress style 2) or of an upload (style 1).
    void OnTransferEvent(const TransferEvent& event);
    std::u16string GetSourcePath() const;
    std::u16string GetFilePath() const { return m_sourcePath; }
    int GetSourceKind() const { return m_sourceKind; }

    // Layers.
    LayerRef GetCurrentLayer() const { return { m_currentIndex, m_current }; }
    LayerRef SetCurrentLayer(int index, CBitmapLayer* layer, bool recentre);
    bool ReplaceLayer(int index, std::unique_ptr<CBitmapLayer> layer, const bool* redraw);
    LayerRef GetWorkingLayer();
    bool HasWorkingLayer() const { return m_working != nullptr; }
    void DiscardWorkingLayer();
    // Gives the working copy away (its surface is about to be changed in place).
    std::unique_ptr<CBitmapLayer> TakeWorkingLayer();
    // After a recorded step that failed on the working copy itself: the working copy again, read
    // from the newest record (the picture the previews start from).
    void RebuildWorkingLayer();
    // Changes whenever the working copy is made, given away or dropped: a preview computed from
    // an older one is stale.
    uint64_t GetWorkingGeneration() const { return m_workingGeneration; }
    const std::vector<std::unique_ptr<CBitmapLayer>>& GetLayers() const { return m_layers; }
    // A preview computed on the shown size, drawn stretched over the whole image in place of the
    // working layer until a layer or the working copy changes.
    void ShowPreviewPicture(std::unique_ptr<CSurface> picture) { m_previewPicture = std::move(picture); }
    void DropPreviewPicture() { m_previewPicture.reset(); }
    const CSurface* GetPreviewPicture() const { return m_previewPicture.get(); }
    CSurface* GetFirstLayerSurface() const;
    void ClearLayers();
    bool RestoreFromLastMemento();
    // Puts a record's image in place of every layer. False, with nothing changed and the
    // listeners told, when the image cannot be read; true for records without an image.
    bool RestoreFromRecord(const HistoryPtr& record);
    // The visible layers blended onto a zero-filled surface, then the tool shapes drawn on it
    // (the current one last); null when it cannot be made.
    std::unique_ptr<CSurface> CreateCanvasSurface() const;
    void SetModified(bool recompose);
    void FreezePainting() { m_frozen = true; }
    void ThawPainting() { m_frozen = false; }
    // Hands a new canvas size to the current collage tool, when the current shape is one.
    void ResizeLayout(SIZE size);

    // Tool shapes: the canvas owns those on it; the last added is current. Without a tool
    // factory from the program no shape is made.
    void SetToolFactory(IToolFactory* factory) { m_toolFactory = factory; }
    IToolFactory* GetToolFactory() const { return m_toolFactory; }
    // The list is the z-order (first at the bottom). Adding puts a shape on top and makes it
    // current; the current shape is the selected (activated) one.
    void AddToolShape(std::unique_ptr<IToolShape> tool);
    // Makes a held shape current (null: none); a shape the canvas does not hold is ignored.
    void SetCurrentTool(IToolShape* tool);
    IToolShape* GetCurrentTool() const { return m_tool; }
    // Whether the canvas still holds that shape (it may have dropped it).
    bool HasToolShape(const IToolShape* tool) const;
    int GetToolCount() const { return int(m_tools.size()); }
    const std::vector<std::unique_ptr<IToolShape>>& GetToolShapes() const { return m_tools; }
    // Deletes a held shape; when it was current, the one below it becomes current.
    void RemoveToolShape(IToolShape* tool);
    void ClearToolShapes();
    // The canvas window's close button of the current sticker (client coordinates).
    void ShowCloseButton(bool shown) { m_closeShown = shown; }
    void MoveCloseButton(const RECT& rect) { m_closeRect = rect; }
    bool IsCloseButtonShown() const { return m_closeShown; }
    RECT GetCloseButtonRect() const { return m_closeRect; }

    // History and actions.
    void RunAction(IWorkspaceAction& action, const bool* recordHistory, const bool* redraw);
    int PushHistory(const std::shared_ptr<CBaseEffectFunction>& function, const bool* recordHistory, const bool* redraw);
    void AddHistory(const HistoryPtr& record) { m_store->AddHistory(record); }
    ObjectManager::CHistoryAllManager* GetHistoryManager() { return m_store ? &m_store->GetAllManager() : nullptr; }
    ObjectManager::CHistoryMgr* GetRecordHistory() { return m_store ? &m_store->GetHistoryMgr() : nullptr; }
    ObjectManager::CFunctionHistoryMgr* GetFunctionHistory()
    {
        return m_store ? &m_store->GetFunctionHistoryMgr() : nullptr;
    }
    CHistoryStore::RecordList GetNewestHistory() { return m_store ? m_store->GetNewestHistory() : CHistoryStore::RecordList {}; }

    // Events.
    void AddListener(IWorkspaceListener* listener);
    void RemoveListener(IWorkspaceListener* listener);
    void SetServices(IWorkspaceServices* services) { m_services = services; }
    IWorkspaceServices* GetServices() const { return m_services; }
    // The photo list's edited mark for this canvas's photo (through the services, when any).
    void MarkEdited(int state);
    void SetCancelEffect(bool value);
    bool IsCancelEffect() const;
    void SetProgress(int percent);
    int GetProgress() const { return m_progress; }
    int GetProgressStyle() const { return m_progressStyle; }
    void SetUploadProgressStyle() { m_progressStyle = kProgressUpload; }
    // The repaint request the window turns into InvalidateRect and UpdateWindow.
    void SetInvalidateHandler(std::function<void()> handler) { m_invalidate = std::move(handler); }
    // Where progress repaints take the time from (GetTickCount by default).
    void SetTickSource(std::function<uint32_t()> ticks) { m_ticks = std::move(ticks); }
    bool NeedsRecompose() const { return m_recompose; }

    // CEffectHandler: called on the thread that runs an effect synchronously.
    void OnEffectProgress(CBaseEffectFunction* function, int percent, bool* cancel) override;
    void OnEffectFinish(CBaseEffectFunction* function, const HistoryPtr& record) override;
    // IHistoryAllManagerListener.
    bool OnHistoryChanged(const HistoryPtr& record) override;
    void OnHistoryStateChanged(int count, bool canUndo, bool canRedo) override;

    // Collage mode.
    bool IsLayoutMode() const { return m_layoutMode; }
    std::u16string GetLayoutTemplatePath() const;
    const std::vector<std::u16string>& GetCollagePhotoPaths() const { return m_collagePaths; }

    // View: placement, zoom and scrolling. The client size stands in for the window's.
    void SetClientSize(int width, int height);
    SIZE GetClientSize() const { return m_client; }
    SIZE GetImageSize() const;
    SIZE GetScaledImageSize() const;
    POINT GetImageOrigin() const;
    POINT GetScrollPosition() const { return m_scroll; }
    const CScaleFactor& GetScale() const { return m_scale; }
    CScaleFactor GetMaxScale() const;
    void SetScale(const CScaleFactor& ratio);
    int SetFitMode(int mode);
    int GetFitMode() const { return m_fitMode; }
    void FitToWindow();
    void FitWidthOrHeight(int mode);
    void ZoomActualSize();
    void ZoomIn();
    void ZoomOut();
    void SetZoom(double ratio);
    void SetZoomPercent(double percent) { SetZoom(percent / 100.0); }
    int GetZoomPercent() const { return m_scale.GetPercent(); }
    void ScrollToCenter(POINT imagePoint, bool updateBars);
    void ScrollToImagePoint(POINT imagePoint, bool updateBars);
    void SetScrollPos(SIZE scaledSize, POINT position, bool updateBars);
    void UpdateScrollBars();
    RECT GetVisibleImageRect();
    POINT GetVisibleCenter();
    RECT ClientToImageRect(const RECT& client) const;
    POINT ImageToScreenPoint(POINT p) const { return m_scale.ScalePoint(p); }
    POINT ScreenToImagePoint(POINT p) const { return m_scale.UnscalePoint(p); }
    SIZE ImageToScreenSize(SIZE s) const;
    SIZE ScreenToImageSize(SIZE s) const;
    // Rectangles: the corner as a point (truncated), the size as a size (rounded up).
    RECT ImageToScreenRect(const RECT& r) const;
    RECT ScreenToImageRect(const RECT& r) const;
    // Exact conversions for the drawing tools, which place shapes between pixels.
    Gdiplus::PointF ImageToScreenPointF(const Gdiplus::PointF& p) const;
    Gdiplus::PointF ScreenToImagePointF(const Gdiplus::PointF& p) const;
    Gdiplus::SizeF ImageToScreenSizeF(const Gdiplus::SizeF& s) const;
    Gdiplus::SizeF ScreenToImageSizeF(const Gdiplus::SizeF& s) const;
    Gdiplus::RectF ImageToScreenRectF(const Gdiplus::RectF& r) const;
    Gdiplus::RectF ScreenToImageRectF(const Gdiplus::RectF& r) const;
    // The scroll position, negatives as 0, and the client area moved by the scroll position.
    POINT GetScrollOffset() const;
    RECT GetScrolledClientRect() const;
    POINT GetVisibleTopLeft();

    // Scroll bar state per axis, as the window's bars show it.
    struct ScrollBar {
        int nMin { 0 };
        int nMax { 0 };
        int nPage { 0 };
        int nPos { 0 };
    };
    const ScrollBar& GetScrollBar(bool vertical) const { return vertical ? m_vbar : m_hbar; }

    // Drawing: composes the layers into the back buffer (client-sized) when needed and returns
    // it; null without a client area.
    CSurface* Compose();
    void RenderLayers(CSurface& backBuffer);

    // Input, as the window receives it. True when handled.
    void OnScroll(bool vertical, int request, int thumbPosition);
    bool OnKeyDown(UINT key);
    void OnMouseWheel(int delta, bool control);
    void OnLButtonDown(POINT client);
    void OnMouseMove(POINT client, bool leftButton);
    void OnLButtonUp();
    void OnLButtonDblClk(bool control);
    // The image point the cursor is over (for the top toolbar's position read-out).
    POINT CursorImagePoint(POINT client) const;

private:
    void ResetState();
    void OnCurrentLayerChanged(int index, bool recentre);
    void RecreateCanvas();
    void NotifyCanvasChanged();
    void NotifyZoomChanged();
    uint32_t Ticks() const;
    void DrawFrameLines(CSurface& backBuffer);

    std::unique_ptr<CHistoryStore> m_store;
    std::u16string m_filePath;
    std::u16string m_sourcePath;
    int m_sourceKind { 0 };
    mutable std::mutex m_cancelLock;
    bool m_cancelEffect { false };
    std::vector<std::unique_ptr<CBitmapLayer>> m_layers;
    int m_currentIndex { 0 };
    CBitmapLayer* m_current { nullptr };
    int m_workingIndex { 0 };
    std::unique_ptr<CBitmapLayer> m_working;
    uint64_t m_workingGeneration { 0 };
    std::unique_ptr<CSurface> m_previewPicture;
    std::vector<std::unique_ptr<IToolShape>> m_tools;
    IToolShape* m_tool { nullptr };
    IToolFactory* m_toolFactory { nullptr };
    bool m_closeShown { false };
    RECT m_closeRect {};
    IWorkspaceServices* m_services { nullptr };
    std::vector<IWorkspaceListener*> m_listeners;
    bool m_recompose { true };
    bool m_frozen { false };
    int m_progress { -1 };
    int m_progressStyle { kProgressEffect };
    uint32_t m_progressTick { 0 };
    std::function<void()> m_invalidate;
    std::function<uint32_t()> m_ticks;
    bool m_layoutMode { false };
    std::vector<std::u16string> m_collagePaths;
    int m_collageCount { 0 };

    // View.
    SIZE m_client {};
    std::unique_ptr<CSurface> m_backBuffer;
    CScaleFactor m_scale;
    int m_fitMode { kFitWindow };
    POINT m_scroll {};
    POINT m_origin {};
    SIZE m_scaled {};
    RECT m_visible {};
    bool m_panning { false };
    POINT m_lastMouse { -1, -1 };
    ScrollBar m_hbar;
    ScrollBar m_vbar;
};

} // namespace editor
