/*
 * Keeps one unowned pointer to the installed panes, null until SetBrowsePanes runs.
 */
#include "core/view/IBrowsePanes.h"

namespace viewer {

namespace {

IBrowsePanes* g_panes = nullptr;

} // namespace

IBrowsePanes* GetBrowsePanes()
{
    return g_panes;
}

void SetBrowsePanes(IBrowsePanes* panes)
{
    g_panes = panes;
}

} // namespace viewer
