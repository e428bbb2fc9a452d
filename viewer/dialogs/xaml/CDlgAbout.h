#pragma once

// The viewer's version (template 100), and when the update service finds a newer one, the
// offer to update at once. Its texts are painted by the dialog itself.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include "statics/CStaticImage.h"

#include <functional>
#include <string>

namespace viewer {

inline constexpr WORD kAboutTemplate = 100;
inline constexpr int kUpdateNowButton = 1038;
inline constexpr int kAboutPicture = 5000;
inline constexpr COLORREF kAboutBackground = RGB(247, 248, 249);
inline constexpr COLORREF kAboutVersionColour = RGB(27, 144, 255);

void RegisterAboutTemplate();

// "%s" in the package's text replaced by the arguments in order (the text is never a format).
std::u16string FillTextArguments(std::u16string text, std::initializer_list<std::u16string> arguments);
// "a.b.c.d" as "a.b.c" and "d": the parts before and after the last full stop.
void SplitVersionText(const std::u16string& version, std::u16string& head, std::u16string& tail);

class CDlgAbout : public CDialogImpl<CDlgAbout> {
public:
    enum { IDD = kAboutTemplate };

    CDlgAbout();
    ~CDlgAbout() override;
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    // The version text of the update the service offers, "a.b.c.d" (empty when unknown).
    void SetRemoteVersion(std::u16string version) { m_remoteVersion = std::move(version); }
    int IsUpdateAvailable() const { return m_updateAvailable; }
    // Tells the user that the upgrader did not start (its error code); a message box when unset.
    void SetUpgradeFailedPrompt(std::function<void(HWND, int)> prompt) { m_upgradeFailed = std::move(prompt); }
    const std::u16string& GetLine(int piece) const { return m_pieces[piece]; }

    BEGIN_MSG_MAP_EX(CDlgAbout)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_PAINT(OnPaint)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER_EX(IDOK, OnOk)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER_EX(kUpdateNowButton, OnUpdateNow)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnPaint(HDC);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        handled = TRUE;
        return 0;
    }
    void OnOk(UINT, int, HWND) { EndDialog(IDOK); }
    void OnCancel(UINT, int, HWND) { EndDialog(IDCANCEL); }
    void OnUpdateNow(UINT, int, HWND);
    void LayOutButtons();
    std::function<void(HWND, int)> m_upgradeFailed;
    void BuildTexts();

    // Line 1 lead, middle, tail; line 2 lead, middle, tail; line 3.
    std::u16string m_pieces[7];
    HFONT m_font { nullptr };
    int m_updateAvailable { 0 };
    int m_updateKind { -1 };
    std::u16string m_remoteVersion;
    skin::CStaticImage m_picture;
};

} // namespace viewer
