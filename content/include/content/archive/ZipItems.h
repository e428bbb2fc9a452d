#pragma once

// The item tree an archive reader builds from an archive's entry list.

#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace content {

enum ZipItemKind : int32_t {
    kZipItemRoot = 1,
    kZipItemFolder = 2,
    kZipItemFile = 3,
    kZipItemArchive = 4, // a file inside the archive that is itself an archive
};

// What a reader needs to find an entry again, and what the lists show of it.
struct CZPZIPEntryInfo {
    uint32_t compressedSize { 0 };
    uint32_t uncompressedSize { 0 };
    int32_t key { -1 }; // Ark reader: item index + 1; zip reader: central-directory position
    int32_t method { -1 }; // zip compression method
    std::u16string storedName;
    FILETIME modificationTime {};
};

class CZPZIPBaseItem {
public:
    virtual ~CZPZIPBaseItem();
    CZPZIPBaseItem(const CZPZIPBaseItem&) = delete;
    CZPZIPBaseItem& operator=(const CZPZIPBaseItem&) = delete;

    int32_t GetKind() const { return m_kind; }
    const std::u16string& Name() const { return m_name; }
    // FALSE when the text with its terminator does not fit `capacity` characters.
    BOOL GetName(LPWSTR buffer, int capacity) const;
    BOOL GetStoredName(LPWSTR buffer, int capacity) const;
    int32_t GetKey() const;
    void GetSizes(uint32_t& compressed, uint32_t& uncompressed) const;
    FILETIME GetFileTime() const;
    CZPZIPBaseItem* GetParent() const { return m_parent; }
    const CZPZIPEntryInfo* GetEntryInfo() const { return m_info.get(); }
    bool IsFolder() const { return m_kind == kZipItemRoot || m_kind == kZipItemFolder; }

protected:
    CZPZIPBaseItem(CZPZIPBaseItem* parent, std::u16string name, int32_t kind, std::unique_ptr<CZPZIPEntryInfo> info);

private:
    CZPZIPBaseItem* m_parent;
    std::u16string m_name;
    int32_t m_kind;
    std::unique_ptr<CZPZIPEntryInfo> m_info;
};

class CZPZIPFileItem final : public CZPZIPBaseItem {
public:
    CZPZIPFileItem(CZPZIPBaseItem* parent, std::u16string name, int32_t kind, std::unique_ptr<CZPZIPEntryInfo> info);
};

class CZPZIPFolderItem final : public CZPZIPBaseItem {
public:
    // The root: no parent, no entry information, named "\".
    CZPZIPFolderItem();
    CZPZIPFolderItem(CZPZIPBaseItem* parent, std::u16string name, std::unique_ptr<CZPZIPEntryInfo> info);
    ~CZPZIPFolderItem() override;

    // Appends the item; returns the first child of the same name, which is the new one only
    // when no earlier child has that name.
    CZPZIPBaseItem* AddChild(std::unique_ptr<CZPZIPBaseItem> item);
    // First child with exactly this name (case-sensitive), or null.
    CZPZIPBaseItem* FindChild(std::u16string_view name) const;
    // First folder child of this name, or null.
    CZPZIPFolderItem* FindChildFolder(std::u16string_view name) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CZPZIPBaseItem* GetChild(int index) const;
    void SortChildren();

private:
    std::vector<std::unique_ptr<CZPZIPBaseItem>> m_children;
};

// Folders first, then shorter names, then lstrcmpW.
bool CompareZipItems(const CZPZIPBaseItem& a, const CZPZIPBaseItem& b);

} // namespace content
