/*
 * Measures, copies, joins, cuts and compares item ID lists: packed runs of items that each begin
 * with a 16-bit byte count, closed by a count of zero. The walks stop at that zero count, so a
 * list must have one. The functions in the shell namespace turn names into items and items back
 * into names and paths, with each name held as UTF-16 right after its count.
 */
#include "shlobj.h"

#include "fileapi.h"
#include "winutf.h"

#include <cstring>

namespace {

const SHITEMID* NextItem(const SHITEMID* item)
{
    // cb counts the whole item, its own two bytes included, so adding it lands on the next item.
    return reinterpret_cast<const SHITEMID*>(reinterpret_cast<const BYTE*>(item) + item->cb);
}

} // namespace

UINT ILGetSize(LPCITEMIDLIST list)
{
    if (!list)
        return 0;
    // Starts with the closing zero count: items of 6 and 10 bytes make a list of 18.
    UINT size = sizeof(USHORT);
    for (const SHITEMID* item = &list->mkid; item->cb; item = NextItem(item))
        size += item->cb;
    return size;
}

LPITEMIDLIST ILClone(LPCITEMIDLIST list)
{
    if (!list)
        return nullptr;
    const UINT size = ILGetSize(list);
    auto* copy = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(size));
    if (copy)
        std::memcpy(copy, list, size);
    return copy;
}

LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    // The first list gives up its closing count so that the second one's items follow directly.
    // Lists of 8 and 12 bytes join to 6 + 12 = 18. Two null lists give a valid empty list of two
    // bytes.
    const UINT head = first ? ILGetSize(first) - sizeof(USHORT) : 0;
    const UINT tail = second ? ILGetSize(second) : sizeof(USHORT);
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(head + tail));
    if (!bytes)
        return nullptr;
    if (head)
        std::memcpy(bytes, first, head);
    if (second)
        std::memcpy(bytes + head, second, tail);
    else
        std::memset(bytes + head, 0, tail);
    return reinterpret_cast<LPITEMIDLIST>(bytes);
}

LPITEMIDLIST ILFindLastID(LPCITEMIDLIST list)
{
    if (!list)
        return nullptr;
    // The result points into the caller's list and must not be freed by itself. For an empty list
    // it is the closing count.
    const SHITEMID* last = &list->mkid;
    for (const SHITEMID* item = &list->mkid; item->cb; item = NextItem(item))
        last = item;
    return reinterpret_cast<LPITEMIDLIST>(const_cast<SHITEMID*>(last));
}

BOOL ILRemoveLastID(LPITEMIDLIST list)
{
    if (!list || list->mkid.cb == 0)
        return FALSE;
    // The last item's count becomes the new end of the list. The allocation keeps its size.
    ILFindLastID(list)->mkid.cb = 0;
    return TRUE;
}

BOOL ILIsEqual(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    if (!first || !second)
        return first == second;
    // Two lists of one path are one item, however the first item was chosen.
    const std::string a = shell::PathOfIdList(first);
    const std::string b = shell::PathOfIdList(second);
    if (!a.empty() && !b.empty())
        return a == b;
    // Without a path on both sides, the lists must match byte for byte.
    const UINT size = ILGetSize(first);
    return size == ILGetSize(second) && std::memcmp(first, second, size) == 0;
}

void ILFree(LPITEMIDLIST list)
{
    CoTaskMemFree(list);
}

namespace shell {

std::vector<BYTE> MakeItemId(std::u16string_view name)
{
    const size_t bytes = sizeof(USHORT) + name.size() * sizeof(char16_t);
    // The count has 16 bits: 32766 characters need 65534 bytes and fit, 32767 need 65536 and are
    // refused with an empty vector.
    if (bytes > 0xFFFF)
        return {};
    // This is one bare item; a closing zero count has to be added before it can serve as a list.
    std::vector<BYTE> item(bytes);
    const auto cb = static_cast<USHORT>(bytes);
    std::memcpy(item.data(), &cb, sizeof cb);
    std::memcpy(item.data() + sizeof cb, name.data(), name.size() * sizeof(char16_t));
    return item;
}

std::u16string ItemIdName(LPCITEMIDLIST item)
{
    if (!item || item->mkid.cb < sizeof(USHORT))
        return {};
    std::u16string name((item->mkid.cb - sizeof(USHORT)) / sizeof(char16_t), u'\0');
    std::memcpy(name.data(), item->mkid.abID, name.size() * sizeof(char16_t));
    return name;
}

std::string PathOfIdList(LPCITEMIDLIST list)
{
    if (!list || list->mkid.cb == 0)
        return {};
    std::string path = win32::NativePath(ItemIdName(list));
    // The first item carries an absolute path, and each later one adds a single name to it.
    if (path.empty() || path.front() != '/')
        return {};
    for (const SHITEMID* item = NextItem(&list->mkid); item->cb; item = NextItem(item)) {
        const std::string name = win32::NativePath(ItemIdName(reinterpret_cast<LPCITEMIDLIST>(item)));
        // A name that could climb out of its parent or span several levels makes the whole list
        // count as having no path.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return {};
        if (path.back() != '/')
            path += '/';
        path += name;
    }
    return path;
}

} // namespace shell
