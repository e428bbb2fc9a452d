#pragma once

// Enumerates what a folder holds and turns each item into a new content (count 1, the
// caller's).

#include "fileapi.h"
#include "shlobj.h"
#include "win32/ComPtr.h"
#include "wintypes.h"

#include <cstdint>
#include <vector>

class CZPFolder;
class IZPContentBase;
class IShellFolder;
class IEnumIDList;

class IZPContentLoader {
public:
    virtual ~IZPContentLoader() = default;
    virtual BOOL Begin(CZPFolder* folder, int32_t filesOnly, int32_t includeHidden) = 0;
    virtual IZPContentBase* Next(int32_t skipFolders) = 0;
    // Contents found again are taken out of `existing`; what is left no longer exists.
    virtual IZPContentBase* NextNotIn(std::vector<IZPContentBase*>& existing) = 0;
    virtual void End() = 0;
};

class CZPShellContentLoader final : public IZPContentLoader {
public:
    ~CZPShellContentLoader() override { End(); }
    BOOL Begin(CZPFolder* folder, int32_t filesOnly, int32_t includeHidden) override;
    IZPContentBase* Next(int32_t skipFolders) override;
    IZPContentBase* NextNotIn(std::vector<IZPContentBase*>& existing) override;
    void End() override;

private:
    IZPContentBase* MakeFile(LPCITEMIDLIST item, LPCWSTR name, const WIN32_FILE_ATTRIBUTE_DATA* known = nullptr);
    // Attributes, times and size of a listed item; false when it cannot be read.
    bool ReadAttributes(LPCITEMIDLIST item, LPCWSTR name, WIN32_FILE_ATTRIBUTE_DATA& data) const;

    CZPFolder* m_folder { nullptr };
    ComPtr<IShellFolder> m_shell;
    ComPtr<IEnumIDList> m_enum;
};
