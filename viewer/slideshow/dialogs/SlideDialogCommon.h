#pragma once

// What the slideshow's self-drawn dialogs share: the empty popup template, skinned buttons from
// the asset package, centring over the owner, the rounded shape and the framed background.

#include "wintypes.h"

#include <initializer_list>

namespace skin { class CImageButton; }

namespace viewer {

namespace slideshow {

constexpr COLORREF kDialogBackground = 0x00F9F8F7; // RGB(247, 248, 249)
constexpr COLORREF kDialogBorder = 0x00BDB8B2; // RGB(178, 184, 189)

constexpr char16_t kCancelImage[] = u"/Assets/Images/SlideShowView/btn_layer_cancel_01.png";
constexpr char16_t kCloseImage[] = u"/Assets/Images/SlideShowView/img_layer_close_01.png";
// Language entries of the buttons' captions.
constexpr char16_t kOkCaption[] = u"OK";
constexpr char16_t kCancelCaption[] = u"CANCEL";
constexpr char16_t kApplyCaption[] = u"SLIDESHOW_BTN_APPLY";
constexpr char16_t kBrowseCaption[] = u"SLIDESHOW_BTN_BROWSE";

void RegisterSlideDialogTemplate();
// The sign at the left of the package's apply, OK and cancel faces takes this many pixels; their
// captions are centred in the rest.
constexpr int kSignedFaceCaptionLeft = 24;

// A visible child button with a four-state strip of the package, sized to one state, and the
// language entry `captionKey` (none when null) written over it, centred right of `captionLeft`.
void CreateSkinButton(skin::CImageButton& button, HWND parent, int id, const char16_t* image,
    const char16_t* captionKey = nullptr, int captionLeft = 0);
void CenterOverOwner(HWND dialog);
// The window region: a rounded rectangle of the size with 4 x 4 corners.
void SetRoundedShape(HWND window, int width, int height);
void PlaceTopRight(skin::CImageButton& button, int clientWidth, int margin);
// The background, 1-pixel border of the rounded shape.
void PaintDialogFrame(HDC dc, const RECT& client);
// Gives each button the dialog's painted background under it, which shows at the rounded
// corners of its face.
void CopyBackgroundToButtons(HDC buffer, std::initializer_list<skin::CImageButton*> buttons);
// -MulDiv(points, vertical dots per inch of the screen, 72).
int ScreenFontHeight(int points);

} // namespace slideshow

} // namespace viewer
