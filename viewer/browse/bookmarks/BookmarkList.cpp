/*
 * Keeps the folder bookmarks in order, with names and paths compared without regard to case. At
 * most kMaxShown are on show; further saved ones are set aside by Load and written back by ToSave,
 * so a long saved list is not cut short. Changes made here live in memory until the caller saves
 * what ToSave returns.
 */
#include "browse/bookmarks/BookmarkList.h"
#include "browse/panes/PaneHelpers.h"

#include "winstring.h"

namespace viewer {

namespace {

bool SameNoCase(const std::u16string& a, const std::u16string& b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::u16string Number(int n)
{
    std::u16string text;
    for (char c : std::to_string(n))
        text += static_cast<char16_t>(c);
    return text;
}

} // namespace

void BookmarkList::Load(const std::vector<BookmarkEntry>& saved)
{
    m_items.clear();
    m_keptAside.clear();
    // Entries without a name or a path are dropped for good, as ToSave will not return them.
    for (const BookmarkEntry& entry : saved) {
        if (entry.name.empty() || entry.path.empty())
            continue;
        if (m_items.size() < kMaxShown)
            m_items.push_back(entry);
        else
            m_keptAside.push_back(entry);
    }
}

std::vector<BookmarkEntry> BookmarkList::ToSave() const
{
    std::vector<BookmarkEntry> all = m_items;
    // An entry set aside may since have been bookmarked again among the shown ones; it is then
    // left out so the path is not saved twice.
    for (const BookmarkEntry& entry : m_keptAside)
        if (!HasPath(entry.path))
            all.push_back(entry);
    return all;
}

bool BookmarkList::HasPath(const std::u16string& path) const
{
    return IndexOfPath(path) >= 0;
}

int BookmarkList::IndexOfPath(const std::u16string& path) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (SameNoCase(m_items[i].path, path))
            return static_cast<int>(i);
    return -1;
}

int BookmarkList::IndexOfName(const std::u16string& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (SameNoCase(m_items[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// With "Trip" and "Trip (1)" taken, the result is "Trip (2)". After kMaxNameTries numbers the last
// candidate is returned even if it is taken.
std::u16string BookmarkList::UniqueName(const std::u16string& path) const
{
    const std::u16string trimmed = WithoutTrailingSeparators(path);
    const std::u16string name = trimmed.size() > 1 ? LastComponent(trimmed) : trimmed;
    std::u16string candidate = name;
    for (int n = 1; IndexOfName(candidate) >= 0 && n <= kMaxNameTries; ++n)
        candidate = name + u" (" + Number(n) + u")";
    return candidate;
}

int BookmarkList::InsertItem(const BookmarkEntry& entry, int index)
{
    if (m_items.size() >= kMaxShown)
        return -1;
    // An index that is negative or beyond the last entry means append.
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        m_items.push_back(entry);
        return static_cast<int>(m_items.size()) - 1;
    }
    m_items.insert(m_items.begin() + index, entry);
    return index;
}

int BookmarkList::AddBookmark(const std::u16string& path, int index, AddResult* result)
{
    if (HasPath(path)) {
        if (result)
            *result = kKnown;
        return -1;
    }
    const int at = InsertItem({ UniqueName(path), path }, index);
    if (result)
        *result = at < 0 ? kFull : kAdded;
    return at;
}

// The freed place is not filled from the entries set aside.
bool BookmarkList::RemoveAt(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_items.size())
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

// `to` is the gap to drop into, counted before the removal, so the gaps on either side of the
// entry change nothing. Moving 0 to 3 in A, B, C, D takes A out and inserts it at 2: B, C, A, D.
bool BookmarkList::MoveBookmark(int from, int to)
{
    if (from < 0 || to < 0 || to == from || to == from + 1 || static_cast<size_t>(from) >= m_items.size())
        return false;
    BookmarkEntry entry = std::move(m_items[static_cast<size_t>(from)]);
    m_items.erase(m_items.begin() + from);
    InsertItem(entry, from < to ? to - 1 : to);
    return true;
}

// `index` is checked once, so `confirm` must not remove entries. With "Trip" taken, agreeing tries
// "Trip (2)", then asks again if that is taken too.
bool BookmarkList::Rename(int index, std::u16string text, const std::function<bool(const std::u16string&)>& confirm)
{
    if (index < 0 || static_cast<size_t>(index) >= m_items.size() || text.empty())
        return false;
    for (;;) {
        const int found = IndexOfName(text);
        // The entry's own name counts as no change, even when only the case differs.
        if (found == index)
            return false;
        if (found < 0) {
            m_items[static_cast<size_t>(index)].name = text;
            return true;
        }
        if (!confirm || !confirm(text))
            return false;
        text += u" (2)";
    }
}

} // namespace viewer
