#pragma once

// The modeless progress window of a batch (template 120), created on first use by setting
// the range, the caption or the text. Its cancel button only raises a flag: the caller polls
// it between steps and pumps the window's messages with PumpMessages.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <string>

inline constexpr WORD kProgressTemplate = 120;
inline constexpr int kProgressText = 331;
inline constexpr int kProgressBar = 1100;
inline constexpr int kProgressCancel = 375;

void RegisterProgressTemplate();
// Removes and dispatches every pending message of the thread.
void PumpDialogMessages();

class CDlgProgress : public CDialogImpl<CDlgProgress> {
public:
    enum { IDD = kProgressTemplate };

    explicit CDlgProgress(HWND owner);
    ~CDlgProgress() override;

    void SetRange(int minimum, int maximum, int show);
    void SetPos(int position);
    void SetCaption(const std::u16string& caption);
    void SetText(const std::u16string& text);
    bool IsCancelled() const { return m_cancelled; }
    void PumpMessages() { PumpDialogMessages(); }

    BEGIN_MSG_MAP_EX(CDlgProgress)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(kProgressCancel, OnCancel)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    void EnsureWindow();
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnCancel(UINT, int, HWND);

    HWND m_owner;
    bool m_cancelled { false };
};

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
