#pragma once

// The page view's content listener: a shown photo removed from its folder makes the page move
// on to a neighbour; a shown photo renamed keeps its place under the new path.

#include "content/folders/CZPContentObserver.h"

#include <vector>

namespace viewer {

class CZPVPageView;

class CZPVPageViewEvent {
public:
    explicit CZPVPageViewEvent(CZPVPageView* page)
        : m_page(page)
    {
    }
    ~CZPVPageViewEvent() { Unhook(); }
    CZPVPageViewEvent(const CZPVPageViewEvent&) = delete;
    CZPVPageViewEvent& operator=(const CZPVPageViewEvent&) = delete;

    void Hook();
    void Unhook();
    void OnContentRemoved(content::CZPFolder* folder, content::IZPContentBase* content);
    void OnContentRenamed(content::CZPFolder* folder, content::IZPContentBase* content, LPCWSTR oldName);

private:
    CZPVPageView* m_page;
    std::vector<content::CZPContentObserver::Cookie> m_cookies;
};

} // namespace viewer
