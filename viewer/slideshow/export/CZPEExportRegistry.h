#pragma once

// The process-wide list of exporters: EXE, AVI and WMV, in that order. UI thread only.

#include <string>
#include <vector>

namespace viewer {

namespace slideshow {

class IZPEExport;
class IZPEExportFactory;

constexpr int kExporterExe = 1;
constexpr int kExporterAvi = 2;
constexpr int kExporterWmv = 4;

struct ExporterInfo {
    std::u16string name;
    int id { 0 };
};

class CZPEExportRegistry {
public:
    static CZPEExportRegistry& GetInstance();

    void GetExporterList(std::vector<ExporterInfo>* out) const;
    // Null for an id no factory has.
    IZPEExport* CreateExporter(int id) const;
    // Hands the exporter back to the factory of its type id; null or unknown does nothing.
    void DestroyExporter(IZPEExport* exporter) const;
    // The id of the exporter named so (case ignored); 0 when none is.
    int FindExporter(std::u16string_view name) const;

private:
    CZPEExportRegistry();
    std::vector<IZPEExportFactory*> m_factories;
};

} // namespace slideshow

} // namespace viewer
