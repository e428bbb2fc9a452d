#pragma once

// The browsing panes' side of the history and bookmark commands: the folder history, the
// folder trees and the bookmark list live with the panes, which install this once they exist.
// Without it those commands do nothing.

#include "wintypes.h"

class IBrowsePanes {
public:
    virtual ~IBrowsePanes() = default;
    virtual void PrevAddresPath() = 0;
    virtual void NextAddresPath() = 0;
    // The history drop-downs at a point of `owner`'s client area.
    virtual void PrevAddresMenu(HWND owner, int x, int y) = 0;
    virtual void NextAddresMenu(HWND owner, int x, int y) = 0;
    virtual void BookmarkAdd() = 0;
};

IBrowsePanes* GetBrowsePanes();
// Not owned; null uninstalls.
void SetBrowsePanes(IBrowsePanes* panes);
