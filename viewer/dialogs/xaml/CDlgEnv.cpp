/*
 * Runs the settings dialog: four pages in one document, a menu that switches between them, and the
 * buttons that save, apply, restore or leave. The pages receive the dialog itself, so they can
 * reach each other's state through it, such as the file-type boxes. OK and Apply both go through
 * SaveAll, which gathers the pages into the store before writing it. Without a store the dialog
 * still opens, but nothing can be saved.
 */
#include "dialogs/xaml/CDlgEnv.h"

#include "dialogs/pages/SettingsServices.h"

#include "common/settings/CZPRegData.h"

#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/SkinToggleEx.h"

#include <iterator>

namespace viewer {

using namespace common;

namespace {

constexpr COLORREF kTransparentKey = RGB(255, 0, 255);
constexpr int kMainSettingsKind = 0;

struct PageRow {
    const char16_t* menu;
    const char16_t* area;
};
// The row index is the page number used for m_menu and m_areas, so the order here must follow the
// page constants. The label names in OnInitDialog follow the same order.
constexpr PageRow kPageRows[4] = {
    { u"RbMenuNormal", u"Grid_Normal" },
    { u"RbMenuView", u"Grid_View" },
    { u"RbMenuFile", u"Grid_Photo" },
    { u"RbMenuLogin", u"Grid_Login" },
};

// Null when there is no model yet. The cast is unchecked, so the entry of this kind has to be a
// CZPRegData.
CZPRegData* ApplicationSettings()
{
    CViewerModel* model = CViewerApplication::GetInstance()->GetViewerModel();
    return model ? static_cast<CZPRegData*>(model->GetRegDataSet().Get(kMainSettingsKind)) : nullptr;
}

} // namespace

CDlgEnv::CDlgEnv()
    : CDlgEnv(ApplicationSettings())
{
}

CDlgEnv::CDlgEnv(CZPRegData* store)
    : m_store(store)
{
}

// The pages (members) go before the base's main document, whose windows hold their areas.
CDlgEnv::~CDlgEnv() = default;

BOOL CDlgEnv::OnInitDialog(HWND, LPARAM)
{
    SetDialogIcons();
    // The document is built and its handlers are added only once; adding them again would run each
    // of them twice per click.
    if (!IsLoaded()) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        // Pixels of exactly this colour become transparent. The window needs the layered style
        // from the line above before the colour key can be set.
        SetLayeredWindowAttributes(m_hWnd, kTransparentKey, 0, LWA_COLORKEY);
        ModifyStyle(WS_CAPTION, WS_MINIMIZEBOX);
        // Without the document there are no areas to put the pages in, so the dialog ends before
        // they are initialized.
        if (!BuildDocument(u"ConfigMainPage.xaml")) {
            EndDialog(IDCANCEL);
            return TRUE;
        }
        m_btnClose = Find<XamlUiEx::ButtonEx>(u"BtnClose");
        for (size_t i = 0; i < std::size(kPageRows); ++i) {
            m_menu[i] = Find<XamlUiEx::RadioButtonEx>(kPageRows[i].menu);
            m_areas[i] = Find<XamlUi::FrameworkElement>(kPageRows[i].area);
        }
        m_btnInitialization = Find<XamlUiEx::ButtonEx>(u"BtnInitialization");
        m_btnApply = Find<XamlUiEx::ButtonEx>(u"BtnApply");
        m_btnCancel = Find<XamlUiEx::ButtonEx>(u"BtnCancel");
        m_btnOk = Find<XamlUiEx::ButtonEx>(u"BtnOk");
        PlaceAndHookDrag();
        for (auto* button : { m_btnClose, m_btnCancel })
            if (button)
                button->Click.Add(this, &CDlgEnv::OnClose);
        for (size_t i = 0; i < m_menu.size(); ++i) {
            if (!m_menu[i])
                continue;
            m_menu[i]->Checked.Add(this, &CDlgEnv::OnMenu);
            static constexpr const char16_t* kLabels[4]
                = { u"TbMenuNormal", u"TbMenuView", u"TbMenuFile", u"TbMenuLogin" };
            // Lets a press on the separate label act on the radio button beside it.
            m_menu[i]->HookMouseLeftButtonDown(Find<XamlUi::FrameworkElement>(kLabels[i]));
        }
        if (m_btnOk)
            m_btnOk->Click.Add(this, &CDlgEnv::OnOk);
        if (m_btnInitialization)
            m_btnInitialization->Click.Add(this, &CDlgEnv::OnRestore);
        if (m_btnApply)
            m_btnApply->Click.Add(this, &CDlgEnv::OnApply);
    }

    // An area missing from the document gives its page a null window instead of stopping the
    // dialog.
    auto areaWindow = [&](int page) { return m_areas[page] ? m_areas[page]->GetHwnd() : nullptr; };
    m_files.Init(areaWindow(PageFiles), this);
    m_view.Init(areaWindow(PageView), m_store, this);
    m_login.Init(areaWindow(PageLogin), m_store, this);
    m_general.Init(areaWindow(PageGeneral), m_store, this);
    // All four pages are initialized by now, which matters because showing the General page also
    // reloads the file types.
    SwitchPage(PageGeneral);
    // Comes after the first load, so the dialog opens with Apply off even if loading a page turned
    // it on.
    SetApplyEnabled(false);
    if (!m_store) {
        // Nothing to show or keep: only leaving the dialog is offered.
        for (auto* button : { m_btnOk, m_btnInitialization })
            if (button)
                button->SetIsEnabled(0);
        EnablePage(m_files.Document(), 0);
    }
    return TRUE;
}

// Collapses all areas before showing one, so that at most one is visible, and loads the page
// afresh. A number out of range or the current page is ignored.
void CDlgEnv::SwitchPage(int page)
{
    if (page < PageGeneral || page > PageLogin || page == m_currentPage)
        return;
    // Set before the radio button is checked below: if that raises Checked, OnMenu calls back with
    // the same page and the test above ends it.
    m_currentPage = page;
    for (auto* area : m_areas)
        if (area)
            area->SetVisibility(XamlUi::Collapsed, true);
    if (m_areas[page])
        m_areas[page]->SetVisibility(XamlUi::Visible, true);
    switch (page) {
    case PageGeneral:
        // The General page can ask the dialog whether all file types are checked, and that answer
        // comes from m_files, so the list is brought up to date first.
        m_files.Reload();
        m_general.Load();
        break;
    case PageView: m_view.Load(); break;
    case PageFiles: m_files.Reload(); break;
    case PageLogin: m_login.Load(); break;
    }
    if (m_menu[page])
        m_menu[page]->SetIsChecked(1);
}

void CDlgEnv::OnMenu(XamlUi::FrameworkElement* sender, XamlUi::EventArgs*)
{
    for (size_t i = 0; i < m_menu.size(); ++i)
        if (m_menu[i] == sender && m_menu[i]->GetIsChecked() == 1)
            SwitchPage(static_cast<int>(i));
}

// Without a store Apply stays off, whatever a page asks for.
void CDlgEnv::SetApplyEnabled(bool enabled)
{
    if (m_btnApply)
        m_btnApply->SetIsEnabled(enabled && m_store ? 1 : 0);
}

bool CDlgEnv::AreAllFileTypesChecked()
{
    return GetFileTypeList() && m_files.AreAllChecked();
}

void CDlgEnv::CheckAllFileTypesAndCommit()
{
    m_files.CheckAll();
    m_files.Commit();
}

// Changes the boxes only; unlike CheckAllFileTypesAndCommit, it leaves the commit to SaveAll.
void CDlgEnv::UncheckAllFileTypes()
{
    m_files.UncheckAll();
}

void CDlgEnv::SetDefaultViewerBox(bool checked)
{
    m_general.SetDefaultViewerBox(checked);
}

// False means only that there is no store. A failure to apply the file types still gives true and
// is kept in m_lastApplyResult.
bool CDlgEnv::SaveAll()
{
    if (!m_store)
        return false;
    // The file-type boxes of the File types page are committed before the General page can
    // change them, and after it otherwise, as the page in front shows them.
    if (m_currentPage == PageFiles) {
        m_files.Commit();
        m_general.Save();
    } else {
        m_general.Save();
        m_files.Commit();
    }
    m_view.Save();
    m_login.Save();
    // Written after the pages have saved, so that the store holds their new values.
    m_store->Save(1);
    m_lastApplyResult = true;
    if (m_fileTypesChanged) {
        if (IFileTypeList* list = GetFileTypeList())
            m_lastApplyResult = list->ApplyAll();
    }
    return true;
}

void CDlgEnv::OnOk(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    if (SaveAll())
        EndDialog(IDOK);
}

void CDlgEnv::OnApply(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    if (!SaveAll())
        return;
    // The flag is tested here and cleared only afterwards. Apply is turned off last, so a reload
    // cannot leave it on.
    if (m_fileTypesChanged)
        m_files.Reload();
    m_fileTypesChanged = 0;
    SetApplyEnabled(false);
}

// The click is reported even without a store. SaveAll is not called here, so Apply is turned on
// for the user to confirm the defaults.
void CDlgEnv::OnRestore(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::Defaults);
    if (!m_store)
        return;
    m_general.Reset();
    m_view.Reset();
    m_login.Reset();
    m_files.CheckAllAndCompare();
    SetApplyEnabled(true);
}

void CDlgEnv::OnClose(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    EndDialog(IDCANCEL);
}

// Marks the key as handled, so a key press that reaches the dialog window itself goes no further.
LRESULT CDlgEnv::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = TRUE;
    return 1;
}

void CDlgEnv::OnOkCommand(UINT, int, HWND)
{
    // Enter in the dialog.
    OnOk(nullptr, nullptr);
}

// Leaves without SaveAll, just as the close and cancel buttons do.
void CDlgEnv::OnCancelCommand(UINT, int, HWND)
{
    EndDialog(IDCANCEL);
}

} // namespace viewer
