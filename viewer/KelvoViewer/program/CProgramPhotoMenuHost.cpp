#include "CProgramPhotoMenuHost.h"

#include "core/app/CViewerApplication.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "suitelists/ContentPath.h"
#include "ProgramMenus.h"
#include "core/input/ViewerInputHandlers.h"
#include "common/shell/AppShell.h"
#include "content/folders/CZPFolder.h"
#include "core/menus/MenuIds.h"
#include "imageview/page/CZPVPageView.h"
#include "winuser.h"

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

using namespace MenuId;

CZPVPageView* PageOf(int wndType)
{
    CViewerApplication* app = CViewerApplication::GetInstance();
    CViewerView* view = app ? app->GetViewerView() : nullptr;
    CViewerWndBase* window = view ? view->GetViewerWnd(wndType, 0) : nullptr;
    return window ? dynamic_cast<CZPVPageView*>(window->GetImageViewContent()) : nullptr;
}

// The items whose state the window in front gives the menus.
constexpr int kStatusItems[] = { Cut, Copy, Paste, CopyTarget };

} // namespace

void CProgramPhotoMenuHost::SendClick(int area, int code)
{
    SendClickCode(area, code);
}

bool CProgramPhotoMenuHost::GetPhoto(int wndType, Photo& photo)
{
    if (!m_windows.GetPhoto(wndType, photo))
        return false;
    // The folder's child at the page's index; the cloud drive's cache and the favourites
    // records are not in this build, so no photo is a cloud file nor marked important.
    photo.hasCurrentItem = false;
    photo.itemPath.clear();
    CZPVPageView* page = PageOf(wndType);
    if (CZPFolder* folder = page ? page->GetFirstFolder() : nullptr) {
        if (auto item = folder->GetAt(page->GetSelectedIndex())) {
            photo.hasCurrentItem = true;
            photo.itemPath = ContentFullPath(item.Get());
        }
    }
    return true;
}

void CProgramPhotoMenuHost::ShowInFileManager(const std::u16string& path)
{
    if (!path.empty())
        OpenInExplorer(path.c_str(), TRUE);
}

std::vector<int> CProgramPhotoMenuHost::UnavailableIds()
{
    // The toolbars send ids of the menus too, so every missing part counts, not only the
    // items of the two resources.
    std::vector<int> ids = CProgramMenus::MissingIds();
    // What the window in front grays among the items it answers for, so that a command sent
    // for a grayed item does nothing either.
    if (m_windows.HasMenuStatus()) {
        ids.push_back(static_cast<int>(m_windows.QueryMenuStatus(QueryViewMode)));
        for (int id : kStatusItems) {
            if (m_windows.QueryMenuStatus(id) & MF_GRAYED)
                ids.push_back(id);
        }
    }
    return ids;
}

} // namespace viewer
