#pragma once

// The editor's side of the album pages' hand-over (account/PhotoAlbumDownloader.h): the
// photo-edit window, the edit set and its lists, and the question about a different account.

#include "account/PhotoAlbumDownloader.h"

#include <functional>
#include <optional>

namespace editor {

class CMainWndSwitcher;

// The album request of the current start parameter, when it is a well-formed "DIZ://" address.
std::optional<account::AlbumRequest> CurrentAlbumRequest();

// The login installed when it is asked (GetEditorLogin).
class CurrentEditorLogin final : public account::IAlbumLogin {
public:
    bool IsLoggedIn() override;
    std::u16string LoginId() override;
    int SavedLoginFlags() override;
    int Login(HWND owner) override;
    int LoginAs(const std::u16string& id, HWND owner) override;
    void Logout() override;
};

class EditorAlbumHost final : public account::IAlbumEditHost {
public:
    // How the host asks the different-account question (the editor's dialog when empty): true
    // for "로그인".
    using AskDifferent = std::function<bool(HWND owner)>;
    using ShowBox = std::function<void(const std::u16string& text, const std::u16string& caption)>;

    EditorAlbumHost(CMainWndSwitcher& switcher, AskDifferent ask = {}, ShowBox show = {});

    bool AskDifferentId(HWND owner) override;
    bool EditWindowShows(const std::u16string& path) override;
    void OpenInEditWindow(const std::u16string& path) override;
    void AddToEditSet(const std::vector<std::u16string>& paths, int notify) override;
    void SelectInList(const std::vector<std::u16string>& paths) override;
    void ShowMessage(const std::u16string& text, const std::u16string& caption) override;

private:
    CMainWndSwitcher& m_switcher;
    AskDifferent m_ask;
    ShowBox m_show;
};

} // namespace editor
