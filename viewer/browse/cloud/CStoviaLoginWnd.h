#pragma once

// Shown in place of the cloud-drive tree while the drive cannot be browsed: an invitation to
// sign in, or a notice that the signed-in account does not or cannot use the drive, each with
// one button. The state is read from the drive client at every paint.

#include "SkinFont.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"

#include <array>
#include <string>

namespace viewer {

class CStoviaLoginWnd : public CWindowImpl<CStoviaLoginWnd> {
public:
    DECLARE_WND_CLASS_EX(u"StoviaLoginWnd", 0, COLOR_WINDOW)

    static constexpr int kButtonId = 100;
    static constexpr int kLineSpacing = 6;
    static constexpr int kTextTop = 30;
    // The button's size while the asset package has no picture for it.
    static constexpr int kButtonWidth = 150;
    static constexpr int kButtonHeight = 28;

    struct Status {
        int state; // the drive state it stands for
        const char16_t* text; // lines separated by "\n"
        const char16_t* button; // written over the button's picture
        const char16_t* picture; // four states side by side
    };
    // Indexed by drive state minus 1.
    static const std::array<Status, 3> kStatuses;

    BEGIN_MSG_MAP(CStoviaLoginWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    int CurrentIndex() const { return m_index; }
    HWND Button(int index) const { return m_buttons[static_cast<size_t>(index)].m_hWnd; }
    // The size of a state's button: one state of its picture.
    SIZE ButtonSize(int index) const;
    // Where the text block starts: 30, or 1 when the window is too short for it and the button.
    int TextTop() const { return m_textTop; }
    void Layout();

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    int LineHeight() const;

    std::array<skin::CImageButton, 3> m_buttons;
    int m_index { 2 };
    int m_textTop { 0 };
    skin::CSkinFont m_font;
};

} // namespace viewer
