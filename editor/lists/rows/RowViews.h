#pragma once

// The text rows of the editor's drop-down lists as cells of the shared folder view: one
// full-width row each, on the drop-downs' light ground with a line under every row and the list
// pictures' overlay over a selected (or hovered) row, the name in the package's face, 9 points.

#include "SkinFont.h"
#include "suitelists/CThumbView.h"

#include <string>

namespace editorlists {

// The list pictures' overlay (27) of a selected or hovered row, stretched over `rect`.
void DrawRowOverlay(HDC dc, const RECT& rect);

class CRowView : public suitelists::CBaseLocalView {
public:
    static constexpr COLORREF kGround = RGB(0xF3, 0xF3, 0xF3);
    static constexpr COLORREF kLine = RGB(0xDE, 0xDE, 0xDE);
    static constexpr int kTextInset = 11;
    // The list picture laid over a selected or hovered row.
    static constexpr int kOverlayImage = 27;

    CRowView();
    ~CRowView() override;
    // A row has no thumbnail: its whole cell is what the pointer and the clicks find.
    void SyncPictureToCell() { m_picture = m_rect; }

protected:
    // The ground and the line under the row; the cell becomes the picture rectangle.
    void DrawGround(HDC dc);
    void DrawOverlay(HDC dc);
    // The name in bold, single line, vertically centred, cut with an ellipsis.
    void DrawName(HDC dc, RECT rect, const std::u16string& name, COLORREF colour);

    skin::CSkinFont m_bold;
};

// One installed face in the font list.
class CFontView : public CRowView {
public:
    void Draw(HDC dc) override;
    void SetFaceName(std::u16string name) { m_face = std::move(name); }
    const std::u16string& GetFaceName() const { return m_face; }
    void SetFlag(int flag) { m_flag = flag; }
    int GetFlag() const { return m_flag; }

private:
    std::u16string m_face;
    int m_flag { 1 };
};

} // namespace editorlists
