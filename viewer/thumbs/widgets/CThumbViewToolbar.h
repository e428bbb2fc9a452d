#pragma once

// The 61-pixel strip at the bottom of the browser: full list and slideshow on the left, the
// thumbnail size controls after a separator, and on the right the information-pane, layout and
// edit buttons, which fold into an overflow menu when the strip is too narrow. Each button
// posts its command id to the notify window (the browser), which carries it out.

#include "Grafolo.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "slider/CSkinSlider.h"

#include <array>
#include <functional>
#include <vector>

namespace ATL {
class CImage;
}

namespace viewer {

// Where the strip puts its controls for a client width; widths are one state of each button.
struct ThumbToolbarLayout {
    struct Place {
        int x { 0 };
        int y { 0 };
        bool shown { true };
    };
    std::vector<Place> left;
    Place zoomOut;
    Place slider;
    Place zoomIn;
    // In the order information pane, layout, edit.
    std::vector<Place> right;
    Place overflow;
    int separatorX { 0 };

    static ThumbToolbarLayout Compute(int clientWidth, const std::vector<int>& leftWidths, int separatorWidth,
        int zoomOutWidth, int zoomInWidth, const std::vector<int>& rightWidths, int overflowWidth);
};

class CThumbViewToolbar : public CWindowImpl<CThumbViewToolbar, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_CLASS_EX(u"ThumbViewToolbar", CS_DBLCLKS, COLOR_WINDOW)

    enum CommandId : UINT {
        kSlider = 1,
        kZoomOut = 342,
        kZoomIn = 343,
        kInfoPane = 346,
        kSlideShow = 347,
        kOverflow = 356,
        kEdit = 398,
        kLayout = 507,
        kFullList = 1151,
        kFirstMenuItem = 32973,
        // Menu command of the main menu set that turns the full list on.
        kFullListMenuCommand = 32958,
    };
    static constexpr int kHeight = 61;

    // The main menu set's target: runs a menu command; false without a target.
    using MenuTarget = std::function<bool(UINT command)>;

    CThumbViewToolbar();
    ~CThumbViewToolbar() override;

    BEGIN_MSG_MAP(CThumbViewToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    void SetNotifyWindow(HWND window);
    void SetMainFrame(HWND window) { m_mainFrame = window; }
    void SetMenuTarget(MenuTarget target) { m_menuTarget = std::move(target); }
    void SetThumbSizeRange(int minimum, int maximum);
    int GetThumbSize() const { return m_slider.GetPos(); }
    int SetThumbSize(int size);
    int SyncThumbSize(HWND source, int size);
    void SetInfoViewChecked(int state);
    void EnableSlideShow(int hasSelection, int slideShowAllowed, int onCloudDrive);

    void RecalcLayout();
    // The overflow menu of the folded buttons (the caller destroys it); null when none folded.
    HMENU BuildOverflowMenu();
    const std::vector<skin::CImageButton*>& Folded() const { return m_folded; }
    bool ShowsGrip() const { return m_showGrip; }
    skin::CImageButton& Button(UINT id);
    skin::CSkinSlider& Slider() { return m_slider; }
    void DrawBackground(HDC dc, const RECT& client) const;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    void ShowOverflowMenu();
    int LeftGroupWidth() const;

    HWND m_notify { nullptr };
    HWND m_mainFrame { nullptr };
    MenuTarget m_menuTarget;
    bool m_showGrip { false };
    int m_infoChecked { 0 };
    ATL::CImage* m_leftCap { nullptr };
    ATL::CImage* m_middle { nullptr };
    ATL::CImage* m_rightCap { nullptr };
    ATL::CImage* m_separator { nullptr };
    CGDIPImage m_grip;
    skin::CImageButton m_fullList, m_slideShow, m_zoomOut, m_zoomIn, m_info, m_layout, m_edit, m_chevron;
    skin::CSkinSlider m_slider;
    std::vector<skin::CImageButton*> m_leftGroup;
    std::vector<skin::CImageButton*> m_rightGroup;
    std::vector<skin::CImageButton*> m_shown;
    std::vector<skin::CImageButton*> m_folded;
    std::vector<UINT> m_menuIds;
    int m_lastSliderValue { 0 };
};

} // namespace viewer
