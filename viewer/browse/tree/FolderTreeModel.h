#pragma once

// The folders of the local folder tree without a window: the items, which is selected, which
// are read and unfolded, and the watch that keeps the unfolded ones in step with the disk.
// The control lays the items out, draws them and asks the user; everything here can be driven
// by hand.

#include "browse/tree/FolderWatch.h"

#include "wintypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewer {

struct FolderTreeItemData {
    std::vector<BYTE> absolute; // item-id list from the desktop
    std::vector<BYTE> relative; // the last id
    DWORD attributes { 0 };
    int enumerated { 0 };
};

struct FolderTreeItem {
    std::u16string text;
    std::u16string path; // empty for Computer
    FolderTreeItemData data;
    FolderTreeItem* parent { nullptr };
    std::vector<std::unique_ptr<FolderTreeItem>> children;
    // Whether the item has an expand button. A folder inserted unexpanded is looked into only
    // when this is first asked (its row drawn or clicked): a folder beside hundreds of others
    // would otherwise have every one of them opened at once.
    bool HasChildren() const;
    void SetHasChildren(bool has) { childrenKnown = has ? Known::kYes : Known::kNo; }
    void ForgetHasChildren() { childrenKnown = Known::kUnknown; }
    bool expanded { false };
    bool computer { false };
    RECT row {};

private:
    enum class Known : unsigned char { kUnknown, kNo, kYes };
    mutable Known childrenKnown { Known::kNo };
};

class FolderTreeModel {
public:
    using Items = std::vector<std::unique_ptr<FolderTreeItem>>;
    // Told before an item and its subtree are destroyed (null: every item), so that nothing
    // keeps pointing into them.
    using Forgetting = std::function<void(const FolderTreeItem* gone)>;

    static constexpr int kMaxNewFolderSuffix = 1000;

    struct NewFolder {
        enum class Outcome {
            Made,
            NotAFolder, // no parent, or Computer
            NoFreeName, // every numbered name up to the limit is taken
            CreateFailed,
        };
        Outcome outcome { Outcome::NotAFolder };
        // The new folder's item; null when it was made but its parent is not read yet.
        FolderTreeItem* item { nullptr };
        std::u16string path;
    };

    enum class RenameOutcome {
        Renamed,
        NotRenamable, // no item, a root or a volume
        InvalidName,
        NameTaken,
        MoveFailed,
    };

    FolderTreeModel() = default;
    FolderTreeModel(const FolderTreeModel&) = delete;
    FolderTreeModel& operator=(const FolderTreeModel&) = delete;

    void SetForgetting(Forgetting forgetting) { m_forgetting = std::move(forgetting); }

    // Desktop, Pictures (each when it exists) and Computer.
    void InsertRoots();
    // Every root replaced by one folder; none for an empty path.
    void InsertSingleRoot(const std::u16string& text, const std::u16string& path);
    const Items& Roots() const { return m_roots; }
    FolderTreeItem* Computer() const { return m_computer; }
    FolderTreeItem* Selected() const { return m_selected; }
    void Select(FolderTreeItem* item) { m_selected = item; }

    // Reads the item's subfolders (the volumes for Computer); with `skipExisting` only the
    // ones not there yet. False when the item is no folder on disk.
    bool Populate(FolderTreeItem* item, bool skipExisting);
    // Adds what is new below the item.
    void Refresh(FolderTreeItem* item);
    // Unfolds the item, reading it the first time, and watches it; true when it was read.
    bool Expand(FolderTreeItem* item);
    void Collapse(FolderTreeItem* item);
    // Throws the item's children away and reads them again; a selection below moves up to it.
    void Reread(FolderTreeItem* item);
    // Brings the item's children in step with the disk; an item whose folder is gone takes
    // itself along up to the nearest one left, which is answered.
    FolderTreeItem* SyncChildren(FolderTreeItem* item);
    void SortChildren(FolderTreeItem* item) const;

    FolderTreeItem* FindByPath(const std::u16string& path) const;
    // The items whose rows show, top to bottom.
    std::vector<FolderTreeItem*> VisibleItems() const;
    static int DepthOf(const FolderTreeItem* item);

    // A child folder made, removed or renamed in a folder the tree has read; true when an
    // item changed.
    bool FolderAppeared(const std::u16string& folder, const std::u16string& name);
    bool FolderVanished(const std::u16string& folder, const std::u16string& name);
    bool FolderRenamed(const std::u16string& folder, const std::u16string& oldName, const std::u16string& newName);
    // Volumes mounted or gone since the last look; true when Computer's list changed.
    bool RefreshDriveRoots();
    // Applies what the watch saw in `timeoutMs` at most, then the volumes.
    void ReadChanges(int timeoutMs);
    bool IsWatching(const std::u16string& folder) const { return m_watch.IsWatching(folder); }

    // Makes "<name>", "<name> (2)", ... in the parent, the first free one.
    NewFolder CreateFolder(FolderTreeItem* parent, const std::u16string& name);
    // Renames the folder on disk (never over an existing one) and its items.
    RenameOutcome Rename(FolderTreeItem* item, const std::u16string& newName);

private:
    FolderTreeItem* AddRoot(const std::u16string& text, const std::u16string& path, bool computer);
    FolderTreeItem* InsertChild(FolderTreeItem* parent, const std::u16string& name, const std::u16string& path);
    void RemoveChild(FolderTreeItem* parent, const std::u16string& name);
    void ClearRoots();
    void Unwatch(FolderTreeItem* item);
    void Forget(const FolderTreeItem* gone) const;
    static std::vector<std::u16string> VolumePaths();

    Items m_roots;
    FolderTreeItem* m_selected { nullptr };
    FolderTreeItem* m_computer { nullptr };
    std::vector<std::u16string> m_volumes;
    FolderWatch m_watch;
    Forgetting m_forgetting;
};

} // namespace viewer
