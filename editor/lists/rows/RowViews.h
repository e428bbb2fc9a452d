#pragma once

// The text rows of the editor's drop-down lists (fonts, history steps, quick-edit steps and
// stored quick edits): cells of the shared folder view drawn as one full-width row each, on the
// drop-downs' light ground with a line under every row and the list pictures' overlay over a
// selected (or hovered) row. The rows' names are written in the package's face, 9 points.

#include "SkinFont.h"
#include "suitelists/CThumbView.h"

#include <string>

namespace editorlists {

class CRowView : public CBaseLocalView {
public:
    static constexpr COLORREF kGround = RGB(0xF3, 0xF3, 0xF3);
    static constexpr COLORREF kLine = RGB(0xDE, 0xDE, 0xDE);
    static constexpr COLORREF kDimText = RGB(0x92, 0x92, 0x92);
    static constexpr int kTextInset = 11;
    // List pictures: the selection overlay, the quick edit's information and delete buttons
    // (four states side by side), the check box off, on and dimmed.
    static constexpr int kOverlayImage = 27;
    static constexpr int kInfoImage = 28;
    static constexpr int kDeleteImage = 29;
    static constexpr int kCheckOffImage = 30;
    static constexpr int kCheckOnImage = 31;
    static constexpr int kCheckDimImage = 32;

    CRowView();
    ~CRowView() override;
    // A row has no thumbnail: its whole cell is what the pointer and the clicks find.
    void SyncPictureToCell() { m_picture = m_rect; }

protected:
    // The ground and the line under the row; the cell becomes the picture rectangle.
    void DrawGround(HDC dc);
    void DrawOverlay(HDC dc);
    // The name in bold from `left`, then `detail` in the regular face 4 px after it; single line,
    // vertically centred, cut with an ellipsis.
    void DrawTexts(HDC dc, RECT rect, const std::u16string& name, const std::u16string& detail, COLORREF colour,
        bool boldName = true);

    CSkinFont m_bold;
    CSkinFont m_regular;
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
    std::u16string m_second;
    int m_flag { 1 };
};

} // namespace editorlists
