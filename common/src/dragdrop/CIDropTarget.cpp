/*
 * Receives OLE drag events for one window and decides which effect a drop would have. Events go to
 * the shell's image helper if there is one, then to the optional notify object, then to the window
 * as a message; a drop reaches the last two only if it is accepted. DragEnter records the first
 * registered format that the data offers, DragOver and Drop rely on that match, and DragLeave and
 * Drop clear it. ChooseEffect combines this state with the modifier keys and the offered effects.
 */
#include "common/dragdrop/CIDropTarget.h"

#include "common/dragdrop/DropVolume.h"

#include "shellapi.h"

#include <new>

namespace common {

namespace {

constexpr UINT kDragFileNameMax = 520;

} // namespace

CIDropTarget::CIDropTarget(HWND target)
    : m_target(target)
{
    void* helper = nullptr;
    if (SUCCEEDED(
            CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper, &helper)))
        m_helper = static_cast<IDropTargetHelper*>(helper);
}

CIDropTarget::~CIDropTarget()
{
    if (m_helper)
        m_helper->Release();
}

HRESULT CIDropTarget::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CIDropTarget::AddRef()
{
    return ++m_refs;
}

ULONG CIDropTarget::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// Returns 1 when the format was added and 0 when memory ran out, in which case the list and the
// match are unchanged.
int CIDropTarget::AddFormat(const FORMATETC& format)
{
    // The matched format points into the list; a drag in progress keeps its index.
    const ptrdiff_t matched = m_matched ? m_matched - m_formats.data() : -1;
    try {
        m_formats.push_back(format);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (matched >= 0)
        m_matched = &m_formats[size_t(matched)];
    return 1;
}

CIDropTarget* CIDropTarget::SetNotify(IDropTargetNotify* notify)
{
    m_notify = notify;
    return this;
}

// On entry `*effect` holds the effects on offer, on return the single one chosen or none.
// Ctrl+Shift asks for a link, Ctrl for a copy and Shift for a move; if the requested effect is not
// offered the answer is none, not another effect.
bool CIDropTarget::ChooseEffect(DWORD keyState, DWORD* effect) const
{
    const DWORD offered = *effect;
    DWORD chosen = DROPEFFECT_NONE;
    if (m_allowed) {
        const bool control = keyState & MK_CONTROL;
        const bool shift = keyState & MK_SHIFT;
        if (control || shift) {
            chosen = control && shift ? DROPEFFECT_LINK : control ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
            if (!(offered & chosen))
                chosen = DROPEFFECT_NONE;
        } else if ((offered & DROPEFFECT_COPY) && (offered & DROPEFFECT_MOVE)) {
            const std::u16string dragged(m_dragFileName.GetString(), m_dragFileName.GetLength());
            // Without a modifier key, a drop on the same volume moves. A different or unknown
            // volume gives a copy, which leaves the source in place.
            chosen = CompareVolumes(m_dropFolder, dragged) == VolumeMatch::Same ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        } else {
            // Copy and move are not both on offer here, so the first available effect in this
            // order is taken: an offer of move and link gives move.
            for (DWORD e : { DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK })
                if (offered & e) {
                    chosen = e;
                    break;
                }
        }
    }
    *effect = chosen;
    return chosen != DROPEFFECT_NONE;
}

// Reads only the first file, which stands for the whole drag when volumes are compared. The old
// name is cleared first, so a drag without files leaves it empty; CompareVolumes then answers
// Unknown and the default becomes a copy.
void CIDropTarget::ReadDragFileName(IDataObject* data)
{
    m_dragFileName.Empty();
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (data->GetData(&format, &medium) != S_OK)
        return;
    WCHAR name[kDragFileNameMax + 1] {};
    if (medium.tymed == TYMED_HGLOBAL && DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0, name, kDragFileNameMax))
        m_dragFileName = name;
    // The name has been copied by now, and the medium received from GetData has to be freed on
    // this side.
    ReleaseStgMedium(&medium);
}

HRESULT CIDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect)
{
    if (!data || !effect)
        return E_INVALIDARG;
    POINT at { pt.x, pt.y };
    if (m_helper)
        m_helper->DragEnter(m_target, data, &at, *effect);
    DropTargetEvent event { data, keyState, pt, effect };
    ReadDragFileName(data);
    if (m_notify)
        m_notify->OnDragEnter(&event);
    // SendMessageW returns only after the window has handled the message, so the event can live on
    // the stack.
    SendMessageW(m_target, WM_DROPTARGET_DRAGENTER, reinterpret_cast<WPARAM>(&event), 0);
    // Matching comes after the notify object and the window have seen the event, so a format they
    // add while handling it is still considered.
    m_matched = nullptr;
    m_allowed = false;
    for (FORMATETC& format : m_formats)
        if (data->QueryGetData(&format) == S_OK) {
            m_matched = &format;
            m_allowed = true;
            break;
        }
    ChooseEffect(keyState, effect);
    return S_OK;
}

HRESULT CIDropTarget::DragOver(DWORD keyState, POINTL pt, DWORD* effect)
{
    if (!effect)
        return E_INVALIDARG;
    POINT at { pt.x, pt.y };
    if (m_helper)
        m_helper->DragOver(&at, *effect);
    // OLE passes no data object to DragOver, so the event carries null for it.
    DropTargetEvent event { nullptr, keyState, pt, effect };
    if (m_notify)
        m_notify->OnDragOver(&event);
    SendMessageW(m_target, WM_DROPTARGET_DRAGOVER, reinterpret_cast<WPARAM>(&event), 0);
    // The handlers hold a pointer to `*effect`, so whatever they leave there is what counts as
    // offered now.
    ChooseEffect(keyState, effect);
    return S_OK;
}

HRESULT CIDropTarget::DragLeave()
{
    if (m_helper)
        m_helper->DragLeave();
    if (m_notify)
        m_notify->OnDragLeave();
    SendMessageW(m_target, WM_DROPTARGET_DRAGLEAVE, 0, 0);
    m_allowed = false;
    m_matched = nullptr;
    return S_OK;
}

HRESULT CIDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect)
{
    if (!data || !effect)
        return E_INVALIDARG;
    POINT at { pt.x, pt.y };
    if (m_helper)
        m_helper->Drop(data, &at, *effect);
    DWORD performed = DROPEFFECT_NONE;
    if (ChooseEffect(keyState, effect) && m_allowed && m_matched) {
        // The handlers write to a local copy, so only a value that passes the check below reaches
        // the source: a combination such as copy and move together is reported as none.
        DWORD chosen = *effect;
        DropTargetEvent event { data, keyState, pt, &chosen };
        if (m_notify)
            m_notify->OnDrop(&event);
        SendMessageW(m_target, WM_DROPTARGET_DROP, reinterpret_cast<WPARAM>(&event), 0);
        // The window writes what it did (none when it failed); the source learns exactly that.
        if (chosen == DROPEFFECT_COPY || chosen == DROPEFFECT_MOVE || chosen == DROPEFFECT_LINK)
            performed = chosen;
    }
    m_allowed = false;
    m_matched = nullptr;
    *effect = performed;
    return S_OK;
}

} // namespace common
