#pragma once

// The 61-pixel strip along the bottom of the photo-edit window with the editor's four mode
// buttons: the photo in the viewer and back to the photo basket at the left, edit and collage
// at the right. It guards the two steps that can lose work: leaving a collage with unsaved
// changes and starting a collage while photos hold unsaved edits.

#include "atlwin.h"
#include "buttons/CImageButton.h"

#include <functional>
#include <string>
#include <vector>

namespace editor {

class CImageEditToolbar : public CWindowImpl<CImageEditToolbar> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorEditTitleBar", 0, COLOR_WINDOW)

    static constexpr int kShowViewer = 355;
    static constexpr int kPhotoBasket = 349;
    static constexpr int kEdit = 346;
    static constexpr int kCollage = 362;
    // The buttons' top and margins.
    static constexpr int kButtonTop = 9;
    static constexpr int kLeftStart = 10;
    static constexpr int kRightMargin = 14;
    static constexpr int kGroupGap = 20;

    BEGIN_MSG_MAP(CImageEditToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    using AskUser = std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)>;

    // Side-bar mode 1 (collage) enables edit and disables collage; any other the reverse.
    void SetMode(int mode);
    skin::CImageButton& Button(int id);

    // Message boxes by default.
    void SetAsk(AskUser ask) { m_ask = std::move(ask); }
    // The account part's sender by default.
    void SetClickSender(std::function<void(int kind, int index)> send) { m_sendClick = std::move(send); }
    // Saves every modified photo (the save-as dialog in its save-all mode by default).
    void SetSaveAllModified(std::function<void()> save) { m_saveAll = std::move(save); }

    // The command handlers (the buttons' WM_COMMAND).
    void ShowViewer();
    void BackToBasket();
    void StartEditing();
    void StartCollage();

    // Frees every photo of the collage list for a new layout.
    static void ClearCollageMarks();

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    void Relayout();
    void DrawBackground(HDC dc, int width, int height);
    void SendClick(int kind, int index);
    int Ask(const std::u16string& text, const std::u16string& caption);
    // False when the user cancelled; saves the collage on Yes.
    bool ConfirmLeaveCollage(const std::u16string& text);
    skin::CImageButton m_viewer, m_basket, m_edit, m_collage;
    AskUser m_ask;
    std::function<void(int, int)> m_sendClick;
    std::function<void()> m_saveAll;
};

} // namespace editor
