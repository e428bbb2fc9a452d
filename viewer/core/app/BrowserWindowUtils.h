#pragma once

// Helpers for portal pages opened in a web browser. There is no embedded browser here: pages
// open in the user's browser (xdg-open), so only what does not need a browser object stands.

#include "wintypes.h"

#include <string>

namespace viewer {

// The popup window features a page asks for ("width=400,height=300,status=yes").
struct PopupFeatures {
    int width { -1 }; // outer size with the frame, -1 when not given
    int height { -1 };
    int left { -1 };
    int top { -1 };
    bool addressBar { false };
    bool menuBar { false };
    bool resizable { false };
    bool statusBar { false };
    bool toolBar { false };
};
// `frame` is the frame and border width on each side, `caption` the caption height.
PopupFeatures ParsePopupFeatures(const std::u16string& text, int frame, int caption);

// Keeps the text up to and including its first "=", then letters and digits; a blank becomes
// "+" with `spaceAsPlus`; every other character "%XX" of its low byte.
std::u16string UrlEncodeQueryValue(const std::u16string& text, bool spaceAsPlus);

// A browser the viewer started earlier is never reused.
inline int IsLaunchedBrowserAlive()
{
    return 0;
}

} // namespace viewer
