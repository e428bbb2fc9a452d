/*
 * Declares two panels that share one layout: a slider row whose plus and minus buttons reach
 * OnStep, with other messages chained to ContentBaseWnd. Their overrides differ in what a reset
 * means: sharpness returns to 0, red-eye to kStartSize.
 */
#pragma once

// The two one-slider panels of the colour tab: sharpness (effect 107 previewed at every move)
// and red-eye (a round marker on the canvas sized by the slider; OK removes the red under it).

#include "ContentBaseWnd.h"

namespace editor::panels {

// Undo, redo and restoring the original share ResetWhenShown, which moves the slider only and
// sends nothing to the sharpness interface. OK and cancel share Finish.
class ContentReviseSharpness : public ContentBaseWnd {
public:
    // The two ids must stay consecutive, since the message map takes them as a range and OnStep
    // tells them apart by comparing with kMinus.
    static constexpr int kMinus = 500;
    static constexpr int kPlus = 501;

    BEGIN_MSG_MAP(ContentReviseSharpness)
    COMMAND_RANGE_HANDLER(kMinus, kPlus, OnStep)
    CHAIN_MSG_MAP(ContentBaseWnd)
    END_MSG_MAP()

    int PanelHeight() const override { return 80; }
    skin::CSkinSliderEx& Slider() { return m_row.slider; }

    void OnImageLoaded(const ImageFileInfo&) override;
    void OnRedo() override { ResetWhenShown(); }
    void OnUndo() override { ResetWhenShown(); }
    void OnOriginalRestored() override { ResetWhenShown(); }

protected:
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override { Finish(true, fromButton); }
    void OnCancel(bool fromButton) override { Finish(false, fromButton); }
    void OnActivate(bool opened, bool byUser) override;
    void OnSlider(UINT message, int position, HWND slider) override;

private:
    LRESULT OnStep(WORD, WORD, HWND, BOOL&);
    void Finish(bool apply, bool fromButton);
    // Does nothing unless the window exists, is visible and is editable.
    void ResetWhenShown();

    SliderRow m_row;
};

// Unlike the sharpness panel it does not override the undo, redo and restore hooks, so the chosen
// radius is not reset by this class on those events.
class ContentReviseRedeye : public ContentBaseWnd {
public:
    static constexpr int kMinus = 500;
    static constexpr int kPlus = 501;
    // Must lie within the slider's range of 1 to 100; it is used at build, on cancel, on closing
    // and when an image loads.
    static constexpr int kStartSize = 50;

    BEGIN_MSG_MAP(ContentReviseRedeye)
    COMMAND_RANGE_HANDLER(kMinus, kPlus, OnStep)
    CHAIN_MSG_MAP(ContentBaseWnd)
    END_MSG_MAP()

    int PanelHeight() const override { return 130; }
    skin::CSkinSliderEx& Slider() { return m_row.slider; }

    void OnImageLoaded(const ImageFileInfo&) override;

protected:
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;
    void OnSlider(UINT message, int position, HWND slider) override;

private:
    LRESULT OnStep(WORD, WORD, HWND, BOOL&);
    // Resets the slider and also posts the new size, so the marker's radius follows.
    void PostSize();

    SliderRow m_row;
};

} // namespace editor::panels
