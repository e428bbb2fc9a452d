/*
 * Connects the album download logic to the running editor. It turns the current start parameter
 * into an album request, passes login calls on to the installed editor login, and carries out the
 * host's side: questions, messages, opening a photo and filling the edit set. The two classes keep
 * no album state of their own; each call looks up the login, window or list it needs at that
 * moment, and a missing one leads to a plain negative answer or to nothing being done.
 */
#include "AlbumDownload.h"

#include "CMainWndSwitcher.h"
#include "CUrlProtocolMgr.h"
#include "EditorLogin.h"
#include "IImageEditWindow.h"
#include "StartParameters.h"
#include "UIInterfaceMgr.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "rename/CDlgDifferentID.h"
#include "workspace/CWorkspace.h"

#include "winuser.h"

namespace editor {

std::optional<account::AlbumRequest> CurrentAlbumRequest()
{
    const std::shared_ptr<IUrlProtocolParameter> url = ParameterFactory::GetInstance().GetUrlProtocolParameter();
    // The result is empty only when there is no URL parameter at all. Whether that parameter is a
    // real address travels along as the first field and is not decided here.
    if (!url)
        return std::nullopt;
    return account::AlbumRequest { url->IsUrl(), url->GetValue(CUrlProtocolMgr::kKeyType),
        url->GetValue(CUrlProtocolMgr::kKeyId), url->GetValue(CUrlProtocolMgr::kKeyEditId),
        url->GetValue(CUrlProtocolMgr::kKeyImageId) };
}

bool CurrentEditorLogin::IsLoggedIn()
{
    return GetEditorLogin().IsLoggedIn();
}

std::u16string CurrentEditorLogin::LoginId()
{
    return GetEditorLogin().LoginId();
}

int CurrentEditorLogin::SavedLoginFlags()
{
    return GetEditorLogin().SavedLoginFlags();
}

int CurrentEditorLogin::Login(HWND owner)
{
    return GetEditorLogin().Login(owner);
}

int CurrentEditorLogin::LoginAs(const std::u16string& id, HWND owner)
{
    return GetEditorLogin().LoginAs(id, owner);
}

void CurrentEditorLogin::Logout()
{
    GetEditorLogin().Logout();
}

EditorAlbumHost::EditorAlbumHost(CMainWndSwitcher& switcher, AskDifferent ask, ShowBox show)
    : m_switcher(switcher)
    , m_ask(std::move(ask))
    , m_show(std::move(show))
{
}

bool EditorAlbumHost::AskDifferentId(HWND owner)
{
    if (m_ask)
        return m_ask(owner);
    CDlgDifferentID dialog;
    // Any other result, such as a closed dialog, counts as a no.
    return dialog.DoModal(owner) == 1;
}

bool EditorAlbumHost::EditWindowShows(const std::u16string& path)
{
    // The edit window can exist while another one is in front, so a matching path alone would not
    // mean that the photo is on show.
    if (m_switcher.GetCurrentId() != CMainWndSwitcher::kEditId)
        return false;
    IImageEditWindow* edit = m_switcher.GetImageEditWnd();
    CWorkspace* canvas = edit ? edit->GetWorkspace() : nullptr;
    // The paths are compared as text: another spelling of the same file does not match.
    return canvas && canvas->GetFilePath() == path;
}

void EditorAlbumHost::OpenInEditWindow(const std::u16string& path)
{
    m_switcher.OpenInEditWindow(path);
}

void EditorAlbumHost::AddToEditSet(const std::vector<std::u16string>& paths, int notify)
{
    if (!paths.empty())
        editorlists::CThumbListSyncMgr::GetInstance()->AddFiles(paths, notify);
}

void EditorAlbumHost::SelectInList(const std::vector<std::u16string>& paths)
{
    if (IBaseThumbList* list = UIInterfaceMgr::GetBaseThumbList())
        list->SelectPaths(paths, 1);
}

void EditorAlbumHost::ShowMessage(const std::u16string& text, const std::u16string& caption)
{
    if (m_show)
        m_show(text, caption);
    else
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

} // namespace editor
