#pragma once

// The resize panel: a new size as width and height (with a kept aspect ratio and size
// presets) or as a percentage; OK hands it to the photo-edit window as one recorded step.

#include "ContentBaseWnd.h"
#include "PostFixEdit.h"

#include <string>

namespace editor::panels {

class ContentCompoSize : public ContentBaseWnd {
public:
    static constexpr int kSizeMode = 500;
    static constexpr int kPercentMode = 501;
    static constexpr int kFileSizeMode = 502;
    static constexpr int kPresetButton = 600;
    static constexpr int kFreePreset = 602;
    static constexpr int kFirstPresetCommand = 601;
    static constexpr int kLastPresetCommand = 617;
    static constexpr int kPercentMinus = 700;
    static constexpr int kPercentPlus = 701;
    static constexpr int kPercentMin = 10;
    static constexpr int kPercentMax = 200;
    static constexpr int kFileSizeMinus = 702;
    static constexpr int kFileSizePlus = 703;
    static constexpr int kFileSizeMin = 10;
    static constexpr int kFileSizeMax = 99999;
    static constexpr int kFileSizeStep = 1000;
    static constexpr RECT kRatioCheck { 158, 116, 213, 128 };

    BEGIN_MSG_MAP(ContentCompoSize)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    COMMAND_RANGE_HANDLER(kSizeMode, kFileSizeMode, OnMode)
    COMMAND_ID_HANDLER(kPresetButton, OnPresetMenu)
    COMMAND_RANGE_HANDLER(kFirstPresetCommand, kLastPresetCommand, OnPreset)
    COMMAND_RANGE_HANDLER(kPercentMinus, kFileSizePlus, OnStep)
    CHAIN_MSG_MAP(ContentBaseWnd)
    END_MSG_MAP()

    int PanelHeight() const override { return 172; }

    // Label and size of a preset for the photo the resize interface shows; empty and 0 × 0
    // without it. Ids outside 602 … 616 take the free preset's rule.
    struct Preset {
        std::u16string label;
        SIZE size;
    };
    static Preset GetPresetLabel(int id, IImageResize* resize, int screenLongSide);
    static int ScreenLongSide();

    // A value given on a slider row and in a field beside it (the percent and the file size).
    struct ValueGroup {
        int minusId;
        int plusId;
        int minimum;
        int maximum;
        int snapFrom;
        int snapTo;
        int snapValue;
        SIZE balloon;
        bool wideBalloon;
        int limit;
        const char16_t* suffix;
        int start;
    };

    void SetMode(int id, bool fromButton);
    int GetMode() const { return m_mode; }
    void ShowSize(int width, int height);
    void SelectPreset(int id);
    int GetPreset() const { return m_preset; }
    bool KeepsRatio() const { return m_keepRatio; }
    std::u16string PresetText() const { return m_presetButton.Text(); }

    PostFixEdit& WidthField() { return m_width; }
    PostFixEdit& HeightField() { return m_height; }
    PostFixEdit& PercentField() { return m_percent; }
    CSkinSliderEx& PercentSlider() { return m_percentRow.slider; }
    SliderRow& PercentRow() { return m_percentRow; }
    PostFixEdit& FileSizeField() { return m_fileSize; }
    SliderRow& FileSizeRow() { return m_fileSizeRow; }

    void OnImageLoaded(const ImageFileInfo& info) override;
    void OnRedo() override { ShowPhotoSize(); }
    void OnUndo() override { ShowPhotoSize(); }
    void OnOriginalRestored() override { ShowPhotoSize(); }

protected:
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;
    void OnSlider(UINT message, int position, HWND slider) override;

private:
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMode(WORD, WORD, HWND, BOOL&);
    LRESULT OnPresetMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnPreset(WORD, WORD, HWND, BOOL&);
    LRESULT OnStep(WORD, WORD, HWND, BOOL&);

    void BuildValueGroup(int key, SliderRow& row, PostFixEdit& field, const ValueGroup& group);
    void ShowPhotoSize();
    void SetSizeFields(SIZE size);
    void SetFreePreset();
    // The percent field's number brought into 10 … 200 (the field too), the slider set to it.
    int CommitPercent();

    CImageButton m_sizeMode;
    CImageButton m_percentMode;
    CImageButton m_fileSizeMode;
    CImageButton m_presetButton;
    int m_lastEdited { 0 };
    int m_preset { kFreePreset };
    PostFixEdit m_width;
    PostFixEdit m_height;
    bool m_keepRatio { true };
    RECT m_ratioCheck {};
    SliderRow m_percentRow;
    PostFixEdit m_percent;
    // A target file size: the group is built and kept in step, but its mode button stays
    // disabled because nothing yet turns a file size into a resize.
    SliderRow m_fileSizeRow;
    PostFixEdit m_fileSize;
    int m_mode { -1 };
    std::u16string m_lastWidth;
    std::u16string m_lastHeight;
};

} // namespace editor::panels
