#pragma once

// A two-button question drawn from "YESNOLayer.xaml": IDOK for BtnConfirm, IDCANCEL for
// BtnClose and BtnLargeCancel. Escape does not close it.

#include "dialogs/xaml/CXamlBaseDlg.h"

namespace XamlUi {
class TextBlock;
}
namespace XamlUiEx {
class ButtonEx;
}

namespace viewer {

class CDlgYesNo : public CXamlBaseDlg {
public:
    explicit CDlgYesNo(std::u16string message);

    BEGIN_MSG_MAP_EX(CDlgYesNo)
    MSG_WM_INITDIALOG(OnInitDialog)
    END_MSG_MAP()

    const std::u16string& GetMessage() const { return m_message; }

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnYes(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);
    void OnNo(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);

    std::u16string m_message;
    XamlUiEx::ButtonEx* m_btnClose { nullptr };
    XamlUi::TextBlock* m_tbTitle { nullptr };
    XamlUiEx::ButtonEx* m_btnConfirm { nullptr };
    XamlUiEx::ButtonEx* m_btnLargeCancel { nullptr };
};

} // namespace viewer
