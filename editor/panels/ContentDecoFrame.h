#pragma once

// The frame panel: 40 frame thumbnails; a click previews the frame around the photo, OK keeps
// it as one step, cancel removes it. The first thumbnail is no frame.

#include "ContentBaseWnd.h"
#include "ImageCustomWnd.h"

namespace editor::panels {

class ContentDecoFrame : public ContentBaseWnd, public ImgSelectListener {
public:
    static constexpr int kFrames = 40;
    static constexpr int kFirstFrameId = 401;

    int PanelHeight() const override { return 368; }

    // The grid item of table entry i (0 … 39).
    static ImageItemInfo FrameInfo(int index);

    void OnImageSelected(ImageItem& item) override;
    void OnImageDoubleClicked(ImageItem& item) override { OnImageSelected(item); }
    void ResetPanel();
    ImageCustomWnd& Grid() { return m_grid; }
    const ImageItem* Selected() const { return m_selected; }

    void OnImageLoaded(const ImageFileInfo&) override;
    void OnRedo() override { ResetWhenShown(); }
    void OnUndo() override { ResetWhenShown(); }

protected:
    void BuildControls() override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;

private:
    void ResetWhenShown();

    ImageCustomWnd m_grid;
    skin::CSkinScrollWnd m_scroll;
    ImageItem* m_selected { nullptr };
};

} // namespace editor::panels
