#pragma once

// Asks where and how to save the running show: a name, a folder, the type (WMV video or
// self-running program) and, for a video, its size. Proposes a free name made from the date.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "SkinFont.h"

#include <functional>
#include <string>

namespace viewer {

namespace slideshow {

struct SlideSaveRequest {
    int width { 720 };
    int height { 576 };
    std::u16string path;
};

class CDlgSlideShowSave : public CDialogImpl<CDlgSlideShowSave> {
public:
    enum { IDD = 262 };
    static constexpr int kFolderBox = 1001;
    static constexpr int kNameBox = 1002;
    static constexpr int kOkId = 1003;
    static constexpr int kCancelId = 1004;
    static constexpr int kCloseId = 1005;
    static constexpr int kBrowseId = 1006;
    static constexpr int kWmvRadio = 1007;
    static constexpr int kExeRadio = 1008;
    static constexpr int kPcRadio = 1009;
    static constexpr int kPhoneRadio = 1010;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 209;

    explicit CDlgSlideShowSave(SlideSaveRequest* request);
    ~CDlgSlideShowSave() override;

    INT_PTR DoModal(HWND owner);

    // "슬라이드쇼 " and the date, numbered "(2)", "(3)" ... until no such file is in the folder;
    // a given name is kept when it is not empty and free.
    static std::u16string MakeFreeName(const std::u16string& folder, const std::u16string& name,
        const std::u16string& extension, const std::u16string& date);
    // Today's local date as "%Y-%m-%d"; tests replace the clock.
    static std::u16string Today();
    static void SetTodayForTests(std::function<std::u16string()> today);

    BEGIN_MSG_MAP_EX(CDlgSlideShowSave)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_SIZE(OnSize)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_ERASEBKGND(OnEraseBkgnd)
    MSG_WM_CTLCOLORSTATIC(OnCtlColorStatic)
    MSG_WM_CTLCOLORBTN(OnCtlColorStatic)
    COMMAND_ID_HANDLER_EX(kWmvRadio, OnTypeRadio)
    COMMAND_ID_HANDLER_EX(kExeRadio, OnTypeRadio)
    COMMAND_ID_HANDLER_EX(kBrowseId, OnBrowse)
    COMMAND_ID_HANDLER_EX(kOkId, OnOk)
    COMMAND_ID_HANDLER_EX(kCancelId, OnCancel)
    COMMAND_ID_HANDLER_EX(kCloseId, OnCancel)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER_EX(IDOK, OnOk)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnSize(UINT type, CSize size);
    void OnPaint(HDC);
    void PaintContent(HDC dc, const RECT& client);
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    HBRUSH OnCtlColorStatic(HDC dc, HWND control);
    void OnTypeRadio(UINT, int, HWND);
    void OnBrowse(UINT, int, HWND);
    void OnOk(UINT, int, HWND);
    void OnCancel(UINT, int, HWND) { EndDialog(IDCANCEL); }
    bool Checked(int id) const;
    std::u16string Text(int id) const;
    std::u16string CurrentExtension() const;
    void UpdateUseRadios();

    SlideSaveRequest* m_request;
    skin::CSkinFont m_regular;
    skin::CSkinFont m_bold;
    skin::CImageButton m_browse;
    skin::CImageButton m_ok;
    skin::CImageButton m_cancel;
    skin::CImageButton m_close;
    HBRUSH m_background { nullptr };
};

} // namespace slideshow

} // namespace viewer
