#pragma once

// The modal sign-in dialog of both programs: ID and password with grey placeholders, the three
// remember-me boxes, the login exchange, every refusal in a message window laid over the
// dialog, and the captcha and one-time-password panels that replace the login panel in the
// same window when the service asks for them. IDOK when the user ended up signed in.

#include "account/CLoginManager.h"
#include "account/CLoginProtocol.h"
#include "account/LoginWindows.h"

#include "atldialog.h"

#include <memory>
#include <string>
#include <vector>

namespace common { class CZPRegData; }
class ISecretStore;

namespace account {

class CLoginDlg : public CDialogImpl<CLoginDlg> {
public:
    enum { IDD = 126 };

    BEGIN_MSG_MAP(CLoginDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColorEdit)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    MESSAGE_HANDLER(WM_USER, OnSwitchPanel)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    // `settings` holds the saved login; `installFolder` keys the kept password; `secrets` null
    // means the user's keyring.
    CLoginDlg(common::CZPRegData& settings, std::u16string installFolder, CLoginProtocol& protocol,
        ISecretStore* secrets = nullptr);
    ~CLoginDlg() override;

    // A silent login's failed result, shown when the dialog opens (0 none).
    void SetPendingResult(int code) { m_pendingResult = code; }
    // An id to show instead of the remembered one.
    void SetPresetId(std::u16string id) { m_presetId = std::move(id); }

    INT_PTR DoModal(HWND owner);

    int Panel() const { return m_panel; }
    CLoginMsgWnd* MessageWindow() const { return m_msg.get(); }
    HWND CaptchaEdit() const { return m_captchaEdit; }
    HWND OtpEdit() const { return m_otpEdit; }
    bool HasCaptchaPicture() const { return m_captchaPicture != nullptr; }
    // The rectangle a control was given when the panel table was built (client coordinates).
    RECT RecordedRect(HWND control) const;

private:
    struct PanelEntry {
        HWND window;
        int panels;
        RECT rect;
    };

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColorEdit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSwitchPanel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);

    void LoadSavedLogin();
    void CreateStepControls();
    void FitTo(const char16_t* picture);
    void ShowPanelBits(int bits);
    void OnCheckClicked(int id);
    void OnIdFocus(bool gained);
    void OnPasswordFocus(bool gained);
    void OnLogin();
    void OnOtpConfirm();
    void RefreshCaptcha();
    void ShowLoginError(int code);
    void ShowMessage(const std::u16string& text, int panelCode);
    void OpenPage(const std::string& url);
    std::u16string FieldText(HWND field) const;
    std::u16string PasswordText();
    static std::u16string Text(const char16_t* key);

    common::CZPRegData& m_settings;
    std::u16string m_installFolder;
    CLoginProtocol& m_protocol;
    ISecretStore* m_secrets;

    CCtlColorEdit m_editId;
    CCtlColorEdit m_editPw;
    CSkinCheckbox m_chkSaveId;
    CSkinCheckbox m_chkSavePw;
    CSkinCheckbox m_chkAutoLogin;
    CSkinCheckbox m_chkKeepOtp;
    skin::CImageButton m_btnLogin;
    skin::CImageButton m_btnJoin;
    skin::CImageButton m_btnFindId;
    skin::CImageButton m_btnClose;
    skin::CImageButton m_btnRefresh;
    skin::CImageButton m_btnHint;
    skin::CImageButton m_btnOtpOk;
    skin::CImageButton m_btnOtpHelp;
    skin::CImageButton m_btnOtherAuth;
    HWND m_captchaEdit { nullptr };
    HWND m_captchaView { nullptr };
    HWND m_otpEdit { nullptr };
    COtpEdit m_otpField;
    std::unique_ptr<ATL::CImage> m_captchaPicture;
    std::vector<PanelEntry> m_table;
    HBRUSH m_back { nullptr };

    int m_pendingResult { 0 };
    std::u16string m_presetId;
    bool m_cancelled { false };
    std::unique_ptr<CLoginMsgWnd> m_msg;
    int m_panel { 0 };
    bool m_guardPassword { true };
};

// The login manager's dialog service: runs CLoginDlg over the program's settings.
class DialogLoginServices : public ILoginServices {
public:
    DialogLoginServices(common::CZPRegData& settings, std::u16string installFolder, ISecretStore* secrets = nullptr)
        : m_settings(settings)
        , m_installFolder(std::move(installFolder))
        , m_secrets(secrets)
    {
    }
    int RunLoginDialog(HWND parent, const std::u16string& id, int pendingCode, CLoginProtocol& protocol) override;
    bool RaiseOpenDialog(const std::u16string& id) override;
    // The process's cloud drive (CloudDriveLogin.h); without the online module it stays refused.
    DriveLoginResult DriveLogin(const std::u16string& userId, const std::string& cookie) override;
    void DriveLogout() override;
    // A message box over `owner`: the drive is not in use for this id, or this id may not use
    // it. The portal login stands either way; other codes show nothing.
    void ShowDriveRefusal(int detail, const std::u16string& userId, HWND owner) override;

    // The message of a refusal code; empty for a code that is no refusal.
    static std::u16string DriveRefusalText(int detail);

private:
    common::CZPRegData& m_settings;
    std::u16string m_installFolder;
    ISecretStore* m_secrets;
    CLoginDlg* m_open { nullptr };
};

} // namespace account
