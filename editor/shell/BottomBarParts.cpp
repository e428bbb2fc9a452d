/*
 * Builds, places and paints the parts that the bottom bars have in common, and holds their rules
 * for removing and adding photos. The controls are created without a useful position first;
 * LayOutBottomBar and PlaceRightGroup then derive sizes and places from the loaded images, and the
 * slider frame rectangle that LayOutBottomBar returns has to be handed to PaintBottomBar. A
 * control without a window or an image that is not there is skipped and does not stop the bar.
 */
#include "BottomBarParts.h"

#include "EditCommandIds.h"
#include "UIInterfaceMgr.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "xamlui/ZipManager.h"

using namespace skin;

namespace editor {
namespace {

constexpr char16_t kBottomBackgroundImage[] = u"/Assets/Images/Main/Background/bg_btm_bar_01.png";
constexpr char16_t kBottomSeparatorImage[] = u"/Assets/Images/editor/editwnd/img_btm_line_01.png";
constexpr char16_t kBottomSliderFrameImage[] = u"/Assets/Images/editor/editwnd/img_btm_line_01_slider.png";
constexpr UINT kZoomBalloonMilliseconds = 2000;
constexpr UINT kRemoveSelectedMenu = 32815;
constexpr UINT kRemoveAllMenu = 32816;
constexpr COLORREF kBottomFillColour = RGB(85, 85, 85);
constexpr COLORREF kBottomTopLineColour = RGB(70, 70, 70);

// An image that is absent and one that is present but empty both come back as null, so callers
// have one case to test. They draw with the pointer and never delete it.
ATL::CImage* BottomBarImage(const std::u16string& path)
{
    ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(path);
    return image && !image->IsNull() ? image : nullptr;
}

ATL::CImage* BottomBarEditWndImage(const char16_t* name)
{
    return BottomBarImage(std::u16string(u"/Assets/Images/editor/editwnd/") + name);
}

int BarButtonWidth(const CImageButton& button)
{
    return button.m_hWnd ? button.GetStateWidth() : 0;
}

// The size comes from the button's picture: the width of one state and the full height. `extra`
// lets the zoom group be shown as it is placed, while other buttons keep their visibility.
void PlaceBarButton(CImageButton& button, int x, int y, UINT extra = 0)
{
    if (button.m_hWnd)
        button.SetWindowPos(
            nullptr, x, y, button.GetStateWidth(), button.GetImageHeight(), SWP_NOZORDER | SWP_NOACTIVATE | extra);
}

} // namespace

void CreateBarButton(HWND bar, CImageButton& button, int id, const char16_t* image, const char16_t* tip)
{
    // The button starts with no size; it gets one from its image when the bar is laid out.
    RECT none {};
    button.Create(bar, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, id);
    if (!button.m_hWnd)
        return;
    button.SetCommandId(id);
    // The strip holds the four states side by side.
    if (ATL::CImage* strip = BottomBarImage(image))
        button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
    if (*tip)
        button.SetToolTip(reinterpret_cast<LPCWSTR>(tip), 0, 0, 0, 0);
}

void CreateZoomSlider(HWND bar, int id, CSkinSliderEx& slider, CTextBalloonCtrl& balloon)
{
    RECT place { 0, 0, 96, 12 };
    slider.Create(bar, &place, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, id);
    slider.SetImages(BottomBarEditWndImage(u"img_btm_bar_m_off_01.png"), BottomBarEditWndImage(u"img_btm_bar_l_off_01.png"),
        BottomBarEditWndImage(u"img_btm_bar_r_off_01.png"), BottomBarEditWndImage(u"img_btm_bar_m_on_01.png"),
        BottomBarEditWndImage(u"img_btm_bar_l_on_01.png"), BottomBarEditWndImage(u"img_btm_bar_r_on_01.png"),
        BottomBarEditWndImage(u"btn_btm_resize_control_01.png"), BottomBarEditWndImage(u"bg_btm_bar_01.png"), nullptr, nullptr);
    // 100 % sits at 50: the thumb snaps there from 40 to 60.
    slider.AddTick(40, 60, 50);
    slider.SetRange(0, 100);
    // The snap zone and the range are already set at this point; only the balloon needs a real
    // slider window as its parent.
    if (!slider.m_hWnd)
        return;
    balloon.CreateBalloon(slider.m_hWnd);
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    balloon.SetImages(package->GetImage(u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_box_02.png"),
        package->GetImage(u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_arrow_02.png"));
    balloon.SetBalloonSize(37, 26);
    slider.SetBalloon(&balloon);
}

void ShowZoomBalloon(CSkinSliderEx& slider, CTextBalloonCtrl& balloon, int zoomPercent)
{
    slider.ShowBalloon(kZoomBalloonMilliseconds);
    // Comes after ShowBalloon, so that the zoom replaces the slider's own position: at 100 % the
    // slider stands at 50, and the balloon has to read 100.
    balloon.SetValue(zoomPercent);
}

RECT LayOutBottomBar(CImageButton& add, std::initializer_list<CImageButton*> leftGroup, CImageButton& zoomOut,
    CSkinSliderEx& slider, CImageButton& zoomIn)
{
    PlaceBarButton(add, 10, 6);
    ATL::CImage* separator = BottomBarImage(kBottomSeparatorImage);
    // Without the separator nothing after the add button is placed, and the empty rectangle keeps
    // PaintBottomBar from drawing the slider frame.
    if (!separator)
        return {};
    // PaintBottomBar draws the separator at 105, so this leaves 10 pixels after it: a separator 2
    // wide ends at 107 and the first button starts at 117.
    int x = separator->GetWidth() + 115;
    // Each button overlaps the one before by a pixel.
    for (CImageButton* button : leftGroup) {
        PlaceBarButton(*button, x, 6);
        x += BarButtonWidth(*button) - 1;
    }
    ATL::CImage* frame = BottomBarImage(kBottomSliderFrameImage);
    if (!frame)
        return {};
    // The loop left x one pixel inside the last button, so the visible gap is 8.
    x += 9;
    const RECT sliderFrame { x, 11, x + frame->GetWidth(), 11 + frame->GetHeight() };
    x += frame->GetWidth();
    PlaceBarButton(zoomOut, x + 8, 11, SWP_SHOWWINDOW);
    x += 8 + BarButtonWidth(zoomOut);
    if (slider.m_hWnd)
        slider.SetWindowPos(nullptr, x + 4, 11, 96, 12, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The slider's fixed 96 pixels are counted even when it has no window, so zoom-in keeps its
    // place.
    x += 4 + 96;
    PlaceBarButton(zoomIn, x + 4, 9, SWP_SHOWWINDOW);
    return sliderFrame;
}

// The first button of the group is the outermost. With a client width of 800 and buttons 30 and 50
// wide, the first goes to 800 − 10 − 30 = 760 and the second to 755 − 50 = 705.
void PlaceRightGroup(int clientRight, std::initializer_list<CImageButton*> group)
{
    int right = clientRight - 10;
    for (CImageButton* button : group) {
        PlaceBarButton(*button, right - BarButtonWidth(*button), 6);
        right -= BarButtonWidth(*button) + 5;
    }
}

void PaintBottomBar(HDC dc, const RECT& c, const RECT& sliderFrame)
{
    ::SetBkMode(dc, TRANSPARENT);
    // Painted below the background image, so the bar still has a solid colour when that image is
    // missing.
    HBRUSH fill = ::CreateSolidBrush(kBottomFillColour);
    ::FillRect(dc, &c, fill);
    ::DeleteObject(fill);
    if (ATL::CImage* background = BottomBarImage(kBottomBackgroundImage))
        background->Draw(dc, c.left, c.top, c.right - c.left, c.bottom - c.top);
    if (ATL::CImage* separator = BottomBarImage(kBottomSeparatorImage))
        separator->Draw(dc, c.left + 105, c.top, separator->GetWidth(), c.bottom - c.top);
    if (ATL::CImage* frame = BottomBarImage(kBottomSliderFrameImage); frame && sliderFrame.right > sliderFrame.left)
        frame->Draw(dc, sliderFrame.left, sliderFrame.top, sliderFrame.right - sliderFrame.left,
            sliderFrame.bottom - sliderFrame.top);
    // Drawn last, since the background and the separator both cover the top row.
    HBRUSH line = ::CreateSolidBrush(kBottomTopLineColour);
    RECT top { c.left, c.top, c.right, c.top + 1 };
    ::FillRect(dc, &top, line);
    ::DeleteObject(line);
}

bool RunRemoveThumbMenuCommand(UINT id, const std::function<void(int kind, int index)>& sendClick)
{
    if (id != kRemoveSelectedMenu && id != kRemoveAllMenu)
        return false;
    // The click is reported before the command runs: kind 21 with 7 for the selected photos or 8
    // for all. `sendClick` is called without a test, so it must hold a function.
    sendClick(21, id == kRemoveSelectedMenu ? 7 : 8);
    UIInterfaceMgr::SendEditCommand(id == kRemoveSelectedMenu ? kCmdRemoveSelectedThumb : kCmdRemoveAllThumb);
    return true;
}

// Appends to `added` and does not clear it first.
bool LeaveOutUneditable(const std::vector<std::u16string>& chosen, std::vector<std::u16string>& added)
{
    bool skipped = false;
    for (const std::u16string& path : chosen) {
        const size_t dot = path.find_last_of(u'.');
        // A dot counts only after the last slash or backslash: /set.psd/cat has no extension and
        // is kept, while /set/cat.PSD gives psd and is left out.
        const size_t slash = path.find_last_of(u"/\\");
        std::u16string extension;
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
            extension = path.substr(dot + 1);
        // Extensions are ASCII: no locale's case rules.
        for (char16_t& c : extension)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        if (extension == u"psd" || extension == u"tiff" || extension == u"tif")
            skipped = true;
        else
            added.push_back(path);
    }
    return skipped;
}

void AddChosenPhotos(HWND bar, const std::vector<std::u16string>& chosen,
    const std::function<void(const std::vector<std::u16string>&)>& add,
    const std::function<int(HWND, const std::u16string&, const std::u16string&, UINT)>& ask)
{
    if (chosen.empty())
        return;
    std::vector<std::u16string> added;
    const bool skipped = LeaveOutUneditable(chosen, added);
    if (add)
        add(added);
    else
        editorlists::CThumbListSyncMgr::GetInstance()->AddFiles(added, 1);
    // The message comes after the add, so the editable photos do not wait until the box is closed.
    if (!skipped)
        return;
    if (ask)
        ask(bar, kUneditableAddText, kAddPhotosCaption, MB_OK);
    else
        ::MessageBoxW(bar, kUneditableAddText, kAddPhotosCaption, MB_OK);
}

} // namespace editor
