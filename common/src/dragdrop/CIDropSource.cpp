/*
 * Answers OLE's questions during a drag: Escape cancels, the release of both the left and right
 * mouse buttons drops, and otherwise the drag goes on with the default cursors.
 */
#include "common/dragdrop/CIDropSource.h"

namespace common {

HRESULT CIDropSource::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
        *object = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CIDropSource::AddRef()
{
    return ++m_refs;
}

ULONG CIDropSource::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CIDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if (!(keyState & (MK_LBUTTON | MK_RBUTTON))) {
        // Escape is tested first, so a cancelled drag returns before this flag is touched.
        m_dropped = TRUE;
        return DRAGDROP_S_DROP;
    }
    return S_OK;
}

HRESULT CIDropSource::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

} // namespace common
