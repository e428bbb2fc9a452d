/*
 * Declares a panel that stands between two sources of events: IWorkspaceToCutUi tells it the crop
 * size, and the listener inherited from the base tells it what happens to the photo. Undo, redo
 * and restoring the original share ShowPhotoSize, which puts the photo's full size in the fields.
 */
#pragma once

// The crop panel: a ratio preset menu and the crop frame's width and height in two fields,
// kept in step with the frame on the canvas; OK crops.

#include "ContentBaseWnd.h"
#include "PostFixEdit.h"

#include <string>

namespace editor::panels {

class ContentCompoCut : public ContentBaseWnd, public IWorkspaceToCutUi {
public:
    static constexpr int kRatioButton = 600;
    static constexpr int kWidthField = 379;
    static constexpr int kHeightField = 380;
    static constexpr int kFreePreset = 602;
    static constexpr int kFirstPreset = 601;
    static constexpr int kLastPreset = 611;

    // Messages not handled here fall through to the base map, which carries creation, painting and
    // the OK and cancel commands, so the chain entry must stay.
    BEGIN_MSG_MAP(ContentCompoCut)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(kRatioButton, OnRatioMenu)
    COMMAND_RANGE_HANDLER(kFirstPreset, kLastPreset, OnPreset)
    COMMAND_HANDLER(kWidthField, EN_CHANGE, OnFieldChange)
    COMMAND_HANDLER(kHeightField, EN_CHANGE, OnFieldChange)
    CHAIN_MSG_MAP(ContentBaseWnd)
    END_MSG_MAP()

    int PanelHeight() const override { return 110; }

    // The label of a ratio preset; empty for 601, 611 and ids outside the table.
    static std::u16string PresetLabel(int id);

    void SetRatioPreset(int id);
    void Reset(int percent);
    void ShowImageSize(int width, int height);
    void ShowCropSize(int width, int height) override;

    PostFixEdit& WidthField() { return m_width; }
    PostFixEdit& HeightField() { return m_height; }
    std::u16string RatioText() const;

    // IImageEditWindowListener
    void OnImageChanging() override;
    void OnImageLoaded(const ImageFileInfo&) override;
    void OnRedo() override { ShowPhotoSize(); }
    void OnUndo() override { ShowPhotoSize(); }
    void OnOriginalRestored() override { ShowPhotoSize(); }

protected:
    void BuildControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;

private:
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRatioMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnPreset(WORD, WORD, HWND, BOOL&);
    LRESULT OnFieldChange(WORD, WORD, HWND, BOOL&);
    void ShowPhotoSize();
    void SetField(PostFixEdit& field, std::u16string& last, int value, bool caretToEnd);

    skin::CImageButton m_ratio;
    PostFixEdit m_width;
    PostFixEdit m_height;
    // Nonzero while code writes the fields; OnFieldChange then ignores EN_CHANGE. It is set and
    // cleared, not counted, so guarded sections must not nest.
    int m_updating { 0 };
    // The text code last put in the width field, as m_lastHeight is for the height; typing does
    // not update either.
    std::u16string m_lastWidth;
    std::u16string m_lastHeight;
    // True from SetTarget(this) until OnDestroy, so that an instance that did not register leaves
    // the controller's target alone.
    bool m_registeredCutUi { false };
};

} // namespace editor::panels
