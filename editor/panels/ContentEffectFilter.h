#pragma once

// The filter tab's panel: a grid of 28 tiles (twelve filters, ten of them with a level, and
// sixteen camera-style presets). A click previews the tile; its slider row, when it has one,
// previews again at every move; OK keeps the preview as one step, cancel drops it.

#include "ContentBaseWnd.h"
#include "ImageCustomWnd.h"

#include <array>

namespace editor::panels {

class ContentEffectFilter : public ContentBaseWnd, public ImgSelectListener {
public:
    static constexpr int kFirstStepId = 600;
    static constexpr int kLastStepId = 621;
    static constexpr int kRowCount = 10;
    static constexpr int kRowY = 374;
    static constexpr int kGridBottom = 364;

    struct Tile {
        int id;
        const char16_t* image;
        const char16_t* title;
        int effect; // 201 … 228
        int stat;
    };
    struct Row {
        int tile;
        int minusId;
        int minimum, maximum;
        int initial; // -1: none set
        int reset;
        const char16_t* left;
        const char16_t* right;
        int rightInset;
    };
    static const std::array<Tile, 28>& Tiles();
    static const std::array<Row, kRowCount>& Rows();
    // The row of a tile, -1 when it has none.
    static int RowOfTile(int tileId);

    BEGIN_MSG_MAP(ContentEffectFilter)
    COMMAND_RANGE_HANDLER(kFirstStepId, kLastStepId, OnStep)
    CHAIN_MSG_MAP(ContentBaseWnd)
    END_MSG_MAP()

    int PanelHeight() const override { return 440; }

    void OnImageSelected(ImageItem& item) override;

    void ResetPanel();
    int SelectedId() const { return m_selected; }
    skin::CSkinSliderEx& Slider(int row) { return m_rows[static_cast<size_t>(row)].slider; }
    ImageCustomWnd& Grid() { return m_grid; }

    void OnImageLoaded(const ImageFileInfo&) override;
    void OnRedo() override { ResetWhenShown(); }
    void OnUndo() override { ResetWhenShown(); }

protected:
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;
    void OnSlider(UINT message, int position, HWND slider) override;

private:
    LRESULT OnStep(WORD, WORD, HWND, BOOL&);
    void Preview(IImageEffectFilter& filter, int tileId, int level);
    void ResetWhenShown();

    ImageCustomWnd m_grid;
    skin::CSkinScrollWnd m_scroll;
    std::array<SliderRow, kRowCount> m_rows;
    int m_selected { -1 };
};

} // namespace editor::panels
