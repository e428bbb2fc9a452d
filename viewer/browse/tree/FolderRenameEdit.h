#pragma once

// The box a folder's label is edited in, laid over its row in the tree. Enter and leaving the
// box hand the typed name to the tree, Escape hands none; the tree renames.

#include "atlwin.h"

#include <functional>
#include <string>

namespace viewer {

struct FolderTreeItem;

class FolderRenameEdit : public CMessageMap {
public:
    // The text typed, or null when the edit is cancelled.
    using Finish = std::function<void(const std::u16string* text)>;

    BEGIN_MSG_MAP(FolderRenameEdit)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    END_MSG_MAP()

    explicit FolderRenameEdit(Finish finish)
        : m_finish(std::move(finish))
    {
    }
    FolderRenameEdit(const FolderRenameEdit&) = delete;
    FolderRenameEdit& operator=(const FolderRenameEdit&) = delete;

    // The hidden box, a child of the tree.
    void Create(HWND parent, HFONT font);
    void SetFont(HFONT font);
    HWND Window() const { return m_edit.m_hWnd; }
    FolderTreeItem* Item() const { return m_item; }
    bool IsOpen() const { return m_item != nullptr; }

    // Shows the box over `label` with the item's name selected; `right` bounds its width.
    // False when no box was made or one is open.
    bool Open(FolderTreeItem* item, const std::u16string& name, const RECT& label, LONG right);
    // Hides the box and answers the item edited; null when none is open or one is closing.
    // The keyboard goes back to the tree when the box had it. Closed() ends the closing.
    FolderTreeItem* Close();
    void Closed() { m_closing = false; }
    std::u16string Text() const;

private:
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);

    Finish m_finish;
    CContainedWindow m_edit { u"Edit", this, 0 };
    FolderTreeItem* m_item { nullptr };
    bool m_closing { false };
};

} // namespace viewer
