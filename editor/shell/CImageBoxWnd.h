#pragma once

// The image box: the narrow column at the left of the photo-edit window that lists the photos
// being edited (or offered to a collage) as thumbnails. The two lists come from the photo lists
// (UIInterfaceMgr's image-box list factory); without it the column shows its background only.

#include "PlugInWindows.h"
#include "atlwin.h"
#include "wingdi.h"

#include <memory>

namespace editor {

class CImageBoxWnd : public CWindowImpl<CImageBoxWnd> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorImageBox", 0, COLOR_WINDOW)

    static constexpr COLORREF kBackground = RGB(237, 237, 237);
    static constexpr COLORREF kEdge = RGB(42, 42, 42);

    BEGIN_MSG_MAP(CImageBoxWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    END_MSG_MAP()

    // Shows the collage list (non-zero) or the list of the photos being edited.
    void ShowList(int layout);
    int GetShownList() const { return m_shown; }
    // The lists follow the edit set from the start, but each makes its window only once it can
    // be seen: when the box is visible, or about to be.
    void ShowCurrentList(bool aboutToBeSeen = false);
    // The lists as the rest of the editor sees them: a list asked for has its window.
    IImageBoxList* GetEditToolList() { return Handle(IImageBoxList::kEditToolList); }
    IImageBoxList* GetLayoutList() { return Handle(IImageBoxList::kLayoutList); }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    // Clicks beside the lists go through to the photo-edit window.
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    void PlaceShownList();
    // Makes the window of a list that has none yet; false when there is no list or no window.
    bool MakeListWindow(int kind);
    // The list of that kind with its window made (when it could be).
    IImageBoxList* MadeList(int kind);
    IImageBoxList* Handle(int kind);

    // Hands a list out and makes its window on first use.
    class ListHandle final : public IImageBoxList {
    public:
        ListHandle(CImageBoxWnd& box, int kind)
            : m_box(box), m_kind(kind) { }
        HWND Create(HWND, const RECT&, DWORD) override { return GetHwnd(); }
        HWND GetHwnd() const override;
        void Relayout() override;
        std::vector<std::u16string> GetPaths() const override;
        IBaseThumbList* GetBaseThumbList() override;
        IToolThumbList* GetToolThumbList() override;
        ILayoutThumbList* GetLayoutThumbList() override;

    private:
        CImageBoxWnd& m_box;
        int m_kind;
    };

    std::unique_ptr<IImageBoxList> m_lists[2];
    ListHandle m_handles[2] { { *this, IImageBoxList::kEditToolList }, { *this, IImageBoxList::kLayoutList } };
    int m_shown { IImageBoxList::kEditToolList };
};

} // namespace editor
