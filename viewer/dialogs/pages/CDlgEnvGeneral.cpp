/*
 * Runs the general settings page: a few switches, the default-viewer box and the slideshow music.
 * Init builds the page and connects its handlers, Load copies the stored settings into the
 * controls, and Save writes them back. The handlers themselves store nothing; they report the
 * click, enable Apply and at most note the music kind or fill the file box. The default-viewer box
 * mirrors the file-type page, which is reached through the dialog.
 */
#include "dialogs/pages/CDlgEnvGeneral.h"

#include "dialogs/pages/SettingsServices.h"
#include "dialogs/xaml/CDlgEnv.h"

#include "common/files/AppFolders.h"
#include "common/settings/CZPRegData.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/Buttons.h"
#include "xamlui/SkinToggleEx.h"
#include "xamlui/TextElements.h"

#include "atldlgs.h"
#include "winutf.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace viewer {

using namespace common;

namespace {

char16_t FoldAscii(char16_t c)
{
    // Only A to Z are folded; all other characters have to match exactly.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
        return FoldAscii(x) == FoldAscii(y);
    });
}

} // namespace

std::vector<std::u16string> CDlgEnvGeneral::BuiltInMusicNames(const std::u16string& folder)
{
    std::vector<std::u16string> names;
    std::error_code ec;
    // The error-code form turns a missing folder into an empty range, so the result is an empty
    // list rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(win32::ToUtf8(folder), ec)) {
        std::error_code entryError;
        // On failure file_size returns its largest value, not 0, so the error code is tested last
        // to catch that case.
        if (!entry.is_regular_file(entryError) || entry.file_size(entryError) == 0 || entryError)
            continue;
        std::u16string name = win32::FromUtf8(entry.path().filename().string());
        // A shorter name cannot hold the extension, and the subtraction below would wrap around.
        if (name.size() < 4)
            continue;
        std::u16string ext = name.substr(name.size() - 4);
        if (!EqualNoCase(ext, u".mp3"))
            continue;
        // The list shows names without extension: "Song.MP3" passes the check above and is stored
        // as "Song".
        names.push_back(name.substr(0, name.size() - 4));
    }
    // Directory order is unspecified; sorting keeps the combo box the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Falls back to 0 for an unknown name: with "Calm" and "Sea", a stored "sea" gives 1 and "Wind"
// gives 0. If several names differ only in case, the last one wins.
int CDlgEnvGeneral::MusicIndexOf(const std::vector<std::u16string>& names, const std::u16string& stored)
{
    int selected = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (EqualNoCase(names[i], stored))
            selected = static_cast<int>(i);
    return selected;
}

void CDlgEnvGeneral::Init(HWND area, CZPRegData* store, CDlgEnv* dialog)
{
    m_store = store;
    m_dialog = dialog;
    // Store and dialog are renewed on every call, while controls and handlers are set up only by
    // the first successful build.
    if (m_page.IsLoaded() || !m_page.Build(area, u"Config_Normal.xaml"))
        return;
    m_cbRightClickView = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbRightClickView");
    m_cbAutoUpdate = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbAutoUpdate");
    m_cbConfirmChangeImage = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbConfirmChangeImage");
    m_cbDefaultViewer = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbDefaultViewer");
    m_cbAlertDefaultViewer = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbAlertDefaultViewer");
    m_rbDefaultMusic = m_page.Find<XamlUiEx::RadioButtonEx>(u"RbDefaultMusic");
    m_cbDefaultMusic = m_page.Find<XamlUi::ComboBox>(u"CbDefaultMusic");
    m_rbMyPcMusic = m_page.Find<XamlUiEx::RadioButtonEx>(u"RbMyPCMusic");
    m_tbBackMusicFileName = m_page.Find<XamlUi::TextBox>(u"TbBackMusicFileName");

    // Without settings the page is shown disabled, and no handler is connected.
    if (!m_store) {
        EnablePage(m_page, 0);
        return;
    }

    std::vector<std::u16string> names = BuiltInMusicNames(GetBgmFolder());
    const int selected = MusicIndexOf(names, m_store->GetMusicNameInternal());
    if (m_cbDefaultMusic) {
        for (const auto& name : names)
            m_cbDefaultMusic->AddItem(name);
        m_cbDefaultMusic->SetBrushColor(u"#ffffff");
        m_cbDefaultMusic->SetSelectedIndex(selected);
    }
    // Kind 0 plays the user's own file, any other value a built-in piece.
    m_musicKind = m_store->GetSlideshowMusicType();
    // Done before the handlers are added below, so this first check cannot reach OnMyPcMusic and
    // enable Apply.
    if (m_musicKind == 0)
        CheckRadio(m_rbMyPcMusic, 1);

    struct Hook {
        XamlUiEx::CheckBoxEx* box;
        const char16_t* label;
        void (CDlgEnvGeneral::*handler)(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    };
    const Hook hooks[] = {
        { m_cbRightClickView, u"TbRightClickView", &CDlgEnvGeneral::OnRightClickView },
        { m_cbAutoUpdate, u"TbAutoUpdate", &CDlgEnvGeneral::OnAutoUpdate },
        { m_cbConfirmChangeImage, u"TbConfirmChangeImage", &CDlgEnvGeneral::OnConfirmChangeImage },
        { m_cbDefaultViewer, u"TbDefaultViewer", &CDlgEnvGeneral::OnDefaultViewer },
        { m_cbAlertDefaultViewer, u"TbAlertDefaultViewer", &CDlgEnvGeneral::OnAlertDefaultViewer },
    };
    for (const auto& hook : hooks) {
        // A box the page lacks is left out, and the others still get their handlers.
        if (!hook.box)
            continue;
        hook.box->Checked.Add(this, hook.handler);
        hook.box->HookMouseLeftButtonDown(m_page.Find<XamlUi::FrameworkElement>(hook.label));
    }
    if (m_rbDefaultMusic) {
        m_rbDefaultMusic->Checked.Add(this, &CDlgEnvGeneral::OnDefaultMusic);
        m_rbDefaultMusic->HookMouseLeftButtonDown(m_page.Find<XamlUi::FrameworkElement>(u"TbDefaultMusic"));
    }
    if (m_rbMyPcMusic) {
        m_rbMyPcMusic->Checked.Add(this, &CDlgEnvGeneral::OnMyPcMusic);
        m_rbMyPcMusic->HookMouseLeftButtonDown(m_page.Find<XamlUi::FrameworkElement>(u"TbMyPCMusic"));
    }
    if (auto* search = m_page.Find<XamlUiEx::ButtonEx>(u"BtnFileSearch"))
        search->Click.Add(this, &CDlgEnvGeneral::OnFileSearch);
    // Without the association list the default-viewer box means nothing.
    if (!GetFileTypeList() && m_cbDefaultViewer)
        m_cbDefaultViewer->SetIsEnabled(0);
}

void CDlgEnvGeneral::Load()
{
    if (!m_dialog || !m_store || !m_page.IsLoaded())
        return;
    if (m_tbBackMusicFileName)
        m_tbBackMusicFileName->SetText(m_store->GetMusicPath());
    SetBox(m_cbRightClickView, m_store->GetShellContext());
    SetBox(m_cbAutoUpdate, m_store->GetAutoUpdate());
    SetBox(m_cbConfirmChangeImage, m_store->GetSaveAlertAfterEdit());
    SetBox(m_cbAlertDefaultViewer, m_store->GetAlertDefaultViewer());
    // Taken from the file-type boxes, not from the store, so those must already show their state
    // when this runs.
    SetBox(m_cbDefaultViewer, m_dialog->AreAllFileTypesChecked());
    m_hasValues = true;
}

BOOL CDlgEnvGeneral::Save()
{
    // A page that was never filled reports success without writing, so its blank controls do not
    // overwrite the stored settings.
    if (!m_store || !m_hasValues)
        return TRUE;
    m_store->SetAutoUpdate(0, IsBoxChecked(m_cbAutoUpdate));
    m_store->SetSaveAlertAfterEdit(0, IsBoxChecked(m_cbConfirmChangeImage));
    m_store->SetDefaultViewerAlertCheck(0, IsBoxChecked(m_cbDefaultViewer));
    m_store->SetAlertDefaultViewer(0, IsBoxChecked(m_cbAlertDefaultViewer));

    // Only the chosen source is written; the other one keeps its stored value for a later switch
    // back.
    if (m_musicKind != 0) {
        // An empty music folder offers nothing to choose: the stored name stays.
        std::u16string name = m_cbDefaultMusic ? m_cbDefaultMusic->GetSelectedText() : std::u16string();
        if (!name.empty())
            m_store->SetMusicNameInternal(0, name.c_str());
    } else if (m_tbBackMusicFileName) {
        m_store->SetMusicPath(0, m_tbBackMusicFileName->GetText().c_str());
    }
    m_store->SetSlideshowMusicType(0, m_musicKind);

    // The box follows the file-type boxes by itself; only a box the user set otherwise
    // changes them, so saving this page never gives back types nobody unticked.
    if (GetFileTypeList() && m_cbDefaultViewer) {
        // With all types checked and this box cleared the two differ, and every type is unchecked.
        // With one type unticked and this box cleared they agree, and the other types stay as they
        // are.
        bool wanted = IsBoxChecked(m_cbDefaultViewer) == 1;
        if (wanted != m_dialog->AreAllFileTypesChecked()) {
            if (wanted)
                m_dialog->CheckAllFileTypesAndCommit();
            else
                m_dialog->UncheckAllFileTypes();
        }
    }

    // Written only when the value differs from the stored one, and not when the page lacks the
    // box, since there is no choice to store then.
    int context = IsBoxChecked(m_cbRightClickView);
    if (m_cbRightClickView && context != m_store->GetShellContext())
        m_store->SetShellContext(0, context);
    return TRUE;
}

// Puts the defaults into the controls only; the store changes when Save runs. The music kind and
// the chosen built-in piece are not touched.
void CDlgEnvGeneral::Reset()
{
    if (!m_store || !m_page.IsLoaded())
        return;
    if (m_tbBackMusicFileName)
        m_tbBackMusicFileName->SetText(u"");
    SetBox(m_cbRightClickView, 1);
    SetBox(m_cbAutoUpdate, 0);
    SetBox(m_cbConfirmChangeImage, 1);
    // Without the association list this box is disabled, so it keeps its state.
    if (GetFileTypeList())
        SetBox(m_cbDefaultViewer, 1);
    SetBox(m_cbAlertDefaultViewer, 1);
    // Lets Save write these defaults even if Load never ran.
    m_hasValues = true;
}

void CDlgEnvGeneral::SetDefaultViewerBox(bool checked)
{
    SetBox(m_cbDefaultViewer, checked ? 1 : 0);
}

void CDlgEnvGeneral::OnRightClickView(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::RightClick);
    // The stored value is brought to 0 or 1 before the comparison, so any nonzero setting equals a
    // checked box.
    if (m_store)
        m_dialog->SetFileTypesChanged(IsBoxChecked(m_cbRightClickView) != (m_store->GetShellContext() ? 1 : 0));
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvGeneral::OnAutoUpdate(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::AutoUpdate);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvGeneral::OnConfirmChangeImage(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::Edit);
    m_dialog->SetApplyEnabled(true);
}

// Changes no file type yet; Save compares this box with the type boxes and acts on a difference.
void CDlgEnvGeneral::OnDefaultViewer(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::Viewer);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvGeneral::OnAlertDefaultViewer(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::Alarm);
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvGeneral::OnDefaultMusic(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::BuiltInMusic);
    // Kept in memory until Save, which uses it to choose between the piece in the combo box and
    // the file path.
    m_musicKind = 1;
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvGeneral::OnMyPcMusic(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::PcMusic);
    m_musicKind = 0;
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvGeneral::OnFileSearch(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    SendSettingsClick(SettingsClick::Find);
    std::u16string initial = m_tbBackMusicFileName ? m_tbBackMusicFileName->GetText() : std::u16string();
    // The file dialog works on a buffer of 260 characters, so 259 leave room for the closing null.
    if (initial.size() > 259)
        initial.resize(259);
    // Text and pattern are separated by nulls; the null written at the end and the literal's own
    // one form the double null that closes the list.
    static constexpr char16_t kFilter[] = u"WMA, MP3, WAV Files (*.wma;*.mp3;*.wav)\0*.wma;*.mp3;*.wav\0";
    CFileDialog dialog(
        TRUE, nullptr, initial.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kFilter, ::GetActiveWindow());
    if (dialog.DoModal(::GetActiveWindow()) != IDOK)
        return;
    if (m_tbBackMusicFileName)
        m_tbBackMusicFileName->SetText(dialog.m_szFileName);
    m_dialog->SetApplyEnabled(true);
}

} // namespace viewer
