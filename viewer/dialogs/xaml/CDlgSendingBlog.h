#pragma once

// The batch progress window both programs show is changeall::CDlgProgress
// ("suite/batch/CDlgProgress.h").

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <string>

namespace viewer {

// Removes and dispatches every pending message of the thread.
void PumpDialogMessages();

// The modeless window shown while photos are sent (template 103). The message must be set
// before Create to be shown.
inline constexpr WORD kSendingTemplate = 103;
inline constexpr int kSendingText = 331;
inline constexpr int kSendingBar = 332;
inline constexpr int kSendingCancel = 330;

void RegisterSendingTemplate();

class CDlgSendingBlog : public CDialogImpl<CDlgSendingBlog> {
public:
    enum { IDD = kSendingTemplate };

    HWND Create(HWND owner, LPARAM init = 0);
    void SetMessage(std::u16string message) { m_message = std::move(message); }
    void SetPos(int position);
    bool IsCancelled() const { return m_cancelled; }
    void PumpMessages() { PumpDialogMessages(); }

    BEGIN_MSG_MAP_EX(CDlgSendingBlog)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(kSendingCancel, OnCancel)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnCancel(UINT, int, HWND);

    std::u16string m_message;
    bool m_cancelled { false };
};

} // namespace viewer
