#pragma once

// The page view: the child window in which the viewer shows one photo, or two side by side,
// of the folder the model has open. It hosts the layers in its virtual frame, asks the cache
// manager to decode the shown photo and its neighbours, takes the decoded bitmaps (message
// 9024), drives animated photos by its timers and tells listeners when the selected layer or
// its zoom changes. The docked (CZPVImagePageView) and full-screen pages derive from it.

#include "atlwin.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentRefPtr.h"
#include "core/frame/CVirtualFrame.h"
#include "core/view/IImageViewContent.h"

#include <array>
#include <functional>
#include <list>
#include <memory>

namespace viewer {

class CViewerView;
class CVirtualViewLayer;

} // namespace viewer

namespace suitelists { class CZPCacheManager; }
namespace content { class CZPFolder; }
namespace common { class CZPRegData; }
namespace content { class ContentManager; }
namespace viewer {

class CZPVPageViewEvent;
class IViewerInputHandler;

// A listener list of the page's events: newest handler first; Hook answers a token for Unhook.
template <typename Arg> class PageViewEvent {
public:
    int Hook(std::function<void(Arg)> handler)
    {
        m_handlers.emplace_front(++m_last, std::move(handler));
        return m_last;
    }
    // 0 when removed, 1 when no handler had the token.
    int Unhook(int token)
    {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
            if (it->first == token) {
                m_handlers.erase(it);
                return 0;
            }
        }
        return 1;
    }
    void Raise(Arg value)
    {
        // A handler may unhook itself while it runs.
        const auto copy = m_handlers;
        for (const auto& handler : copy)
            handler.second(value);
    }

private:
    std::list<std::pair<int, std::function<void(Arg)>>> m_handlers;
    int m_last { 0 };
};

} // namespace viewer

namespace Gdiplus {
class Image;
}

namespace viewer {

class CZPVPageView : public CWindowImpl<CZPVPageView, CWindow,
                         CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0>>,
                     public CVirtualFrame,
                     public IImageViewContent {
public:
    DECLARE_WND_CLASS_EX(u"ZPVPageView", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT kContentLoadedMessage = 9024;
    static constexpr COLORREF kImageViewBackground = 0x26201E;

    CZPVPageView(IViewerInputHandler* input, content::ContentManager* contents, suitelists::CZPCacheManager* loader, CViewerView* view,
        common::CZPRegData* settings);
    ~CZPVPageView() override;

    HWND CreatePage(HWND parent, const RECT& rect);
    virtual void CreateLayers();
    virtual void ShowAt(int index, int flag);
    virtual void ShowInLayer(int main, int index, int flag);
    virtual void Layout(int x, int y, int width, int height);
    virtual void Prefetch(int index);
    virtual void Repaint(const RECT* rect, int erase);
    virtual void UpdateMinimap() { }
    // The docked page shows its select toolbar beside a finished selection.
    virtual void PlaceSelectToolbar(bool, const RECT&) { }
    // A double click on a photo: the docked page returns to the list.
    virtual void OnLayerDoubleClick();
    void BeginResize();
    void EndResize();
    void SetProgress(int percent);
    int GetProgress() const { return m_progress; }

    // Showable contents: photo files, photos in archives and TIFF pages.
    int FindShowable(int index, bool forward);
    int NextShowable(int index);
    int PrevShowable(int index);

    CVirtualViewLayer* MainLayer() const { return m_main.get(); }
    CVirtualViewLayer* SecondLayer() const { return m_second.get(); }
    CVirtualViewLayer* Selected() const { return m_selected; }
    // The selected layer, or the main layer when none is selected.
    CVirtualViewLayer* SelectedOrMain() const;
    suitelists::CZPCacheManager* GetLoader() const { return m_loaders[m_source]; }
    suitelists::CZPCacheManager* GetLoaderOf(int source) const { return m_loaders[source & 1]; }
    void HookContentEvents();
    void UnhookContentEvents();
    common::CZPRegData* Settings() const { return m_settings; }
    CViewerView* GetViewerView() const { return m_view; }
    int GetRightIndex() const { return m_right; }
    int IsNavigating() const { return m_navigating; }
    int IsFirstShow() const { return m_firstShow; }
    void SetLoader(suitelists::CZPCacheManager* loader, int source);
    int GetCurrentSource() const { return m_source; }
    content::CZPFolder* GetFolder() const { return m_folders[m_source].Get(); }

    PageViewEvent<CVirtualViewLayer*> OnChangeImageViewLayer;
    PageViewEvent<int> OnZoomChanged;

    // IImageViewContent
    content::CZPFolder* GetFirstFolder() override { return m_folders[0].Get(); }
    void SetFolder(content::CZPFolder* folder, int source) override;
    void SetCurrentSource(int source) override;
    void ShowContent(int index, int redraw, int prefetch) override;
    void ShowNext(int redraw) override;
    void ShowPrev(int redraw) override;
    void ShowFirst() override;
    void ShowLast() override;
    int GetSelectedIndex() override;
    int GetLeftIndex() override { return m_left; }
    int GetMode() override { return m_mode; }
    void SetMode(int mode) override;
    void SetCancelFlag(int flag) override { m_cancel = flag; }
    int GetCancelFlag() const { return m_cancel; }
    void DropSelectedBitmap() override;
    void SetLoadWhileHidden(int flag, int value) override
    {
        m_loadWhileHidden = flag;
        m_loadWhileHiddenValue = value;
    }
    void SetZoom(int fitKind, double scale, int allLayers) override;
    void ApplyQualitySetting() override;
    void* GetSelectedLayer() override { return m_selected; }
    void SelectLayer(void* layer, int force) override;
    void OnLayerPannable(void*, int) override { }
    int IsLargerThanView() override;
    void Rotate(int direction) override;
    // 1 when the shown photo is a PSD file, which is never turned: the user is told so.
    int RefuseRotation();
    void Flip(int direction) override;
    void SetSelectionMode(int) override { }
    content::IZPContentBase* GetCurrentContent() override;
    std::u16string GetCurrentFilePath() override;
    RECT GetPhotoSelection() override;
    double GetShownScale() override;
    void ScrollBy(int dx, int dy) override;
    void ZoomStep(int direction, int fine) override;
    bool GetLayerViewState(int layer, LayerViewState& state) override;
    void SetLayerViewState(int layer, const LayerViewState& state) override;
    void RaiseZoomChanged() override;
    void RaiseLayerChanged() override;
    int GetCurrentToolKind() override;
    bool SetCurrentTool(int kind) override;
    bool SelectWholePhoto(int all) override;
    int IsShown() const { return m_shown; }
    COLORREF GetBackgroundColour() const { return m_background; }
    void SetBackgroundColour(COLORREF colour, int repaint);
    void StopAnimations();

    BEGIN_MSG_MAP(CZPVPageView)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kContentLoadedMessage, OnContentLoadedMessage)
    if (RouteOther(hWnd, uMsg, wParam, lParam, lResult))
        return TRUE;
    END_MSG_MAP()

protected:
    virtual LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    virtual LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    virtual void OnShow(int show);
    virtual void OnContentLoaded(int index, const content::BitmapPtr& bitmap);
    virtual void OnTimerId(UINT_PTR id);
    virtual std::unique_ptr<CVirtualViewLayer> MakeLayer(IVirtualBaseLayer* parent);
    // The current source's loader changed (another source, or another loader for it).
    virtual void OnLoaderChanged(suitelists::CZPCacheManager*) { }
    int PhotoKind();
    // One-photo prefetch range for n photos of the folder's kind (m of both photo kinds).
    void OnePhotoRange(int n, int m, int* first, int* last);
    bool CanStep();
    void StoreZoom(bool left, int fitKind, double scale);
    // Clears the thumbnail queues and asks the loader for the photos from first to last (wrapping),
    // the shown ones first.
    virtual void RequestRange(int first, int last, int shownFirst, int shownLast);

    IViewerInputHandler* m_input;
    content::ContentManager* m_contents;
    CViewerView* m_view;
    common::CZPRegData* m_settings;
    int m_left { -1 };
    int m_right { -1 };
    int m_mode { 0 };
    COLORREF m_background { 0 };
    int m_navigating { 0 };
    std::unique_ptr<CVirtualViewLayer> m_main;
    std::unique_ptr<CVirtualViewLayer> m_second;
    CVirtualViewLayer* m_selected { nullptr };
    int m_cancel { 0 };
    int m_firstShow { 1 };
    int m_loadWhileHidden { 0 };
    int m_loadWhileHiddenValue { -1 };
    int m_shown { 0 };
    int m_modeChanged { 0 };
    int m_painting { 0 };
    std::array<content::ContentRefPtr<content::CZPFolder>, 2> m_folders;
    std::unique_ptr<CZPVPageViewEvent> m_contentListener;
    std::array<suitelists::CZPCacheManager*, 2> m_loaders {};
    int m_source { 0 };
    int m_progress { -1 };
    DWORD m_progressTick { 0 };

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnContentLoadedMessage(UINT, WPARAM, LPARAM, BOOL&);
    BOOL RouteOther(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void DrawProgress(HDC dc, const RECT& area);
    void LoadProgressImages();
    // The selected layer's photo goes into the recent list: a photo file of a plain folder that
    // does not lie in the cloud drive's mirror.
    void RecordRecent();

    // The loading bar's pieces from the asset package (not owned): box left, middle, right,
    // caption, empty track left, middle, right, filled track left, middle, right.
    std::array<Gdiplus::Image*, 10> m_progressImages {};
};

} // namespace viewer
