#pragma once

// The browser's host of its thumbnail lists: makes the local folder list and the important and
// recent collections with the browser's shared objects, and shows exactly one of them over its
// whole client area; the pane registry finds the lists by their modes while the host lives. The cloud-drive list shows folders of the signed-in drive only (empty while
// no drive is signed in). Each list stands in the skin library's scroll wrapper.

#include "atlwin.h"
#include "scroll/CSkinScrollWnd.h"
#include "thumbs/lists/CBaseList.h"

#include <memory>

namespace viewer {

class CThumbList;

} // namespace viewer

namespace suitelists { class CZPCacheManager; }
namespace viewer {

class CViewerControl;

} // namespace viewer

namespace content { class ContentManager; }

namespace viewer {

class CImageListWnd : public CWindowImpl<CImageListWnd, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_CLASS_EX(u"Glimmora_ImageListWnd", 0, COLOR_WINDOW)

    CImageListWnd();
    ~CImageListWnd() override;

    // Before creation.
    void SetContentManager(content::ContentManager* manager) { m_contents = manager; }
    void SetLoaderContext(suitelists::CZPCacheManager* loader) { m_loader = loader; }
    void SetControl(CViewerControl* control) { m_control = control; }

    // The list of a mode (32935, 32937, 32938, 32939); null for any other.
    CThumbList* GetList(int mode) const;
    // Hides every list, then shows the mode's list over the client area with the focus and
    // its scroll offset at 0. A mode without a list leaves every list hidden.
    void ShowList(int mode);
    int GetMode() const { return m_mode; }
    // The bottom shadow's look of the folder and collection lists; the cloud list keeps its own.
    void SetBottomShadowVariant(int variant);

    BEGIN_MSG_MAP(CImageListWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    std::unique_ptr<CThumbList> m_local;
    std::unique_ptr<CThumbList> m_important;
    std::unique_ptr<CThumbList> m_recent;
    std::unique_ptr<CThumbList> m_cloud;
    // One skinned scroll wrapper per list, in the order of kModes.
    skin::CSkinScrollWnd m_scrolls[4];
    skin::CSkinScrollWnd* ScrollOf(int mode);
    content::ContentManager* m_contents { nullptr };
    suitelists::CZPCacheManager* m_loader { nullptr };
    CViewerControl* m_control { nullptr };
    int m_mode { kListLocal };
};

} // namespace viewer
