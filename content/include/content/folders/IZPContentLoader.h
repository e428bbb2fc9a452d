#pragma once

// Enumerates what a folder holds and turns each item into a new content (count 1, the
// caller's).

#include "fileapi.h"
#include "shlobj.h"
#include "win32/ComPtr.h"
#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IShellFolder;
class IEnumIDList;
namespace content {

class CZPFolder;
class IZPContentBase;
class HelperThreads;

class IZPContentLoader {
public:
    virtual ~IZPContentLoader() = default;
    virtual BOOL Begin(CZPFolder* folder, int32_t filesOnly, int32_t includeHidden) = 0;
    virtual IZPContentBase* Next(int32_t skipFolders) = 0;
    // Contents found again are taken out of `existing`; what is left no longer exists.
    virtual IZPContentBase* NextNotIn(std::vector<IZPContentBase*>& existing) = 0;
    virtual void End() = 0;
};

// Items are taken from the shell in batches whose names and attributes are read on several
// threads once a batch is large: a big folder costs one disk lookup per item, and those are
// what a listing waits for. Contents are still made one by one, in the shell's order.
class CZPShellContentLoader final : public IZPContentLoader {
public:
    CZPShellContentLoader();
    ~CZPShellContentLoader() override;
    BOOL Begin(CZPFolder* folder, int32_t filesOnly, int32_t includeHidden) override;
    IZPContentBase* Next(int32_t skipFolders) override;
    IZPContentBase* NextNotIn(std::vector<IZPContentBase*>& existing) override;
    void End() override;

private:
    // One item of a batch, with what was read of it.
    struct Listed {
        LPITEMIDLIST item { nullptr }; // owned until the item is taken
        std::u16string name;
        bool named { false };
        bool read { false };
        WIN32_FILE_ATTRIBUTE_DATA data {};
    };

    IZPContentBase* MakeFile(LPCITEMIDLIST item, LPCWSTR name, const WIN32_FILE_ATTRIBUTE_DATA* known = nullptr);
    IZPContentBase* MakeContent(const Listed& listed, int32_t skipFolders);
    // Attributes, times and size of a listed item; false when it cannot be read.
    bool ReadAttributes(LPCITEMIDLIST item, LPCWSTR name, WIN32_FILE_ATTRIBUTE_DATA& data) const;
    void ReadListed(Listed& listed) const;
    // The next item of the listing, null at its end; the caller owns it.
    LPITEMIDLIST TakeItem();
    // Takes the next batch of items from the shell and reads them; false at the end.
    bool FillBatch();
    void DropBatch();

    CZPFolder* m_folder { nullptr };
    ComPtr<IShellFolder> m_shell;
    ComPtr<IEnumIDList> m_enum;
    std::vector<Listed> m_batch;
    size_t m_taken { 0 };
    size_t m_batchSize { 0 };
    std::unique_ptr<HelperThreads> m_helpers; // for large batches, until the listing ends
};

} // namespace content
