#pragma once

// An archive, or a folder inside one, shown as a folder of its entries.

#include "content/folders/CZPFolder.h"

namespace content {

class CZPZipFolder final : public CZPFolder {
public:
    CZPZipFolder(int32_t& id, LPCITEMIDLIST relative, CZPFolder* parent, LPCWSTR parentPath, LPCWSTR name,
        CZPZIPBaseItem* entry, int32_t createFlag);

    BOOL RefreshFileInfo(int32_t& notify) override;
    void Sort(int32_t key, int32_t ascending) override;
    IZPFileTypeInfo* CreateFileTypeInfo() override;
    int32_t GetCreateFlag() const { return m_createFlag; }

protected:
    int32_t PhotoKind() const override { return kKindArchivePhoto; }
    bool IsFolderKind(int32_t kind) const override { return kind == kKindArchive; }
    bool AddsSizeOf(int32_t kind) const override { return !m_ownSize && !IsFolderKind(kind); }
    int CompareContents(IZPContentBase* a, IZPContentBase* b, int32_t key, IShellFolder* shell) override;

private:
    int32_t m_createFlag;
    // The archive file (or an archive entry) has a size of its own; a folder inside an
    // archive has only its entries'.
    bool m_ownSize { false };
};

// A file inside an archive; its time and size come from the entry.
class CZPZipFileContent : public CZPFileContent {
public:
    CZPZipFileContent(int32_t& id, CZPFolder* parent, LPCWSTR name, CZPZIPBaseItem* entry);
    BOOL RefreshFileInfo(int32_t& notify) override;
    void SetShellIcon(LPCITEMIDLIST item, LPCWSTR name) override;
};

class CZPZipPhotoContent final : public CZPZipFileContent {
public:
    CZPZipPhotoContent(int32_t& id, CZPFolder* parent, LPCWSTR name, CZPZIPBaseItem* entry);
    void SetImageInfo(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t value)
    {
        m_imageWidth = width;
        m_imageHeight = height;
        m_bitsPerPixel = bitsPerPixel;
        m_imageValue = value;
    }
    int32_t GetImageWidth() const { return m_imageWidth; }
    int32_t GetImageHeight() const { return m_imageHeight; }
    int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    int32_t GetImageValue() const { return m_imageValue; }

private:
    int32_t m_imageWidth { -1 };
    int32_t m_imageHeight { -1 };
    int32_t m_bitsPerPixel { -1 };
    int32_t m_imageValue { 1 };
};

class CZPZipContentLoader final : public IZPContentLoader {
public:
    explicit CZPZipContentLoader(CZPZIPBaseItem* entry)
        : m_entry(entry)
    {
    }
    BOOL Begin(CZPFolder* folder, int32_t descend, int32_t includeHidden) override;
    IZPContentBase* Next(int32_t skipFolders) override;
    IZPContentBase* NextNotIn(std::vector<IZPContentBase*>& existing) override;
    void End() override;

private:
    CZPFolder* m_folder { nullptr };
    std::vector<std::u16string> m_names;
    CZPZIPBaseItem* m_entry;
};

} // namespace content
