/*
 * Makes the viewer's windows by type and the browsing panes that stand in the browser window, and
 * installs the factories the view calls for them. Photo and full-screen windows share one TIFF
 * strip object, attached as each window is made. A BrowserPanes object starts empty: asking for
 * the left pane or the header builds the pane set from the running application's model, and the
 * other calls only use what is already there. One static pointer records which object built its
 * panes last, and the list source and the navigation strips' tree depend on it.
 */
#include "ViewerWindows.h"

#include "ArchivePasswordPrompt.h"
#include "BrowserListSelection.h"
#include "JoinedPhotoWindows.h"
#include "NaviThumbStrip.h"

#include "core/frame/CMainFrame.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IMainFrame.h"
#include "ProgramMenus.h"
#include "core/view/ViewerWindowTypes.h"
#include "core/app/CViewerApplication.h"
#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "browse/panes/BrowserList.h"
#include "browse/panes/CBrowserPaneSet.h"
#include "suite/db/HistoryDb.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "imageview/ImageViewModule.h"
#include "imageview/window/CFullScreenImageViewWnd.h"
#include "imageview/window/CImageViewWnd.h"
#include "thumbs/ThumbsModule.h"
#include "thumbs/strip/CTifThumbWnd.h"
#include "slideshow/window/CSlideShowWnd.h"

using namespace suite;

namespace viewer {

using namespace content;

std::unique_ptr<CViewerWndBase> CreateViewerWindowOfType(int type, CViewerView& view)
{
    switch (type) {
    case kWndBrowser: return CreateThumbBrowserWindow(view);
    case kWndSlideShow: return std::make_unique<slideshow::CSlideShowWnd>(&view);
    case kWndImageView: {
        // The TIFF page strip of the thumbnail lists stands beside the photo.
        std::unique_ptr<CViewerWndBase> window = CreateJoinedImageViewWindow(view);
        // The factory returns the base type, so the strip is joined only when the window really is
        // a CImageViewWnd; any other window, or null, is returned as it came.
        if (auto* imageView = dynamic_cast<CImageViewWnd*>(window.get())) {
            imageView->SetTiffStrip(&CTifThumbWnd::GetInstance());
            CTifThumbWnd::GetInstance().SetControl(view.GetViewerControl());
            // Up and down in the photo windows step through the pages the strip shows.
            CViewerControl::SetTiffStripStep([](int key) {
                // The strip is fetched at each key press and the lambda captures nothing, so the
                // handler holds no pointer to this window or view and may outlive both.
                CTifThumbWnd& strip = CTifThumbWnd::GetInstance();
                if (!strip.m_hWnd || !strip.IsShown())
                    return;
                // Only VK_UP is tested: every other key that reaches the handler goes to the next
                // page.
                if (key == VK_UP)
                    strip.PrevPage();
                else
                    strip.NextPage();
            });
        }
        return window;
    }
    case kWndFullScreen: {
        // The same strip moves into the full screen while it shows a multi-page TIFF.
        std::unique_ptr<CViewerWndBase> window = CreateJoinedFullScreenWindow(view);
        // Only the strip is handed over here. Its control and the up and down handler are set in
        // the photo window case above.
        if (auto* fullScreen = dynamic_cast<CFullScreenImageViewWnd*>(window.get()))
            fullScreen->SetTiffStrip(&CTifThumbWnd::GetInstance());
        return window;
    }
    default: return nullptr;
    }
}

namespace {

// The browsing panes of the browser window, made over the view's model when the browser is.
class BrowserPanes : public IBrowserPanes {
public:
    HWND CreateLeftPane(HWND parent, HWND) override
    {
        // The first call of Panes() builds the set, so the tree joined on the next line exists
        // whichever of the left pane and the header is asked for first.
        HWND pane = Panes().CreateLeftPane(parent);
        CProgramMenus::JoinFolderTree(Panes().Tree());
        return pane;
    }
    HWND CreateHeader(HWND parent, HWND) override { return Panes().CreateHeader(parent); }
    void Destroy() override
    {
        // Only the object that built its panes last may clear the shared state. If A builds its
        // panes and then B does, Live() is B: destroying A leaves B's list source in place, and
        // destroying B clears it.
        if (Live() == this) {
            Live() = nullptr;
            SetBrowserListSource(nullptr);
        }
        // Runs for every object, live or not. A second call, such as the destructor's after an
        // explicit Destroy, finds the pointer empty and does nothing.
        m_panes.reset();
    }
    ~BrowserPanes() override { Destroy(); }

    // The folder tree of the browser's panes, when they are made.
    static CFolderTreeCtrl* CurrentTree() { return Live() && Live()->m_panes ? &Live()->m_panes->Tree() : nullptr; }
    bool OpenFolder(CZPFolder* folder) override { return m_panes && m_panes->OpenFolder(folder); }
    void ShowSortKey(int key) override
    {
        if (m_panes)
            m_panes->Header().SetSortType(key);
    }
    void ShowNameToggle(int shown) override
    {
        if (m_panes)
            m_panes->Header().SetShowNameToggle(shown);
    }
    // Null until the header has a window, not merely until the pane set exists, since the left
    // pane can be made first. Asking never builds the panes.
    CDirInfoView* GetHeader() override { return m_panes && m_panes->Header().IsWindow() ? &m_panes->Header() : nullptr; }
    void SelectBookmark(const std::u16string& path) override
    {
        if (m_panes && m_panes->MyPC().IsWindow())
            m_panes->MyPC().SetBookmarkSelection(path);
    }
    void OnViewStyleChanged(int style) override
    {
        if (m_panes && m_panes->MyPC().IsWindow())
            m_panes->MyPC().OnViewStyleChanged(style);
    }
    void RefreshBasket() override
    {
        if (m_panes && m_panes->MyPC().Basket().IsWindow())
            m_panes->MyPC().Basket().Refresh();
    }

private:
    CBrowserPaneSet& Panes()
    {
        // Each link from application to view to model may be missing; the set is then built with
        // null pointers in place of what could not be reached.
        if (!m_panes) {
            CViewerApplication* application = CViewerApplication::GetInstance();
            CViewerView* view = application ? application->GetViewerView() : nullptr;
            CViewerModel* model = view ? view->GetViewerModel() : nullptr;
            m_panes = std::make_unique<CBrowserPaneSet>(model ? &model->GetContentManager() : nullptr,
                view ? view->GetViewerControl() : nullptr, model ? &model->GetSettings() : nullptr);
            JoinArchivePasswords(m_panes->Tree(), model ? &model->GetCacheManager() : nullptr);
            JoinAddressHistory(m_panes->Header().Bar());
            // Set together with Live(), because Destroy clears the list source only for the object
            // Live() names.
            SetBrowserListSource(CurrentBrowserList);
            Live() = this;
        }
        return *m_panes;
    }

    // Returned by reference so that callers can assign it as well as read it.
    static BrowserPanes*& Live()
    {
        static BrowserPanes* live = nullptr;
        return live;
    }

    // The address bar's typed paths, kept in the records shared with the editor.
    void JoinAddressHistory(VBreadCrumbBar& bar)
    {
        m_typed.Open();
        // The records are read again each time the bar asks, so a path stored by the hook below
        // can appear in the next list without further notice.
        bar.SetHistorySource([this] {
            std::vector<std::u16string> paths;
            for (const StoredPath& stored : m_typed.GetAll())
                paths.push_back(stored.path);
            return paths;
        });
        bar.SetHistoryStore([this](const std::u16string& path) { m_typed.Add(path); }, [this] { m_typed.Clear(); });
    }

    // Declared before the panes: the bar's hooks reach it until the panes are gone.
    HistoryDb m_typed;
    std::unique_ptr<CBrowserPaneSet> m_panes;
};

} // namespace

std::unique_ptr<IBrowserPanes> MakeBrowserPanes()
{
    return std::make_unique<BrowserPanes>();
}

void InstallBrowserPanes()
{
    SetBrowserPanesFactory(MakeBrowserPanes);
    // The function is passed instead of a tree, since no panes need exist yet. Each call looks up
    // the tree of that moment and gives null before the panes are built or after they are
    // destroyed.
    InstallNaviThumbStrips(BrowserPanes::CurrentTree);
}

void InstallViewerFactories(ViewerWndFactory windows)
{
    SetMainFrameFactory(
        [](CViewerView& view) -> std::unique_ptr<IMainFrame> { return std::make_unique<CMainFrame>(view); });
    // An empty factory, the default argument, selects the program's own windows.
    if (windows)
        SetViewerWndFactory(std::move(windows));
    else
        SetViewerWndFactory([](int type, CViewerView& view) { return CreateViewerWindowOfType(type, view); });
}

} // namespace viewer
