#pragma once

// The pixel size of an icon's colour picture.

#include "wingdi.h"
#include "winuser.h"

namespace glimmora::test {

// { 0, 0 } for a handle that is no icon.
inline SIZE IconSize(HICON icon)
{
    ICONINFO info {};
    if (!GetIconInfo(icon, &info))
        return {};
    BITMAP bm {};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return { bm.bmWidth, bm.bmHeight };
}

} // namespace glimmora::test
