#pragma once

// The 34-pixel bar above the canvas: at the left the list button (the image box lists the photo
// basket or only the photos being edited), in the middle the shown photo's name, file size and
// picture size with the cursor, selection and resize read-outs, at the right the view-mode
// button (edited, original, both). Canvases, tools and actions feed the read-outs through its
// IWorkspaceToolInfo part; the edit set's synchroniser tells it the list mode.

#include "EditorMenus.h"
#include "IWorkspaceToolInfo.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "lists/sync/IThumbListSyncListener.h"

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>

namespace editor {

// Where the read-outs go: pure arithmetic over the measured widths, so that the placement can be
// checked without fonts.
struct TopBarTextPlan {
    struct Piece {
        bool shown { false };
        RECT text {}; // where the text goes (text 1 may be cut at its right end)
        POINT divider {}; // texts 2 to 4: the divider and the icon before the text
        POINT icon {};
    };
    Piece pieces[4];
};
struct TopBarMeasures {
    int textWidth[4] {}; // 0 for a text not shown (texts 3 and 4 may be off)
    bool shown[4] { true, true, false, false };
    int textHeight { 0 };
    int separatorWidth { 0 };
    int dividerWidth { 0 };
    int iconWidth[4] {}; // [1] to [3] the icons of texts 2 to 4
    int clientRight { 0 };
    int viewButtonWidth { 0 };
};
TopBarTextPlan PlanTopBarTexts(const TopBarMeasures& measures);

class CImageEditTopToolbar : public CWindowImpl<CImageEditTopToolbar>,
                             public IWorkspaceToolInfo,
                             public editorlists::IThumbListSyncListener {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorTopBar", 0, COLOR_WINDOW)

    static constexpr int kEditList = 347;
    static constexpr int kViewMode = 365;
    static constexpr COLORREF kFillColour = RGB(0x55, 0x55, 0x55);

    BEGIN_MSG_MAP(CImageEditTopToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    // How a menu is shown (the editor's popup menu by default): the chosen command or 0.
    using MenuChooser = std::function<UINT(HWND owner, std::span<const MenuItem> items, const std::set<UINT>& greyed,
        POINT screen, UINT flags, UINT radio)>;
    void SetMenuChooser(MenuChooser chooser) { m_chooseMenu = std::move(chooser); }
    void SetClickSender(std::function<void(int kind, int index)> send) { m_sendClick = std::move(send); }

    // The shown photo: name from the path; file size -1 and collage 1 for a collage canvas,
    // which hides the view-mode button and the read-outs.
    virtual void SetImageInfo(const std::u16string& path, int width, int height, int64_t fileSize, int bitsPerPixel,
        int collage);
    void EnableEditListButton(bool enable);
    skin::CImageButton& Button(int id) { return id == kEditList ? m_editList : m_viewModeButton; }

    // The read-outs' texts as drawn (empty when not shown).
    std::u16string InfoText(int index) const;

    // IWorkspaceToolInfo
    void SetCursorPos(POINT point) override;
    void ShowCursorPos(bool show) override { m_showCursor = show; }
    void SetSelectionSize(int width, int height) override;
    void ShowSelectionSize(bool show) override { m_showSelection = show; }
    void ClearResizeTarget() override;
    void SetResizeTarget(int width, int height) override;
    // IThumbListSyncListener: the list button shows the mode's name.
    void OnModeChanged(int mode) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    void Relayout();
    void DrawBackground(HDC dc, const RECT& client);
    void GiveButtonsBackground();
    void SetLabel(skin::CImageButton& button, const std::u16string& text);
    void ChooseViewMode(UINT command);
    void ShowEditListMenu();
    void ShowViewModeMenu();
    void SendClick(int kind, int index);
    UINT ChooseFromMenu(std::span<const MenuItem> items, const std::set<UINT>& greyed, skin::CImageButton& under);
    void Repaint();

    skin::CImageButton m_editList, m_viewModeButton;
    HFONT m_infoFont { nullptr };
    HFONT m_buttonFont { nullptr };
    std::u16string m_fileName;
    int m_width { 0 }, m_height { 0 }, m_bits { 0 };
    int64_t m_fileSize { 0 };
    int m_collage { 0 };
    POINT m_cursor {};
    SIZE m_selection {};
    SIZE m_resizeTarget {};
    bool m_showSelection { false };
    bool m_showCursor { true };
    bool m_showResize { false };
    MenuChooser m_chooseMenu;
    std::function<void(int, int)> m_sendClick;
};

} // namespace editor
