#pragma once

// What the browser's thumbnail list has selected, for the folder header, which remembers the
// name to select again when the user comes back to the folder.

#include <string>
#include <utility>

// The list's folder and the name of its first selected item; empty texts without a browser,
// a list, a folder or a selection.
std::pair<std::u16string, std::u16string> BrowserListSelection();
