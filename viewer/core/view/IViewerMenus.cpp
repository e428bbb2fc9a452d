/*
 * Holds the installed menus as a bare pointer, so they must outlive their use.
 */
#include "core/view/IViewerMenus.h"

namespace viewer {

namespace {

IViewerMenus* g_menus = nullptr;

} // namespace

IViewerMenus* GetViewerMenus()
{
    return g_menus;
}

void SetViewerMenus(IViewerMenus* menus)
{
    g_menus = menus;
}

} // namespace viewer
