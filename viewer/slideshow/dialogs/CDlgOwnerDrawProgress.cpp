/*
 * Runs a modal progress dialog for a job and ends with a result that tells how it went. Two timers
 * drive it: Poll copies the job's progress into m_target, and Step moves m_shown towards it by one
 * per tick, so the bar climbs evenly even when the job jumps. A full bar ends the dialog with
 * IDOK, a failed job with kResultFailed, a button with an id. OnInitDialog gives the job this
 * window to notify, and OnDestroy takes it back.
 */
#include "slideshow/dialogs/CDlgOwnerDrawProgress.h"

#include "slideshow/dialogs/SlideDialogCommon.h"
#include "slideshow/export/IZPEProgress.h"

#include "atlgdi.h"
#include "wingdi.h"
#include "synchapi.h"
#include "winuser.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

namespace viewer {

namespace slideshow {

namespace {

constexpr char16_t kBarBgLeft[] = u"/Assets/Images/Main/ProgressBar/img_progressbar_bg_left.png";
constexpr char16_t kBarBgMiddle[] = u"/Assets/Images/Main/ProgressBar/img_progressbar_bg_middle.png";
constexpr char16_t kBarBgRight[] = u"/Assets/Images/Main/ProgressBar/img_progressbar_bg_right.png";
constexpr char16_t kBarLeft[] = u"/Assets/Images/Main/ProgressBar/img_progressbar_left.png";
constexpr char16_t kBarMiddle[] = u"/Assets/Images/Main/ProgressBar/img_progressbar_middle.png";
constexpr char16_t kBarRight[] = u"/Assets/Images/Main/ProgressBar/img_progressbar_right.png";
constexpr COLORREF kProgressTextColour = RGB(7, 52, 101);
constexpr COLORREF kProgressTrackColour = RGB(214, 219, 224);
constexpr COLORREF kProgressFillColour = RGB(37, 146, 233);

} // namespace

CDlgOwnerDrawProgress::CDlgOwnerDrawProgress(IZPEProgress* job)
    : m_job(job)
{
}

CDlgOwnerDrawProgress::~CDlgOwnerDrawProgress() = default;

INT_PTR CDlgOwnerDrawProgress::DoModal(HWND owner)
{
    RegisterSlideDialogTemplate();
    return CDialogImpl<CDlgOwnerDrawProgress>::DoModal(owner);
}

// With 200 pixels between the margins, 40 percent gives 80. At 3 percent the result is 6, raised
// to 10 when the caps take 5 each, so that both fit; 0 stays 0 and nothing is filled. The caller
// keeps percent at 100 or less.
int CDlgOwnerDrawProgress::FillWidth(unsigned percent, int clientWidth, int leftCap, int rightCap)
{
    int fill = int(percent) * (clientWidth - 2 * kBarMargin) / 100;
    if (fill != 0 && fill < leftCap + rightCap)
        fill = leftCap + rightCap;
    return fill;
}

BOOL CDlgOwnerDrawProgress::OnInitDialog(HWND, LPARAM)
{
    CreateSkinButton(m_cancel, m_hWnd, kCancelId, kCancelImage, kCancelCaption, kSignedFaceCaptionLeft);
    CreateSkinButton(m_close, m_hWnd, kCloseId, kCloseImage);
    // The buttons exist by now, so the OnSize that this resize brings can place them. Centring
    // comes after, as it depends on the final size.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_FRAMECHANGED);
    CenterOverOwner(m_hWnd);
    m_target = 0;
    m_shown = 0;
    m_regular.Acquire(8, FW_NORMAL, 0);
    m_bold.Acquire(8, FW_BOLD, 0);
    m_fontHeight = ScreenFontHeight(8);
    if (m_job)
        m_job->SetNotifyWindow(m_hWnd);
    SetTimer(kStepTimer, kTickMs);
    SetTimer(kPollTimer, kTickMs);
    return TRUE;
}

bool CDlgOwnerDrawProgress::Step()
{
    // True means 100 was reached on an earlier tick. The tick that goes from 99 to 100 still
    // returns false, which lets OnTimer invalidate the strip at 100 before the dialog ends. A
    // target that falls back leaves m_shown where it is.
    if (m_shown >= 100)
        return true;
    if (m_shown < m_target)
        ++m_shown;
    return false;
}

void CDlgOwnerDrawProgress::Poll()
{
    if (m_job)
        m_target = unsigned(m_job->GetProgress());
}

void CDlgOwnerDrawProgress::OnTimer(UINT_PTR id)
{
    if (id == kPollTimer) {
        Poll();
        // A job that stopped on an error will not reach 100: end now, the caller says why.
        if (m_job && m_job->Failed())
            EndDialog(kResultFailed);
        return;
    }
    if (id != kStepTimer)
        return;
    const unsigned before = m_shown;
    if (Step()) {
        // Both timers stop before the pause; Sleep blocks this thread and so holds the dialog open
        // for kCloseDelayMs.
        KillTimer(kStepTimer);
        KillTimer(kPollTimer);
        ::Sleep(kCloseDelayMs);
        EndDialog(IDOK);
        return;
    }
    if (m_shown != before) {
        RECT client {};
        GetClientRect(&client);
        // Reaches from the bar to the bottom of the percent text. Paint computes the same bottom,
        // so the two must change together.
        RECT strip { 0, kBarTop, client.right, std::abs(m_fontHeight) + 69 };
        InvalidateRect(&strip, FALSE);
    }
}

LRESULT CDlgOwnerDrawProgress::OnProgressChanged(UINT, WPARAM, LPARAM)
{
    Poll();
    return 0;
}

LRESULT CDlgOwnerDrawProgress::OnJobFinished(UINT, WPARAM, LPARAM)
{
    // A job that finished without failing needs nothing here: once its progress reads 100, the
    // step timer carries the bar there and closes the dialog.
    if (m_job && m_job->Failed())
        EndDialog(kResultFailed);
    return 0;
}

void CDlgOwnerDrawProgress::OnButton(UINT, int id, HWND)
{
    // IDCANCEL, which the dialog manager sends for Esc, gives the same result as the cancel
    // button. The job is not stopped here.
    EndDialog(id == IDCANCEL ? kCancelId : id);
}

void CDlgOwnerDrawProgress::OnDestroy()
{
    KillTimer(kStepTimer);
    KillTimer(kPollTimer);
    // The job must not post to a window that is gone.
    if (m_job)
        m_job->SetNotifyWindow(nullptr);
}

void CDlgOwnerDrawProgress::OnSize(UINT, CSize size)
{
    SetRoundedShape(m_hWnd, size.cx, size.cy);
    PlaceTopRight(m_close, size.cx, 6);
    if (m_cancel.m_hWnd) {
        RECT r {};
        m_cancel.GetWindowRect(&r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        m_cancel.SetWindowPos(nullptr, (size.cx - w - 5) / 2, size.cy - 14 - h, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CDlgOwnerDrawProgress::OnPaint(HDC)
{
    PAINTSTRUCT ps {};
    HDC paint = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    {
        // The inner scope matters: WTL's memory DC copies its bitmap to the paint DC in its
        // destructor, which has to run before EndPaint.
        WTL::CMemoryDC memory(paint, client);
        Paint(memory, client);
    }
    EndPaint(&ps);
}

void CDlgOwnerDrawProgress::Paint(HDC dc, const RECT& client)
{
    PaintDialogFrame(dc, client);
    // Done after the frame is painted and before the bar, so the buttons get the plain dialog
    // background.
    CopyBackgroundToButtons(dc, { &m_cancel, &m_close });
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    const int width = client.right;
    const CImage* bgLeft = package->GetCImage(kBarBgLeft);
    const CImage* bgMiddle = package->GetCImage(kBarBgMiddle);
    const CImage* bgRight = package->GetCImage(kBarBgRight);
    const CImage* capLeft = package->GetCImage(kBarLeft);
    const CImage* middle = package->GetCImage(kBarMiddle);
    const CImage* capRight = package->GetCImage(kBarRight);
    if (m_shown > 99)
        m_shown = 100;
    // One missing piece is enough to switch to the plain bar, so the pieces are used below without
    // further null checks.
    if (bgLeft && bgMiddle && bgRight && capLeft && middle && capRight) {
        const int left = kBarMargin + bgLeft->GetWidth();
        const int right = width - kBarMargin - bgRight->GetWidth();
        bgLeft->Draw(dc, kBarMargin, kBarTop);
        bgMiddle->Draw(dc, left, kBarTop, std::max(0, right - left), bgMiddle->GetHeight());
        bgRight->Draw(dc, right, kBarTop);
        const int lw = capLeft->GetWidth(), rw = capRight->GetWidth();
        const int fill = FillWidth(m_shown, width, lw, rw);
        if (fill != 0) {
            capLeft->Draw(dc, kBarMargin, kBarTop);
            middle->Draw(dc, kBarMargin + lw, kBarTop, std::max(0, fill - rw), middle->GetHeight());
            capRight->Draw(dc, kBarMargin + lw + fill - rw, kBarTop);
        }
    } else {
        // A package without the bar's pieces: a plain track and fill of the same geometry.
        RECT track { kBarMargin, kBarTop + 2, width - kBarMargin, kBarTop + 8 };
        HBRUSH grey = ::CreateSolidBrush(kProgressTrackColour);
        ::FillRect(dc, &track, grey);
        ::DeleteObject(grey);
        // No caps here, so FillWidth sets no minimum: 1 percent of 200 pixels is 2.
        const int fill = FillWidth(m_shown, width, 0, 0);
        if (fill != 0) {
            RECT done { kBarMargin, kBarTop + 2, kBarMargin + fill, kBarTop + 8 };
            HBRUSH accent = ::CreateSolidBrush(kProgressFillColour);
            ::FillRect(dc, &done, accent);
            ::DeleteObject(accent);
        }
    }
    const int bottom = std::abs(m_fontHeight) + 69;
    ::SetTextColor(dc, kProgressTextColour);
    ::SetBkColor(dc, kDialogBackground);
    ::SetBkMode(dc, OPAQUE);
    // old is the font the DC came with; it goes back at the end, whatever the loop below selects.
    HGDIOBJ old = ::SelectObject(dc, m_bold.Get() ? HGDIOBJ(m_bold.Get()) : ::GetStockObject(DEFAULT_GUI_FONT));
    const std::u16string percent = win32::FromUtf8(std::to_string(m_shown)) + u"%";
    RECT strip { 0, 69, width, bottom };
    ::DrawTextW(dc, percent.c_str(), -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SetBkMode(dc, TRANSPARENT);
    // The sentence is drawn in three runs because its middle word is bold. The x positions are
    // fixed, not measured, so new text or another font size needs new ones.
    struct Piece {
        const char16_t* text;
        int x;
        bool bold;
    } pieces[] = { { u"슬라이드 쇼가 ", 44, false }, { u"저장중", 110, true }, { u"입니다.", 141, false } };
    for (const Piece& p : pieces) {
        HFONT font = p.bold ? m_bold.Get() : m_regular.Get();
        if (font)
            ::SelectObject(dc, font);
        RECT r { p.x, 31, width, bottom };
        ::DrawTextW(dc, p.text, -1, &r, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SelectObject(dc, old);
}

} // namespace slideshow

} // namespace viewer
