#pragma once

// The middle section of the collage side bar: six type buttons (two to seven photos) over a
// grid of template thumbnails of the type shown. A thumbnail click applies that template to the
// collage; a type button only shows its thumbnails.

#include "tools/collage/ILayoutType.h"

#include "ContentBaseWnd.h"
#include "ImageCustomWnd.h"

#include <map>
#include <memory>
#include <string>

namespace editor::tools {

class CLayoutTypePanel : public panels::ContentBaseWnd, public panels::ImgSelectListener, public ILayoutType {
public:
    static constexpr int kNoType = 600;
    static constexpr int kFirstType = 601;
    static constexpr int kLastType = 606;
    static constexpr int kColumns = 4;
    static constexpr int kMargin = 12;
    static constexpr int kStatKind = 25;

    BEGIN_MSG_MAP(CLayoutTypePanel)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(kPageShownMessage, OnPageShown)
    COMMAND_RANGE_HANDLER(kFirstType, kLastType, OnTypeButton)
    CHAIN_MSG_MAP(panels::ContentBaseWnd)
    END_MSG_MAP()

    CLayoutTypePanel();
    ~CLayoutTypePanel() override;

    int PanelHeight() const override { return 189; }

    void SelectType(int type, int index) override;
    void OnImageSelected(panels::ImageItem& item) override;

    int GetShownType() const { return m_shownType; }
    int GetLastAppliedType() const { return m_lastType; }
    int GetLastAppliedIndex() const { return m_lastIndex; }
    // The grid of a type, null before the type was first shown.
    panels::ImageCustomWnd* GetGrid(int type) const;
    skin::CImageButton* GetTypeButton(int type) const;

    // "/Assets/Images/editor/Layout/sideBar/thumbnail/N/" of a type; empty for another id.
    static std::u16string ThumbnailFolder(int type);
    // The thumbnails a type offers: one per template file of its photo count, in order.
    static int ThumbnailCount(int type);
    // "N\layout_M.json" of a type's thumbnail id.
    static std::u16string TemplateOf(int type, int id);

private:
    static constexpr UINT kPageShownMessage = 6274;

    void BuildControls() override;
    LRESULT OnTypeButton(WORD, WORD id, HWND, BOOL&);
    LRESULT OnPageShown(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

    struct Grid {
        std::unique_ptr<panels::ImageCustomWnd> grid;
        std::unique_ptr<skin::CSkinScrollWnd> scroll;
    };
    std::map<int, std::unique_ptr<skin::CImageButton>> m_buttons;
    std::map<int, Grid> m_grids;
    int m_buttonHeight { 0 };
    int m_shownType { kNoType };
    int m_lastType { kNoType };
    int m_lastIndex { 0 };
};

} // namespace editor::tools
