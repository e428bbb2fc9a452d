/*
 * Moves the saved login between the page's controls, the settings and the saved-login store. Init
 * builds the page and hooks its boxes, Load or Reset then fills the controls and sets m_hasValues,
 * and Save writes nothing before one of them has done so. The id travels scrambled through the
 * settings, the password through the saved-login store under the install folder, and the
 * OptLoginInfo bits tell Load which of the two to bring back.
 */
#include "dialogs/pages/CDlgEnvLogin.h"

#include "dialogs/xaml/ControlText.h"
#include "dialogs/pages/SettingsServices.h"
#include "dialogs/xaml/CDlgEnv.h"
#include "dialogs/xaml/ControlText.h"

#include "common/settings/CZPRegData.h"
#include "common/system/InstallInfo.h"
#include "common/web/WebUtil.h"
#include "common/windows/WindowDrawing.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/SkinToggleEx.h"
#include "xamlui/TextElements.h"

#include "wingdi.h"
#include "winuser.h"

namespace viewer {

using namespace common;

namespace {

constexpr char16_t kPasswordFont[] = u"Assets/Fonts/Fonts.zip#MiruvoGothic";

} // namespace

CDlgEnvLogin::~CDlgEnvLogin() = default;

std::u16string CDlgEnvLogin::InstallFolder() const
{
    // A reported length of MAX_PATH or more gives an empty folder, since building the string from
    // it would read past the buffer.
    WCHAR folder[MAX_PATH] {};
    DWORD length = GetViewerInstallDir(folder, MAX_PATH);
    return std::u16string(folder, length < MAX_PATH ? length : 0);
}

std::u16string CDlgEnvLogin::PasswordText() const
{
    return ControlText(m_passwordEdit);
}

void CDlgEnvLogin::Init(HWND area, CZPRegData* store, CDlgEnv* dialog)
{
    m_store = store;
    m_dialog = dialog;
    // A second call only refreshes the two pointers; going on would build the page again and add
    // every handler twice.
    if (m_page.IsLoaded() || !m_page.Build(area, u"Config_Login.xaml"))
        return;
    m_tbId = m_page.Find<XamlUi::TextBox>(u"TbId");
    m_cbSaveId = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbSaveId");
    m_cbSavePw = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbSavePw");
    m_cbAutoLogin = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbAutoLogin");
    m_cbKeepOtp = m_page.Find<XamlUiEx::CheckBoxEx>(u"CbKeepOtp");

    if (auto* host = m_page.Find<XamlUi::FrameworkElement>(u"waPw")) {
        HDC screen = GetDC(nullptr);
        // Eight points in pixels, negative so that CreateUiFont gets a character height rather
        // than a cell height: at 96 DPI, 8 * 96 / 72 rounds to 11, giving -11.
        int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        m_font = CreateUiFont(kPasswordFont, height, FW_NORMAL, 0);
        SIZE size = host->MeasureDesired();
        m_passwordEdit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, size.cx,
            size.cy, host->GetHwnd(), nullptr, nullptr, nullptr);
        if (m_passwordEdit) {
            SendMessageW(m_passwordEdit, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 1);
            SendMessageW(m_passwordEdit, EM_SETPASSWORDCHAR, u'*', 0);
        }
    }

    // This check comes after the edit is created, so the disabled page still shows its password
    // field. The edit is a plain child window outside the element tree EnablePage walks and needs
    // its own EnableWindow.
    if (!m_store || !GetSavedLoginStore()) {
        EnablePage(m_page, 0);
        if (m_passwordEdit)
            EnableWindow(m_passwordEdit, FALSE);
        return;
    }
    const std::pair<XamlUiEx::CheckBoxEx*, const char16_t*> boxes[] = {
        { m_cbSaveId, u"TbSaveId" },
        { m_cbSavePw, u"TbSavePw" },
        { m_cbAutoLogin, u"TbAutoLogin" },
        { m_cbKeepOtp, u"TbKeepOtp" },
    };
    for (const auto& [box, label] : boxes) {
        if (!box)
            continue;
        box->Checked.Add(this, &CDlgEnvLogin::OnBox);
        box->HookMouseLeftButtonDown(m_page.Find<XamlUi::FrameworkElement>(label));
    }
    if (auto* help = m_page.Find<XamlUiEx::ButtonEx>(u"BtnAllCancel"))
        help->Click.Add(this, &CDlgEnvLogin::OnHelp);
}

void CDlgEnvLogin::Load()
{
    ISavedLoginStore* saved = GetSavedLoginStore();
    // The dialog is required too, because SetBox can raise Checked and OnBox uses m_dialog without
    // a check.
    if (!m_dialog || !m_store || !saved || !m_page.IsLoaded())
        return;
    int flags = m_store->GetOptLoginInfo();
    std::u16string storedId = m_store->GetOptLoginId();
    // Automatic login fills both fields only when id and password are both there, and ticks no
    // box.
    if (flags & kLoginAutomatic) {
        std::u16string id = storedId.empty() ? std::u16string() : saved->Unscramble(storedId);
        std::u16string password = saved->ReadPassword(InstallFolder());
        if (!id.empty() && !password.empty()) {
            if (m_tbId)
                m_tbId->SetText(id);
            if (m_passwordEdit)
                SetWindowTextW(m_passwordEdit, password.c_str());
        }
    }
    // The boxes nest: password needs a kept id, automatic login needs a password that could be
    // read. Flags 7 with an empty password therefore tick only CbSaveId.
    if ((flags & kLoginKeepsId) && !storedId.empty()) {
        std::u16string id = saved->Unscramble(storedId);
        SetBox(m_cbSaveId, 1);
        if (m_tbId)
            m_tbId->SetText(id);
        if (flags & kLoginKeepsPassword) {
            std::u16string password = saved->ReadPassword(InstallFolder());
            if (!password.empty()) {
                SetBox(m_cbSavePw, 1);
                if (m_passwordEdit)
                    SetWindowTextW(m_passwordEdit, password.c_str());
                if (flags & kLoginAutomatic)
                    SetBox(m_cbAutoLogin, 1);
            }
        }
    }
    SetBox(m_cbKeepOtp, m_store->GetKeepOtp());
    m_hasValues = true;
}

void CDlgEnvLogin::Save()
{
    ISavedLoginStore* saved = GetSavedLoginStore();
    if (!m_store || !saved || !m_hasValues)
        return;
    std::u16string password = PasswordText();
    std::u16string id = m_tbId ? m_tbId->GetText() : std::u16string();
    int flags = 0;
    std::u16string storedId;
    // The bits build on each other: id alone gives 1, id with password 3, and automatic login on
    // top 7. With an empty id everything stays 0, whatever the other boxes say.
    if (IsBoxChecked(m_cbSaveId) && !id.empty()) {
        flags = kLoginKeepsId;
        storedId = saved->Scramble(id);
        // The password bit is set only after WritePassword succeeds; on failure the flags stay at
        // 1 and the entry is blanked below.
        if (IsBoxChecked(m_cbSavePw) && !password.empty() && saved->WritePassword(InstallFolder(), password))
            flags = IsBoxChecked(m_cbAutoLogin) ? (kLoginKeepsId | kLoginKeepsPassword | kLoginAutomatic)
                                                : (kLoginKeepsId | kLoginKeepsPassword);
    }
    // A password the settings no longer point to does not stay behind in the keyring.
    if (!(flags & kLoginKeepsPassword))
        saved->WritePassword(InstallFolder(), u"");
    m_store->SetKeepOtp(0, IsBoxChecked(m_cbKeepOtp));
    m_store->SetOptLoginInfo(0, flags);
    m_store->SetOptLoginId(0, storedId.c_str());
}

// Clears the controls only. A following Save then finds no id, so it stores flags 0 and an empty
// id and blanks the password entry.
void CDlgEnvLogin::Reset()
{
    if (!m_store || !GetSavedLoginStore() || !m_page.IsLoaded())
        return;
    if (m_tbId)
        m_tbId->SetText(u"");
    if (m_passwordEdit)
        SetWindowTextW(m_passwordEdit, u"");
    SetBox(m_cbSaveId, 0);
    SetBox(m_cbSavePw, 0);
    SetBox(m_cbAutoLogin, 0);
    SetBox(m_cbKeepOtp, 0);
    m_hasValues = true;
}

void CDlgEnvLogin::OnBox(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    m_dialog->SetApplyEnabled(true);
}

void CDlgEnvLogin::OnHelp(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    OpenInInternetExplorer(kHelpUrl, SW_SHOWNORMAL);
}

} // namespace viewer
