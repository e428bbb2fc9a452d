/*
 * Draws the slideshow's control bar and fades it as one picture over the page. Attach builds the
 * controls from kPlan, whose order also fixes the indexes used by captions, tooltips and the box
 * getters. Clicks come back through OnChildNotify, which stores the pin, title and music switches
 * and then posts the message to the host window. Two values govern what is seen: m_visible, and
 * the host alpha that CZPBitmapSlideShowBarWnd sets through SetWindowAlpha. Tooltips follow both,
 * so code that changes either must go through the setters.
 */
#include "slideshow/bar/CZPBitmapSlideShowBar.h"

#include "slideshow/page/SlideClicks.h"

#include "core/frame/CVirtualFrame.h"
#include "core/app/UiTextTable.h"
#include "atlimage.h"
#include "common/settings/CZPRegData.h"
#include "common/windows/WindowDrawing.h"
#include "imageview/overlay/CZPBitmapButton.h"
#include "imageview/overlay/CZPBitmapCheckBox.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace viewer {

using namespace common;

namespace slideshow {
namespace {

constexpr char16_t kBackgroundImage[] = u"/Assets/Images/SlideShowView/bg_slide_menu_01.png";
constexpr char16_t kFontFace[] = u"/GlimmoraApp;component/Assets/Fonts/#MiruvoGothic";
constexpr int kBarBandHeight = 34;
constexpr size_t kMaxTipChars = 519;
// Dark on the buttons' light faces.
constexpr COLORREF kCaptionColour = RGB(40, 40, 40);

// Picks what Attach creates: CheckBox gives a BarCheckBox with two ids, the other two a BarButton
// whose second constructor argument is 1 for ButtonReleasedOutside and 0 for Button.
enum class Kind { Button, ButtonReleasedOutside, CheckBox };

struct ControlPlan {
    Kind kind;
    int id;
    int alternative;
    const char16_t* image;
    // Frames side by side in the image; Attach divides the image width by this to get the
    // control's width.
    int frames;
    int gap; // left of the previous control's right edge; the first one's left edge
    const char16_t* tip;
    const char16_t* caption; // language entry written over the face, or none
    int captionLeft; // the face's sign at its left: the caption is centred right of it
};

// Theme, music and save show their sign in a square of the band's button height.
constexpr int kSignSquare = 24;

// Left to right, as the bar lays them out.
constexpr ControlPlan kPlan[CZPBitmapSlideShowBar::kControlCount] = {
    { Kind::CheckBox, 1000, 1001, u"/Assets/Images/SlideShowView/toggle_slide_01.png", 8, 10,
        u"SLIDESHOWBAR_TIP_SHOW_SLIDEBAR" },
    { Kind::ButtonReleasedOutside, 1002, 0, u"/Assets/Images/SlideShowView/btn_slide_left_01.png", 4, 14,
        u"SLIDESHOWBAR_TIP_DECREASE_TIME" },
    { Kind::ButtonReleasedOutside, 10015, 0, u"/Assets/Images/SlideShowView/bg_slide_box_01.png", 4, 0, nullptr },
    { Kind::ButtonReleasedOutside, 1003, 0, u"/Assets/Images/SlideShowView/btn_slide_right_01.png", 4, 0,
        u"SLIDESHOWBAR_TIP_INCREASE_TIME" },
    { Kind::CheckBox, 1006, 1007, u"/Assets/Images/SlideShowView/btn_slide_play_stop.png", 8, 3,
        u"SLIDESHOWBAR_TIP_PLAY" },
    { Kind::Button, 1014, 0, u"/Assets/Images/SlideShowView/btn_slide_theme_01.png", 4, 9,
        u"SLIDESHOWBAR_TIP_SET_THEME", u"SLIDESHOWBAR_BTN_THEME", kSignSquare },
    { Kind::Button, 1010, 0, u"/Assets/Images/SlideShowView/btn_slide_music_01.png", 4, 1,
        u"SLIDESHOWBAR_TIP_SET_MUSIC", u"SLIDESHOWBAR_BTN_MUSIC", kSignSquare },
    { Kind::CheckBox, 1011, 1012, u"/Assets/Images/SlideShowView/btn_slide_music_on_off.png", 8, 1,
        u"SLIDESHOWBAR_TIP_PLAY_MUSIC" },
    { Kind::Button, 1015, 0, u"/Assets/Images/SlideShowView/btn_slide_save_01.png", 4, 6, nullptr,
        u"SLIDESHOWBAR_BTN_SAVE", kSignSquare },
    { Kind::Button, 1013, 0, u"/Assets/Images/SlideShowView/btn_slide_close_01.png", 4, 1,
        u"SLIDESHOWBAR_TIP_CLOSE" },
};

// The bar is composed as a whole (and faded over the page), so a control's own redraw asks
// the page to repaint rather than drawing alone over what may be a stale picture.
void InvalidateHost(CVirtualFrame* frame)
{
    if (frame)
        frame->InvalidateWindow();
}

class BarButton : public CZPBitmapButton {
public:
    using CZPBitmapButton::CZPBitmapButton;
    void RedrawNow() override { InvalidateHost(GetFrame()); }
};

class BarCheckBox : public CZPBitmapCheckBox {
public:
    using CZPBitmapCheckBox::CZPBitmapCheckBox;
    void RedrawNow() override { InvalidateHost(GetFrame()); }
};

std::u16string TipText(const char16_t* key)
{
    std::u16string text = UiTextTable::GetInstance()->GetText(key);
    if (text.size() > kMaxTipChars)
        text.resize(kMaxTipChars);
    return text;
}

// Moves one channel from under towards over by alpha, which must be 0..255: 100 under 200 at alpha
// 179 gives (7600 + 35800 + 127) / 255 = 170.
BYTE Mix(DWORD under, DWORD over, int shift, int alpha)
{
    const int u = int((under >> shift) & 0xFF);
    const int o = int((over >> shift) & 0xFF);
    return BYTE((u * (255 - alpha) + o * alpha + 127) / 255);
}

} // namespace

CZPBitmapSlideShowBar::CZPBitmapSlideShowBar(CZPRegData* settings)
    : m_settings(settings)
{
}

CZPBitmapSlideShowBar::~CZPBitmapSlideShowBar() = default;

int CZPBitmapSlideShowBar::Attach(
    CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int left, int top, int right, int bottom)
{
    CZPBitmapWindow::Attach(frame, parent, id, left, top, right, bottom);
    // The bar stays where the page puts it.
    m_movable = 0;
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    int previousRight = 0;
    // The controls form a row. If the first image is 160 wide with 8 frames, the pin is 20 wide at
    // 10..30 and the next control starts at 30 + 14 = 44; an image 24 high sits at y = (34 - 24) /
    // 2 = 5. A missing image gives a control of no size, and the row goes on from its left edge.
    for (size_t i = 0; i < kControlCount; ++i) {
        const ControlPlan& plan = kPlan[i];
        const ATL::CImage* image = package->GetCImage(plan.image);
        const int imageWidth = image ? image->GetWidth() : 0;
        const int imageHeight = image ? image->GetHeight() : 0;
        const int x = i == 0 ? plan.gap : previousRight + plan.gap;
        const int y = (kBarBandHeight - imageHeight) / 2;
        const RECT r { x, y, x + imageWidth / plan.frames, y + imageHeight };
        std::unique_ptr<CZPBitmapWindow> control;
        if (plan.kind == Kind::CheckBox) {
            auto box = std::make_unique<BarCheckBox>();
            box->AttachWithValue(frame, this, plan.id, plan.alternative, r);
            control = std::move(box);
        } else {
            control = std::make_unique<BarButton>(nullptr, plan.kind == Kind::ButtonReleasedOutside ? 1 : 0);
            control->Attach(frame, this, plan.id, r.left, r.top, r.right, r.bottom);
        }
        control->SetImage(image);
        control->SetOpacity(255);
        // The raw pointer is taken before AddChild receives ownership of the control.
        m_controls[i] = control.get();
        AddChild(std::move(control));
        previousRight = r.right;
    }
    return 1;
}

void CZPBitmapSlideShowBar::OnDetach()
{
    // Tooltips go first, while m_frame and m_controls still lead to the ids to delete. The
    // pointers are cleared before the base class detaches, so the getters give null from then on.
    RemoveToolTips();
    m_controls.fill(nullptr);
    m_buffer.Release();
    CZPBitmapWindow::OnDetach();
}

CZPBitmapCheckBox* CZPBitmapSlideShowBar::PinBox() const
{
    // Index 0 is the pin in kPlan, a CheckBox entry; the cast rests on that, as it does at 4 for
    // play and 7 for music. Moving a row of kPlan means changing these getters too. Null before
    // Attach and after OnDetach.
    return static_cast<CZPBitmapCheckBox*>(m_controls[0]);
}

CZPBitmapCheckBox* CZPBitmapSlideShowBar::PlayBox() const
{
    return static_cast<CZPBitmapCheckBox*>(m_controls[4]);
}

CZPBitmapCheckBox* CZPBitmapSlideShowBar::MusicBox() const
{
    return static_cast<CZPBitmapCheckBox*>(m_controls[7]);
}

void CZPBitmapSlideShowBar::LoadSettings()
{
    if (!m_settings)
        return;
    const bool pinned = m_settings->GetShowSlideToolBar() != 0;
    const bool musicOn = m_settings->GetSlideshowMusicOn() != 0;
    // A stored period outside 1..30 is pulled to the nearest end, so 0 becomes 1 and 45 becomes
    // 30; the stored value itself is left alone.
    m_interval = std::clamp(m_settings->GetSlideshowPeriod(), kMinInterval, kMaxInterval);
    m_themeIndex = m_settings->GetSlideshowTheme();
    if (CZPBitmapCheckBox* pin = PinBox())
        pin->SetChecked(pinned ? 1 : 0, 1);
    // Checked means running: SetPlayBox clears it for a paused show.
    if (CZPBitmapCheckBox* play = PlayBox())
        play->SetChecked(1, 1);
    if (CZPBitmapCheckBox* music = MusicBox())
        music->SetChecked(musicOn ? 1 : 0, 1);
    // SetOpacity leaves installed tooltips in place at opacity 0; the SetVisible call after it is
    // what takes them away from an unpinned bar.
    SetOpacity(pinned ? kBarAlpha : 0);
    SetVisible(pinned ? 1 : 0);
}

void CZPBitmapSlideShowBar::IncreaseInterval()
{
    // Counted also when the interval is already at its end.
    SendSlideClick(kClickInterval);
    if (m_interval >= kMaxInterval)
        return;
    ++m_interval;
    if (m_settings)
        m_settings->SetSlideshowPeriod(0, m_interval);
}

void CZPBitmapSlideShowBar::DecreaseInterval()
{
    SendSlideClick(kClickInterval);
    if (m_interval <= kMinInterval)
        return;
    --m_interval;
    if (m_settings)
        m_settings->SetSlideshowPeriod(0, m_interval);
}

void CZPBitmapSlideShowBar::SetThemeIndex(int index)
{
    m_themeIndex = index;
    if (m_settings)
        m_settings->SetSlideshowTheme(0, index);
}

void CZPBitmapSlideShowBar::SetPlayBox(bool paused)
{
    if (CZPBitmapCheckBox* play = PlayBox())
        play->SetChecked(paused ? 0 : 1, 1);
}

void CZPBitmapSlideShowBar::SetMusicBox(bool on)
{
    if (CZPBitmapCheckBox* music = MusicBox())
        music->SetChecked(on ? 1 : 0, 1);
}

// Interval 5 with an entry of the unit alone gives 5 followed by the unit, while "%d sec" gives "5
// sec". The first %d is replaced by hand, so the entry is not run as a format string and other
// specifiers would stay as text.
std::u16string CZPBitmapSlideShowBar::SecondsText() const
{
    const std::u16string number = [&] {
        std::u16string s;
        for (char c : std::to_string(m_interval))
            s.push_back(char16_t(c));
        return s;
    }();
    std::u16string format = UiTextTable::GetInstance()->GetText(u"BITMAPSLIDESHOWBAR_SECNUM");
    // The language entry is the unit alone ("초"): the number goes in front of it.
    const size_t at = format.find(u"%d");
    if (at == std::u16string::npos)
        return number + format;
    return format.replace(at, 2, number);
}

void CZPBitmapSlideShowBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kNotifyCheckClicked && m_settings) {
        // The plain and the checked id of a box lead to the same switch. The new value is the
        // inverse of the stored setting and does not come from the box, so one click must arrive
        // here once: a second delivery would undo it.
        switch (int(wParam)) {
        case kPinId:
        case kPinCheckedId:
            m_settings->SetShowSlideToolBar(1, m_settings->GetShowSlideToolBar() ? 0 : 1);
            break;
        case kTitleId:
        case kTitleCheckedId:
            m_settings->SetSlideshowFilenameShow(0, m_settings->GetSlideshowFilenameShow() ? 0 : 1);
            break;
        case kMusicOnId:
        case kMusicOnCheckedId:
            m_settings->SetSlideshowMusicOn(0, m_settings->GetSlideshowMusicOn() ? 0 : 1);
            break;
        default:
            break;
        }
    }
    // Posted after the settings are written, so the page finds the new values when it handles the
    // message. Notifications without a case above are passed on too.
    if (HWND window = GetHostWindow())
        PostMessageW(window, message, wParam, lParam);
}

void CZPBitmapSlideShowBar::Draw(IDrawDecoration*, HDC dc, int left, int top, int right, int bottom, int enable)
{
    if (enable) {
        InvalidateHost(m_frame);
        return;
    }
    if (!m_visible || m_hostAlpha <= 0)
        return;
    const overlay::PixelBuffer target = PixelsOfDC(dc);
    const int w = right - left;
    const int h = bottom - top;
    const RECT at { left, top, right, bottom };
    const RECT bounds { 0, 0, target.width, target.height };
    RECT meet {};
    // meet is the part of the bar that lies on the target. For a bar at left -10 it starts at
    // target x 0, which is column 10 of the buffer; w and h stay those of the full bar.
    if (!target.pixels || w < 1 || h < 1 || !IntersectRect(&meet, &at, &bounds))
        return;
    if (m_buffer.Width() != w || m_buffer.Height() != h)
        m_buffer.Create(dc, w, h);
    const overlay::PixelBuffer buffer = PixelsOfDC(m_buffer.GetDC());
    if (!buffer.pixels)
        return;
    // What lies under the bar, kept for the host's fade.
    std::vector<DWORD> under(size_t(w) * size_t(h), 0);
    // The page is copied into the buffer first because the bar's picture and the controls are
    // drawn over it. Buffer pixels outside meet may be left from an earlier draw, which does not
    // show, as the last loop copies back meet alone.
    for (int y = meet.top; y < meet.bottom; ++y) {
        for (int x = meet.left; x < meet.right; ++x) {
            const DWORD p = target.pixels[size_t(y) * size_t(target.stride) + size_t(x)];
            under[size_t(y - top) * size_t(w) + size_t(x - left)] = p;
            buffer.pixels[size_t(y - top) * size_t(buffer.stride) + size_t(x - left)] = p;
        }
    }
    const RECT own { 0, 0, w, h };
    BlendSelf(buffer, own, own);
    // The buffer's origin is the bar's corner, so the children's own rects serve without adding
    // left and top.
    for (auto& child : m_children) {
        RECT r {};
        child->GetRect(&r);
        child->Draw(child.get(), m_buffer.GetDC(), r.left, r.top, r.right, r.bottom, 0);
    }
    if (!m_font) {
        HDC screen = ::GetDC(nullptr);
        // Eight points in pixels: at 96 dpi MulDiv(8, 96, 72) rounds 10.67 to 11. Without a screen
        // DC, 96 is assumed.
        const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        m_font = CreateUiFont(kFontFace, -MulDiv(8, dpi, 72), FW_NORMAL, 0);
    }
    const std::u16string text = SecondsText();
    HGDIOBJ oldFont = m_font ? SelectObject(m_buffer.GetDC(), m_font) : nullptr;
    SetTextColor(m_buffer.GetDC(), RGB(255, 255, 255));
    SetBkMode(m_buffer.GetDC(), TRANSPARENT);
    RECT textRect = kSecondsRect;
    DrawTextW(m_buffer.GetDC(), text.c_str(), int(text.size()), &textRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SetTextColor(m_buffer.GetDC(), kCaptionColour);
    // Captions come after the controls have drawn their faces, which would otherwise cover them.
    for (size_t i = 0; i < kControlCount; ++i) {
        if (!kPlan[i].caption || !m_controls[i])
            continue;
        const std::u16string caption = UiTextTable::GetInstance()->GetText(kPlan[i].caption);
        RECT r {};
        m_controls[i]->GetRect(&r);
        // Leaves the sign free: a face at 100..170 with captionLeft 24 has its text centred in
        // 124..170. The min keeps a face narrower than the sign from giving a rect whose left lies
        // beyond its right.
        r.left = std::min(r.right, r.left + kPlan[i].captionLeft);
        DrawTextW(m_buffer.GetDC(), caption.c_str(), int(caption.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    if (oldFont)
        SelectObject(m_buffer.GetDC(), oldFont);
    // Composed over the page with the host's alpha, as a faded window would be.
    for (int y = meet.top; y < meet.bottom; ++y) {
        for (int x = meet.left; x < meet.right; ++x) {
            const DWORD below = under[size_t(y - top) * size_t(w) + size_t(x - left)];
            const DWORD over = buffer.pixels[size_t(y - top) * size_t(buffer.stride) + size_t(x - left)];
            target.pixels[size_t(y) * size_t(target.stride) + size_t(x)] = (below & 0xFF000000u)
                | DWORD(Mix(below, over, 16, m_hostAlpha)) << 16 | DWORD(Mix(below, over, 8, m_hostAlpha)) << 8
                | Mix(below, over, 0, m_hostAlpha);
        }
    }
}

void CZPBitmapSlideShowBar::SetHostAlpha(int alpha)
{
    // Tooltips are installed on the step from 0 to above 0 and not again while a fade climbs, say
    // from 60 to 120. m_hostAlpha is stored before the call because InstallToolTips does nothing
    // while it is 0.
    const bool wasShown = m_hostAlpha > 0;
    m_hostAlpha = alpha;
    if (alpha <= 0)
        RemoveToolTips();
    else if (!wasShown && m_visible && m_opacity == kBarAlpha)
        InstallToolTips();
}

void CZPBitmapSlideShowBar::InstallToolTips()
{
    if (!m_frame || m_hostAlpha <= 0)
        return;
    for (size_t i = 0; i < kControlCount; ++i) {
        if (!kPlan[i].tip || !m_controls[i])
            continue;
        RECT r {};
        // GetFrameRect here, not GetRect as in Draw: the tooltip is registered with the frame, not
        // with the bar.
        m_controls[i]->GetFrameRect(&r);
        const std::u16string text = TipText(kPlan[i].tip);
        m_frame->ToolTipSetText(m_controls[i]->GetId(), r, text.c_str());
    }
}

void CZPBitmapSlideShowBar::RemoveToolTips()
{
    if (!m_frame)
        return;
    for (size_t i = 0; i < kControlCount; ++i) {
        if (kPlan[i].tip && m_controls[i])
            m_frame->ToolTipDelete(m_controls[i]->GetId());
    }
}

void CZPBitmapSlideShowBar::UpdateToolTipRects()
{
    if (!m_frame)
        return;
    for (size_t i = 0; i < kControlCount; ++i) {
        if (!kPlan[i].tip || !m_controls[i])
            continue;
        RECT r {};
        m_controls[i]->GetFrameRect(&r);
        m_frame->ToolTipSetRect(m_controls[i]->GetId(), r);
    }
}

void CZPBitmapSlideShowBar::SetVisible(int value)
{
    CZPBitmapWindow::SetVisible(value);
    // Removed in both cases, so showing a bar that is already shown does not install its tooltips
    // on top of the old ones.
    RemoveToolTips();
    if (value && m_opacity == kBarAlpha)
        InstallToolTips();
}

void CZPBitmapSlideShowBar::SetOpacity(int value)
{
    CZPBitmapWindow::SetOpacity(value);
    if (m_visible && m_opacity == kBarAlpha) {
        RemoveToolTips();
        InstallToolTips();
    }
}

void CZPBitmapSlideShowBar::Move(int x, int y, int width, int height, int redraw)
{
    CZPBitmapWindow::Move(x, y, width, height, redraw);
    // After the base move, as the new rects are read from the controls.
    UpdateToolTipRects();
}

// ---- the host ------------------------------------------------------------------------------

CZPBitmapSlideShowBarWnd::CZPBitmapSlideShowBarWnd(CZPRegData* settings)
    : m_bar(settings)
{
}

CZPBitmapSlideShowBarWnd::~CZPBitmapSlideShowBarWnd()
{
    Destroy();
}

bool CZPBitmapSlideShowBarWnd::Create(CVirtualFrame* hostFrame)
{
    if (!hostFrame || m_host)
        return false;
    const ATL::CImage* background = XamlUi::ZipManager::GetInstance()->GetCImage(kBackgroundImage);
    if (!background || background->IsNull())
        return false;
    m_width = background->GetWidth();
    m_height = background->GetHeight();
    // Set past the last check that can fail, so a failed Create leaves nothing to undo.
    m_host = hostFrame;
    m_bar.Attach(hostFrame, nullptr, kBarLayerId, 0, 0, m_width, m_height);
    m_bar.SetImage(background);
    hostFrame->AddLayer(&m_bar);
    m_bar.SetOpacity(CZPBitmapSlideShowBar::kBarAlpha);
    SetWindowAlpha(CZPBitmapSlideShowBar::kBarAlpha, false);
    return true;
}

void CZPBitmapSlideShowBarWnd::Destroy()
{
    if (!m_host)
        return;
    // The frame has to let go of m_bar, a member of this object, before the bar detaches or is
    // destroyed. The null m_host left behind makes a second call, such as the destructor's, do
    // nothing.
    m_host->RemoveLayer(&m_bar);
    m_bar.OnDetach();
    m_host = nullptr;
}

void CZPBitmapSlideShowBarWnd::Refresh()
{
    m_bar.LoadSettings();
    SetWindowAlpha(m_bar.IsVisible() ? CZPBitmapSlideShowBar::kBarAlpha : 0, true);
}

void CZPBitmapSlideShowBarWnd::SetWindowAlpha(int alpha, bool redraw)
{
    // Undoes the opacity 0 that LoadSettings gives an unpinned bar: the fade lives in the host
    // alpha, and SetHostAlpha installs tooltips only at opacity kBarAlpha. An alpha above 0 does
    // not show the bar by itself, since Draw also wants it visible.
    m_bar.SetOpacity(CZPBitmapSlideShowBar::kBarAlpha);
    m_alpha = alpha;
    m_bar.SetHostAlpha(alpha);
    if (redraw && m_host)
        m_host->InvalidateWindow();
}

void CZPBitmapSlideShowBarWnd::Place(int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    // A 600 × 34 bar on a 1000 × 700 page lands at x = 200, y = 700 - 34 - 20 = 646.
    m_bar.Move((cx - m_width) / 2, cy - m_height - kBottomGap, m_width, m_height, 0);
}

RECT CZPBitmapSlideShowBarWnd::GetWindowRect() const
{
    RECT r {};
    const_cast<CZPBitmapSlideShowBar&>(m_bar).GetRect(&r);
    return r;
}

void CZPBitmapSlideShowBarWnd::PaintOver(HDC dc)
{
    if (m_host)
        m_bar.Paint(dc);
}

} // namespace slideshow

} // namespace viewer
