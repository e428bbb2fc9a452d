#pragma once

// The text and shape panel: 18 figure tiles (a text box, shapes, arrows, stars and speech
// bubbles), the text style and the drawing style. A tile adds a figure to the canvas; every
// style change goes to the current figure and is kept for the next one; OK draws the figures
// into the photo as one step.

#include "ContentBaseWnd.h"
#include "Effect/DrawingProperties.h"
#include "ImageCustomWnd.h"
#include "ColourButtonHost.h"

#include <array>
#include <string>

namespace editor::panels {

class ContentTextAndShape : public ContentBaseWnd, public ImgSelectListener, public IFontListNotify {
public:
    static constexpr int kFigures = 18;
    static constexpr int kFontButton = 302;
    static constexpr int kSizeButton = 303;
    static constexpr int kBold = 304;
    static constexpr int kItalic = 306;
    static constexpr int kStrikeOut = 307;
    static constexpr int kTextColour = 308;
    static constexpr int kMinus = 309;
    static constexpr int kPlus = 310;
    static constexpr int kLineColour = 312;
    static constexpr int kWidthButton = 313;
    static constexpr int kFillColour = 314;
    static constexpr int kFirstSize = 600;
    static constexpr int kLastSize = 615;
    static constexpr int kFirstWidth = 800;
    static constexpr int kLastWidth = 805;
    static constexpr int kTransparencyStep = 5;
    static constexpr COLORREF kNoColour = 0xFF000000;

    BEGIN_MSG_MAP(ContentTextAndShape)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnIgnore)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnIgnore)
    COMMAND_ID_HANDLER(kFontButton, OnFontButton)
    COMMAND_ID_HANDLER(kSizeButton, OnSizeMenu)
    COMMAND_ID_HANDLER(kWidthButton, OnWidthMenu)
    COMMAND_RANGE_HANDLER(kBold, kStrikeOut, OnToggle)
    COMMAND_ID_HANDLER(kTextColour, OnColourButton)
    COMMAND_ID_HANDLER(kLineColour, OnColourButton)
    COMMAND_ID_HANDLER(kFillColour, OnColourButton)
    COMMAND_RANGE_HANDLER(kMinus, kPlus, OnStep)
    COMMAND_RANGE_HANDLER(kFirstSize, kLastSize, OnSize)
    COMMAND_RANGE_HANDLER(kFirstWidth, kLastWidth, OnWidth)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    CHAIN_MSG_MAP(ContentBaseWnd)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    int PanelHeight() const override { return 338; }

    // The grid item of figure kind `index` (0 … 17): kinds 8 and 9 swap their image numbers.
    static ImageItemInfo FigureInfo(int index);
    static std::u16string SizeLabel(int id);
    static std::u16string WidthLabel(int id);
    // The width menu's items show a black line of their width (1 to 10 pixels) after the label.
    static void DrawMenuItem(HDC dc, DRAWITEMSTRUCT* item, RECT* rect);
    static int MeasureMenuItem(HWND owner, MEASUREITEMSTRUCT* item);
    // A width menu's bar for item 800 … 809: black, (id − 799) pixels thick, from 40 pixels
    // after the item's left edge to 10 before its right edge, its top at `top`. Another item
    // draws nothing.
    static void DrawWidthBar(HDC dc, int id, const RECT& item, int top);
    static constexpr int kMenuLineLeft = 40;
    static constexpr int kMenuLineRight = 10;
    static constexpr int kMenuWidth = 103;
    static float WidthOf(int id);

    void OnImageSelected(ImageItem& item) override;
    void OnFontSelected(const std::u16string& face) override;

    const TextProperty& Text() const { return m_text; }
    const ShapeProperty& Shape() const { return m_shape; }
    std::u16string FontText() const { return m_font.Text(); }
    std::u16string SizeText() const { return m_size.Text(); }
    skin::CSkinSliderEx& Slider() { return m_transparency.slider; }
    skin::CColorButton& ColourButton(int id);
    ImageCustomWnd& Grid() { return m_grid; }

protected:
    skin::SkinMenuDrawItemCallback MenuDrawCallback() const override { return &DrawMenuItem; }
    skin::SkinMenuMeasureItemCallback MenuMeasureCallback() const override { return &MeasureMenuItem; }
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;
    void OnSlider(UINT message, int position, HWND slider) override;

private:
    LRESULT OnIgnore(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnFontButton(WORD, WORD, HWND, BOOL&);
    LRESULT OnSizeMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnWidthMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnToggle(WORD, WORD, HWND, BOOL&);
    LRESULT OnColourButton(WORD, WORD, HWND, BOOL&);
    LRESULT OnStep(WORD, WORD, HWND, BOOL&);
    LRESULT OnSize(WORD, WORD, HWND, BOOL&);
    LRESULT OnWidth(WORD, WORD, HWND, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
    // The current figure when one is selected on the canvas, else null.
    static IFigure* SelectedFigure();

    ImageCustomWnd m_grid;
    skin::CImageButton m_font;
    skin::CImageButton m_size;
    std::array<skin::CImageButton, 4> m_toggles;
    ColourButtonHost m_textColour;
    ColourButtonHost m_lineColour;
    ColourButtonHost m_fillColour;
    skin::CImageButton m_width;
    SliderRow m_transparency;
    TextProperty m_text;
    ShapeProperty m_shape;
};

} // namespace editor::panels
