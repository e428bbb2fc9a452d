/*
 * Lets a test hand a fixed list of paths to drop code without a real drag. GetData packs the paths
 * into a memory block when asked, while reference counting does nothing, so the object lives
 * exactly as long as the scope that declares it.
 */
#pragma once

// A data object that offers a list of files as CF_HDROP, as a drag from a file manager does.

#include "objidl.h"
#include "userdropfiles.h"
#include "winuserclip.h"

#include <string>
#include <vector>

namespace viewer {

namespace browsetest {

class FileDropObject : public IDataObject {
public:
    explicit FileDropObject(std::vector<std::u16string> paths)
        : m_paths(std::move(paths))
    {
    }

    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        return S_OK;
    }
    // The count is fixed and Release deletes nothing, so the test must keep the object alive for
    // as long as a receiver may use the pointer.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        // QueryGetData looks at the format alone, so an empty list is first refused here.
        if (!format || format->cfFormat != CF_HDROP || m_paths.empty())
            return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = user::MakeDropFiles(m_paths);
        // With no release object set, the receiver owns the memory block and frees it, usually
        // through ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override { return format && format->cfFormat == CF_HDROP ? S_OK : S_FALSE; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::u16string> m_paths;
};

} // namespace browsetest

} // namespace viewer
