/*
 * Fills the file-type page and keeps its boxes in step with the association list, matched purely
 * by index. Init builds the page once, Reload shows the registered state, and Commit writes the
 * boxes back as wishes. Every user action also informs the dialog, which holds the Apply button,
 * the changed flag and the default-viewer box of the general page. Init has to come first, as the
 * other methods use the dialog pointer unchecked.
 */
#include "dialogs/pages/CDlgEnvFiles.h"

#include "dialogs/pages/SettingsServices.h"
#include "dialogs/xaml/CDlgEnv.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/SkinToggleEx.h"
#include "xamlui/TextElements.h"

namespace viewer {

namespace {

struct TypeRow {
    const char16_t* box;
    const char16_t* label;
};

// In the order of the association list: row i is its entry i.
constexpr TypeRow kTypeRows[CDlgEnvFiles::kTypeCount] = {
    { u"CbBMP", u"TBBmp" },
    { u"CbJPG", u"TBJPG" },
    { u"CbTIFF", u"TBTIFF" },
    { u"CbGIF", u"TBGIF" },
    { u"CbPCX", u"TBPCX" },
    { u"CbJPE", u"TBJPE" },
    { u"CbPNG", u"TBPNG" },
    { u"CbJPEG", u"TBJPEG" },
    { u"CbTIF", u"TBTIF" },
    { u"CbPSD", u"TBPSD" },
    { u"CbTGA", u"TBTGA" },
    { u"CbPSP", u"TBPSP" },
    { u"CbCUR", u"TBCUR" },
    { u"CbICO", u"TBICO" },
    { u"CbANI", u"TBANI" },
    { u"CbCAL", u"TBCAL" },
    { u"CbFAX", u"TBFAX" },
    { u"CbHDP", u"TBHDP" },
    { u"CbMAC", u"TBMAC" },
    { u"CbPBM", u"TBPBM" },
    { u"CbPCD", u"TBPCD" },
    { u"CbPCT", u"TBPCT" },
    { u"CbPGM", u"TBPGM" },
    { u"CbPPM", u"TBPPM" },
    { u"CbRAS", u"TBRAS" },
    { u"CbWMF", u"TBWMF" },
};

} // namespace

void CDlgEnvFiles::Init(HWND area, CDlgEnv* dialog)
{
    m_dialog = dialog;
    // The dialog pointer above is renewed on every call, but the boxes and handlers are set up
    // once; a second pass would add each box and handler again.
    if (m_page.IsLoaded() || !m_page.Build(area, u"Config_File.xaml"))
        return;
    for (const auto& row : kTypeRows) {
        auto* box = m_page.Find<XamlUiEx::CheckBoxEx>(row.box);
        // A box missing from the page is still stored, as null, so that the later ones keep their
        // index in the association list.
        m_boxes.push_back(box);
        if (!box)
            continue;
        box->Checked.Add(this, &CDlgEnvFiles::OnBoxChecked);
        if (auto* label = m_page.Find<XamlUi::FrameworkElement>(row.label))
            box->HookMouseLeftButtonDown(label);
    }
    if (auto* all = m_page.Find<XamlUiEx::ButtonEx>(u"BtnAllSelect"))
        all->Click.Add(this, &CDlgEnvFiles::OnAllSelect);
    if (auto* none = m_page.Find<XamlUiEx::ButtonEx>(u"BtnAllCancel"))
        none->Click.Add(this, &CDlgEnvFiles::OnAllCancel);
    // With no association list there is nothing to show or change, so the whole page is disabled.
    if (!GetFileTypeList())
        EnablePage(m_page, 0);
}

void CDlgEnvFiles::Reload()
{
    if (IFileTypeList* list = GetFileTypeList()) {
        list->RefreshStates();
        for (size_t i = 0; i < m_boxes.size(); ++i)
            SetBox(m_boxes[i], list->IsEnabledAt(static_cast<int>(i)));
        // Commit needs this flag; a page that was never built stays without values.
        m_hasValues = m_page.IsLoaded();
    }
    m_dialog->SetFileTypesChanged(false);
    m_dialog->SetApplyEnabled(false);
}

void CDlgEnvFiles::Commit()
{
    IFileTypeList* list = GetFileTypeList();
    // Boxes that never received a state would otherwise be written as "not wanted" for types the
    // user never touched.
    if (!list || !m_hasValues)
        return;
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i])
            list->SetEnabledAt(static_cast<int>(i), IsBoxChecked(m_boxes[i]));
}

void CDlgEnvFiles::CheckAllAndCompare()
{
    if (GetFileTypeList()) {
        for (auto* box : m_boxes)
            SetBox(box, 1);
        // Restored defaults count as values too, so Commit writes them even if Reload did not run
        // before.
        m_hasValues = m_page.IsLoaded();
    }
    CompareWithAssociations();
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvFiles::CheckAll()
{
    if (GetFileTypeList())
        for (auto* box : m_boxes)
            SetBox(box, 1);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvFiles::UncheckAll()
{
    if (GetFileTypeList())
        for (auto* box : m_boxes)
            SetBox(box, 0);
    m_dialog->SetApplyEnabled(true);
}

bool CDlgEnvFiles::AreAllChecked()
{
    // Missing boxes do not count against the answer, and with no boxes at all it is true.
    for (auto* box : m_boxes)
        if (box && !IsBoxChecked(box))
            return false;
    return true;
}

void CDlgEnvFiles::CompareWithAssociations()
{
    IFileTypeList* list = GetFileTypeList();
    bool changed = false;
    // Stops at the first difference. The list's answer is brought to 0 or 1 to match the box, and
    // without a list the flag ends up false.
    for (size_t i = 0; list && !changed && i < m_boxes.size(); ++i)
        changed = m_boxes[i] && IsBoxChecked(m_boxes[i]) != (list->IsEnabledAt(static_cast<int>(i)) ? 1 : 0);
    m_dialog->SetFileTypesChanged(changed);
}

void CDlgEnvFiles::OnBoxChecked(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    // The general page's box follows at once: clearing one of 26 checked types clears it, and
    // checking that type again sets it.
    m_dialog->SetDefaultViewerBox(AreAllChecked());
    CompareWithAssociations();
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvFiles::OnAllSelect(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    CheckAll();
    m_dialog->SetDefaultViewerBox(true);
}

void CDlgEnvFiles::OnAllCancel(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    UncheckAll();
    m_dialog->SetDefaultViewerBox(false);
}

} // namespace viewer
