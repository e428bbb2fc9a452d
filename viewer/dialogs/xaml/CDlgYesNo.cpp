/*
 * Runs the question from a message fixed at construction. WM_INITDIALOG builds the document, finds
 * its elements and hooks their clicks, and a click ends the modal loop with IDOK or IDCANCEL.
 */
#include "dialogs/xaml/CDlgYesNo.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/TextElements.h"

namespace viewer {

CDlgYesNo::CDlgYesNo(std::u16string message)
    : m_message(std::move(message))
{
}

BOOL CDlgYesNo::OnInitDialog(HWND, LPARAM)
{
    SetDialogIcons();
    // Without this check a second WM_INITDIALOG would build and hook the document again.
    if (IsLoaded())
        return TRUE;
    if (!BuildDocument(u"YESNOLayer.xaml")) {
        // A document that cannot be built gives the caller the same answer as No.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_btnClose = Find<XamlUiEx::ButtonEx>(u"BtnClose");
    m_tbTitle = Find<XamlUi::TextBlock>(u"TbTitle");
    m_btnConfirm = Find<XamlUiEx::ButtonEx>(u"BtnConfirm");
    m_btnLargeCancel = Find<XamlUiEx::ButtonEx>(u"BtnLargeCancel");
    PlaceAndHookDrag();
    for (auto* button : { m_btnClose, m_btnLargeCancel })
        if (button)
            button->Click.Add(this, &CDlgYesNo::OnNo);
    if (m_btnConfirm)
        m_btnConfirm->Click.Add(this, &CDlgYesNo::OnYes);
    if (m_tbTitle)
        m_tbTitle->SetText(m_message);
    return TRUE;
}

void CDlgYesNo::OnYes(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    EndDialog(IDOK);
}

void CDlgYesNo::OnNo(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    EndDialog(IDCANCEL);
}

} // namespace viewer
