#pragma once

// The photo-basket screen's rules that do not need its windows: the upload progress a cloud
// transfer report shows, where the edit toolbar's right-hand buttons go, which chosen files the
// add button takes, the open-file filter, and the question before a collage is made.

#include "winuser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace editorlists {

// A cloud transfer's states: stopped short of the drive, and once the file is sent.
constexpr int kTransferStopped = 1;
constexpr int kTransferFinished = 2;
// ShowUploadProgress with this value clears the panel.
constexpr int kUploadCleared = 100;

// The values the edit toolbar's ShowUploadProgress gets for one transfer report, in order:
// nothing while no percentage can be formed (a total of 0) or it is 0; 99 and then 100 when a
// finished transfer reaches 100 %; else the percentage.
std::vector<int> UploadProgressReports(int state, uint64_t total, uint64_t transferred);

// The edit toolbar's right group (collage, then edit), placed leftwards from the right edge:
// the x of each button, or -1 for a button that does not fit right of `limit`.
std::vector<int> PlaceRightButtons(int clientWidth, int limit, const std::vector<int>& widths);

struct ChosenPhotos {
    std::vector<std::u16string> accepted;
    std::vector<std::u16string> refused; // PSD, TIFF, TIF
};
ChosenPhotos SortChosenPhotos(const std::vector<std::u16string>& paths);

// The open-file dialog's filter: all supported images (the table's extensions, trimmed, as
// "*.ext" joined by ";"), then BMP, JPEG and PNG; NUL after each part, a second NUL at the end.
std::u16string BuildOpenFilter(const std::vector<std::u16string>& extensions);

// Whether a photo lies in the cloud drive's local cache (the data folder's "Stovia"), judged on
// the resolved paths: such a photo is the drive's copy, not a file of this computer. The cache
// folder itself is none of its photos.
bool IsInCloudDriveCache(const std::u16string& path);

// The click statistics of the screen's buttons: window kind 21 (the list and its bars) and 25
// (the edit toolbar's edit and collage buttons), with the entry of what was clicked.
constexpr int kBasketClicks = 21;
constexpr int kBasketEditClicks = 25;
namespace basketclick {
constexpr int kModeMenu = 0;
constexpr int kAdd = 5;
constexpr int kExclude = 6;
constexpr int kRemoveSelected = 7;
constexpr int kRemoveAll = 8;
constexpr int kViewer = 9;
constexpr int kBatch = 10;
// The edit toolbar's edit and collage buttons, of the second kind.
constexpr int kEdit = 0;
constexpr int kCollage = 1;
} // namespace basketclick
// Sends one click to the suite's statistics sender (nothing leaves while no address is set).
void SendBasketClick(int kind, int entry);

// Asked before a collage is made while photos have unsaved edits.
struct Prompt {
    const char16_t* caption;
    const char16_t* text;
    UINT style;
};
inline constexpr Prompt kCollageSavePrompt { u"편집 중인 사진 저장",
    u"편집 중인 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?", MB_YESNOCANCEL | MB_ICONQUESTION };
inline constexpr Prompt kRefusedPhotosNotice { u"사진 추가하기",
    u"TIFF, PSD 파일은 편집할 수 없습니다.\r\n다른 사진을 선택해주세요.", MB_OK };

} // namespace editorlists
