#pragma once

// A folder of the shell namespace: a content that holds other contents, filled by its loader.

#include "content/folders/CZPContentBase.h"
#include "content/folders/IZPContentLoader.h"
#include "common/sync/CZPCriticalSection.h"
#include "content/folders/ContentRefPtr.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace content {

class IZPContentLoader;

class CZPFolder : public CZPContentBase {
public:
    using Holder = ContentRefPtr<IZPContentBase>;

    // The keys of Sort and GetSortKey. Contents of one kind keep together whatever the key.
    static constexpr int32_t kSortNone = -1;
    static constexpr int32_t kSortByName = 0; // the shell's order of the names
    static constexpr int32_t kSortByType = 1; // type name, then name
    static constexpr int32_t kSortBySize = 2;
    static constexpr int32_t kSortByModified = 3;
    static constexpr int32_t kSortByCreated = 4;
    static constexpr int32_t kSortByDimensions = 5; // photos: larger first when ascending
    static bool IsSortKey(int32_t key) { return key >= kSortByName && key <= kSortByDimensions; }

    // A root folder made from a path.
    CZPFolder(int32_t& id, LPCITEMIDLIST absolute, LPCITEMIDLIST last, LPCWSTR parentPath, LPCWSTR name);
    // A child folder found by a loader.
    CZPFolder(int32_t& id, LPCITEMIDLIST absolute, LPCITEMIDLIST relative, CZPFolder* parent, LPCWSTR name);
    ~CZPFolder() override;

    IZPFileOperator* GetFileOperator() override;
    std::u16string GetParentPath() override;
    BOOL Rename(LPCWSTR newName, int32_t& useOperator) override;
    BOOL RefreshFileInfo(int32_t& notify) override;
    IZPFileTypeInfo* GetFileTypeInfo() override { return m_typeInfo.get(); }

    virtual BOOL Refresh(int32_t& removeMissing, int32_t& resort);
    virtual Holder ContentAt(size_t position);
    virtual Holder GetAt(int32_t index);
    virtual Holder FindById(int32_t id);
    virtual int32_t IndexOfName(LPCWSTR name);
    virtual int32_t GetCount();
    virtual int32_t GetCountOfKind(int32_t kind);
    virtual BOOL LoadKind(int32_t kind, int32_t maximum);
    virtual BOOL Load(int32_t& includeHidden);
    virtual void SetLoaded(int32_t loaded) { m_loaded = loaded; }
    virtual int32_t IsLoaded() { return m_loaded; }
    virtual void Sort(int32_t key, int32_t ascending);
    virtual int32_t GetSortKey() { return m_sortKey; }
    virtual int32_t IsSortAscending() { return m_sortAscending; }
    virtual BOOL Remove(size_t position, int32_t& deleteFile);
    virtual BOOL RemoveById(int32_t id, int32_t& deleteFile);
    virtual LPCWSTR GetPath() { return m_fullPath.c_str(); }
    virtual void ReleaseAll();
    virtual void Clear();
    virtual IZPContentBase* AddContent(IZPContentBase* content, int32_t& notify);
    virtual void ResetFields();
    virtual IZPFileTypeInfo* CreateFileTypeInfo();
    virtual IZPContentBase* FindByName(LPCWSTR name);

    BOOL GetDisplayName(LPWSTR buffer);
    Holder FindByNameRef(LPCWSTR name);
    BOOL RenameContent(int32_t id, LPCWSTR newName, int32_t& useOperator);
    bool ContainsPidl(LPCITEMIDLIST item);
    bool HasName();
    BOOL ChangePidl(LPCITEMIDLIST absolute);
    void SetVirtualFolder(int32_t isVirtual) { m_virtual = isVirtual; }
    int32_t IsVirtualFolder() const { return m_virtual; }
    LPCITEMIDLIST GetAbsolutePidl() const { return m_absolutePidl; }
    size_t EndPosition() const { return m_contents.size(); }

protected:
    // Archive folders: no absolute list, a loader of their own.
    struct NoShell { };
    CZPFolder(NoShell, int32_t& id, CZPFolder* parent, LPCWSTR name);
    CZPFolder(NoShell, int32_t& id, LPCITEMIDLIST relative, CZPFolder* parent, LPCWSTR name);
    virtual int32_t PhotoKind() const { return kKindPhoto; }
    virtual bool IsFolderKind(int32_t kind) const { return kind == kKindFolder; }
    // Whether a content of this kind counts in the folder's size: a folder's size is that of its
    // files, an archive's is its own.
    virtual bool AddsSizeOf(int32_t kind) const { return !IsFolderKind(kind); }
    // The order of two contents of one kind. Sort gives the order this gives, but reads the name,
    // size and time keys once per content: a subclass ordering those otherwise overrides Sort.
    virtual int CompareContents(IZPContentBase* a, IZPContentBase* b, int32_t key, IShellFolder* shell);
    // The part both shell constructors share, once the base knows the content.
    void AttachShellItem(LPCITEMIDLIST absolute);
    void ForgetAddedSizes();

    LPITEMIDLIST m_absolutePidl { nullptr };
    std::unique_ptr<IZPContentLoader> m_loader;
    std::u16string m_parentPath;
    std::u16string m_fullPath;
    int32_t m_loaded { 0 };
    // Each content's first reference is the folder's.
    std::vector<Holder> m_contents;
    // The size each content added, so that a removal after its size changed takes back
    // exactly that and the total cannot drift. A list: a removal already walks the contents,
    // and a load of many files adds without a node per file.
    std::vector<std::pair<const IZPContentBase*, int64_t>> m_addedSizes;
    int32_t m_sortKey { kSortNone };
    int32_t m_sortAscending { 1 };
    std::array<int32_t, kKindCount> m_kindCounts {};
    common::CZPCriticalSection m_lock;
    std::unique_ptr<CZPFileTypeInfo> m_typeInfo;
    int32_t m_virtual { 0 };
};

} // namespace content
