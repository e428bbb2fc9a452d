/*
 * Describes every stored option as one row of a compile-time table, so loading, saving and the
 * accessors need no code per option. An enumerator of RegValueId doubles as the row's position
 * here and as the slot's position in CZPRegData, which makes each lookup a plain array index. Rows
 * are grouped by registry section, and within a group their order is the load order. A static
 * check ties rows to ids, so an option is added to the enum and the table at the same place.
 */
#pragma once

// The values of the settings store: section, type, default and change-event id of each, in
// the order they are loaded. Walked by CZPRegData for loading and saving.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace common {

// Selects the registry key of a value through CZPRegData::SectionKey. Moving a row to another
// section makes the store look for the value under a different key, so what users saved under the
// old one is no longer found.
enum class RegSection : uint8_t { Environ, Etc, Import, Event };

// Dword values use a slot's number and String values its text. A slot has no member for bytes: the
// two Binary rows, LastDir and LastDirID, have their own buffers in CZPRegData.
enum class RegValueKind : uint8_t { Dword, String, Binary };

namespace RegValueFlag {
// Flags are single bits, so a row can combine them with |. No row needs more than one at present.
constexpr unsigned None = 0;
// Keeps the value it had before the last setter call.
constexpr unsigned Previous = 1;
// Kept in the user's keyring, never in the registry.
constexpr unsigned Secret = 2;
// Read and written only while UseAutoLogin is nonzero.
constexpr unsigned AutoLoginOnly = 4;
} // namespace RegValueFlag

// Change-event ids that belong to no single value.
constexpr int kRegEventNone = -1;
// Shared by the four last-location rows (LastDirIDSize, LastDir, LastDirID, LastPathType), which
// SetLastLocation changes together.
constexpr int kRegEventLastDir = 45;
// This id and the next two appear in no row. A new row must not take 46, 47 or 51, or handlers
// could not tell its change from a store-wide event.
constexpr int kRegEventLoaded = 46;
constexpr int kRegEventSaved = 47;
constexpr int kRegEventBookmarks = 51;

// The numbers are positions, not stored data: the registry knows values by name, so inserting an
// enumerator in the middle is fine as long as its row goes to the same place. With uint8_t as base
// there is room for 256 ids.
enum class RegValueId : uint8_t {
    // Environ
    ShellContext,
    AutoUpdate,
    SaveAlertAfterEdit,
    AlertDefaultViewer,
    ImgProcessingAtPlusMinus,
    HideMinimapAtPlus,
    AutoRotate,
    ShowLoadingState,
    UseThumbnailStamp,
    UseNavigation,
    ChangeLeftRightPhoto,
    AlwaysOnTop,
    ThumbNailView,
    ChangeTransPhoto,
    MusicPath,
    MusicNameInternal,
    ChooseEMail,
    VeloramailOrOutlook,
    // Position 18, ahead of LoginID at 23, whose AutoLoginOnly flag depends on this value. Keep
    // that order so the switch is known by the time the dependent row is loaded.
    UseAutoLogin,
    SaveIdInfo,
    SavePwInfo,
    ExcuteAutoLogin,
    UseSSL,
    LoginID,
    OptLoginId,
    OptLoginPw,
    OptLoginInfo,
    KeepOtp,
    KeepOtpInfo,
    ThumbRound,
    ShowThumbNail,
    HoldFocus,
    CenterFocus,
    UseMinimapCursor,
    // Etc
    HowToShowList,
    HowToSortList,
    HowToSortAscend,
    HowToTreeViewWidth,
    HowToFitShowingPhoto,
    // Must stay behind HowToFitShowingPhoto, because its fallback for a missing value is taken
    // from that one.
    LastHowToFitShowingPhoto,
    LockShowingPhoto,
    ZoomModeLeftPhoto,
    ZoomLeftPhoto,
    ZoomModeRightPhoto,
    ZoomRightPhoto,
    HideFilenameInListview,
    SetTopMost,
    ShowPhotoDetailedInfo,
    PhotoPlusRatio,
    SlideshowMusicType,
    SlideshowMusicOn,
    SlideshowMusicRepeat,
    SlideshowPeriod,
    SlideshowTheme,
    LastDirIDSize,
    SlideshowFilenameShow,
    DrawThumbnailSize,
    DefaultViewerAlertCheck,
    TreeFoldBookmark,
    TreeFoldMyPC,
    TreeFoldStovia,
    TreeFoldBtnTools,
    // Has the Secret flag and no event id, and its setter passes notify 0, so handlers are not
    // told when the cookie changes.
    VeloraLoginCookie,
    LastDir,
    LastDirID,
    LastPathType,
    ShowSlideToolBar,
    ThumbListMaximize,
    ShowTwoPhoto,
    ShowToolBar,
    // Import
    ImportSavePath,
    ImportSubFolder,
    ImportSubFolderIndex,
    ImportPass,
    ImportUploadToStovia,
    // Event
    InstallEvent,
};

struct RegValueInfo {
    // Repeats the row's own position; RowsFollowIds compares the two.
    RegValueId id;
    RegSection section;
    // The name users' saved settings are found by. Renaming it makes the stored value count as
    // missing.
    const char16_t* name;
    RegValueKind kind;
    // Signed, because some options use -1 as default, HowToShowList for example.
    int32_t defaultValue; // DWORD values; strings default to empty, binaries to none
    // Need not be unique: MusicPath and MusicNameInternal share 14, and both fit-mode rows share
    // 26, so a handler cannot tell from the id alone which one changed.
    int event;
    unsigned flags;
};

namespace detail {
using enum RegSection;
using enum RegValueKind;
using Id = RegValueId;
constexpr unsigned kPrev = RegValueFlag::Previous;
constexpr unsigned kSecret = RegValueFlag::Secret;
constexpr unsigned kAutoLogin = RegValueFlag::AutoLoginOnly;
// The event id -1, not RegValueFlag::None, which is 0. It belongs in the event column; rows
// without flags have a plain 0 in the last one.
constexpr int kNone = kRegEventNone;

// Columns are id, section, name, kind, default, event, flags. The DrawThumbnailSize row, for
// instance, means a DWORD under Etc that is 150 when missing and raises event 41.
inline constexpr RegValueInfo kRegValueTable[] = {
    { Id::ShellContext, Environ, u"ShellContext", Dword, 1, 0, 0 },
    { Id::AutoUpdate, Environ, u"AutoUpdate", Dword, 0, 1, 0 },
    { Id::SaveAlertAfterEdit, Environ, u"SaveAlertAfterEdit", Dword, 1, 2, 0 },
    { Id::AlertDefaultViewer, Environ, u"AlertDefaultViewer", Dword, 1, 3, 0 },
    { Id::ImgProcessingAtPlusMinus, Environ, u"ImgProcessingAtPlusMinus", Dword, 1, 4, kPrev },
    { Id::HideMinimapAtPlus, Environ, u"HideMinimapAtPlus", Dword, 0, 5, kPrev },
    { Id::AutoRotate, Environ, u"AutoRotate", Dword, 1, 6, kPrev },
    { Id::ShowLoadingState, Environ, u"ShowLoadingState", Dword, 1, 7, 0 },
    { Id::UseThumbnailStamp, Environ, u"UseThumbnailStamp", Dword, 1, 8, 0 },
    { Id::UseNavigation, Environ, u"UseNavigation", Dword, 0, 9, kPrev },
    { Id::ChangeLeftRightPhoto, Environ, u"ChangeLeftRightPhoto", Dword, 0, 10, kPrev },
    { Id::AlwaysOnTop, Environ, u"AlwaysOnTop", Dword, 0, 11, 0 },
    { Id::ThumbNailView, Environ, u"ThumbNailView", Dword, 0, 12, 0 },
    { Id::ChangeTransPhoto, Environ, u"ChangeTransPhoto", Dword, 0, 13, 0 },
    { Id::MusicPath, Environ, u"MusicPath", String, 0, 14, 0 },
    { Id::MusicNameInternal, Environ, u"MusicNameInternal", String, 0, 14, 0 },
    { Id::ChooseEMail, Environ, u"ChooseEMail", Dword, 0, 15, 0 },
    { Id::VeloramailOrOutlook, Environ, u"VeloramailOrOutlook", Dword, 0, 16, 0 },
    { Id::UseAutoLogin, Environ, u"UseAutoLogin", Dword, 0, 18, 0 },
    { Id::SaveIdInfo, Environ, u"SaveIdInfo", Dword, 0, 19, 0 },
    { Id::SavePwInfo, Environ, u"SavePwInfo", Dword, 0, 20, 0 },
    { Id::ExcuteAutoLogin, Environ, u"ExcuteAutoLogin", Dword, 0, 21, 0 },
    { Id::UseSSL, Environ, u"UseSSL", Dword, 1, 17, 0 },
    { Id::LoginID, Environ, u"LoginID", String, 0, kNone, kAutoLogin },
    { Id::OptLoginId, Environ, u"OptLoginId", String, 0, 62, 0 },
    { Id::OptLoginPw, Environ, u"OptLoginPw", String, 0, 63, kSecret },
    { Id::OptLoginInfo, Environ, u"OptLoginInfo", Dword, 0, 64, 0 },
    { Id::KeepOtp, Environ, u"KeepOtp", Dword, 0, 66, 0 },
    { Id::KeepOtpInfo, Environ, u"KeepOtpInfo", String, 0, 65, kSecret },
    { Id::ThumbRound, Environ, u"ThumbRound", Dword, 1, 57, 0 },
    { Id::ShowThumbNail, Environ, u"ShowThumbNail", Dword, 1, 58, 0 },
    { Id::HoldFocus, Environ, u"HoldFocus", Dword, 1, 60, 0 },
    { Id::CenterFocus, Environ, u"CenterFocus", Dword, 0, 59, 0 },
    { Id::UseMinimapCursor, Environ, u"UseMinimapCursor", Dword, 0, 61, 0 },

    { Id::HowToShowList, Etc, u"HowToShowList", Dword, -1, 22, 0 },
    { Id::HowToSortList, Etc, u"HowToSortList", Dword, -1, 23, 0 },
    { Id::HowToSortAscend, Etc, u"HowToSortAscend", Dword, 1, 24, 0 },
    { Id::HowToTreeViewWidth, Etc, u"HowToTreeViewWidth", Dword, -1, 25, 0 },
    { Id::HowToFitShowingPhoto, Etc, u"HowToFitShowingPhoto", Dword, 0, 26, 0 },
    // When missing: HowToFitShowingPhoto if that is a fit mode (0 to 3), else 0.
    { Id::LastHowToFitShowingPhoto, Etc, u"LastHowToFitShowingPhoto", Dword, 0, 26, 0 },
    { Id::LockShowingPhoto, Etc, u"LockShowingPhoto", Dword, 0, 27, 0 },
    { Id::ZoomModeLeftPhoto, Etc, u"ZoomModeLeftPhoto", Dword, 0, 28, 0 },
    { Id::ZoomLeftPhoto, Etc, u"ZoomLeftPhoto", Dword, 0, 29, 0 },
    { Id::ZoomModeRightPhoto, Etc, u"ZoomModeRightPhoto", Dword, 0, 30, 0 },
    { Id::ZoomRightPhoto, Etc, u"ZoomRightPhoto", Dword, 0, 31, 0 },
    { Id::HideFilenameInListview, Etc, u"HideFilenameInListview", Dword, 1, 32, 0 },
    { Id::SetTopMost, Etc, u"SetTopMost", Dword, 0, 33, 0 },
    { Id::ShowPhotoDetailedInfo, Etc, u"ShowPhotoDetailedInfo", Dword, 0, 34, 0 },
    { Id::PhotoPlusRatio, Etc, u"PhotoPlusRatio", Dword, 0, 35, 0 },
    { Id::SlideshowMusicType, Etc, u"SlideshowMusicType", Dword, 1, kNone, 0 },
    { Id::SlideshowMusicOn, Etc, u"SlideshowMusicOn", Dword, 1, 36, 0 },
    { Id::SlideshowMusicRepeat, Etc, u"SlideshowMusicRepeat", Dword, 1, 37, 0 },
    { Id::SlideshowPeriod, Etc, u"SlideshowPeriod", Dword, 3, 38, 0 },
    { Id::SlideshowTheme, Etc, u"SlideshowTheme", Dword, 0, 40, 0 },
    { Id::LastDirIDSize, Etc, u"LastDirIDSize", Dword, 0, kRegEventLastDir, 0 },
    { Id::SlideshowFilenameShow, Etc, u"SlideshowFilenameShow", Dword, 0, 39, 0 },
    { Id::DrawThumbnailSize, Etc, u"DrawThumbnailSize", Dword, 150, 41, 0 },
    { Id::DefaultViewerAlertCheck, Etc, u"DefaultViewerAlertCheck", Dword, 0, 42, 0 },
    { Id::TreeFoldBookmark, Etc, u"TreeFoldBookmark", Dword, 0, 53, 0 },
    { Id::TreeFoldMyPC, Etc, u"TreeFoldMyPC", Dword, 0, 54, 0 },
    { Id::TreeFoldStovia, Etc, u"TreeFoldStovia", Dword, 1, 55, 0 },
    { Id::TreeFoldBtnTools, Etc, u"TreeFoldBtnTools", Dword, 0, 56, 0 },
    { Id::VeloraLoginCookie, Etc, u"VeloraLoginCookie", String, 0, kNone, kSecret },
    { Id::LastDir, Etc, u"LastDir", Binary, 0, kRegEventLastDir, 0 },
    { Id::LastDirID, Etc, u"LastDirID", Binary, 0, kRegEventLastDir, 0 },
    { Id::LastPathType, Etc, u"LastPathType", Dword, 0, kRegEventLastDir, 0 },
    { Id::ShowSlideToolBar, Etc, u"ShowSlideToolBar", Dword, 0, 50, 0 },
    { Id::ThumbListMaximize, Etc, u"ThumbListMaximize", Dword, 0, 52, 0 },
    // Kept under Etc for loading and saving alike.
    { Id::ShowTwoPhoto, Etc, u"ShowTwoPhoto", Dword, 0, 48, 0 },
    { Id::ShowToolBar, Etc, u"ShowToolBar", Dword, 0, 49, 0 },

    { Id::ImportSavePath, Import, u"ImportSavePath", String, 0, 67, 0 },
    { Id::ImportSubFolder, Import, u"ImportSubFolder", Dword, 0, 68, 0 },
    { Id::ImportSubFolderIndex, Import, u"ImportSubFolderIndex", Dword, 0, 69, 0 },
    { Id::ImportPass, Import, u"ImportPass", Dword, 1, 70, 0 },
    { Id::ImportUploadToStovia, Import, u"ImportUploadToStovia", Dword, 1, 71, 0 },

    { Id::InstallEvent, Event, u"InstallEvent", Dword, 1, 72, 0 },
};

// Runs at compile time only through the static_assert below, and proves that indexing by id finds
// the row of that id.
constexpr bool RowsFollowIds()
{
    for (size_t i = 0; i < std::size(kRegValueTable); ++i) {
        // Swapping UseSSL (22) and LoginID (23) would put id 23 at i = 22 and fail here. A row
        // left out in the middle fails too, since every later row moves up by one.
        if (static_cast<size_t>(kRegValueTable[i].id) != i)
            return false;
    }
    // The loop counts rows, not enumerators, so an enumerator appended after InstallEvent without
    // a row still gets here. Add its row in the same change.
    return true;
}
static_assert(RowsFollowIds(), "the rows follow RegValueId");
} // namespace detail

// A reference keeps the array type, so std::size and range-for work on it as on the table itself.
inline constexpr auto& kRegValues = detail::kRegValueTable;
// 76 at present; it also sets the length of the slot array in CZPRegData, so both grow together.
constexpr size_t kRegValueCount = std::size(kRegValues);

// Does no range check: the id must be a named enumerator, not a number cast to the type. The
// reference stays valid for the whole run, as the table is static.
constexpr const RegValueInfo& RegValueRow(RegValueId id)
{
    return kRegValues[static_cast<size_t>(id)];
}

} // namespace common
