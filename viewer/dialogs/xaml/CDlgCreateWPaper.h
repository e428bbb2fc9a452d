#pragma once

// Sets the photo in front of the viewer as the desktop wallpaper (template 108): a preview of
// the desktop as it would look, the placement (stretch, tile, centre), OK and Cancel. The
// choice is kept under "WallPaper" in the settings key. A stored placement outside 0 to 2
// reads as stretch; a wallpaper that cannot be set is reported and the dialog ends with
// IDCANCEL.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <string>

inline constexpr WORD kWallpaperTemplate = 108;
inline constexpr int kStretchRadio = 463;
inline constexpr int kTileRadio = 464;
inline constexpr int kCenterRadio = 465;
inline constexpr int kPreviewHeight = 148;
inline constexpr int kPreviewTop = 53;

void RegisterWallpaperTemplate();

// The photo the viewer shows in front (the browser's first selected photo, or the photo of
// the image view or full screen) and the AutoRotate setting; false when there is none.
bool FindWallpaperPhoto(std::u16string& path, int& autoRotate);

class CDlgCreateWPaper : public CDialogImpl<CDlgCreateWPaper> {
public:
    enum { IDD = kWallpaperTemplate };
    static constexpr const char16_t* kKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\WallPaper";
    static constexpr const char16_t* kPhotoKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\WallPaper\\PhotoPath";

    // The photo in front of the viewer.
    CDlgCreateWPaper();
    // A given photo (the callers that already know it, and tests).
    CDlgCreateWPaper(std::u16string photo, int autoRotate);
    ~CDlgCreateWPaper() override;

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
    bool m_lookUp { true };
    int m_result { 0 };
};
