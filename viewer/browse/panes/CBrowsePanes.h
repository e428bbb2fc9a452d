#pragma once

// The history and bookmark commands of the viewer as the panes carry them out: the one folder
// history of the run, moves through it that select the folder in the current tree (or return
// to a collection list), and adding the current folder to the bookmarks.

#include "browse/history/NavHistory.h"

#include "core/view/IBrowsePanes.h"

namespace content { class ContentManager; }
namespace common { class IZPControlBase; }

namespace viewer {

class CBrowsePanes : public IBrowsePanes {
public:
    static constexpr int kListStyleLocal = 32935;
    static constexpr int kListStyleRecent = 32937;
    static constexpr int kListStyleImportant = 32938;
    static constexpr int kListStyleStovia = 32939;

    static CBrowsePanes& GetInstance();

    // Installs the panes with the viewer core (and takes them out again).
    void Install(content::ContentManager* manager, common::IZPControlBase* control);
    void Uninstall();

    NavHistory& History() { return m_history; }

    void PrevAddresPath() override;
    void NextAddresPath() override;
    void PrevAddresMenu(HWND owner, int x, int y) override;
    void NextAddresMenu(HWND owner, int x, int y) override;
    void BookmarkAdd() override;
    HWND GetCurrentTreeWindow() const override;
    void RefreshCurrentTree() override;
    bool TakesViewerKey(HWND target) const override;
    void ClearCurrentTreeCutMark() override;
    bool CurrentTreeToParent() override;
    bool RenameCurrentTreeItem() override;
    HWND GetAddressBarWindow() const override;
    void EditAddress() override;
    bool OpenFromCurrentTree() override;
    void MakeTreeCurrentFor(const std::u16string& path) override;
    bool IsCloudDrivePath(const std::u16string& path) const override;
    std::u16string GetCurrentTreeCaretPath() const override;

private:
    // Shows a location taken from the history; `move` is the history's move flag.
    void Go(const std::u16string& path, int move);

    NavHistory m_history;
    content::ContentManager* m_manager { nullptr };
    common::IZPControlBase* m_control { nullptr };
};

} // namespace viewer
