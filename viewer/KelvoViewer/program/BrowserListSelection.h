#pragma once

// The browser's thumbnail list as the panes read it: the folder header remembers the selected
// item of a folder when the user leaves it and selects it again on the way back.

namespace viewer {

class IBaseList;

// The browser's current list; null without a browser or a list.
IBaseList* CurrentBrowserList();

} // namespace viewer
