/*
 * Lets a window take files dropped on it and opens one in the page. DragEnter reads the dragged
 * paths and keeps its verdict in m_accepted, which DragOver repeats; Drop reads the paths afresh
 * and tries them in order through OpenPath. Register and Revoke must be paired, since the first
 * leaves OLE initialised on the calling thread until the second runs.
 */
#include "imageview/page/CZPVPageImageViewDropTarget.h"

#include "content/folders/CSupportFileFormat.h"
#include "imageview/page/CZPVImagePageView.h"
#include "ole2.h"
#include "shellapi.h"

namespace viewer {

using namespace content;

namespace {
// In UTF-16 units, without the closing null for which DroppedPaths adds one.
constexpr UINT kMaxDroppedPath = 520;
}

bool CZPVPageImageViewDropTarget::Register(HWND window)
{
    OleInitialize(nullptr);
    m_window = window;
    // On failure OLE is released again and m_window stays null, so a later Revoke does nothing.
    if (RegisterDragDrop(window, this) == S_OK)
        return true;
    OleUninitialize();
    m_window = nullptr;
    return false;
}

void CZPVPageImageViewDropTarget::Revoke()
{
    if (!m_window)
        return;
    RevokeDragDrop(m_window);
    OleUninitialize();
    m_window = nullptr;
}

HRESULT CZPVPageImageViewDropTarget::QueryInterface(REFIID iid, void** object)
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

ULONG CZPVPageImageViewDropTarget::Release()
{
    // The count starts at 1 for the creator, so the object deletes itself once that reference and
    // those taken by OLE are given back.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// Sets *read once the drop data was obtained, even if it held no names; this lets Drop tell an
// unreadable object from a list.
std::vector<std::u16string> CZPVPageImageViewDropTarget::DroppedPaths(IDataObject* data, bool* read)
{
    *read = false;
    std::vector<std::u16string> paths;
    if (!data)
        return paths;
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (data->GetData(&format, &medium) != S_OK)
        return paths;
    auto drop = static_cast<HDROP>(medium.hGlobal);
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        WCHAR name[kMaxDroppedPath + 1] {};
        if (DragQueryFileW(drop, i, name, kMaxDroppedPath + 1) > 0)
            paths.emplace_back(name);
    }
    // Frees the handle behind drop, so the names must be copied before this.
    ReleaseStgMedium(&medium);
    *read = true;
    return paths;
}

namespace {

bool IsOpenable(const std::u16string& path)
{
    CSupportFileFormat& formats = GetSupportFileFormat();
    return formats.IsSupportedImage(path.c_str()) || formats.IsArchiveFile(path.c_str(), FALSE);
}

} // namespace

std::u16string CZPVPageImageViewDropTarget::FirstOpenable(const std::vector<std::u16string>& paths)
{
    for (const auto& path : paths) {
        if (IsOpenable(path))
            return path;
    }
    return {};
}

HRESULT CZPVPageImageViewDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect)
{
    bool read = false;
    m_accepted = !FirstOpenable(DroppedPaths(data, &read)).empty();
    if (effect)
        *effect = m_accepted ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    return m_accepted ? S_OK : E_INVALIDARG;
}

HRESULT CZPVPageImageViewDropTarget::DragOver(DWORD, POINTL, DWORD* effect)
{
    // OLE passes no data object here, hence the stored verdict.
    if (effect)
        *effect = m_accepted ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    return m_accepted ? S_OK : E_INVALIDARG;
}

HRESULT CZPVPageImageViewDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect)
{
    bool read = false;
    // The dropped paths in order until one opens: a damaged photo or a wrong archive password
    // leaves the next one its turn.
    bool opened = false;
    for (const auto& path : DroppedPaths(data, &read)) {
        if (!m_page || opened)
            break;
        if (IsOpenable(path))
            opened = m_page->OpenPath(path);
    }
    if (effect)
        *effect = opened ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    return read && opened ? S_OK : E_INVALIDARG;
}

} // namespace viewer
