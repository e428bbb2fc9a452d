#pragma once

// The modal progress of a slideshow export: a message line, a skinned bar and a percentage.
// The shown percentage climbs one step per 10 ms tick towards the job's progress and the
// dialog ends with IDOK half a second after it shows 100; cancel ends with 2, close with 8.
// A job that fails ends the dialog with kResultFailed.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "SkinFont.h"

namespace viewer {

namespace slideshow {

class IZPEProgress;

class CDlgOwnerDrawProgress : public CDialogImpl<CDlgOwnerDrawProgress> {
public:
    enum { IDD = 262 };
    static constexpr int kCancelId = 2;
    static constexpr int kCloseId = 8;
    static constexpr INT_PTR kResultFailed = 3;
    static constexpr UINT_PTR kStepTimer = 100;
    static constexpr UINT_PTR kPollTimer = 101;
    static constexpr UINT kTickMs = 10;
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 130;
    static constexpr int kBarTop = 58;
    static constexpr int kBarMargin = 21;
    static constexpr DWORD kCloseDelayMs = 500;

    explicit CDlgOwnerDrawProgress(IZPEProgress* job);
    ~CDlgOwnerDrawProgress() override;

    INT_PTR DoModal(HWND owner);

    // One step timer tick: true when the dialog is to end with IDOK now.
    bool Step();
    void Poll();
    unsigned Shown() const { return m_shown; }
    unsigned Target() const { return m_target; }
    int FontHeight() const { return m_fontHeight; }
    // The bar's fill for a percentage on a client of the given width, raised to both caps.
    static int FillWidth(unsigned percent, int clientWidth, int leftCap, int rightCap);

    BEGIN_MSG_MAP_EX(CDlgOwnerDrawProgress)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_TIMER(OnTimer)
    MSG_WM_SIZE(OnSize)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_ERASEBKGND(OnEraseBkgnd)
    MSG_WM_DESTROY(OnDestroy)
    MESSAGE_HANDLER_EX(3026, OnProgressChanged)
    MESSAGE_HANDLER_EX(3025, OnJobFinished)
    COMMAND_ID_HANDLER_EX(kCancelId, OnButton)
    COMMAND_ID_HANDLER_EX(kCloseId, OnButton)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnButton)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, CSize size);
    void OnPaint(HDC);
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnDestroy();
    LRESULT OnProgressChanged(UINT, WPARAM, LPARAM);
    LRESULT OnJobFinished(UINT, WPARAM, LPARAM);
    void OnButton(UINT, int id, HWND);
    void Paint(HDC dc, const RECT& client);

    skin::CImageButton m_cancel;
    skin::CImageButton m_close;
    skin::CSkinFont m_regular;
    skin::CSkinFont m_bold;
    int m_fontHeight { -11 };
    unsigned m_target { 0 };
    unsigned m_shown { 0 };
    IZPEProgress* m_job;
};

} // namespace slideshow

} // namespace viewer
