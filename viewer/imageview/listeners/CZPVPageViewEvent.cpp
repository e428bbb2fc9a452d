/*
 * Keeps a page view in step with changes to the folder it shows. Hook registers two callbacks with
 * the shared content observer and stores their cookies, and Unhook hands the cookies back; the
 * callbacks capture this, so they must be unhooked before the object goes. Both handlers first
 * compare the folder with the page's first folder, then compare file paths with the main layer
 * and, in mode 1, the second layer.
 */
#include "imageview/listeners/CZPVPageViewEvent.h"

#include "suitelists/CZPCacheManager.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVPageView.h"
#include "suitelists/ContentPath.h"

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

void CZPVPageViewEvent::Hook()
{
    // Stored cookies mean the callbacks are already registered, so a repeated Hook does not make
    // each event arrive twice.
    if (!m_cookies.empty())
        return;
    auto& observer = CZPContentObserver::Instance();
    m_cookies.push_back(observer.HookContentRemoved(
        [this](const FolderRef& folder, const ContentRef& content) { OnContentRemoved(folder.Get(), content.Get()); }));
    m_cookies.push_back(
        observer.HookContentRenamed([this](const FolderRef& folder, const ContentRef& content, LPCWSTR oldName) {
            OnContentRenamed(folder.Get(), content.Get(), oldName);
        }));
}

void CZPVPageViewEvent::Unhook()
{
    for (auto cookie : m_cookies)
        CZPContentObserver::Instance().Unhook(cookie);
    m_cookies.clear();
}

void CZPVPageViewEvent::OnContentRemoved(CZPFolder* folder, IZPContentBase* content)
{
    // This runs ahead of the folder check, so a removal in another folder clears the bitmaps too.
    if (CZPCacheManager* loader = m_page->GetLoaderOf(0))
        loader->ClearBitmaps();
    if (!folder || !content || folder != m_page->GetFirstFolder())
        return;
    // Photos in an archive are counted under their own kind, so the test for an emptied folder
    // must ask with the kind that fits this folder.
    const int kind = folder->GetKind() == kKindArchive ? kKindArchivePhoto : kKindPhoto;
    const std::u16string removed = ContentFullPath(content);
    auto shows = [&](CVirtualViewLayer* layer) {
        return layer && layer->GetImageObject()
            && CZPFileChangeImageEvent::SamePath(layer->GetImageObject()->GetFilePath(), removed);
    };
    // The index the removed photo had now holds the photo after it.
    auto nextAt
        = [&](int index) { return m_page->FindShowable(index, true) == -1 ? m_page->NextShowable(index) : index; };
    if (shows(m_page->MainLayer())) {
        if (folder->GetCountOfKind(kind) == 0) {
            m_page->ShowAt(-1, 1);
            return;
        }
        m_page->ShowAt(nextAt(m_page->MainLayer()->GetImageObject()->GetIndex()), 1);
    }
    if (m_page->GetMode() == 1 && shows(m_page->SecondLayer())) {
        if (folder->GetCountOfKind(kind) == 0) {
            m_page->ShowAt(-1, 1);
            return;
        }
        const bool swapped = m_page->Settings() && m_page->Settings()->GetChangeLeftRightPhoto();
        // With left and right swapped, the search starts at the removed photo's own index;
        // otherwise the pair is shown again from its left index.
        m_page->ShowAt(
            swapped ? nextAt(m_page->SecondLayer()->GetImageObject()->GetIndex()) : m_page->GetLeftIndex(), 1);
    }
}

void CZPVPageViewEvent::OnContentRenamed(CZPFolder* folder, IZPContentBase* content, LPCWSTR oldName)
{
    if (!folder || !content || !oldName || folder != m_page->GetFirstFolder())
        return;
    const std::u16string newPath = ContentFullPath(content);
    const size_t slash = newPath.find_last_of(u"/\\");
    // The event carries just the old name, so the old path takes its directory from the new one:
    // "a/new.jpg" with old name "old.jpg" gives "a/old.jpg".
    const std::u16string oldPath
        = (slash == std::u16string::npos ? std::u16string() : newPath.substr(0, slash + 1)) + oldName;
    for (CVirtualViewLayer* layer : { m_page->MainLayer(), m_page->GetMode() == 1 ? m_page->SecondLayer() : nullptr }) {
        CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
        if (image && CZPFileChangeImageEvent::SamePath(image->GetFilePath(), oldPath)) {
            image->SetFilePath(newPath);
            m_page->SelectLayer(layer, 1);
        }
    }
}

} // namespace viewer
