#pragma once

// The picker's one window: a modeless dialog whose timer enlarges the screen around the
// cursor and shows the colour of the cursor's pixel.

#include "atlapp.h"
#include "atldialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pixelpicker {

class ScreenSource;

constexpr WORD kDialogId = 205;
constexpr int kRedField = 1000;
constexpr int kGreenField = 1001;
constexpr int kBlueField = 1002;
constexpr int kHexCheck = 1003;
constexpr int kCopyButton = 1005;
constexpr int kCloseButton = 2;
constexpr UINT_PTR kTimerId = 275;
constexpr UINT kTimerMs = 5;

// The caption the viewer looks for to raise a running picker ("픽셀정보 보기").
extern const char16_t kPickerCaption[];

// Registers dialog template 205 (once per process).
void RegisterHuepickerDialog();

class CHuepickerDlg : public CDialogImpl<CHuepickerDlg>, public CMessageFilter, public CIdleHandler {
public:
    enum { IDD = kDialogId };

    // The loop may be null (tests pump messages themselves).
    CHuepickerDlg(ScreenSource& screen, CMessageLoop* loop);
    ~CHuepickerDlg() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnIdle() override { return FALSE; }

    // One timer tick's work: false when nothing was redrawn (the cursor stood still).
    bool UpdateMagnifier();
    // The colour last read under the cursor.
    COLORREF CurrentColour() const { return m_colour; }

    BEGIN_MSG_MAP(CHuepickerDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(kCopyButton, OnCopy)
    COMMAND_ID_HANDLER(kHexCheck, OnHex)
    COMMAND_ID_HANDLER(kCloseButton, OnClose)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCopy(WORD, WORD, HWND, BOOL&);
    LRESULT OnHex(WORD, WORD, HWND, BOOL&);
    LRESULT OnClose(WORD, WORD, HWND, BOOL&);

    void AddTool(int controlId, const char16_t* text);
    void Draw(HDC dc) const;
    void ShowValues();
    void SetField(int id, const std::u16string& text);

    ScreenSource& m_screen;
    CMessageLoop* m_loop;
    HACCEL m_accel { nullptr };
    HWND m_tooltip { nullptr };
    bool m_hex { false };
    bool m_repaint { true };
    POINT m_last {};
    COLORREF m_colour { 0 };
    // What the magnifier shows, kept so that a repaint of the window shows it again.
    std::vector<uint32_t> m_pixels;
};

} // namespace pixelpicker
