#pragma once

// The bookmarks as the list keeps them: at most six shown, names and paths unique without
// regard to case. Bookmarks saved beyond the six are kept aside and written back after the
// shown ones, so a save never loses them.

#include <functional>
#include <string>
#include <vector>

namespace viewer {

struct BookmarkEntry {
    std::u16string name;
    std::u16string path;
};

class BookmarkList {
public:
    static constexpr size_t kMaxShown = 6;
    static constexpr int kMaxNameTries = 10000;

    enum AddResult : int { kAdded = 0, kFull = 1, kKnown = 2 };

    // Takes the saved list: the first six are shown, the rest kept aside.
    void Load(const std::vector<BookmarkEntry>& saved);
    // What goes back to the settings: the shown bookmarks in order, then those kept aside.
    std::vector<BookmarkEntry> ToSave() const;

    const std::vector<BookmarkEntry>& Items() const { return m_items; }
    size_t GetCount() const { return m_items.size(); }
    bool HasPath(const std::u16string& path) const;
    int IndexOfName(const std::u16string& name) const;
    int IndexOfPath(const std::u16string& path) const;

    // The folder's last component, made unique with " (n)" from 1 up.
    std::u16string UniqueName(const std::u16string& path) const;
    // Adds a folder before `index` (appends when negative or past the end). The index of the
    // new bookmark, or -1 with `result` kFull or kKnown.
    int AddBookmark(const std::u16string& path, int index, AddResult* result = nullptr);
    // Appends or inserts without checks; -1 when the list is full.
    int InsertItem(const BookmarkEntry& entry, int index);
    bool RemoveAt(int index);
    // Moves a bookmark so that it lands before the row `to` (the count: at the end). False
    // when nothing changes (onto itself or just below itself).
    bool MoveBookmark(int from, int to);

    // Renames bookmark `index`. A name in use by another bookmark asks `confirm` (Yes adds
    // " (2)" and tries again, anything else keeps the old name). True when the name changed.
    bool Rename(int index, std::u16string text, const std::function<bool(const std::u16string&)>& confirm);

private:
    std::vector<BookmarkEntry> m_items;
    std::vector<BookmarkEntry> m_keptAside;
};

} // namespace viewer
