#pragma once

// The browser's current thumbnail list as the panes read it: which item was selected in a
// folder when the user left it (the folder header keeps it in the history), and which item to
// select again when the history brings the user back. The program installs the source; without
// it nothing is remembered or reselected.

#include <functional>
#include <string>

namespace content { class CZPFolder; }
namespace viewer {

class IBaseList;

// Answers the browser's current list, or null (no browser, or a browser without a list).
using BrowserListSource = std::function<IBaseList*()>;
// An empty source uninstalls.
void SetBrowserListSource(BrowserListSource source);
IBaseList* GetBrowserList();

struct BrowserListSelection {
    std::u16string folder; // native path of the folder the list shows
    std::u16string name; // its first selected item
};
// Empty fields when there is no list, no folder or no selected item.
BrowserListSelection GetBrowserListSelection();
// Selects and shows the item of that name of `folder` (the folder just made current, which the
// list follows); false when the list or the item is missing.
bool ReselectInBrowserList(content::CZPFolder* folder, const std::u16string& name);

} // namespace viewer
