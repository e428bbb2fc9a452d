#pragma once

// Makes and owns the exporters of one kind; an exporter lives until its factory destroys it.

#include <memory>
#include <vector>

namespace viewer {

namespace slideshow {

class IZPEExport;

class IZPEExportFactory {
public:
    virtual ~IZPEExportFactory() = default;
    virtual const char16_t* GetName() = 0;
    virtual int GetId() = 0;
    virtual IZPEExport* Create() = 0;
    // 1 when this factory made the exporter (it is deleted); 0 and nothing done otherwise.
    virtual int Destroy(IZPEExport* exporter) = 0;
};

// The list keeping of every factory; `Make` gives a new exporter of the kind.
class CZPEExportFactoryBase : public IZPEExportFactory {
public:
    ~CZPEExportFactoryBase() override;
    IZPEExport* Create() final;
    int Destroy(IZPEExport* exporter) final;
    size_t LiveCount() const { return m_live.size(); }

protected:
    virtual std::unique_ptr<IZPEExport> Make() = 0;

private:
    std::vector<std::unique_ptr<IZPEExport>> m_live;
};

} // namespace slideshow

} // namespace viewer
