#pragma once

// The browsing panes as the browser window holds them: the My PC pane on the left (bookmarks,
// the folder tree, the cloud drive, the collection buttons, the basket) and the folder header
// with the address bar above the list. The browser makes them in its splitters, which size
// them; the folder tree then leads: the folder chosen in the tree,
// the address bar, the history or a bookmark becomes the content manager's current folder,
// which the list shows.

#include "browse/address/CDirInfoView.h"
#include "browse/panes/CMyPCWnd.h"

#include "atlwin.h"

namespace content { class ContentManager; }
namespace content { class CZPFolder; }
namespace common { class CZPRegData; }
namespace common { class IZPControlBase; }

namespace viewer {

class CBrowserPaneSet {
public:
    // Any of the parts may be missing (then what needs it does nothing).
    CBrowserPaneSet(content::ContentManager* manager, common::IZPControlBase* control, common::CZPRegData* settings);
    ~CBrowserPaneSet();
    CBrowserPaneSet(const CBrowserPaneSet&) = delete;
    CBrowserPaneSet& operator=(const CBrowserPaneSet&) = delete;

    // Make the My PC pane and the header as children of `parent`; each answers its window
    // (null when it could not be made). Once both exist they show the current folder.
    HWND CreateLeftPane(HWND parent);
    HWND CreateHeader(HWND parent);
    void Destroy();
    // A folder opened from the list: the tree selects it (and so opens it). False without a
    // tree.
    bool OpenFolder(content::CZPFolder* folder);

    CMyPCWnd& MyPC() { return m_myPC; }
    CDirInfoView& Header() { return m_header; }
    CFolderTreeCtrl& Tree() { return m_myPC.FolderTree().Tree(); }

private:
    // Takes the header's "path chosen" notice (the address bar and its list) for the tree.
    class Notifier : public CWindowImpl<Notifier> {
    public:
        DECLARE_WND_CLASS_EX(u"BrowserPaneNotifier", 0, COLOR_WINDOW)
        BEGIN_MSG_MAP(Notifier)
        MESSAGE_HANDLER(CDirInfoView::kMsgPathChosen, OnPathChosen)
        END_MSG_MAP()
        explicit Notifier(CBrowserPaneSet& owner)
            : m_owner(owner)
        {
        }

    private:
        LRESULT OnPathChosen(UINT, WPARAM, LPARAM, BOOL&);
        CBrowserPaneSet& m_owner;
    };

    void Install();
    // Joins the tree and the header once both exist and shows the current folder in them.
    void Connect();

    content::ContentManager* m_manager;
    common::IZPControlBase* m_control;
    common::CZPRegData* m_settings;
    CMyPCWnd m_myPC;
    CDirInfoView m_header;
    Notifier m_notifier { *this };
    bool m_installed { false };
    bool m_connected { false };
};

} // namespace viewer
