#pragma once

// The third section of the collage side bar: the spacing between cells, what lies behind them
// (a colour or one of six tiled skins, picked in CBgImagePopup) and the cells' border (a colour
// or none, 1 to 6 points). Each change goes to the collage at once.

#include "ColourButtonHost.h"
#include "ContentBaseWnd.h"
#include "ImageCustomWnd.h"

#include <string>

namespace editor::tools {

// The skin chooser under the skin button: a grid of the six skins in a small pop-up window
// that hides itself when it loses the focus.
class CBgImagePopup : public CWindowImpl<CBgImagePopup> {
public:
    DECLARE_WND_CLASS_EX(u"Collage_BgImagePopup", 0, COLOR_WINDOW)
    static constexpr SIZE kSize { 106, 74 };
    static constexpr COLORREF kFrame = RGB(82, 86, 98);

    BEGIN_MSG_MAP(CBgImagePopup)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    END_MSG_MAP()

    ~CBgImagePopup() override;
    void SetListener(panels::ImgSelectListener* listener) { m_listener = listener; }
    // Below the button's screen rectangle, kept on the owner's monitor (above the button when
    // there is no room below).
    void Show(HWND owner, const RECT& button);
    panels::ImageCustomWnd& Grid() { return m_grid; }
    // Where the popup goes for a button on a monitor.
    static RECT Place(const RECT& button, const RECT& monitor);

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);

    panels::ImageCustomWnd m_grid;
    skin::CSkinScrollWnd m_scroll;
    panels::ImgSelectListener* m_listener { nullptr };
};

class CLayoutLinePanel : public panels::ContentBaseWnd, public panels::ImgSelectListener {
public:
    static constexpr int kMinus = 600;
    static constexpr int kPlus = 601;
    static constexpr int kBackgroundColour = 700;
    static constexpr int kSkinButton = 701;
    static constexpr int kBorderColour = 702;
    static constexpr int kThickness = 703;
    static constexpr int kFirstWidth = 800;
    static constexpr int kLastWidth = 806;
    static constexpr int kMaxSlider = 60;
    static constexpr int kStartSlider = 16;
    static constexpr COLORREF kNoBorder = 0xFF000000;

    BEGIN_MSG_MAP(CLayoutLinePanel)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    MESSAGE_HANDLER(kPageShownMessage, OnPageShown)
    COMMAND_RANGE_HANDLER(kMinus, kPlus, OnStep)
    COMMAND_ID_HANDLER(kBackgroundColour, OnColourButton)
    COMMAND_ID_HANDLER(kBorderColour, OnColourButton)
    COMMAND_ID_HANDLER(kSkinButton, OnSkinButton)
    COMMAND_ID_HANDLER(kThickness, OnThicknessMenu)
    COMMAND_RANGE_HANDLER(kFirstWidth, kLastWidth, OnWidth)
    CHAIN_MSG_MAP(panels::ContentBaseWnd)
    END_MSG_MAP()

    CLayoutLinePanel();
    ~CLayoutLinePanel() override;
    int PanelHeight() const override { return 130; }

    // A skin picked in the popup (item id 1 to 6).
    void OnImageSelected(panels::ImageItem& item) override;

    skin::CSkinSliderEx& Slider() { return m_row.slider; }
    skin::CColorButton& BackgroundButton() { return m_background.Button(); }
    skin::CColorButton& BorderButton() { return m_border.Button(); }
    CBgImagePopup& SkinPopup() { return m_popup; }
    // The pictures the skin button and the background colour button show now (empty: none).
    const std::u16string& SkinButtonPicture() const { return m_skinPicture; }
    const std::u16string& BackgroundButtonPicture() const { return m_backgroundPicture; }

    // "%02d_01.png" of a skin.
    static std::u16string SkinFileName(int skin);
    // The thickness menu's items are bars of their thickness; the first asks a width of 103.
    static void DrawMenuItem(HDC dc, DRAWITEMSTRUCT* item, RECT* rect);
    static int MeasureMenuItem(HWND owner, MEASUREITEMSTRUCT* item);

protected:
    skin::SkinMenuDrawItemCallback MenuDrawCallback() const override { return &DrawMenuItem; }
    skin::SkinMenuMeasureItemCallback MenuMeasureCallback() const override { return &MeasureMenuItem; }
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnSlider(UINT message, int position, HWND slider) override;

private:
    static constexpr UINT kPageShownMessage = 6274;

    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPageShown(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnStep(WORD, WORD id, HWND, BOOL&);
    LRESULT OnColourButton(WORD, WORD id, HWND, BOOL&);
    LRESULT OnSkinButton(WORD, WORD, HWND, BOOL&);
    LRESULT OnThicknessMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnWidth(WORD, WORD id, HWND, BOOL&);

    void SetSkinPicture(const std::u16string& asset);
    void SetBackgroundPicture(const std::u16string& asset);

    panels::SliderRow m_row;
    panels::ColourButtonHost m_background;
    panels::ColourButtonHost m_border;
    skin::CImageButton m_skin;
    skin::CImageButton m_thickness;
    CBgImagePopup m_popup;
    std::u16string m_skinPicture;
    std::u16string m_backgroundPicture;
    RECT m_labels {};
    POINT m_titles[5] {};
};

} // namespace editor::tools
