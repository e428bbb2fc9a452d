#pragma once

// The name written under a thumbnail cell's picture: one font for every label, one colour for
// a normal and one for a selected cell.

#include "SkinFont.h"
#include "wingdi.h"

namespace suitelists {

class CBaseNameView {
public:
    // Labels draw 10 pixels below the top of their row.
    static constexpr int kTopOffset = 10;
    static constexpr UINT kFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_CENTER;

    CBaseNameView();
    virtual ~CBaseNameView() = default;
    CBaseNameView(const CBaseNameView&) = delete;
    CBaseNameView& operator=(const CBaseNameView&) = delete;

    virtual void Draw(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, int selected) = 0;

    void SetColor(COLORREF colour) { m_color = colour; }
    void SetSelectedColor(COLORREF colour) { m_selectedColor = colour; }
    COLORREF GetColor(int selected) const { return selected == 1 ? m_selectedColor : m_color; }
    HFONT GetFont() const { return m_font.Get(); }
    // The height of a line of the labels' font.
    int GetLineHeight() const;

protected:
    // The centred single line shared by the labels.
    void DrawCentredText(HDC dc, RECT rect, LPCWSTR text, int selected);

private:
    skin::CSkinFont m_font;
    COLORREF m_color { RGB(255, 255, 255) };
    COLORREF m_selectedColor { RGB(255, 255, 255) };
    mutable int m_lineHeight { -1 };
};

class CPhotoNameView : public CBaseNameView {
public:
    void Draw(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, int selected) override;
};

// Where the editing cell's label puts its marks and its text: the marks (each 3 px from what
// follows) and the text as one line centred in the label's row, or from its left edge when the
// line is wider than the row.
struct EditNameLine {
    int editX { 0 }; // the being-edited mark's left (when shown)
    int cloudX { 0 }; // the cloud mark's left (when shown)
    RECT text {}; // what is left for the name
};
EditNameLine LayOutEditName(const RECT& row, int textWidth, int editWidth, int cloudWidth, bool editing, bool cloud);

// The label of the editing photo cell, with its editing and cloud marks.
class CEditNameView : public CBaseNameView {
public:
    void Draw(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, int selected) override;
    void SetEditIcon(int flag) { m_editIcon = flag; }
    void SetCloudIcon(int flag) { m_cloudIcon = flag; }

private:
    int m_editIcon { 0 };
    int m_cloudIcon { 0 };
};

} // namespace suitelists
