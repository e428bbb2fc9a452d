#pragma once

// What the two bars below the canvas (photo editing and collage) share: the zoom group (zoom
// out, the slider with its ratio balloon, zoom in) behind its frame, their layout from the
// separator on, their painting, and the add-photos rule that leaves PSD and TIFF out.

#include "buttons/CImageButton.h"
#include "popup/CBalloonCtrl.h"
#include "slider/CSkinSlider.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace editor {

constexpr char16_t kUneditableAddText[] = u"TIFF, PSD 파일은 편집할 수 없습니다.\r\n다른 사진을 선택해주세요.";
constexpr char16_t kAddPhotosCaption[] = u"사진 추가하기";

// A four-state image button of a bar row; an empty tip gives none.
void CreateBarButton(HWND bar, skin::CImageButton& button, int id, const char16_t* image, const char16_t* tip);

// The zoom slider (control id `id`, 0..100, snapping to 50 from 40 to 60) and its ratio balloon.
void CreateZoomSlider(HWND bar, int id, skin::CSkinSliderEx& slider, skin::CTextBalloonCtrl& balloon);

// Shows the balloon for two seconds with the zoom: the slider alone would show its position.
void ShowZoomBalloon(skin::CSkinSliderEx& slider, skin::CTextBalloonCtrl& balloon, int zoomPercent);

// Places the add button at (10, 6), the left group after the separator and the zoom group
// after the slider frame; the frame's rectangle, empty when the bar's images are missing.
RECT LayOutBottomBar(skin::CImageButton& add, std::initializer_list<skin::CImageButton*> leftGroup, skin::CImageButton& zoomOut,
    skin::CSkinSliderEx& slider, skin::CImageButton& zoomIn);
// The right group from the right edge leftwards.
void PlaceRightGroup(int clientRight, std::initializer_list<skin::CImageButton*> group);
void PaintBottomBar(HDC dc, const RECT& client, const RECT& sliderFrame);

// The photo basket's remove menu, whose commands (32815 the selected photos, 32816 all) reach
// both bars: the edit command with its click code. False for any other id.
bool RunRemoveThumbMenuCommand(UINT id, const std::function<void(int kind, int index)>& sendClick);

// PSD and TIFF (by extension, any case) cannot be edited: the other paths go to `added`, in
// order. True when any was left out.
bool LeaveOutUneditable(const std::vector<std::u16string>& chosen, std::vector<std::u16string>& added);

// The add button's photos, once chosen: the editable ones go to `add` (the edit set's
// synchroniser when empty), even when none is left, and one message (through `ask`, MessageBoxW's
// contract; a message box when empty) says that PSD and TIFF were left out. Nothing chosen
// (a cancelled dialog) does nothing.
void AddChosenPhotos(HWND bar, const std::vector<std::u16string>& chosen,
    const std::function<void(const std::vector<std::u16string>&)>& add,
    const std::function<int(HWND, const std::u16string&, const std::u16string&, UINT)>& ask);

} // namespace editor
