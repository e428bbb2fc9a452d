#pragma once

// The data object of a drag started by the programs (and its format enumerator): formats
// and media set by the caller, handed out as copies.

#include "ole2.h"

#include <memory>
#include <vector>

namespace common {

class CIDropSource;

class CIDataObject : public IDataObject {
public:
    explicit CIDataObject(CIDropSource* source);
    ~CIDataObject() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    // With `release` the medium is taken over as it is; otherwise it is copied.
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) override;

private:
    CIDropSource* m_source; // not counted
    ULONG m_refs { 0 };
    std::vector<std::unique_ptr<FORMATETC>> m_formats;
    std::vector<std::unique_ptr<STGMEDIUM>> m_media; // m_media[i] belongs to m_formats[i]
};

class CEnumFormatEtc : public IEnumFORMATETC {
public:
    CEnumFormatEtc(const FORMATETC* formats, size_t count);
    explicit CEnumFormatEtc(const std::vector<FORMATETC*>& formats);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** copy) override;

private:
    ULONG m_refs { 0 };
    std::vector<FORMATETC> m_formats;
    size_t m_index { 0 };
};

} // namespace common
