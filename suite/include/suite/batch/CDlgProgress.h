#pragma once

// The small modeless window shown while the UI thread works through a list of photos: a
// caption, one line of text and a bar. Made on first use; Cancel hides it and raises a flag
// that the caller looks at between photos. Ranges are 32-bit, so batches of more than
// 65,535 photos count right.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include "suite/batch/ChangeAllUi.h"

#include <string>

namespace suite {

namespace changeall {

inline constexpr int kProgressText = 331;
inline constexpr int kProgressBar = 1100;
inline constexpr int kProgressCancel = 375;

class CDlgProgress : public CDialogImpl<CDlgProgress> {
public:
    enum { IDD = EditorTemplate(120) };

    explicit CDlgProgress(HWND owner);
    ~CDlgProgress() override;
    CDlgProgress(const CDlgProgress&) = delete;
    CDlgProgress& operator=(const CDlgProgress&) = delete;

    void SetTitle(const std::u16string& text);
    void SetMessage(const std::u16string& text);
    void SetRange(int minimum, int maximum, int show);
    // The previous position.
    int SetPos(int position);
    void PumpMessages() { changeall::PumpThreadMessages(); }
    bool IsCancelled() const { return m_cancelled; }
    const std::u16string& GetMessage() const { return m_message; }

    BEGIN_MSG_MAP_EX(CDlgProgress)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(kProgressCancel, OnCancel)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    void EnsureCreated();
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnCancel(UINT, int, HWND);

    HWND m_owner;
    std::u16string m_message;
    bool m_cancelled { false };
};

} // namespace changeall

} // namespace suite
