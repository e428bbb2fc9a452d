#pragma once

// The photo-basket screen's rules that do not need its windows: the upload progress a cloud
// transfer report shows, where the edit toolbar's right-hand buttons go, which chosen files the
// add button takes, the open-file filter, and the question before a collage is made.

#include "winuser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace editorlists {

// A cloud transfer's state once the file is sent.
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
