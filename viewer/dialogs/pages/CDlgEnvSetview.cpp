/*
 * Connects the view options' check boxes and the three-way image correction choice to the settings
 * store. Init builds the page and attaches the handlers, Load or Reset fills the controls, and
 * Save copies them back once m_hasValues is set. The boxes hold their own state until Save reads
 * them, while the correction lives in m_correction and the radio buttons only mirror it. Handlers
 * enable the dialog's Apply button, and most also report the click through SendSettingsClick;
 * nothing reaches the store before Save.
 */
#include "dialogs/pages/CDlgEnvSetview.h"

#include "dialogs/pages/SettingsServices.h"
#include "dialogs/xaml/CDlgEnv.h"

#include "common/settings/CZPRegData.h"

#include "core/app/CViewerApplication.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"

#include "xamlui/SkinToggleEx.h"

namespace viewer {

using namespace common;

namespace {

constexpr int kThumbnailWindow = 0;

// The browser's list, when the browser window exists (it is not made for this).
IBaseList* OpenThumbnailList()
{
    // Each link of the chain may be missing, and any null ends in a null list, which Save takes as
    // no open browser.
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    CViewerWndBase* wnd = view ? view->GetViewerWnd(kThumbnailWindow, 0) : nullptr;
    IBrowserWnd* browser = wnd ? wnd->AsBrowser() : nullptr;
    return browser ? browser->GetListObject() : nullptr;
}

} // namespace

void CDlgEnvSetview::Init(HWND area, CZPRegData* store, CDlgEnv* dialog)
{
    m_store = store;
    m_dialog = dialog;
    // Set before the early return, so a repeated Init also puts the choice back to 1 until Load or
    // Reset runs.
    m_correction = 1;
    if (m_page.IsLoaded() || !m_page.Build(area, u"Config_View.xaml"))
        return;
    m_cbAutoRotate = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbAutoRotate");
    m_cbThumbRound = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbThumbRound");
    m_cbShowThumbNail = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbShowThumbNail");
    m_cbMiniMapFocus = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbMiniMapFocus");
    m_cbMiniMapHide = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbMiniMapHide");
    m_cbMiniMapFocusHold = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbMiniMapFocusHold");
    m_cbUseMinimapCursor = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbUseMinimapCursor");
    m_cbUseThumbNailStamp = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbUseThumbNailStamp");
    m_rbNoRevise = m_page.Find<XamlUiEx::RadioButtonEx>(u"RbNoRevise");
    m_rbReviseOnly = m_page.Find<XamlUiEx::RadioButtonEx>(u"RbReviseOnly");
    m_rbReviseAndClear = m_page.Find<XamlUiEx::RadioButtonEx>(u"RbReviseAndClear");
    // Without a store the controls are found but stay unhooked and disabled, so no handler can run
    // from them.
    if (!m_store) {
        EnablePage(m_page, 0);
        return;
    }

    // Ties a box to the label that should act with it and to its handler. Boxes whose clicks are
    // not reported share OnPlainBox.
    struct Hook {
        XamlUiEx::CheckBoxEx* box;
        const char16_t* label;
        void (CDlgEnvSetview::*handler)(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    };
    const Hook hooks[] = {
        { m_cbMiniMapHide, u"TbMiniMapHide", &CDlgEnvSetview::OnMiniMapHide },
        { m_cbAutoRotate, u"TbAutoRotate", &CDlgEnvSetview::OnAutoRotate },
        { m_cbThumbRound, u"TBThumbRound", &CDlgEnvSetview::OnThumbRound },
        { m_cbMiniMapFocus, u"TbMiniMapFocus", &CDlgEnvSetview::OnMiniMapFocus },
        { m_cbMiniMapFocusHold, u"TbMiniMapFocusHold", &CDlgEnvSetview::OnMiniMapFocusHold },
        { m_cbUseMinimapCursor, u"TbUseMinimapCursor", &CDlgEnvSetview::OnUseMinimapCursor },
        { m_cbShowThumbNail, u"TbShowThumbNail", &CDlgEnvSetview::OnPlainBox },
        { m_cbUseThumbNailStamp, u"TbUseThumbNailStamp", &CDlgEnvSetview::OnPlainBox },
    };
    for (const auto& hook : hooks) {
        // A control missing from the markup is skipped, and the rest of the page keeps working.
        if (!hook.box)
            continue;
        hook.box->Checked.Add(this, hook.handler);
        hook.box->HookMouseLeftButtonDown(m_page.Find<XamlUi::FrameworkElement>(hook.label));
    }
    // This choice listens to Click, and its label has a handler of its own that must check the
    // button itself. The other two use Checked together with the mouse hook on their labels.
    if (m_rbNoRevise)
        m_rbNoRevise->Click.Add(this, &CDlgEnvSetview::OnNoRevise);
    if (auto* label = m_page.Find<XamlUi::FrameworkElement>(u"TbNoRevise"))
        label->MouseLeftButtonDown.Add(this, &CDlgEnvSetview::OnNoReviseLabel);
    if (m_rbReviseOnly) {
        m_rbReviseOnly->Checked.Add(this, &CDlgEnvSetview::OnReviseOnly);
        m_rbReviseOnly->HookMouseLeftButtonDown(m_page.Find<XamlUi::FrameworkElement>(u"TbReviseOnly"));
    }
    if (m_rbReviseAndClear) {
        m_rbReviseAndClear->Checked.Add(this, &CDlgEnvSetview::OnReviseAndClear);
        m_rbReviseAndClear->HookMouseLeftButtonDown(m_page.Find<XamlUi::FrameworkElement>(u"TbReviseAndClear"));
    }
}

// A choice outside 0 to 2 leaves the three buttons as they are. The setting itself is not
// corrected: Load has already put a stored 3 into m_correction, and Save writes it back unless the
// user picks another.
void CDlgEnvSetview::ShowCorrection(int choice)
{
    if (choice < 0 || choice > 2)
        return;
    CheckRadio(m_rbNoRevise, choice == 0);
    CheckRadio(m_rbReviseOnly, choice == 1);
    CheckRadio(m_rbReviseAndClear, choice == 2);
}

void CDlgEnvSetview::ChooseCorrection(int choice)
{
    // Choosing the current value again does not enable Apply. This also keeps Load and Reset quiet
    // if checking a radio button raises its handler, as they set m_correction before calling
    // ShowCorrection.
    if (m_correction == choice)
        return;
    m_correction = choice;
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvSetview::Load()
{
    if (!m_store || !m_page.IsLoaded())
        return;
    m_correction = m_store->GetImgProcessingAtPlusMinus();
    ShowCorrection(m_correction);
    // Setting a box that changes runs its Checked handler, so filling the page can itself report a
    // click and enable Apply through m_dialog.
    SetBox(m_cbMiniMapHide, m_store->GetHideMinimapAtPlus());
    SetBox(m_cbAutoRotate, m_store->GetAutoRotate());
    SetBox(m_cbThumbRound, m_store->GetThumbRound());
    SetBox(m_cbShowThumbNail, m_store->GetShowThumbNail());
    SetBox(m_cbMiniMapFocus, m_store->GetCenterFocus());
    SetBox(m_cbMiniMapFocusHold, m_store->GetHoldFocus());
    SetBox(m_cbUseMinimapCursor, m_store->GetUseMinimapCursor());
    SetBox(m_cbUseThumbNailStamp, m_store->GetUseThumbnailStamp());
    m_hasValues = true;
}

void CDlgEnvSetview::Save()
{
    // Without this check a page that was never filled would overwrite the stored options with
    // unchecked boxes.
    if (!m_store || !m_hasValues)
        return;
    m_store->SetImgProcessingAtPlusMinus(1, m_correction);
    m_store->SetHideMinimapAtPlus(0, IsBoxChecked(m_cbMiniMapHide));
    m_store->SetAutoRotate(0, IsBoxChecked(m_cbAutoRotate));
    m_store->SetUseThumbnailStamp(0, IsBoxChecked(m_cbUseThumbNailStamp));
    m_store->SetCenterFocus(0, IsBoxChecked(m_cbMiniMapFocus));
    m_store->SetHoldFocus(0, IsBoxChecked(m_cbMiniMapFocusHold));
    m_store->SetUseMinimapCursor(0, IsBoxChecked(m_cbUseMinimapCursor));

    // The box is read once, so the open list and the store get the same corner setting.
    int round = IsBoxChecked(m_cbThumbRound);
    int shown = IsBoxChecked(m_cbShowThumbNail);
    // An open list repaints with the new corners; without one the choice is still kept.
    if (IBaseList* list = OpenThumbnailList())
        list->SetThumbRound(round);
    m_store->SetThumbRound(0, round);
    m_store->SetShowThumbNail(1, shown);
}

void CDlgEnvSetview::Reset()
{
    if (!m_store || !m_page.IsLoaded())
        return;
    // The defaults go into the member and the controls only. Correction 1 matches the value Init
    // starts with.
    m_correction = 1;
    ShowCorrection(1);
    SetBox(m_cbMiniMapHide, 0);
    SetBox(m_cbAutoRotate, 1);
    SetBox(m_cbUseThumbNailStamp, 1);
    SetBox(m_cbThumbRound, 1);
    SetBox(m_cbShowThumbNail, 1);
    SetBox(m_cbMiniMapFocusHold, 1);
    SetBox(m_cbUseMinimapCursor, 0);
    SetBox(m_cbMiniMapFocus, 0);
    // Defaults count as values, so Save works after Reset even if Load never ran.
    m_hasValues = true;
}

void CDlgEnvSetview::OnMiniMapHide(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::NoMinimap);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvSetview::OnAutoRotate(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::AutoRotate);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvSetview::OnThumbRound(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::Round);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvSetview::OnMiniMapFocus(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::FocusCentre);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvSetview::OnMiniMapFocusHold(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::FocusSame);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvSetview::OnUseMinimapCursor(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::MinimapKeys);
    m_dialog->SetApplyEnabled(true);
}

// Serves the thumbnail navigator and the loading stamp, which enable Apply without reporting a
// click.
void CDlgEnvSetview::OnPlainBox(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    m_dialog->SetApplyEnabled(true);
}

// The click is reported even when the choice was already 0; only a real change enables Apply.
void CDlgEnvSetview::OnNoRevise(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::NoCorrection);
    ChooseCorrection(0);
}

void CDlgEnvSetview::OnNoReviseLabel(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::NoCorrection);
    // A click on the label does not move the button by itself, so it is checked here before the
    // choice is recorded.
    CheckRadio(m_rbNoRevise, 1);
    ChooseCorrection(0);
}

void CDlgEnvSetview::OnReviseOnly(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::Correction);
    ChooseCorrection(1);
}

void CDlgEnvSetview::OnReviseAndClear(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    // Choice 2 is the last one ShowCorrection accepts.
    SendSettingsClick(SettingsClick::CorrectionAndSharpen);
    ChooseCorrection(2);
}

} // namespace viewer
