#pragma once

// The resize panel: a new size as width and height (with a kept aspect ratio and size
// presets) or as a percentage; OK hands it to the photo-edit window as one recorded step.

#include "ContentBaseWnd.h"
#include "PanelFiles.h"
#include "PostFixEdit.h"

#include <cstdint>
#include <optional>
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
    static constexpr int kFileSizeLimit = 5;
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

    // The shown photo's file as it was loaded: how many bytes its pixels took.
    struct PhotoFile {
        std::u16string path;
        uint64_t bytes { 0 };
        SIZE sides {};
    };
    // What a canvas of the given size would take in that file's format, in KB rounded up;
    // nothing when the file's size or sides are unknown or the canvas is empty.
    static std::optional<int> EstimatedKB(SIZE canvas, const PhotoFile& file);
    // The largest size of the canvas's ratio whose estimate is at most targetKB (a side is at
    // least one pixel); the canvas itself when it fits already, as a photo is never enlarged
    // to reach a size. Nothing when the estimate is unknown.
    static std::optional<SIZE> SizeForFileSize(SIZE canvas, const PhotoFile& file, int targetKB);

    void SetMode(int id, bool fromButton);
    int GetMode() const { return m_mode; }
    void ShowSize(int width, int height);
    void SelectPreset(int id);
    int GetPreset() const { return m_preset; }
    bool KeepsRatio() const { return m_keepRatio; }
    std::u16string PresetText() const { return m_presetButton.Text(); }
    // Writes both size fields; unless the panel is showing but not editable, keep ratio comes
    // back on and the preset to free. The first, fourth and fifth arguments are not used.
    virtual void SetSizeFields(int, int width, int height, int, int);
    void SetMessageBox(PanelMessageBox box) { m_messageBox = std::move(box); }

    PostFixEdit& WidthField() { return m_width; }
    PostFixEdit& HeightField() { return m_height; }
    PostFixEdit& PercentField() { return m_percent; }
    skin::CSkinSliderEx& PercentSlider() { return m_percentRow.slider; }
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
    void WriteSizeFields(SIZE size);
    void SetFreePreset();
    // A field's number brought into its range (the field too), its selection dropped and its
    // slider set to it: the percent within 10 … 200, the file size within 10 … 99999.
    int CommitField(PostFixEdit& field, SliderRow& row, int minimum, int maximum);
    int CommitPercent();
    int CommitFileSize();
    // The file-size group shows what the canvas would take now, when that can be told.
    void ShowFileSize();
    // The loaded file while it is still the photo shown; null otherwise.
    const PhotoFile* ShownPhotoFile() const;
    void ResizeToFileSize(IImageResize* resize);

    skin::CImageButton m_sizeMode;
    skin::CImageButton m_percentMode;
    skin::CImageButton m_fileSizeMode;
    skin::CImageButton m_presetButton;
    int m_lastEdited { 0 };
    int m_preset { kFreePreset };
    PostFixEdit m_width;
    PostFixEdit m_height;
    bool m_keepRatio { true };
    RECT m_ratioCheck {};
    SliderRow m_percentRow;
    PostFixEdit m_percent;
    // A target file size, reached by estimating from the loaded file's bytes per pixel; its
    // mode button is enabled once a photo with a known file size is shown.
    SliderRow m_fileSizeRow;
    PostFixEdit m_fileSize;
    int m_mode { -1 };
    std::u16string m_lastWidth;
    std::u16string m_lastHeight;
    PhotoFile m_photoFile;
    PanelMessageBox m_messageBox;
};

} // namespace editor::panels
