#pragma once

// The options of both main programs, kept in the registry under HKEY_CURRENT_USER
// "SOFTWARE\Tessaly Corporation\Glimmora". Load reads every value into the object; Save
// writes back only the values this process changed, so programs that share the settings do
// not undo each other's changes. Save gives no result (the store interface has none): a value
// whose registry write fails stays changed and is written again by the next Save. Secrets
// (the login cookie, the saved password texts) live in the user's keyring, never in the
// registry; without a keyring they are not kept.

#include "common/settings/CZPRegDataBase.h"
#include "common/settings/RegDataChangedEvent.h"
#include "common/settings/RegDataValues.h"

#include "wintypes.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ISecretStore;

namespace common {

struct RegBookmark {
    std::u16string name;
    std::u16string path;
};
using RegBookmarkList = std::vector<RegBookmark>;

#define GLIMMORA_REG_DWORD(Name)                                                                                       \
    int Get##Name() const                                                                                              \
    {                                                                                                                  \
        return Number(RegValueId::Name);                                                                               \
    }                                                                                                                  \
    void Set##Name(int notify, int value)                                                                              \
    {                                                                                                                  \
        SetNumber(notify, RegValueId::Name, value);                                                                    \
    }
#define GLIMMORA_REG_DWORD_PREVIOUS(Name)                                                                              \
    GLIMMORA_REG_DWORD(Name)                                                                                           \
    int GetPrevious##Name() const                                                                                      \
    {                                                                                                                  \
        return Previous(RegValueId::Name);                                                                             \
    }
// Getters of these return the store's text, valid until the value changes.
#define GLIMMORA_REG_TEXT(Name)                                                                                        \
    LPCWSTR Get##Name() const                                                                                          \
    {                                                                                                                  \
        return Text(RegValueId::Name).c_str();                                                                         \
    }                                                                                                                  \
    void Set##Name(int notify, LPCWSTR value)                                                                          \
    {                                                                                                                  \
        SetText(notify, RegValueId::Name, value);                                                                      \
    }
// Getters of these return a copy.
#define GLIMMORA_REG_STRING(Name)                                                                                      \
    std::u16string Get##Name() const                                                                                   \
    {                                                                                                                  \
        return Text(RegValueId::Name);                                                                                 \
    }                                                                                                                  \
    void Set##Name(int notify, LPCWSTR value)                                                                          \
    {                                                                                                                  \
        SetText(notify, RegValueId::Name, value);                                                                      \
    }

class CZPRegData : public CZPRegDataBase {
public:
    static constexpr DWORD kLastDirBytes = 1040;
    static constexpr const char16_t* kProductKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora";
    static constexpr const char16_t* kContextMenuKey = u"*\\shellex\\ContextMenuHandlers\\Pictrove";
    static constexpr const char16_t* kContextMenuClassId = u"{A17A4844-C619-42FF-AD22-25620E887761}";

    // Secrets go to `secrets`, or to the process-wide keyring when null.
    explicit CZPRegData(ISecretStore* secrets = nullptr);
    ~CZPRegData() override;
    CZPRegData(const CZPRegData&) = delete;
    CZPRegData& operator=(const CZPRegData&) = delete;

    void Load() override;
    void Save(int notify) override;

    // The registry key path of a section.
    static std::u16string SectionKey(RegSection section);
    static std::u16string BookmarkKey();

    RegDataChangedEvent OnRegDataChanged;

    // Generic access by value id; the named accessors below call these.
    int Number(RegValueId id) const { return m_slots[Index(id)].number; }
    int Previous(RegValueId id) const { return m_slots[Index(id)].previous; }
    const std::u16string& Text(RegValueId id) const { return m_slots[Index(id)].text; }
    void SetNumber(int notify, RegValueId id, int value);
    void SetText(int notify, RegValueId id, LPCWSTR value);

    // Registers (on nonzero) or removes the file manager's context-menu entry, when the
    // elevated operations can be used; otherwise nothing changes.
    void SetShellContext(int notify, int on);
    // Called by SetShellContext after the registry entry changed, with the new state: the
    // program installs the desktop's own form of the entry here. Null: none.
    using ShellContextMirror = void (*)(int on);
    static void SetShellContextMirror(ShellContextMirror mirror);
    GLIMMORA_REG_DWORD(AutoUpdate)
    GLIMMORA_REG_DWORD(SaveAlertAfterEdit)
    GLIMMORA_REG_DWORD(AlertDefaultViewer)
    GLIMMORA_REG_DWORD_PREVIOUS(ImgProcessingAtPlusMinus)
    GLIMMORA_REG_DWORD_PREVIOUS(HideMinimapAtPlus)
    GLIMMORA_REG_DWORD_PREVIOUS(AutoRotate)
    GLIMMORA_REG_DWORD(ShowLoadingState)
    GLIMMORA_REG_DWORD(UseThumbnailStamp)
    GLIMMORA_REG_DWORD_PREVIOUS(UseNavigation)
    GLIMMORA_REG_DWORD_PREVIOUS(ChangeLeftRightPhoto)
    GLIMMORA_REG_DWORD(AlwaysOnTop)
    GLIMMORA_REG_DWORD(ThumbNailView)
    GLIMMORA_REG_DWORD(ChangeTransPhoto)
    GLIMMORA_REG_TEXT(MusicPath)
    GLIMMORA_REG_TEXT(MusicNameInternal)
    GLIMMORA_REG_DWORD(ChooseEMail)
    GLIMMORA_REG_DWORD(VeloramailOrOutlook)
    GLIMMORA_REG_DWORD(UseAutoLogin)
    GLIMMORA_REG_DWORD(SaveIdInfo)
    GLIMMORA_REG_DWORD(SavePwInfo)
    GLIMMORA_REG_DWORD(ExcuteAutoLogin)
    GLIMMORA_REG_DWORD(UseSSL)
    GLIMMORA_REG_STRING(LoginID)
    GLIMMORA_REG_STRING(OptLoginId)
    GLIMMORA_REG_STRING(OptLoginPw)
    GLIMMORA_REG_DWORD(OptLoginInfo)
    GLIMMORA_REG_DWORD(KeepOtp)
    GLIMMORA_REG_STRING(KeepOtpInfo)
    GLIMMORA_REG_DWORD(ThumbRound)
    GLIMMORA_REG_DWORD(ShowThumbNail)
    GLIMMORA_REG_DWORD(HoldFocus)
    GLIMMORA_REG_DWORD(CenterFocus)
    GLIMMORA_REG_DWORD(UseMinimapCursor)

    GLIMMORA_REG_DWORD(HowToShowList)
    GLIMMORA_REG_DWORD(HowToSortList)
    GLIMMORA_REG_DWORD(HowToSortAscend)
    GLIMMORA_REG_DWORD(HowToTreeViewWidth)
    int GetHowToFitShowingPhoto() const { return Number(RegValueId::HowToFitShowingPhoto); }
    // A fit mode (0 to 3) also becomes LastHowToFitShowingPhoto.
    void SetHowToFitShowingPhoto(int notify, int mode);
    GLIMMORA_REG_DWORD(LastHowToFitShowingPhoto)
    GLIMMORA_REG_DWORD(LockShowingPhoto)
    GLIMMORA_REG_DWORD(ZoomModeLeftPhoto)
    GLIMMORA_REG_DWORD(ZoomLeftPhoto)
    GLIMMORA_REG_DWORD(ZoomModeRightPhoto)
    GLIMMORA_REG_DWORD(ZoomRightPhoto)
    GLIMMORA_REG_DWORD(HideFilenameInListview)
    GLIMMORA_REG_DWORD(SetTopMost)
    GLIMMORA_REG_DWORD(ShowPhotoDetailedInfo)
    GLIMMORA_REG_DWORD(PhotoPlusRatio)
    GLIMMORA_REG_DWORD(SlideshowMusicType)
    GLIMMORA_REG_DWORD(SlideshowMusicOn)
    GLIMMORA_REG_DWORD(SlideshowMusicRepeat)
    GLIMMORA_REG_DWORD(SlideshowPeriod)
    GLIMMORA_REG_DWORD(SlideshowTheme)
    GLIMMORA_REG_DWORD(SlideshowFilenameShow)
    GLIMMORA_REG_DWORD(DrawThumbnailSize)
    GLIMMORA_REG_DWORD(DefaultViewerAlertCheck)
    GLIMMORA_REG_DWORD(TreeFoldBookmark)
    GLIMMORA_REG_DWORD(TreeFoldMyPC)
    GLIMMORA_REG_DWORD(TreeFoldStovia)
    GLIMMORA_REG_DWORD(TreeFoldBtnTools)
    GLIMMORA_REG_DWORD(ShowSlideToolBar)
    GLIMMORA_REG_DWORD(ThumbListMaximize)
    GLIMMORA_REG_DWORD(ShowTwoPhoto)
    GLIMMORA_REG_DWORD(ShowToolBar)

    GLIMMORA_REG_STRING(ImportSavePath)
    GLIMMORA_REG_DWORD(ImportSubFolder)
    GLIMMORA_REG_DWORD(ImportSubFolderIndex)
    GLIMMORA_REG_DWORD(ImportPass)
    GLIMMORA_REG_DWORD(ImportUploadToStovia)
    GLIMMORA_REG_DWORD(InstallEvent)

    int GetShellContext() const { return Number(RegValueId::ShellContext); }

    // The largest item-id list kept as the last location; a longer one is not taken.
    static constexpr UINT kMaxLastDirIDBytes = 64 * 1024;

    // The last location: `list` is a shell item-id list of `listSize` bytes (taken when longer
    // than 2 bytes and shorter than kMaxLastDirIDBytes), `path` the location's UTF-16 text of
    // `pathSize` bytes (at most 1040 taken).
    void SetLastLocation(int notify, const BYTE* list, UINT listSize, const BYTE* path, UINT pathSize, int pathType);
    // The 1040-byte path buffer, or null when no last folder was loaded.
    const BYTE* GetLastDir() const;
    // The item-id list, or null when none is held or no last folder was loaded. A stored list
    // that is longer than the cap or whose items run past its end is not loaded.
    const BYTE* GetLastDirID() const;
    int GetLastDirIDSize() const { return Number(RegValueId::LastDirIDSize); }
    int GetLastPathType() const { return Number(RegValueId::LastPathType); }

    void SetBookmarks(int notify, const RegBookmarkList& bookmarks);
    const RegBookmarkList& GetBookmarks() const { return m_bookmarks; }
    // Writes the bookmark list; not part of Save.
    void SaveBookmarks();

    // The remembered login password, kept in the keyring while UseAutoLogin is nonzero.
    void SetLoginPassword(int ignored, LPCWSTR password);
    std::u16string GetLoginPassword();

    void SetLoginCookie(LPCWSTR cookie) { SetText(0, RegValueId::VeloraLoginCookie, cookie); }
    LPCWSTR GetLoginCookie() const { return Text(RegValueId::VeloraLoginCookie).c_str(); }

private:
    struct Slot {
        int number { 0 };
        int previous { 0 };
        std::u16string text;
        // Set by a setter; only changed values are saved.
        bool changed { false };
    };

    static constexpr size_t Index(RegValueId id) { return static_cast<size_t>(id); }

    ISecretStore& Secrets() const;
    void LoadSection(RegSection section);
    void LoadLastDir();
    void LoadBookmarks();
    void SaveSection(RegSection section);
    void ErasePassword();
    void Raise(int id);

    ISecretStore* m_secrets;
    std::array<Slot, kRegValueCount> m_slots {};
    std::array<BYTE, kLastDirBytes> m_lastDir {};
    std::unique_ptr<BYTE[]> m_lastDirID;
    int m_lastDirLoaded { 0 };
    int m_lastDirIDLoaded { 0 };
    RegBookmarkList m_bookmarks;
};

#undef GLIMMORA_REG_DWORD
#undef GLIMMORA_REG_DWORD_PREVIOUS
#undef GLIMMORA_REG_TEXT
#undef GLIMMORA_REG_STRING

} // namespace common
