#pragma once

// The small modeless window that shows how far printing has gone and offers Cancel (dialog
// 103, "포토 전송"). The print dialog reaches it through IPrintProgress, so a program that has
// its own sending window of that template can hand it in instead.

#include "atlcrack.h"
#include "atldialog.h"

#include <functional>
#include <memory>
#include <string>

namespace suite {

class IPrintProgress {
public:
    virtual ~IPrintProgress() = default;
    virtual void SetText(std::u16string text) = 0; // before Create
    virtual bool Create(HWND owner) = 0;
    virtual void SetPos(int percent) = 0;
    virtual bool IsCancelled() const = 0;
    // Dispatches every waiting message of the thread; never waits. A quit message stops the
    // pump and is posted again, for the program's own loop.
    virtual void PumpMessages() = 0;
    virtual void Destroy() = 0;
};

using PrintProgressFactory = std::function<std::unique_ptr<IPrintProgress>()>;

class CPrintProgressDlg : public CDialogImpl<CPrintProgressDlg>, public IPrintProgress {
public:
    enum { IDD = 19103 }; // EditorTemplate(103): the viewer's sending window is 103 in the same program
    static constexpr int kCancel = 330;
    static constexpr int kMessage = 331;
    static constexpr int kBar = 332;

    ~CPrintProgressDlg() override;

    void SetText(std::u16string text) override { m_text = std::move(text); }
    bool Create(HWND owner) override;
    void SetPos(int percent) override;
    bool IsCancelled() const override { return m_cancelled; }
    void PumpMessages() override;
    void Destroy() override;

    BEGIN_MSG_MAP_EX(CPrintProgressDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(kCancel, OnCancel)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnCancel(UINT, int, HWND);

    std::u16string m_text;
    bool m_cancelled { false };
};

} // namespace suite
