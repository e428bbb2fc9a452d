#pragma once

// The viewer's settings dialog: "ConfigMainPage.xaml" with a menu of four pages (General,
// View, File types, Login), one page area shown at a time, and restore-defaults, Apply,
// Cancel and OK. A page's values come from the store when the page is first shown (or
// restored to defaults); OK and Apply save exactly the pages whose values were so loaded,
// whatever page is in front, so a page never shown cannot write its blank controls over the
// stored settings. Without a settings store every page is disabled and nothing is saved.

#include "dialogs/pages/CDlgEnvFiles.h"
#include "dialogs/pages/CDlgEnvGeneral.h"
#include "dialogs/pages/CDlgEnvLogin.h"
#include "dialogs/pages/CDlgEnvSetview.h"
#include "dialogs/xaml/CXamlBaseDlg.h"

#include <array>

namespace common { class CZPRegData; }
namespace XamlUiEx {
class ButtonEx;
class RadioButtonEx;
} // namespace XamlUiEx

namespace viewer {

class CDlgEnv : public CXamlBaseDlg {
public:
    enum Page : int {
        PageGeneral = 0,
        PageView = 1,
        PageFiles = 2,
        PageLogin = 3,
        PageNone = 4,
    };
    // The event the store raises when a save changed the settings.
    static constexpr int kSettingsSavedEvent = 47;

    // The viewer's settings store, found through the application (null when it has none).
    CDlgEnv();
    explicit CDlgEnv(common::CZPRegData* store);
    ~CDlgEnv() override;

    BEGIN_MSG_MAP_EX(CDlgEnv)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_SYSKEYUP, OnSysKeyUp)
    COMMAND_ID_HANDLER_EX(IDOK, OnOkCommand)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancelCommand)
    END_MSG_MAP()

    // Services of the pages.
    void SetApplyEnabled(bool enabled);
    void SetFileTypesChanged(bool changed) { m_fileTypesChanged = changed ? 1 : 0; }
    bool AreAllFileTypesChecked();
    void CheckAllFileTypesAndCommit();
    void UncheckAllFileTypes();
    void SetDefaultViewerBox(bool checked);

    void SwitchPage(int page);
    int GetCurrentPage() const { return m_currentPage; }
    int GetFileTypesChanged() const { return m_fileTypesChanged; }
    common::CZPRegData* GetStore() const { return m_store; }
    // False when the associations could not all be written by the last OK or Apply.
    bool GetLastApplyResult() const { return m_lastApplyResult; }

    CDlgEnvGeneral& General() { return m_general; }
    CDlgEnvFiles& Files() { return m_files; }
    CDlgEnvSetview& View() { return m_view; }
    CDlgEnvLogin& Login() { return m_login; }

private:
    // The pages keep the documents and values of the first showing: shown once only.
    bool ForgetDocument() override { return false; }
    BOOL OnInitDialog(HWND focus, LPARAM param);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL& handled);
    void OnOkCommand(UINT, int, HWND);
    void OnCancelCommand(UINT, int, HWND);

    void OnClose(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnOk(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnApply(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnRestore(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnMenu(XamlUi::FrameworkElement* sender, XamlUi::EventArgs*);

    // Steps shared by OK and Apply; false (nothing saved) without a store.
    bool SaveAll();

    common::CZPRegData* m_store { nullptr };
    int m_fileTypesChanged { 0 };
    CDlgEnvGeneral m_general;
    CDlgEnvFiles m_files;
    CDlgEnvSetview m_view;
    CDlgEnvLogin m_login;
    int m_currentPage { PageNone };
    bool m_lastApplyResult { true };

    std::array<XamlUiEx::RadioButtonEx*, 4> m_menu {};
    std::array<XamlUi::FrameworkElement*, 4> m_areas {};
    XamlUiEx::ButtonEx* m_btnClose { nullptr };
    XamlUiEx::ButtonEx* m_btnInitialization { nullptr };
    XamlUiEx::ButtonEx* m_btnApply { nullptr };
    XamlUiEx::ButtonEx* m_btnCancel { nullptr };
    XamlUiEx::ButtonEx* m_btnOk { nullptr };
};

} // namespace viewer
