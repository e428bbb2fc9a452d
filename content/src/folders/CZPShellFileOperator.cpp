/*
 * Copies, moves, renames and deletes contents through the shell's file operation, and holds the
 * process-wide pointer to the operator builder. The methods turn contents into full paths, pack
 * them as null-separated lists and pass them to Run, which reports success as TRUE. Single copies
 * and moves name the target file itself, while the variants for many contents name just the folder
 * that takes them all.
 */
#include "content/folders/IZPContentBase.h"
#include "content/folders/IZPFileOperator.h"

#include "shellfileop.h"
#include "winstring.h"

#include <atomic>
#include <string>

namespace content {

namespace {

// Not owned here: ContentManager sets it to a builder of its own and clears it before that builder
// is destroyed.
std::atomic<IZPOperatorBuilder*> g_builder { nullptr };

std::u16string FullPath(IZPContentBase* content)
{
    WCHAR buffer[MAX_PATH];
    int32_t capacity = MAX_PATH;
    content->GetFullPath(buffer, capacity);
    return buffer;
}

// A list of names each ended by a null, the list by one more.
std::u16string NameList(const std::vector<std::u16string>& names)
{
    // The names "a" and "bc" become a, null, b, c, null, null. An empty list of names yields a
    // single null.
    std::u16string list;
    for (const auto& name : names) {
        list += name;
        list += u'\0';
    }
    list += u'\0';
    return list;
}

// Both strings must come from NameList, because the shell reads on until it meets two nulls in a
// row. With undo allowed, deleted files go to the recycle bin where that is possible.
BOOL Run(UINT function, const std::u16string& from, const std::u16string* to)
{
    SHFILEOPSTRUCTW op {};
    op.wFunc = function;
    op.pFrom = from.c_str();
    op.pTo = to ? to->c_str() : nullptr;
    op.fFlags = FOF_ALLOWUNDO;
    return SHFileOperationW(&op) == 0;
}

// Adds a separator only where the folder does not end in one: "C:\a" and "C:\a\" both give
// "C:\a\x" for the name "x".
std::u16string Join(std::u16string folder, LPCWSTR name)
{
    if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/'))
        folder += u'\\';
    return folder + name;
}

// A null target means the operation has no destination, as for deleting.
BOOL Many(UINT function, const std::vector<IZPContentBase*>& contents, LPCWSTR target)
{
    std::vector<std::u16string> names;
    for (auto* content : contents)
        names.push_back(FullPath(content));
    if (!target)
        return Run(function, NameList(names), nullptr);
    const std::u16string to = NameList({ target });
    return Run(function, NameList(names), &to);
}

} // namespace

BOOL CZPShellFileOperator::Copy(IZPContentBase* content, LPCWSTR targetFolder)
{
    const std::u16string to = NameList({ Join(targetFolder, content->GetName()) });
    return Run(FO_COPY, NameList({ FullPath(content) }), &to);
}

BOOL CZPShellFileOperator::CopyMany(const std::vector<IZPContentBase*>& contents, LPCWSTR targetFolder)
{
    return Many(FO_COPY, contents, targetFolder);
}

BOOL CZPShellFileOperator::Move(IZPContentBase* content, LPCWSTR targetFolder)
{
    const std::u16string to = NameList({ Join(targetFolder, content->GetName()) });
    return Run(FO_MOVE, NameList({ FullPath(content) }), &to);
}

BOOL CZPShellFileOperator::MoveMany(const std::vector<IZPContentBase*>& contents, LPCWSTR targetFolder)
{
    return Many(FO_MOVE, contents, targetFolder);
}

BOOL CZPShellFileOperator::Rename(IZPContentBase* content, LPCWSTR newName)
{
    // Names differing in case only are different files here, so only the same name is a no-op.
    if (std::u16string_view(content->GetName()) == std::u16string_view(newName))
        return TRUE;
    // The new name is joined to the parent's path, since the shell expects a full path for the
    // target of a rename too.
    const std::u16string to = NameList({ Join(content->GetParentPath(), newName) });
    return Run(FO_RENAME, NameList({ FullPath(content) }), &to);
}

BOOL CZPShellFileOperator::Delete(IZPContentBase* content)
{
    return Run(FO_DELETE, NameList({ FullPath(content) }), nullptr);
}

BOOL CZPShellFileOperator::DeleteMany(const std::vector<IZPContentBase*>& contents)
{
    return Many(FO_DELETE, contents, nullptr);
}

void SetGlobalOperatorBuilder(IZPOperatorBuilder* builder)
{
    g_builder = builder;
}
IZPOperatorBuilder* GetGlobalOperatorBuilder()
{
    return g_builder;
}

} // namespace content
