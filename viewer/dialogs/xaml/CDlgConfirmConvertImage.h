#pragma once

// Before photos go to a blog: may they be converted for the service, and should that happen
// without asking from now on (template 102).

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

namespace viewer {

inline constexpr WORD kConfirmConvertTemplate = 102;
inline constexpr int kConfirmText = 321;
inline constexpr int kConfirmLimitText = 322;
inline constexpr int kAlwaysConvertBox = 320;
// The personal blog, the viewer's only blog target.
inline constexpr int kPersonalBlogService = 0;
// The size limit the personal blog takes, in kilobytes.
inline constexpr int kPersonalBlogLimit = 1024;

void RegisterConfirmConvertTemplate();

class CDlgConfirmConvertImage : public CDialogImpl<CDlgConfirmConvertImage> {
public:
    enum { IDD = kConfirmConvertTemplate };

    CDlgConfirmConvertImage(int alwaysConvert, int serviceKind);
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    int m_alwaysConvert;

    BEGIN_MSG_MAP_EX(CDlgConfirmConvertImage)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(IDOK, OnEnd)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnEnd)
    COMMAND_HANDLER_EX(kAlwaysConvertBox, BN_CLICKED, OnAlways)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnEnd(UINT, int id, HWND);
    void OnAlways(UINT, int, HWND);

    int m_serviceKind;
};

} // namespace viewer
