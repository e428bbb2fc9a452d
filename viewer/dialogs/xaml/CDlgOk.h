#pragma once

// A one-button message box drawn from "OkLayer.xaml". Only its two buttons end it (with
// IDCANCEL); Escape and the close command do not.

#include "dialogs/xaml/CXamlBaseDlg.h"

namespace XamlUi {
class TextBlock;
}
namespace XamlUiEx {
class ButtonEx;
}

namespace viewer {

class CDlgOk : public CXamlBaseDlg {
public:
    explicit CDlgOk(std::u16string message);

    BEGIN_MSG_MAP_EX(CDlgOk)
    MSG_WM_INITDIALOG(OnInitDialog)
    END_MSG_MAP()

    const std::u16string& GetMessage() const { return m_message; }

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnClose(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);

    std::u16string m_message;
    XamlUiEx::ButtonEx* m_btnClose { nullptr };
    XamlUi::TextBlock* m_tbTitle { nullptr };
    XamlUiEx::ButtonEx* m_btnConfirm { nullptr };
};

} // namespace viewer
