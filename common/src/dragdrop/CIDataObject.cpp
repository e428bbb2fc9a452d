/*
 * Holds the data of a drag as two parallel lists, formats and media, and serves them through the
 * OLE data-object interface. SetData appends a pair, GetData looks for the first matching format
 * and hands out a copy of the medium at the same index, and the destructor releases the stored
 * media. EnumFormatEtc gives the caller a separate enumerator with its own copy of the format
 * records, so later SetData calls do not disturb a running enumeration.
 */
#include "common/dragdrop/CIDataObject.h"

#include <cstring>
#include <new>

namespace common {

namespace {

// Makes `to` an owner in its own right: handles are duplicated, file names are reallocated, and a
// stream or storage is shared through an extra reference, so its seek position is shared too. For
// an unlisted medium type only tymed is carried over. False means that a duplicate or an
// allocation failed.
bool CopyMedium(const FORMATETC& format, const STGMEDIUM& from, STGMEDIUM& to)
{
    to = STGMEDIUM {};
    to.tymed = from.tymed;
    switch (from.tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // The handles share one union, so hGlobal stands for the bitmap and metafile handles as
        // well; cfFormat tells OleDuplicateData which kind it is copying.
        to.hGlobal = OleDuplicateData(from.hGlobal, format.cfFormat, 0);
        // A null source handle is copied as null and does not count as a failure.
        if (from.hGlobal && !to.hGlobal)
            return false;
        break;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        to.pstm = from.pstm;
        if (to.pstm)
            to.pstm->AddRef();
        break;
    case TYMED_FILE:
        // The copy gets its own name, which ReleaseStgMedium frees.
        if (from.lpszFileName) {
            size_t n = 0;
            while (from.lpszFileName[n])
                ++n;
            to.lpszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
            if (!to.lpszFileName)
                return false;
            std::memcpy(to.lpszFileName, from.lpszFileName, (n + 1) * sizeof(WCHAR));
        }
        break;
    default: break;
    }
    // The copy owns what it holds, so it frees it itself; the stored medium keeps its own
    // release object.
    to.pUnkForRelease = nullptr;
    return true;
}

} // namespace

CIDataObject::CIDataObject(CIDropSource* source)
    : m_source(source)
{
}

CIDataObject::~CIDataObject()
{
    for (auto& medium : m_media)
        ReleaseStgMedium(medium.get());
}

HRESULT CIDataObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        // The pointer handed out is a new reference, which the caller has to release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CIDataObject::AddRef()
{
    return ++m_refs;
}

ULONG CIDataObject::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// tymed is a bit mask, so one shared bit is enough, while aspect and clipboard format must be
// equal. The first stored match wins, so an older entry goes before a newer one of the same
// format.
HRESULT CIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    medium->hGlobal = nullptr;
    for (size_t i = 0; i < m_formats.size(); ++i) {
        const FORMATETC& stored = *m_formats[i];
        if ((stored.tymed & format->tymed) && stored.dwAspect == format->dwAspect
            && stored.cfFormat == format->cfFormat)
            return CopyMedium(stored, *m_media[i], *medium) ? S_OK : E_OUTOFMEMORY;
    }
    return DV_E_FORMATETC;
}

HRESULT CIDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

// When nothing matches, the error comes from the last stored entry: DV_E_CLIPFORMAT if it shares a
// medium type with the request, otherwise DV_E_TYMED, which is also the answer for an empty list.
HRESULT CIDataObject::QueryGetData(FORMATETC* format)
{
    if (!format)
        return E_INVALIDARG;
    if (!(format->dwAspect & DVASPECT_CONTENT))
        return DV_E_DVASPECT;
    HRESULT result = DV_E_TYMED;
    for (const auto& stored : m_formats) {
        if (stored->tymed & format->tymed) {
            if (stored->cfFormat == format->cfFormat)
                return S_OK;
            result = DV_E_CLIPFORMAT;
        } else {
            result = DV_E_TYMED;
        }
    }
    return result;
}

HRESULT CIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    return out ? DATA_S_SAMEFORMATETC : E_INVALIDARG;
}

// With `release` set, the object takes over the medium itself on success; without it, a copy is
// stored and the caller keeps the original. On failure the caller still owns its medium in both
// cases.
HRESULT CIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (!format || !medium)
        return E_INVALIDARG;
    auto storedFormat = std::unique_ptr<FORMATETC>(new (std::nothrow) FORMATETC(*format));
    auto storedMedium = std::unique_ptr<STGMEDIUM>(new (std::nothrow) STGMEDIUM {});
    if (!storedFormat || !storedMedium)
        return E_OUTOFMEMORY;
    if (release)
        *storedMedium = *medium;
    else if (!CopyMedium(*format, *medium, *storedMedium))
        return E_OUTOFMEMORY;
    try {
        // Room is made in both lists before either grows, so the two push_back calls below cannot
        // throw and the indexes stay paired.
        m_formats.reserve(m_formats.size() + 1);
        m_media.reserve(m_media.size() + 1);
    } catch (const std::bad_alloc&) {
        // Only a copy made here is freed; a medium offered for takeover still belongs to the
        // caller.
        if (!release)
            ReleaseStgMedium(storedMedium.get());
        return E_OUTOFMEMORY;
    }
    m_formats.push_back(std::move(storedFormat));
    m_media.push_back(std::move(storedMedium));
    return S_OK;
}

HRESULT CIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    std::vector<FORMATETC*> formats;
    for (auto& f : m_formats)
        formats.push_back(f.get());
    auto* made = new (std::nothrow) CEnumFormatEtc(formats);
    if (!made)
        return E_OUTOFMEMORY;
    made->AddRef();
    *enumerator = made;
    return S_OK;
}

HRESULT CIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CIDataObject::DUnadvise(DWORD)
{
    return E_NOTIMPL;
}

HRESULT CIDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

CEnumFormatEtc::CEnumFormatEtc(const FORMATETC* formats, size_t count)
    : m_formats(formats, formats + count)
{
}

CEnumFormatEtc::CEnumFormatEtc(const std::vector<FORMATETC*>& formats)
{
    m_formats.reserve(formats.size());
    for (const FORMATETC* f : formats)
        m_formats.push_back(*f);
}

HRESULT CEnumFormatEtc::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumFORMATETC) {
        *object = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CEnumFormatEtc::AddRef()
{
    return ++m_refs;
}

ULONG CEnumFormatEtc::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// Returns S_OK only when the full count was delivered: with 3 formats left, a request for 5 copies
// 3 and returns S_FALSE. `fetched` may be null only for a count of 1, since a larger request could
// end short without the caller knowing by how much.
HRESULT CEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched)
{
    if (fetched)
        *fetched = 0;
    if (count == 0 || !formats || m_index >= m_formats.size() || (!fetched && count != 1))
        return S_FALSE;
    ULONG copied = 0;
    while (copied < count && m_index < m_formats.size())
        formats[copied++] = m_formats[m_index++];
    if (fetched)
        *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(ULONG count)
{
    // Next and Skip do not move the index past the size, so the subtraction cannot wrap. A skip
    // that is too long leaves the position as it was.
    if (m_formats.size() - m_index < count)
        return S_FALSE;
    m_index += count;
    return S_OK;
}

HRESULT CEnumFormatEtc::Reset()
{
    m_index = 0;
    return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** copy)
{
    if (!copy)
        return E_POINTER;
    auto* made = new (std::nothrow) CEnumFormatEtc(m_formats.data(), m_formats.size());
    if (!made) {
        *copy = nullptr;
        return E_OUTOFMEMORY;
    }
    // The clone starts at the same position and moves independently from then on.
    made->m_index = m_index;
    made->AddRef();
    *copy = made;
    return S_OK;
}

} // namespace common
