#pragma once

// The two quick-edit drop-downs of the side bar, made like the history drop-down (pop-up under
// the button, closing on Esc, on its second button and shortly after the focus left it, telling
// the side bar with command 503):
// - CQuickEditMakeWnd lists the photo's steps with check marks, proposes a free name and stores
//   the checked steps under the name;
// - CQuickEditWnd lists the stored quick edits; OK replays the chosen one on the photo, one
//   history step per stored step; each row can be deleted (after a question) or described.
// While a message box of theirs is up they stay open although the focus left them.

#include "DropDown.h"
#include "PanelFiles.h"
#include "QuickEditRows.h"

#include "SkinFont.h"
#include "buttons/CImageButton.h"
#include "atlwin.h"

#include <functional>
#include <string>
#include <vector>

namespace editor {
class CWorkspace;
}

namespace editor::ObjectManager {
class CHistoryAllManager;
class CQuickEditMgr;
} // namespace editor::ObjectManager

namespace editor::panels {

// Message boxes of the drop-downs (tests answer them).
using DropDownMessageBox = PanelMessageBox;
using QuickEditStoreSource = std::function<ObjectManager::CQuickEditMgr*()>;

class CQuickEditMakeWnd : public CWindowImpl<CQuickEditMakeWnd>, public IQuickEditMakeListEvent {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorQuickEditMakeDropDown", CS_DROPSHADOW, COLOR_WINDOW)

    static constexpr int kWidth = 232;
    static constexpr int kHeight = 260;
    static constexpr int kListId = 1;
    static constexpr int kSaveId = 349;
    static constexpr int kCancelId = 354;
    static constexpr int kNameId = 1133;
    static constexpr int kStatSave = 8;
    static constexpr int kStatCancel = 9;
    static constexpr int kNameTop = 193;
    static constexpr int kTitleLeft = 10;
    static constexpr int kTitleTop = 197;
    static constexpr char16_t kCaption[] = u"빠른편집 만들기";
    static constexpr char16_t kNoNameText[] = u"빠른편집 이름을 입력하세요.";
    static constexpr char16_t kTakenText[] = u"동일한 이름이 존재합니다.\n다른 이름을 입력 한 후 다시 시도해 주세요.";

    BEGIN_MSG_MAP(CQuickEditMakeWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_DESTROY, OnNothing)
    MESSAGE_HANDLER(WM_CLOSE, OnNothing)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    COMMAND_ID_HANDLER(kSaveId, OnSave)
    COMMAND_ID_HANDLER(kCancelId, OnCancel)
    COMMAND_HANDLER(kNameId, EN_CHANGE, OnNameChange)
    END_MSG_MAP()

    using HistorySource = std::function<ObjectManager::CHistoryAllManager*()>;

    CQuickEditMakeWnd();
    ~CQuickEditMakeWnd() override;

    HWND Create(HWND anchor);
    void SetNotifyWindow(HWND window) { m_notify = window; }
    // The history of the photo in the edit window; null or unset: the list keeps its rows.
    void SetHistorySource(HistorySource source) { m_history = std::move(source); }
    // The quick-edit store (the user's by default); null: nothing is proposed or stored.
    void SetStoreSource(QuickEditStoreSource source) { m_store = std::move(source); }
    void SetMessageBox(DropDownMessageBox box) { m_messageBox = std::move(box); }

    void Show();
    void Hide();
    bool IsShown() const { return m_shown != 0; }
    bool IsModal() const { return m_modal != 0; }

    CQuickEditMakeList& GetList() { return m_list; }
    skin::CSkinScrollWnd& GetScrollFrame() { return m_frame; }
    HWND GetNameEdit() const { return m_name; }
    skin::CImageButton& GetSaveButton() { return m_save; }
    skin::CImageButton& GetCancelButton() { return m_cancel; }
    std::u16string GetName() const;

    // IQuickEditMakeListEvent: a check mark changed.
    void OnItemClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNothing(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    // Hidden, and the side bar told.
    void Close();
    LRESULT OnSave(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
    void FillRows();
    void UpdateSave();
    void Refuse(const char16_t* text);
    void FocusName();
    SIZE TitleSize() const;
    ObjectManager::CQuickEditMgr* Store() const;

    RECT m_size { 0, 0, kWidth, kHeight };
    int m_shown { 0 };
    int m_modal { 0 };
    skin::CSkinFont m_font;
    HWND m_anchor { nullptr };
    HWND m_notify { nullptr };
    CQuickEditMakeList m_list;
    skin::CSkinScrollWnd m_frame;
    HWND m_name { nullptr };
    skin::CImageButton m_save;
    skin::CImageButton m_cancel;
    std::vector<HWND> m_own;
    HistorySource m_history;
    QuickEditStoreSource m_store;
    DropDownMessageBox m_messageBox;
};

class CQuickEditWnd : public CWindowImpl<CQuickEditWnd>, public IQuickEditListEvent {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorQuickEditDropDown", CS_DROPSHADOW, COLOR_WINDOW)

    static constexpr int kWidth = 232;
    static constexpr int kHeight = 228;
    static constexpr int kListId = 1;
    static constexpr int kOkId = 349;
    static constexpr int kCancelId = 354;
    static constexpr int kButtonTop = 9;
    static constexpr int kStatInfo = 1;
    static constexpr int kStatDelete = 2;
    static constexpr int kStatOk = 3;
    static constexpr int kStatCancel = 4;
    static constexpr char16_t kDeleteText[] = u"선택하신 빠른편집을 삭제하시겠습니까?";
    static constexpr char16_t kDeleteCaption[] = u"빠른편집 삭제";

    BEGIN_MSG_MAP(CQuickEditWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_DESTROY, OnNothing)
    MESSAGE_HANDLER(WM_CLOSE, OnNothing)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    COMMAND_ID_HANDLER(kOkId, OnOk)
    COMMAND_ID_HANDLER(kCancelId, OnCancel)
    END_MSG_MAP()

    using WorkspaceSource = std::function<CWorkspace*()>;

    CQuickEditWnd();
    ~CQuickEditWnd() override;

    HWND Create(HWND anchor);
    void SetNotifyWindow(HWND window) { m_notify = window; }
    // The canvas of the photo in the edit window; null or unset: OK replays nothing.
    void SetWorkspaceSource(WorkspaceSource source) { m_workspace = std::move(source); }
    void SetStoreSource(QuickEditStoreSource source) { m_store = std::move(source); }
    void SetMessageBox(DropDownMessageBox box) { m_messageBox = std::move(box); }

    void Show();
    void Hide();
    bool IsShown() const { return m_shown != 0; }
    bool IsModal() const { return m_modal != 0; }

    CQuickEditList& GetList() { return m_list; }
    skin::CSkinScrollWnd& GetScrollFrame() { return m_frame; }
    skin::CImageButton& GetOkButton() { return m_ok; }
    skin::CImageButton& GetCancelButton() { return m_cancel; }
    // The hint shown while there is no quick edit: where it is drawn.
    RECT HintRect() const;

    // IQuickEditListEvent
    void OnItemClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void OnInfoClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void OnDeleteClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNothing(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    // Hidden, and the side bar told.
    void Close();
    LRESULT OnOk(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    void FillRows();
    void UpdateOk();
    ObjectManager::CQuickEditMgr* Store() const;

    RECT m_size { 0, 0, kWidth, kHeight };
    int m_shown { 0 };
    int m_modal { 0 };
    skin::CSkinFont m_font;
    HWND m_anchor { nullptr };
    HWND m_notify { nullptr };
    CQuickEditList m_list;
    skin::CSkinScrollWnd m_frame;
    skin::CImageButton m_ok;
    skin::CImageButton m_cancel;
    std::vector<HWND> m_own;
    WorkspaceSource m_workspace;
    QuickEditStoreSource m_store;
    DropDownMessageBox m_messageBox;
};

} // namespace editor::panels
