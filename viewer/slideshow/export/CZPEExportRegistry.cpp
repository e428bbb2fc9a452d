/*
 * Ties numeric ids and display names to the factories that make exporters. A save looks up an id
 * by name with FindExporter, gets an object from CreateExporter and gives it back through
 * DestroyExporter. The registry holds plain pointers to three file-level factory objects, and the
 * factories, not the registry or the caller, own what they make.
 */
#include "slideshow/export/CZPEExportRegistry.h"

#include "slideshow/export/CZPEExportAVIFile.h"
#include "slideshow/export/CZPEExportExeFile.h"
#include "slideshow/export/CZPEExportWMVFile.h"
#include "slideshow/export/IZPEExport.h"
#include "slideshow/export/IZPEExportFactory.h"

#include "winstring.h"

namespace viewer {

namespace slideshow {

namespace {

// Id has to equal what the Exporter's GetTypeId returns, since DestroyExporter finds the factory
// by that number.
template<typename Exporter, int Id>
class ExportFactory final : public CZPEExportFactoryBase {
public:
    explicit ExportFactory(const char16_t* name)
        : m_name(name)
    {
    }
    const char16_t* GetName() override { return m_name; }
    int GetId() override { return Id; }

protected:
    std::unique_ptr<IZPEExport> Make() override { return std::make_unique<Exporter>(); }

private:
    // Only the pointer is kept, so the name must outlive the factory; the string literals below
    // do.
    const char16_t* m_name;
};

using CZPEExeFileFactory = ExportFactory<CZPEExportExeFile, kExporterExe>;
using CZPEExportAVIFactory = ExportFactory<CZPEExportAVIFile, kExporterAvi>;
using CZPEExportWMVFactory = ExportFactory<CZPEExportWMVFile, kExporterWmv>;

// Alive for the whole run; at exit each deletes the exporters still listed.
CZPEExeFileFactory g_exeFactory { u"EXE File" };
CZPEExportAVIFactory g_aviFactory { u"AVI FILE" };
CZPEExportWMVFactory g_wmvFactory { u"WMV FILE" };

} // namespace

CZPEExportRegistry::CZPEExportRegistry()
    : m_factories { &g_exeFactory, &g_aviFactory, &g_wmvFactory }
{
}

CZPEExportRegistry& CZPEExportRegistry::GetInstance()
{
    static CZPEExportRegistry registry;
    return registry;
}

void CZPEExportRegistry::GetExporterList(std::vector<ExporterInfo>* out) const
{
    out->clear();
    for (IZPEExportFactory* f : m_factories)
        out->push_back({ f->GetName(), f->GetId() });
}

IZPEExport* CZPEExportRegistry::CreateExporter(int id) const
{
    for (IZPEExportFactory* f : m_factories) {
        if (f->GetId() == id)
            return f->Create();
    }
    return nullptr;
}

void CZPEExportRegistry::DestroyExporter(IZPEExport* exporter) const
{
    if (!exporter)
        return;
    // Read from the object itself, so the exporter must still be alive here; a pointer already
    // destroyed must not be passed again.
    const int id = exporter->GetTypeId();
    for (IZPEExportFactory* f : m_factories) {
        if (f->GetId() == id) {
            f->Destroy(exporter);
            return;
        }
    }
}

int CZPEExportRegistry::FindExporter(std::u16string_view name) const
{
    // A view need not end in a null character, which _wcsicmp relies on, hence the copy.
    const std::u16string wanted(name);
    for (IZPEExportFactory* f : m_factories) {
        if (_wcsicmp(f->GetName(), wanted.c_str()) == 0)
            return f->GetId();
    }
    return 0;
}

} // namespace slideshow

} // namespace viewer
