#pragma once

// The thumbnail strip in the middle of the image view toolbars. The browsing panes make it;
// they install a factory here (without one the toolbars have no strip). The current folder
// tree comes from the browsing panes' registry through the tree source.

#include "wintypes.h"

#include <functional>
#include <memory>

namespace viewer {

class CFolderTreeCtrl;
class IImageViewContent;

class IThumbStrip {
public:
    virtual ~IThumbStrip() = default;

    virtual HWND Create(HWND parent, LPCWSTR title, DWORD style) = 0;
    virtual HWND GetHwnd() const = 0;
    virtual void Destroy() = 0;
    virtual void SetPageView(IImageViewContent* pageView) = 0;
    virtual void SetBackgroundImage(LPCWSTR assetPath) = 0;
    // Redraws its cells, scrolling to the shown photo when asked.
    virtual void Refresh(int scrollToCurrent) = 0;
    // Lays its cells out again at the next refresh.
    virtual void RelayoutAtNextRefresh() = 0;
    // The index the page view last reported (0 before any report).
    virtual int GetCurrentIndex() const = 0;
    virtual int GetPhotoCount() const = 0;
    // The strip follows the folder-changed event of that tree until unhooked from the same tree.
    virtual void HookFolderTree(CFolderTreeCtrl* tree) = 0;
    virtual void UnhookFolderTree(CFolderTreeCtrl* tree) = 0;
    // Thumbnail-updated events of the content observer.
    virtual void HookThumbnailUpdates() = 0;
    virtual void UnhookThumbnailUpdates() = 0;
};

using ThumbStripFactory = std::function<std::unique_ptr<IThumbStrip>()>;
void SetThumbStripFactory(ThumbStripFactory factory);
std::unique_ptr<IThumbStrip> MakeThumbStrip();

using CurrentTreeSource = std::function<CFolderTreeCtrl*()>;
void SetCurrentTreeSource(CurrentTreeSource source);
CFolderTreeCtrl* CurrentFolderTree();

} // namespace viewer
