#pragma once

// The photo-album pages' hand-over to the editor: a "DIZ://" start asks for one album photo
// ("edit", by image id) or a prepared set ("medit", by edit id) of the portal user named in
// it. The downloader signs the program in as that user (asking first when another user is
// signed in), asks the album service where the photos lie on the cloud drive, takes the
// mirror's copies that carry the drive's stamp and downloads the others into the mirror, then
// hands the ready files to the program: the last photo of the request is opened.
//
// Everything runs on the user-interface thread; downloads end there too (the drive's notices).

#include "online/OnlineModule.h"

#include "wintypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace account {

// What an album start asks for.
struct AlbumRequest {
    // False for a start that was not an album address at all.
    bool isUrl { false };
    std::u16string type; // "edit" or "medit"
    std::u16string userId;
    std::u16string editId;
    std::u16string imageId;
};

// The program's login as the downloader needs it.
class IAlbumLogin {
public:
    virtual ~IAlbumLogin() = default;
    virtual bool IsLoggedIn() = 0;
    // The signed-in user, else the saved id.
    virtual std::u16string LoginId() = 0;
    // "OptLoginInfo" (SavedLogin.h: kSaveId, kSavePassword, kAutoLogin).
    virtual int SavedLoginFlags() = 0;
    // 1 when signed in afterwards (the silent login or the dialog).
    virtual int Login(HWND owner) = 0;
    // The dialog preset with `id`; 1 when signed in afterwards.
    virtual int LoginAs(const std::u16string& id, HWND owner) = 0;
    // Always completes.
    virtual void Logout() = 0;
};

// The program's side: its windows and lists.
class IAlbumEditHost {
public:
    virtual ~IAlbumEditHost() = default;
    // The different-account question over `owner`; true to sign in as the album's user.
    virtual bool AskDifferentId(HWND owner) = 0;
    // Whether the photo-edit window is the main area's window and shows `path`.
    virtual bool EditWindowShows(const std::u16string& path) = 0;
    virtual void OpenInEditWindow(const std::u16string& path) = 0;
    // Adds files to the edit set; `notify` 1 tells the lists at once.
    virtual void AddToEditSet(const std::vector<std::u16string>& paths, int notify) = 0;
    virtual void SelectInList(const std::vector<std::u16string>& paths) = 0;
    // An information box without owner.
    virtual void ShowMessage(const std::u16string& text, const std::u16string& caption) = 0;
};

class CPhotoAlbumDownLoader : private online::IAlbumDownloadListener {
public:
    // The drive is asked for on every request (null: the album service cannot be reached).
    using DriveSource = std::function<online::ICloudDrive*()>;

    CPhotoAlbumDownLoader(IAlbumLogin& login, IAlbumEditHost& host, DriveSource drive);
    ~CPhotoAlbumDownLoader() override;
    CPhotoAlbumDownLoader(const CPhotoAlbumDownLoader&) = delete;
    CPhotoAlbumDownLoader& operator=(const CPhotoAlbumDownLoader&) = delete;

    // Runs one album start over `parent`; `request` null when the start carried none.
    void Start(HWND parent, const AlbumRequest* request);
    // 1 handled, 0 refused (each refusal is logged).
    int _DownloadImageList(const std::u16string& userId, const std::u16string& editId);
    // 1, or 0 when the item's properties could not be read.
    int DownloadItem(const std::u16string& imageId, const std::u16string& cloudPath, std::u16string stamp, bool last);

    int PendingCount() const { return m_pending; }

    static constexpr const char16_t* kDriveErrorText = u"Stovia 접속에 에러가 있습니다.\r\n 다시 로그인 해 주세요.";
    static constexpr const char16_t* kDriveErrorCaption = u"Stovia 접속 오류";

private:
    void OnAlbumDownloaded(bool ok, const std::u16string& localPath, bool last) override;
    bool ContinueSignedIn(const std::u16string& userId);

    IAlbumLogin& m_login;
    IAlbumEditHost& m_host;
    DriveSource m_drive;
    HWND m_parent { nullptr };
    // The start being handled (a copy: the caller's parameter may go).
    std::optional<AlbumRequest> m_request;
    int m_pending { 0 };
};

} // namespace account
