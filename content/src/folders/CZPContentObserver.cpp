/*
 * Keeps lists of handlers for folder and content events and calls them when a change is raised.
 * The hook methods append through Add, which returns the cookie that Unhook takes later. The raise
 * methods go through the template Raise, which copies the handler list under m_lock and calls the
 * copy with the lock released. Handlers run on the raising thread, one after another, in the order
 * they were hooked.
 */
#include "content/folders/CZPContentObserver.h"

#include "content/folders/CZPFolder.h"

#include <algorithm>

namespace content {

CZPContentObserver& CZPContentObserver::Instance()
{
    static CZPContentObserver instance;
    return instance;
}

template <typename H> CZPContentObserver::Cookie CZPContentObserver::Add(std::vector<Entry<H>>& list, H handler)
{
    // The lists share m_next, so it is read and advanced under the lock that guards them. One
    // cookie therefore stands for one handler across all events, and Unhook needs no event type.
    std::lock_guard lock(m_lock);
    list.push_back({ m_next, std::move(handler) });
    return m_next++;
}

template <typename H, typename... A> void CZPContentObserver::Raise(const std::vector<Entry<H>>& list, A&&... args)
{
    std::vector<Entry<H>> handlers;
    {
        // Calling from a copy lets a handler hook or unhook without waiting on m_lock. One that is
        // unhooked meanwhile may still get this event.
        std::lock_guard lock(m_lock);
        if (list.empty())
            return;
        handlers = list;
    }
    // The arguments go out as lvalues, not forwarded, so the first handler cannot move away what
    // the next one needs.
    for (const auto& entry : handlers)
        entry.handler(args...);
}

CZPContentObserver::Cookie CZPContentObserver::HookFolderLoaded(FolderLoaded handler)
{
    return Add(m_folderLoaded, std::move(handler));
}
CZPContentObserver::Cookie CZPContentObserver::HookContentAdded(ContentChanged handler)
{
    return Add(m_added, std::move(handler));
}
CZPContentObserver::Cookie CZPContentObserver::HookContentRemoved(ContentChanged handler)
{
    return Add(m_removed, std::move(handler));
}
CZPContentObserver::Cookie CZPContentObserver::HookContentRenamed(ContentRenamed handler)
{
    return Add(m_renamed, std::move(handler));
}
CZPContentObserver::Cookie CZPContentObserver::HookContentModified(ContentChanged handler)
{
    return Add(m_modified, std::move(handler));
}
CZPContentObserver::Cookie CZPContentObserver::HookThumbNailUpdated(ThumbnailUpdated handler)
{
    return Add(m_thumbnail, std::move(handler));
}

void CZPContentObserver::Unhook(Cookie cookie)
{
    std::lock_guard lock(m_lock);
    auto drop = [cookie](auto& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [cookie](const auto& e) { return e.cookie == cookie; }),
            list.end());
    };
    drop(m_folderLoaded);
    drop(m_added);
    drop(m_removed);
    drop(m_renamed);
    drop(m_modified);
    drop(m_thumbnail);
}

void CZPContentObserver::RaiseFolderLoaded(CZPFolder* folder)
{
    Raise(m_folderLoaded, FolderRef(folder));
}
void CZPContentObserver::RaiseContentAdded(CZPFolder* folder, IZPContentBase* content)
{
    Raise(m_added, FolderRef(folder), ContentRef(content));
}
void CZPContentObserver::RaiseContentRemoved(CZPFolder* folder, IZPContentBase* content)
{
    Raise(m_removed, FolderRef(folder), ContentRef(content));
}
void CZPContentObserver::RaiseContentRenamed(CZPFolder* folder, IZPContentBase* content, LPCWSTR oldName)
{
    // oldName goes on as a bare pointer. RenameContent backs it with a local string, so it is good
    // only until the raise returns.
    Raise(m_renamed, FolderRef(folder), ContentRef(content), oldName);
}
void CZPContentObserver::RaiseContentModified(CZPFolder* folder, IZPContentBase* content)
{
    Raise(m_modified, FolderRef(folder), ContentRef(content));
}
void CZPContentObserver::RaiseThumbNailUpdated(CZPFolder* folder, IZPContentBase* content, int32_t large)
{
    Raise(m_thumbnail, FolderRef(folder), ContentRef(content), large);
}

} // namespace content
