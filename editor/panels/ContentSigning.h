/*
 * Declares a panel whose state is split between m_record for the text style and separate members
 * for kind, position and image path; Description joins all but the kind for the stamp. Control ids
 * double as data: tab ids are kinds, menu ids are positions or sizes, and toggle ids are array
 * indexes. Changing a range therefore touches the message map, the tables and the loops together.
 */
#pragma once

// The signature panel: a text signature (face, size, bold, underline, italic, strike-out,
// colour) or an image signature (a file of the user's), placed at one of nine positions.
// The image file is remembered from one run to the next.

#include "ContentBaseWnd.h"
#include "IconImageButton.h"
#include "PostFixEdit.h"
#include "color/CColorButton.h"

#include <array>
#include <string>

namespace editor::panels {

// Implements IFontListNotify so that the font list can report a choice directly to the panel.
class ContentSigning : public ContentBaseWnd, public IFontListNotify {
public:
    static constexpr int kTextKind = 100;
    static constexpr int kImageKind = 101;
    // Lies outside the tab range of 100 to 101, so it cannot arrive as a command; it is an
    // argument for ShowControls and is not stored in m_kind.
    static constexpr int kNoKind = 99;
    static constexpr int kSearch = 300;
    static constexpr int kPositionButton = 301;
    static constexpr int kFontButton = 302;
    static constexpr int kSizeButton = 303;
    // The ids from here to kStrikeOut cover the four entries of m_toggles, in the order bold,
    // underline, italic, strike-out.
    static constexpr int kBold = 304;
    static constexpr int kStrikeOut = 307;
    static constexpr int kColourButton = 308;
    // Sixteen ids, 600 to 615, handed unchanged to FontSizeLabel.
    static constexpr int kFirstSize = 600;
    static constexpr int kLastSize = 615;
    // Nine ids that must match the number and order of the entries in kPositions.
    static constexpr int kFirstPosition = 700;
    static constexpr int kLastPosition = 708;
    static constexpr int kDefaultPosition = 708;

    // Own handlers run first, then the base class, and what remains is reflected to the child
    // control that sent it. A handler that clears handled lets its message go on down this chain.
    BEGIN_MSG_MAP(ContentSigning)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_RANGE_HANDLER(kTextKind, kImageKind, OnKind)
    COMMAND_ID_HANDLER(kSearch, OnSearch)
    COMMAND_ID_HANDLER(kPositionButton, OnPositionMenu)
    COMMAND_ID_HANDLER(kFontButton, OnFontButton)
    COMMAND_ID_HANDLER(kSizeButton, OnSizeMenu)
    COMMAND_RANGE_HANDLER(kBold, kStrikeOut, OnToggle)
    COMMAND_ID_HANDLER(kColourButton, OnColourButton)
    COMMAND_RANGE_HANDLER(kFirstSize, kLastSize, OnSize)
    COMMAND_RANGE_HANDLER(kFirstPosition, kLastPosition, OnPosition)
    NOTIFY_ID_HANDLER(kColourButton, OnColourNotify)
    CHAIN_MSG_MAP(ContentBaseWnd)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    int PanelHeight() const override { return 186; }

    static std::u16string PositionName(int id);
    static std::u16string SizeLabel(int id);
    // The position menu's items carry their placement picture before the name; the first item
    // asks for the width of the widest name with its picture.
    static void DrawMenuItem(HDC dc, DRAWITEMSTRUCT* item, RECT* rect);
    static int MeasureMenuItem(HWND owner, MEASUREITEMSTRUCT* item);
    static constexpr int kMenuIconLeft = 8;
    static constexpr int kMenuWidth = 103;

    // Checks the tab, enables its controls and the position button, and places a stamp of that
    // kind.
    void ChooseKind(int kind);
    void OnFontSelected(const std::u16string& face) override;
    // Stores and shows the path without testing that the file is a picture; OnOk makes that test.
    void ChooseImage(const std::u16string& path);
    void ResetPanel();

    int Kind() const { return m_kind; }
    int Position() const { return m_position; }
    const SigningDescription& Record() const { return m_record; }
    const std::u16string& ImagePath() const { return m_imagePath; }
    std::u16string FontText() const { return m_font.Text(); }
    std::u16string SizeText() const { return m_size.Text(); }
    std::u16string PositionText() const { return m_positionButton.Text(); }
    CIconImageButton& PositionButton() { return m_positionButton; }
    // The package picture of a position (700 … 708), else null.
    static CImage* PositionIcon(int id);
    skin::CColorButton& ColourButton() { return m_colour; }
    // False before the font button's window exists, as well as while no kind is chosen.
    bool TextControlsEnabled() const { return m_font.m_hWnd && m_font.IsWindowEnabled(); }

protected:
    // Static functions serve as callbacks, so they work from the item id alone and cannot read the
    // panel's members.
    skin::SkinMenuDrawItemCallback MenuDrawCallback() const override { return &DrawMenuItem; }
    skin::SkinMenuMeasureItemCallback MenuMeasureCallback() const override { return &MeasureMenuItem; }
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;

private:
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKind(WORD, WORD, HWND, BOOL&);
    LRESULT OnSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnPositionMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnFontButton(WORD, WORD, HWND, BOOL&);
    LRESULT OnSizeMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnToggle(WORD, WORD, HWND, BOOL&);
    LRESULT OnColourButton(WORD, WORD, HWND, BOOL&);
    LRESULT OnSize(WORD, WORD, HWND, BOOL&);
    LRESULT OnPosition(WORD, WORD, HWND, BOOL&);
    LRESULT OnColourNotify(int, LPNMHDR, BOOL&);
    void ShowControls(int state);
    // The position button shows the position's picture and name.
    void ShowPosition(int id);
    // Adds the stamp anew and then sends its full style and position.
    void PlaceSigning();
    SigningDescription Description() const;

    std::array<skin::CImageButton, 2> m_tabs;
    // Set in BuildControls from the tab's height and used again when painting, as is m_labelY.
    int m_separatorY { 0 };
    int m_labelY { 0 };
    CIconImageButton m_positionButton;
    // Holds the command id of the position, 700 to 708, not an index from 0.
    int m_position { kDefaultPosition };
    skin::CImageButton m_font;
    skin::CImageButton m_size;
    std::array<skin::CImageButton, 4> m_toggles;
    skin::CColorButton m_colour;
    HWND m_colourWindow { nullptr };
    PostFixEdit m_path;
    skin::CImageButton m_search;
    // Starts as text although neither tab is checked at first, and keeps its value through
    // ResetPanel.
    int m_kind { kTextKind };
    // Its path and position fields are not kept up to date here; Description supplies them.
    SigningDescription m_record;
    // Read from storage when the controls are built and written back when the window is destroyed.
    std::u16string m_imagePath;
};

} // namespace editor::panels
