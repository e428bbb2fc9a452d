#pragma once

// The text rows of the editor's drop-down lists as cells of the shared folder view: one
// full-width row each, on the drop-downs' light ground with a line under every row and the list
// pictures' overlay over a selected (or hovered) row, the name in the package's face, 9 points.
// The font list, the history list and the two quick-edit lists show these cells.

#include "SkinFont.h"
#include "suitelists/CThumbView.h"

#include <string>

namespace editorlists {

// The list pictures' overlay (27) of a selected or hovered row, stretched over `rect`.
void DrawRowOverlay(HDC dc, const RECT& rect);
// One frame of the list picture `index` (a strip of `frames` equal frames); 0 x 0 without it.
SIZE ListImageSize(int index, int frames = 1);
// Frame `frame` of the list picture `index` with its top left at `at`; its size, 0 x 0 without
// the picture.
SIZE DrawListImage(HDC dc, int index, POINT at, int frames = 1, int frame = 0);

class CRowView : public suitelists::CBaseLocalView {
public:
    static constexpr COLORREF kGround = RGB(0xF3, 0xF3, 0xF3);
    static constexpr COLORREF kLine = RGB(0xDE, 0xDE, 0xDE);
    static constexpr COLORREF kText = RGB(0, 0, 0);
    static constexpr COLORREF kSelectedText = RGB(255, 255, 255);
    static constexpr COLORREF kGreyText = RGB(0x92, 0x92, 0x92);
    static constexpr int kTextInset = 11;
    // Between a row's name and its detail.
    static constexpr int kDetailGap = 4;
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
    // The name (bold, or regular), then the detail in the regular face 4 pixels after the name's
    // width; one line, vertically centred, cut with an ellipsis.
    void DrawNameAndDetail(
        HDC dc, RECT rect, const std::u16string& name, const std::u16string& detail, COLORREF colour, bool bold = true);

    skin::CSkinFont m_bold;
    skin::CSkinFont m_regular;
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

// One step of the history drop-down: applied steps in black, undone ones (not enabled) in grey,
// the selected (current) one white under the overlay.
class CHistoryView : public CRowView {
public:
    void Draw(HDC dc) override;
    void SetEnabled(int enabled) { m_enabled = enabled; }
    int IsEnabled() const { return m_enabled; }
    void SetName(std::u16string name) { m_name = std::move(name); }
    const std::u16string& GetName() const { return m_name; }
    void SetDetail(std::u16string detail) { m_detail = std::move(detail); }
    const std::u16string& GetDetail() const { return m_detail; }

private:
    int m_enabled { 1 };
    std::u16string m_name;
    std::u16string m_detail;
};

// One step of the quick-edit make list with its check box: off, on, or dimmed for a step that
// cannot be replayed (effect id 0), whose text is grey. Selection does not change the row.
class CQuickEditMakeItem : public CRowView {
public:
    // List pictures of the check box.
    static constexpr int kCheckOff = 30;
    static constexpr int kCheckOn = 31;
    static constexpr int kCheckDimmed = 32;
    static constexpr int kCheckGap = 5;

    void Draw(HDC dc) override;
    void SetEffectId(int id) { m_effectId = id; }
    int GetEffectId() const { return m_effectId; }
    // A step that cannot be replayed is not enabled.
    int IsEnabled() const { return m_effectId != 0 ? 1 : 0; }
    void SetChecked(int checked) { m_checked = checked; }
    int IsChecked() const { return m_checked; }
    void SetName(std::u16string name) { m_name = std::move(name); }
    const std::u16string& GetName() const { return m_name; }
    void SetDetail(std::u16string detail) { m_detail = std::move(detail); }
    const std::u16string& GetDetail() const { return m_detail; }
    // Where the check box was drawn last (empty before).
    RECT GetCheckRect() const { return m_checkRect; }

private:
    int m_effectId { 0 };
    int m_checked { 1 };
    std::u16string m_name;
    std::u16string m_detail;
    RECT m_checkRect {};
};

// One stored quick edit: while selected or under the pointer, the overlay, the delete button
// (6 px from the right) and the information button (5 px left of it), each lit under the
// pointer, and the name white and bold; else the name black and regular.
class CQuickEditView : public CRowView {
public:
    static constexpr int kDeleteRight = 6;
    static constexpr int kButtonGap = 5;
    // List pictures of the row's buttons, strips of four states.
    static constexpr int kInfoImage = 28;
    static constexpr int kDeleteImage = 29;
    static constexpr int kButtonFrames = 4;
    // A button's size while its picture is missing.
    static constexpr int kDefaultButton = 15;

    void Draw(HDC dc) override;
    void SetName(std::u16string name) { m_name = std::move(name); }
    const std::u16string& GetName() const { return m_name; }
    // Where the buttons go in a row's cell (drawn or not), vertically centred.
    static RECT DeleteButtonPlace(const RECT& cell);
    static RECT InfoButtonPlace(const RECT& cell);
    // Where the buttons were drawn last (empty before).
    RECT GetInfoButtonRect() const { return m_infoRect; }
    RECT GetDeleteButtonRect() const { return m_deleteRect; }
    // The row's last pointer position lies on the button's place.
    bool IsOverInfoButton() const;
    bool IsOverDeleteButton() const;

private:
    std::u16string m_name;
    RECT m_infoRect {};
    RECT m_deleteRect {};
};

} // namespace editorlists
