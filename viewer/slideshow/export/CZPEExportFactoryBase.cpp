/*
 * Creates exporters through the derived factory's Make and owns them in m_live until Destroy, so
 * callers hold plain pointers they must not delete. It also gives export paths their file
 * extension.
 */
#include "slideshow/export/IZPEExport.h"
#include "slideshow/export/IZPEExportFactory.h"

#include <algorithm>

namespace viewer {

namespace slideshow {

CZPEExportFactoryBase::~CZPEExportFactoryBase() = default;

IZPEExport* CZPEExportFactoryBase::Create()
{
    std::unique_ptr<IZPEExport> exporter = Make();
    IZPEExport* raw = exporter.get();
    if (raw)
        m_live.push_back(std::move(exporter));
    return raw;
}

int CZPEExportFactoryBase::Destroy(IZPEExport* exporter)
{
    auto it = std::find_if(m_live.begin(), m_live.end(), [exporter](const auto& e) { return e.get() == exporter; });
    // An unknown or already destroyed pointer is only compared, never followed, and gives 0.
    if (it == m_live.end())
        return 0;
    m_live.erase(it);
    return 1;
}

void ReplaceExportExtension(std::u16string& path, std::u16string_view extension)
{
    const size_t nameStart = path.find_last_of(u"/\\");
    const size_t dot = path.rfind(u'.');
    // A dot that begins the name ("/dir/.hidden") or lies in a folder name is no extension.
    const size_t base = nameStart == std::u16string::npos ? 0 : nameStart + 1;
    // With ".avi", "/a.b/show.wmv" becomes "/a.b/show.avi", while "/a.b/show" keeps its folder dot
    // and is only extended.
    if (dot != std::u16string::npos && dot > base)
        path.erase(dot);
    path.append(extension);
}

} // namespace slideshow

} // namespace viewer
