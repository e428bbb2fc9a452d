/*
 * Looks up live windows step by step, from the registered switcher to the edit or basket window
 * and on to the interface asked for, and answers null as soon as a step is missing. The only state
 * is the switcher pointer, so before it is set, or after it is set to null, the lookups all answer
 * null.
 */
#include "tools/hub/UIInterfaceMgr.h"

#include "winuser.h"

namespace editor::tools {

// Built on the first call and shared by all callers afterwards.
UIInterfaceMgr& UIInterfaceMgr::GetInstance()
{
    static UIInterfaceMgr instance;
    return instance;
}

IEditWindowInterfaces* UIInterfaceMgr::EditWindow() const
{
    return m_windows ? m_windows->FindEditWindow() : nullptr;
}

IImageEditWindow* UIInterfaceMgr::GetImageEditWindow() const
{
    IEditWindowInterfaces* window = EditWindow();
    return window ? window->GetImageEditWindow() : nullptr;
}

IWorkspaceToolInfo* UIInterfaceMgr::GetCanvasSizeListener() const
{
    IEditWindowInterfaces* window = EditWindow();
    if (!window)
        return nullptr;
    // The window handle is checked with IsWindow before the interface is requested, because a
    // non-null handle may belong to a toolbar already destroyed.
    HWND toolbar = window->GetTopToolbarWindow();
    return toolbar && IsWindow(toolbar) ? window->GetTopToolbar() : nullptr;
}

IWorkspaceToCutUiInterface* UIInterfaceMgr::GetWorkspaceToCutUi() const
{
    IEditWindowInterfaces* window = EditWindow();
    return window ? window->GetWorkspaceToCutUi() : nullptr;
}

IRemoveRedEye* UIInterfaceMgr::GetRemoveRedEye() const
{
    IEditWindowInterfaces* window = EditWindow();
    return window ? window->GetRemoveRedEye() : nullptr;
}

IEditThumbList* UIInterfaceMgr::GetEditThumbList() const
{
    IBasketWindowInterfaces* basket = m_windows ? m_windows->FindBasketWindow() : nullptr;
    return basket ? basket->GetEditThumbList() : nullptr;
}

ILayoutThumbList* UIInterfaceMgr::GetLayoutThumbList() const
{
    IEditWindowInterfaces* window = EditWindow();
    return window ? window->GetLayoutThumbList() : nullptr;
}

IToolThumbList* UIInterfaceMgr::GetToolThumbList() const
{
    IEditWindowInterfaces* window = EditWindow();
    if (!window || !window->HasEditToolWnd())
        return nullptr;
    // Any id other than 0 counts as the collage side bar, so an id of 2 would also select the
    // layout list.
    return window->GetCurrentToolId() != 0 ? window->GetLayoutToolList() : window->GetEditToolList();
}

IBaseThumbList* UIInterfaceMgr::GetBaseThumbList() const
{
    if (!m_windows)
        return nullptr;
    // While the basket is shown, a missing basket window gives null; the edit window's lists are
    // not used as a substitute.
    if (m_windows->GetShownWindowId() == IMainAreaWindows::kBasketWindowId) {
        IBasketWindowInterfaces* basket = m_windows->FindBasketWindow();
        return basket ? basket->GetPhotoList() : nullptr;
    }
    IEditWindowInterfaces* window = m_windows->FindEditWindow();
    if (!window || !window->HasEditToolWnd())
        return nullptr;
    return window->GetCurrentToolId() != 0 ? window->GetLayoutBaseList() : window->GetEditToolBaseList();
}

ILayoutType* UIInterfaceMgr::GetLayoutType() const
{
    IEditWindowInterfaces* window = EditWindow();
    return window ? window->FindLayoutType() : nullptr;
}

ILayout* UIInterfaceMgr::GetLayout() const
{
    IEditWindowInterfaces* window = EditWindow();
    return window ? window->GetLayout() : nullptr;
}

ILayoutReSize* UIInterfaceMgr::GetLayoutReSize() const
{
    IEditWindowInterfaces* window = EditWindow();
    return window ? window->GetLayoutReSize() : nullptr;
}

} // namespace editor::tools
