#pragma once

// The browser's address bar: the current folder as a row of clickable components, a chevron
// for those that do not fit, an arrow for the typed-address history, and an edit in which a
// path can be typed. It never navigates itself: chosen paths go to its listener.

#include "browse/address/BreadCrumbDropdown.h"
#include "browse/address/BreadCrumbRules.h"

#include "SkinFont.h"
#include "atlwin.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace viewer {

class IVBreadCrumbBarListener {
public:
    virtual ~IVBreadCrumbBarListener() = default;
    virtual void OnBreadCrumbPathSelected(const std::u16string& path) = 0;
};

class VBreadCrumbBar : public CWindowImpl<VBreadCrumbBar> {
public:
    DECLARE_WND_CLASS_EX(u"VBreadCrumbBar", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT kCmdCopyPath = 500;
    static constexpr UINT kCmdEditMode = 501;
    static constexpr UINT kCmdClearHistory = 502;

    struct Item {
        int kind { breadcrumb::kPathItem };
        std::u16string name;
        std::u16string path;
        RECT rect {};
        int width { 0 };
        bool visible { true };
        bool hasArrow { true };
        bool current { false };
    };

    BEGIN_MSG_MAP(VBreadCrumbBar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnSwallow)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnSwallow)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnSwallow)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnSwallow)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColorEdit)
    // With the focus on the bar itself (a click on an item), Return and Escape act as in the
    // edit: Return hands on the text edit mode last left there.
    MESSAGE_HANDLER(WM_KEYUP, OnEditKeyUp)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_KEYUP, OnEditKeyUp)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnEditKillFocus)
    END_MSG_MAP()

    VBreadCrumbBar();
    ~VBreadCrumbBar() override;

    HWND Create(HWND parent, const RECT& rect, IVBreadCrumbBarListener* listener);

    // Rebuilds the items for a path. A path that names no existing folder is refused before
    // anything changes (false). `plain` shows the whole text as one disabled item.
    bool SetPath(const std::u16string& path, bool plain);
    const std::u16string& GetPath() const { return m_currentPath; }
    void RecalcLayout();
    void SetEditMode(bool on);
    bool IsEditMode() const { return m_editMode; }
    void SelectPath(const std::u16string& path);
    // The typed text of the edit, committed as Enter does.
    void OnEditEnter(const std::u16string& text);

    // Hidden path items deepest first, then the mounted volumes.
    std::vector<breadcrumb::Component> CollectChevronEntries() const;
    // Where the typed-address history comes from (the records part); none: an empty list.
    void SetHistorySource(std::function<std::vector<std::u16string>()> source) { m_history = std::move(source); }
    // Where a path typed in the edit, or chosen from the history list, is added; and what
    // empties the history (command 502). None: nothing is kept.
    void SetHistoryStore(std::function<void(const std::u16string&)> add, std::function<void()> clear)
    {
        m_historyAdd = std::move(add);
        m_historyClear = std::move(clear);
    }
    // The drop-down list's content when shown, and its popup.
    const std::vector<breadcrumb::Component>& DropdownEntries() const { return m_dropdown; }
    bool IsDropdownOpen() const { return m_openItem >= 0; }
    BreadCrumbDropdown& Dropdown() { return m_list; }
    // A row of the drop-down was clicked; the list lost the keyboard.
    void OnDropdownSelected(const std::u16string& path);
    void OnDropdownClosed();

    const std::vector<Item>& Items() const { return m_items; }
    HWND EditWindow() const { return m_edit.m_hWnd; }
    // How the bar tells the user why a typed path is not gone to; none: a message box.
    using Notice = std::function<void(HWND, const std::u16string&)>;
    void SetNotice(Notice notice) { m_notice = std::move(notice); }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSwallow(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCtlColorEdit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditKeyUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditKillFocus(UINT, WPARAM, LPARAM, BOOL&);

    void ClearItems();
    void PlaceItems();
    void DrawItem(HDC dc, const Item& item, int index) const;
    // A path item's name part and arrow part (empty without an arrow).
    void SplitPathItem(const Item& item, RECT& name, RECT& arrow) const;
    // The item drawn from the package's pictures.
    void DrawItemPictures(HDC dc, const Item& item, int index) const;
    int ItemAt(POINT p) const;
    void ToggleItemDropdown(int index);
    void CloseDropdown();
    // Enters edit mode and lists the typed-address history under the edit.
    void ShowAddressHistory(int index);
    void TellPathTooLong();
    // Tells why the typed text is not gone to (too long without a fault) and keeps it in the edit.
    void TellPathFaultAndKeepText(std::optional<breadcrumb::TypedPathFault> fault, const std::u16string& typed);
    // Why a typed path was not gone to, with the path on a line of its own.
    void TellTypedPathFault(breadcrumb::TypedPathFault fault, const std::u16string& typed);
    void Tell(const std::u16string& text);

    IVBreadCrumbBarListener* m_listener { nullptr };
    std::vector<Item> m_items;
    std::u16string m_currentPath;
    bool m_plain { false };
    bool m_editMode { false };
    RECT m_editFrame {};
    int m_hover { -1 };
    int m_openItem { -1 };
    std::vector<breadcrumb::Component> m_dropdown;
    std::function<std::vector<std::u16string>()> m_history;
    std::function<void(const std::u16string&)> m_historyAdd;
    std::function<void()> m_historyClear;
    Notice m_notice;
    CContainedWindow m_edit { this, 1 };
    BreadCrumbDropdown m_list;
    HBRUSH m_editBrush { nullptr };
    skin::CSkinFont m_font;
};

} // namespace viewer
