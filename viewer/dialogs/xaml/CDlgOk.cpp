/*
 * Shows one message in a XAML layout, with the close and confirm buttons sharing a single handler
 * that ends the dialog.
 */
#include "dialogs/xaml/CDlgOk.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/TextElements.h"

namespace viewer {

CDlgOk::CDlgOk(std::u16string message)
    : m_message(std::move(message))
{
}

BOOL CDlgOk::OnInitDialog(HWND, LPARAM)
{
    SetDialogIcons();
    // A document that is still loaded keeps its controls and click handlers; going on would add
    // OnClose to each button again.
    if (IsLoaded())
        return TRUE;
    if (!BuildDocument(u"OkLayer.xaml")) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_btnClose = Find<XamlUiEx::ButtonEx>(u"BtnClose");
    m_tbTitle = Find<XamlUi::TextBlock>(u"TbTitle");
    m_btnConfirm = Find<XamlUiEx::ButtonEx>(u"BtnConfirm");
    PlaceAndHookDrag();
    for (auto* button : { m_btnClose, m_btnConfirm })
        if (button)
            button->Click.Add(this, &CDlgOk::OnClose);
    if (m_tbTitle)
        m_tbTitle->SetText(m_message);
    return TRUE;
}

void CDlgOk::OnClose(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    EndDialog(IDCANCEL);
}

} // namespace viewer
