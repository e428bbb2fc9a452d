#pragma once

// Sets a photo as the desktop wallpaper (template 108): a preview of the desktop as it would
// look, the placement (stretch, tile, centre), OK and Cancel. The choice is kept under
// "WallPaper" in the settings key. Both programs use it: the caller gives the photo, or a
// program installs a finder for the photo in front. Without a photo the dialog closes at once;
// a stored placement outside 0 to 2 reads as stretch; a wallpaper that cannot be set is
// reported and the dialog ends with IDCANCEL.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <functional>
#include <string>

namespace suite {

inline constexpr WORD kWallpaperTemplate = 108;
inline constexpr int kStretchRadio = 463;
inline constexpr int kTileRadio = 464;
inline constexpr int kCenterRadio = 465;
inline constexpr int kPreviewHeight = 148;
inline constexpr int kPreviewTop = 53;
inline constexpr char16_t kWallpaperFailedText[] = u"바탕 화면으로 설정하지 못했습니다.";

void RegisterWallpaperTemplate();

class CDlgCreateWPaper : public CDialogImpl<CDlgCreateWPaper> {
public:
    enum { IDD = kWallpaperTemplate };
    static constexpr const char16_t* kKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\WallPaper";
    static constexpr const char16_t* kPhotoKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\WallPaper\\PhotoPath";

    // The photo in front of the program and its AutoRotate setting; false when there is none.
    using PhotoFinder = std::function<bool(std::u16string& path, int& autoRotate)>;
    // Tells the user that the wallpaper could not be set (a message box by default).
    using FailureReporter = std::function<void(HWND dialog)>;
    static void SetPhotoFinder(PhotoFinder finder);
    static void SetFailureReporter(FailureReporter reporter);

    // The photo is given with SetPhotoPath, or found by the installed finder.
    CDlgCreateWPaper();
    CDlgCreateWPaper(std::u16string photo, int autoRotate);
    ~CDlgCreateWPaper() override;

    void SetPhotoPath(const std::u16string& path);
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    int GetStyle() const { return m_style; }
    RECT GetPreviewRect() const { return m_rcPreview; }
    const std::u16string& GetPhotoPath() const { return m_photoPath; }
    // 1 set, -1 refused, 0 not tried.
    int GetResult() const { return m_result; }

    BEGIN_MSG_MAP_EX(CDlgCreateWPaper)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_PAINT(OnPaint)
    COMMAND_ID_HANDLER_EX(kStretchRadio, OnStyle)
    COMMAND_ID_HANDLER_EX(kTileRadio, OnStyle)
    COMMAND_ID_HANDLER_EX(kCenterRadio, OnStyle)
    COMMAND_ID_HANDLER_EX(IDOK, OnOk)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnPaint(HDC);
    void OnStyle(UINT code, int id, HWND);
    void OnOk(UINT, int, HWND);
    void OnCancel(UINT, int, HWND);
    void RenderPreview();

    int m_style { 0 };
    RECT m_rcPreview {};
    std::u16string m_photoPath;
    RECT m_rcFrame {};
    HBRUSH m_frameBrush { nullptr };
    int m_autoRotate { 0 };
    HBITMAP m_preview { nullptr };
    bool m_pathGiven { false };
    int m_result { 0 };
};

} // namespace suite
