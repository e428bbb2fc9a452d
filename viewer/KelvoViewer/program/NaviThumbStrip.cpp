/*
 * Puts the browsing panes' navigator behind the toolbars' strip interface and answers its
 * questions about folder and photo from the page view set on the strip. Every living strip is in
 * one list, through which a photo change reported for a page view reaches the strips on that page
 * view. Showing a photo sends its index to the navigator and asks the cache manager for the
 * folder's small thumbnails. Finished thumbnails come back as posted redraws. Callbacks handed to
 * the tree and the content observer hold small shared objects, so they stay valid when the strip
 * is gone.
 */
#include "NaviThumbStrip.h"

#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "suitelists/CZPCacheManager.h"
#include "core/view/IImageViewContent.h"
#include "browse/navigator/CThumbNailNavi.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "imageview/page/CZPVFullScreenImagePageView.h"
#include "content/folders/CZPContentObserver.h"
#include "content/folders/CZPFolder.h"
#include "winuser.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace viewer {

using namespace content;

using namespace suitelists;

namespace {

class CNaviThumbStrip;

// The click-statistics kinds of the two photo windows.
constexpr int kPhotoViewClicks = 5;
constexpr int kFullScreenClicks = 7;

// The list has no lock, so strips must be made, destroyed and told of photos on one thread.
std::vector<CNaviThumbStrip*>& LiveStrips()
{
    static std::vector<CNaviThumbStrip*> strips;
    return strips;
}

class CNaviThumbStrip : public IThumbStrip, private INaviPageView {
public:
    CNaviThumbStrip() { LiveStrips().push_back(this); }
    ~CNaviThumbStrip() override
    {
        // The observer's callback posts to the navigator's window, so it is taken back before the
        // window goes.
        UnhookThumbnailUpdates();
        // The tree still holds its handler after this; cutting the link keeps it from calling into
        // a destroyed strip.
        if (m_treeHook)
            m_treeHook->strip = nullptr;
        Destroy();
        std::erase(LiveStrips(), this);
    }

    HWND Create(HWND parent, LPCWSTR title, DWORD style) override
    {
        RECT none {};
        return m_navi.Create(parent, none, title, style);
    }
    HWND GetHwnd() const override { return m_navi.m_hWnd; }
    void Destroy() override
    {
        if (m_navi.IsWindow())
            m_navi.DestroyWindow();
    }
    // Clicks are counted under the window the strip serves: the docked photo view or the full screen.
    void SetPageView(IImageViewContent* pageView) override
    {
        m_content = pageView;
        // A null page view fails the cast as well, so it counts as the photo view.
        m_navi.SetClickKind(
            dynamic_cast<CZPVFullScreenImagePageView*>(pageView) ? kFullScreenClicks : kPhotoViewClicks);
    }
    // The navigator paints its own dark band.
    void SetBackgroundImage(LPCWSTR) override { }
    void Refresh(int) override
    {
        if (!m_navi.IsWindow())
            return;
        const int index = m_content ? m_content->GetSelectedIndex() : -1;
        // With nothing selected the navigator refreshes as a whole, and m_shown keeps the index
        // shown last.
        if (index < 0) {
            m_navi.Refresh(true);
            return;
        }
        // Stored before the message is sent: when the navigator refreshes it calls SetNaviWindow,
        // which copies m_shown into the redraw's index.
        m_shown = index;
        ::SendMessageW(m_navi.m_hWnd, CThumbNailNavi::kMsgPhotoChanged, static_cast<WPARAM>(index), 0);
        RequestThumbnails();
    }
    void RelayoutAtNextRefresh() override { m_navi.SetItemsValid(false); }
    int GetCurrentIndex() const override { return m_shown; }
    int GetPhotoCount() const override { return m_navi.GetCount(); }

    // The tree keeps its handlers for its life: the handler holds only a link the strip cuts.
    void HookFolderTree(CFolderTreeCtrl* tree) override
    {
        if (!tree || m_treeHook)
            return;
        m_treeHook = std::make_shared<TreeHook>(TreeHook { this, tree });
        tree->AddFolderChanged([hook = m_treeHook](CZPFolder* folder, int, void*) {
            // After UnhookFolderTree this handler is still registered, but its strip is null and
            // it does nothing.
            if (hook->strip && folder)
                hook->strip->m_navi.OnFolderChanged(folder);
        });
    }
    void UnhookFolderTree(CFolderTreeCtrl* tree) override
    {
        if (m_treeHook && m_treeHook->tree == tree) {
            m_treeHook->strip = nullptr;
            m_treeHook.reset();
        }
    }

    // Thumbnails are made on the cache manager's thread: the strip is only posted a redraw,
    // one at a time.
    void HookThumbnailUpdates() override
    {
        if (m_thumbnailCookie)
            return;
        // The window handle is copied here, so the strip's window must exist before hooking; with
        // a null handle the callback would post nothing.
        m_thumbnailCookie = CZPContentObserver::Instance().HookThumbNailUpdated(
            [window = m_navi.m_hWnd, redraw = m_redraw](const FolderRef&, const ContentRef&, int32_t) {
                // exchange returns the old value: if 50 thumbnails finish in a row, the first
                // finds false and posts, and the other 49 find true and post nothing until
                // SetNaviWindow clears the flag.
                if (window && !redraw->pending.exchange(true))
                    ::PostMessageW(window, CThumbNailNavi::kMsgPhotoChanged, redraw->index.load(), 0);
            });
    }
    void UnhookThumbnailUpdates() override
    {
        if (m_thumbnailCookie)
            CZPContentObserver::Instance().Unhook(m_thumbnailCookie);
        m_thumbnailCookie = 0;
    }

    IImageViewContent* PageView() const { return m_content; }

private:
    struct TreeHook {
        CNaviThumbStrip* strip;
        CFolderTreeCtrl* tree;
    };
    struct Redraw {
        std::atomic<bool> pending { false };
        std::atomic<int> index { 0 };
    };

    // The page view leaves the small-thumbnail queue to the strip.
    void RequestThumbnails()
    {
        CViewerApplication* application = CViewerApplication::GetInstance();
        CViewerModel* model = application ? application->GetViewerModel() : nullptr;
        CZPFolder* folder = m_content ? m_content->GetFirstFolder() : nullptr;
        const int count = folder ? folder->GetCount() : 0;
        // Both ranges cover the whole folder, 0 to 11 for 12 items. An empty folder is left out
        // because its last index would be -1.
        if (model && count > 0)
            model->GetCacheManager().RequestContent(
                folder, 0, count - 1, 0, count - 1, CZPCacheManager::kQueueSmallThumbs, 1, 0);
    }

    // INaviPageView
    int GetCurrentIndex() override { return m_content ? m_content->GetSelectedIndex() : -1; }
    ContentManager::FolderHolder GetFolder() override
    {
        return ContentManager::FolderHolder(m_content ? m_content->GetFirstFolder() : nullptr);
    }
    void ShowPhotoAt(int index) override
    {
        if (m_content)
            m_content->ShowContent(index, 1, 1);
    }
    // The navigator refreshes: a posted redraw is taken.
    void SetNaviWindow(HWND) override
    {
        // The index is written before the flag is cleared, so a thumbnail finishing right after
        // posts the new index. A negative m_shown becomes 0.
        m_redraw->index = std::max(m_shown, 0);
        m_redraw->pending = false;
    }

    CThumbNailNavi m_navi { this };
    IImageViewContent* m_content { nullptr };
    int m_shown { 0 };
    std::shared_ptr<TreeHook> m_treeHook;
    std::shared_ptr<Redraw> m_redraw { std::make_shared<Redraw>() };
    CZPContentObserver::Cookie m_thumbnailCookie { 0 };
};

} // namespace

void InstallNaviThumbStrips(CurrentTreeSource currentTree)
{
    SetThumbStripFactory([]() -> std::unique_ptr<IThumbStrip> { return std::make_unique<CNaviThumbStrip>(); });
    SetCurrentTreeSource(std::move(currentTree));
}

void RemoveNaviThumbStrips()
{
    SetCurrentTreeSource(nullptr);
    SetThumbStripFactory(nullptr);
}

void TellThumbStripsPhotoShown(IImageViewContent* pageView)
{
    if (!pageView)
        return;
    // Refresh sends a message and waits for it; no strip may be made or destroyed meanwhile, as
    // that would change the list under this loop.
    for (CNaviThumbStrip* strip : LiveStrips())
        if (strip->PageView() == pageView)
            strip->Refresh(0);
}

} // namespace viewer
