#pragma once

// Files dropped on the image page (from our windows or, through the platform's drag and drop,
// from other programs): the drag is taken when a dropped path is a supported photo or
// archive, and the drop opens the first such path in the page that opens.

#include "oleidl.h"

#include <string>
#include <vector>

namespace viewer {

class CZPVImagePageView;

class CZPVPageImageViewDropTarget final : public IDropTarget {
public:
    explicit CZPVPageImageViewDropTarget(CZPVImagePageView* page)
        : m_page(page)
    {
    }

    // Registers the target for the page window; Revoke undoes it.
    bool Register(HWND window);
    void Revoke();
    // The first dropped path that a drop would open; empty when none.
    static std::u16string FirstOpenable(const std::vector<std::u16string>& paths);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;

private:
    static std::vector<std::u16string> DroppedPaths(IDataObject* data, bool* read);

    CZPVImagePageView* m_page;
    HWND m_window { nullptr };
    bool m_accepted { false };
    ULONG m_refs { 1 };
};

} // namespace viewer
