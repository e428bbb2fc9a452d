/*
 * Runs the dialog that previews a photo as desktop wallpaper and applies it. OnInitDialog sizes
 * the preview to the shape of the primary monitor, obtains the photo and restores the last style.
 * Each style change rebuilds the bitmap in RenderPreview, which OnPaint only copies to the window.
 * OnOk stores the choice in the registry before setting the wallpaper. The photo finder and
 * failure reporter are shared by all instances and should be set before a dialog needs them.
 */
#include "suite/wallpaper/CDlgCreateWPaper.h"
#include "suite/ProgramIcon.h"

#include "common/files/AppFolders.h"
#include "common/files/CZPFileUtil.h"
#include "common/photo/CWallpaperMaker.h"
#include "common/registry/CRegistry.h"

#include "winreg.h"
#include "wingdi.h"
#include "winuser.h"
#include "winuserdlg.h"

namespace suite {

using namespace common;

namespace {

constexpr COLORREF kFrameColour = RGB(4, 0, 0);

CDlgCreateWPaper::PhotoFinder& Finder()
{
    // A local static is built on first use, so the setter works even during the start-up of other
    // globals.
    static CDlgCreateWPaper::PhotoFinder finder;
    return finder;
}

CDlgCreateWPaper::FailureReporter& Reporter()
{
    static CDlgCreateWPaper::FailureReporter reporter;
    return reporter;
}

// The primary monitor: the one holding the point (0, 0).
RECT PrimaryMonitorRect()
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

} // namespace

void CDlgCreateWPaper::SetPhotoFinder(PhotoFinder finder)
{
    Finder() = std::move(finder);
}
void CDlgCreateWPaper::SetFailureReporter(FailureReporter reporter)
{
    Reporter() = std::move(reporter);
}

void RegisterWallpaperTemplate()
{
    // The initialiser of a local static runs once, so repeated calls register the template a
    // single time.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 247, 167, u"바탕 화면으로 설정");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC",
            u"아래의 사진을 컴퓨터 바탕 화면의 배경 사진으로 설정합니다. 사진을 표시할 방법을 선택해 주세요.",
            static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE, 8, 7, 231, 20);
        t.Item(u"STATIC", u"사진 표시:", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE, 8, 131, 40, 10);
        t.Item(u"BUTTON", u"늘리기", kStretchRadio, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
            52, 130, 50, 10);
        t.Item(u"BUTTON", u"바둑판", kTileRadio, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 106, 130, 50, 10);
        t.Item(u"BUTTON", u"가운데", kCenterRadio, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 160, 130, 50, 10);
        t.Item(u"BUTTON", u"확인", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 135, 146, 50,
            15);
        t.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 189, 146, 50, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kWallpaperTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

CDlgCreateWPaper::CDlgCreateWPaper() = default;

// A path given here or through SetPhotoPath keeps OnInitDialog from asking the finder.
CDlgCreateWPaper::CDlgCreateWPaper(std::u16string photo, int autoRotate)
    : m_photoPath(std::move(photo))
    , m_autoRotate(autoRotate)
    , m_pathGiven(true)
{
}

void CDlgCreateWPaper::SetPhotoPath(const std::u16string& path)
{
    m_photoPath = path;
    m_pathGiven = true;
}

// The dialog owns both GDI objects; either may be null if the dialog was never opened or the
// preview could not be made.
CDlgCreateWPaper::~CDlgCreateWPaper()
{
    if (m_preview)
        DeleteObject(m_preview);
    if (m_frameBrush)
        DeleteObject(m_frameBrush);
}

INT_PTR CDlgCreateWPaper::DoModal(HWND owner, LPARAM init)
{
    // The template exists only in memory, so it has to be registered before the base class looks
    // it up.
    RegisterWallpaperTemplate();
    return CDialogImpl<CDlgCreateWPaper>::DoModal(owner, init);
}

BOOL CDlgCreateWPaper::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    m_frameBrush = CreateSolidBrush(kFrameColour);
    const RECT screen = PrimaryMonitorRect();
    int screenWidth = screen.right - screen.left;
    int screenHeight = screen.bottom - screen.top;
    // The preview height is fixed and the width follows the screen: 1920 by 1080 gives about 1.78,
    // or 177 pixels of width per 100 of height. A height of zero falls back to a square instead of
    // dividing by zero.
    float aspect = screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 1.0f;
    int width = static_cast<int>(aspect * kPreviewHeight);
    RECT client {};
    GetClientRect(&client);
    int left = client.right / 2 - width / 2;
    m_rcPreview = { left, kPreviewTop, left + width, kPreviewTop + kPreviewHeight };
    // One pixel larger on each side, so that the frame is drawn around the preview and not over
    // it.
    m_rcFrame = { m_rcPreview.left - 1, m_rcPreview.top - 1, m_rcPreview.right + 1, m_rcPreview.bottom + 1 };

    if (!m_pathGiven && Finder())
        Finder()(m_photoPath, m_autoRotate);
    // Without a photo there is nothing to set.
    if (m_photoPath.empty()) {
        // The caller gets the same result as for a cancelled dialog.
        EndDialog(IDCANCEL);
        return TRUE;
    }

    DWORD stored = 0;
    CRegistry registry(HKEY_CURRENT_USER);
    // A missing value or one above 2 falls back to 0, the stretch style, so that the radio button
    // id computed below stays in its group.
    if (!registry.ReadDword(kKey, u"Type", stored) || stored > 2)
        stored = 0;
    m_style = static_cast<int>(stored);
    CheckRadioButton(m_hWnd, kStretchRadio, kCenterRadio, kStretchRadio + m_style);
    RenderPreview();
    CenterWindow(GetWindow(GW_OWNER));
    return TRUE;
}

// Builds a new preview for the current style. The old bitmap is dropped first, so if composing
// fails m_preview stays null and OnPaint draws only the frame.
void CDlgCreateWPaper::RenderPreview()
{
    if (m_preview) {
        DeleteObject(m_preview);
        m_preview = nullptr;
    }
    int width = m_rcPreview.right - m_rcPreview.left;
    int height = m_rcPreview.bottom - m_rcPreview.top;
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HDC source = CreateCompatibleDC(screen);
    CWallpaperMaker maker;
    maker.ComposeWallpaperPreview(
        m_photoPath.c_str(),
        [&](HBITMAP desktop) {
            BITMAP bm {};
            if (!GetObjectW(desktop, sizeof bm, &bm) || width <= 0 || height <= 0)
                return FALSE;
            // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would
            // yield a monochrome preview.
            m_preview = CreateCompatibleBitmap(screen, width, height);
            HGDIOBJ oldTarget = SelectObject(target, m_preview);
            HGDIOBJ oldSource = SelectObject(source, desktop);
            // HALFTONE averages source pixels, which keeps the strongly reduced desktop image
            // smooth.
            SetStretchBltMode(target, HALFTONE);
            StretchBlt(target, 0, 0, width, height, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
            // Both bitmaps are deselected before the DCs go, since a bitmap still selected into a
            // DC cannot be deleted or selected into another.
            SelectObject(source, oldSource);
            SelectObject(target, oldTarget);
            return TRUE;
        },
        m_style, m_autoRotate ? 0 : 1);
    DeleteDC(source);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
    ::InvalidateRect(m_hWnd, &m_rcPreview, FALSE);
}

void CDlgCreateWPaper::OnPaint(HDC)
{
    PAINTSTRUCT ps {};
    // BeginPaint also validates the update region; without it WM_PAINT would keep arriving.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_preview) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, m_preview);
        BitBlt(dc, m_rcPreview.left, m_rcPreview.top, m_rcPreview.right - m_rcPreview.left,
            m_rcPreview.bottom - m_rcPreview.top, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    FrameRect(dc, &m_rcFrame, m_frameBrush);
    ::EndPaint(m_hWnd, &ps);
}

void CDlgCreateWPaper::OnStyle(UINT, int id, HWND)
{
    // The style is the button's offset from kStretchRadio, so the radio ids must stay consecutive
    // and in the order of the style numbers. It reaches the registry only on OK.
    m_style = id - kStretchRadio;
    RenderPreview();
}

void CDlgCreateWPaper::OnOk(UINT, int, HWND)
{
    CRegistry registry(HKEY_CURRENT_USER);
    registry.WriteDword(kKey, u"Type", static_cast<DWORD>(m_style));
    registry.WriteDword(kKey, u"CurrentPhoto", 0);
    // Delete comes before WriteString because both work on kPhotoKey; the photo is then stored as
    // entry "0", matching the CurrentPhoto value of 0.
    registry.Delete(kPhotoKey, nullptr);
    registry.WriteString(kPhotoKey, u"0", m_photoPath.c_str());
    // The wallpaper file lives in the data folder, which a fresh profile may not have yet.
    std::u16string folder = GetUserDataFolder();
    if (!folder.empty())
        CZPFileUtil::CreateDirectoryRecursive(folder.c_str());
    CWallpaperMaker maker;
    // Takes the same style and rotation argument as the preview, so the two must be changed
    // together. The last argument is inverted: a non-zero m_autoRotate passes 0.
    m_result = maker.SetWallpaperFromFile(m_photoPath.c_str(), m_style, m_autoRotate ? 0 : 1);
    // Only 1 counts as success. Any other result is reported and closes the dialog with IDCANCEL,
    // though the registry values written above remain.
    if (m_result != 1) {
        if (Reporter())
            Reporter()(m_hWnd);
        else
            MessageBoxW(m_hWnd, kWallpaperFailedText, u"바탕 화면으로 설정", MB_OK);
        EndDialog(IDCANCEL);
        return;
    }
    EndDialog(IDOK);
}

void CDlgCreateWPaper::OnCancel(UINT, int, HWND)
{
    EndDialog(IDCANCEL);
}

} // namespace suite
