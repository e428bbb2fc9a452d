#pragma once

// A multi-page TIFF shown as a folder whose items are its pages, named "1", "2"… in page
// order whatever sort is asked for.

#include "content/folders/CZPFolder.h"

#include <string>

namespace suitelists {

class CTifPhotoContent : public content::CZPPhotoContent {
public:
    CTifPhotoContent(int32_t& id, content::CZPFolder* parent, LPCWSTR name, FILETIME lastWrite);
};

class CTifFolder : public content::CZPFolder {
public:
    // `path` is the TIFF file (a trailing separator is dropped).
    CTifFolder(content::CZPFolder* parent, LPCWSTR path, int pageCount, DWORD timeLow, DWORD timeHigh);

    BOOL Load(int32_t& includeHidden) override;
    void Sort(int32_t, int32_t) override { }

    int GetPageCount() const { return m_pageCount; }
    const std::u16string& GetTifPath() const { return m_tifPath; }

private:
    int m_pageCount;
    std::u16string m_tifPath;
    FILETIME m_lastWrite;
};

} // namespace suitelists
