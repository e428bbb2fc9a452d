/*
 * Separates what a content asks for (copy, move, rename, delete) from how it is carried out. A
 * builder supplies one operator for files and one for folders, and the process-wide builder is set
 * and fetched through the two functions at the end. Operators take contents as plain pointers,
 * singly or as a vector for a whole selection, with the target as a folder path.
 */
#pragma once

// File operations behind the contents' rename, move, copy and delete.

#include "wintypes.h"

#include <vector>

namespace content {

class IZPContentBase;

class IZPFileOperator {
public:
    virtual BOOL Copy(IZPContentBase* content, LPCWSTR targetFolder) = 0;
    virtual BOOL CopyMany(const std::vector<IZPContentBase*>& contents, LPCWSTR targetFolder) = 0;
    virtual BOOL Move(IZPContentBase* content, LPCWSTR targetFolder) = 0;
    virtual BOOL MoveMany(const std::vector<IZPContentBase*>& contents, LPCWSTR targetFolder) = 0;
    virtual BOOL Rename(IZPContentBase* content, LPCWSTR newName) = 0;
    virtual BOOL Delete(IZPContentBase* content) = 0;
    virtual BOOL DeleteMany(const std::vector<IZPContentBase*>& contents) = 0;

protected:
    // Protected and not virtual: code holding only the interface cannot delete an operator, whose
    // lifetime belongs to whoever made it.
    ~IZPFileOperator() = default;
};

class IZPOperatorBuilder {
public:
    virtual IZPFileOperator* GetOperatorForFiles() = 0;
    virtual IZPFileOperator* GetOperatorForFolders() = 0;
    virtual ~IZPOperatorBuilder() = default;
};

// Every operation goes through SHFileOperationW with undo allowed (deletions to the trash).
class CZPShellFileOperator final : public IZPFileOperator {
public:
    BOOL Copy(IZPContentBase* content, LPCWSTR targetFolder) override;
    BOOL CopyMany(const std::vector<IZPContentBase*>& contents, LPCWSTR targetFolder) override;
    BOOL Move(IZPContentBase* content, LPCWSTR targetFolder) override;
    BOOL MoveMany(const std::vector<IZPContentBase*>& contents, LPCWSTR targetFolder) override;
    BOOL Rename(IZPContentBase* content, LPCWSTR newName) override;
    BOOL Delete(IZPContentBase* content) override;
    BOOL DeleteMany(const std::vector<IZPContentBase*>& contents) override;
};

class CZPShellOperatorBuilder final : public IZPOperatorBuilder {
public:
    // Points into the builder itself, so the operator is valid only while the builder lives and
    // must not be deleted. Files and folders share the one object.
    IZPFileOperator* GetOperatorForFiles() override { return &m_operator; }
    IZPFileOperator* GetOperatorForFolders() override { return &m_operator; }

private:
    CZPShellFileOperator m_operator;
};

void SetGlobalOperatorBuilder(IZPOperatorBuilder* builder);
IZPOperatorBuilder* GetGlobalOperatorBuilder();

} // namespace content
