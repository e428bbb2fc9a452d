#pragma once

// Settings page 3, "Login": the saved portal login. The id is kept scrambled in the settings,
// the password only in the saved-login store (the keyring), keyed by the install folder.
// Without a saved-login store the page is disabled and saves nothing.

#include "dialogs/pages/PageDocument.h"

#include <string>

namespace viewer {

class CDlgEnv;

} // namespace viewer

namespace common { class CZPRegData; }
namespace XamlUi {
class TextBox;
}

namespace viewer {

// OptLoginInfo bits.
inline constexpr int kLoginKeepsId = 1;
inline constexpr int kLoginKeepsPassword = 2;
inline constexpr int kLoginAutomatic = 4;

class CDlgEnvLogin {
public:
    virtual ~CDlgEnvLogin();

    void Init(HWND area, common::CZPRegData* store, CDlgEnv* dialog);
    void Load();
    void Save();
    void Reset();

    bool HasValues() const { return m_hasValues; }
    HWND GetPasswordEdit() const { return m_passwordEdit; }
    PageDocument& Document() { return m_page; }

    // The portal's help page on the saved login.
    static constexpr const char16_t* kHelpUrl = u"https://member.tessaly.com/ops/step2/faq.tessaly?faqId=21140";

private:
    std::u16string InstallFolder() const;
    std::u16string PasswordText() const;
    void OnBox(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnHelp(XamlUi::FrameworkElement*, XamlUi::EventArgs*);

    common::CZPRegData* m_store { nullptr };
    CDlgEnv* m_dialog { nullptr };
    HWND m_passwordEdit { nullptr };
    HFONT m_font { nullptr };
    std::u16string m_fontKey;
    PageDocument m_page;
    bool m_hasValues { false };

    XamlUi::TextBox* m_tbId { nullptr };
    XamlUiEx::CheckBoxEx* m_cbSaveId { nullptr };
    XamlUiEx::CheckBoxEx* m_cbSavePw { nullptr };
    XamlUiEx::CheckBoxEx* m_cbAutoLogin { nullptr };
    XamlUiEx::CheckBoxEx* m_cbKeepOtp { nullptr };
};

} // namespace viewer
