#pragma once

// What the panels take from outside the editor: an image file the user picks, a web page of a
// banner, and the signature's stored image path.

#include "wintypes.h"

#include <functional>
#include <optional>
#include <string>

namespace editor::panels {

// The open-file filter of the image panels: pairs of (text, patterns), each ended by a NUL,
// the whole ended by a second NUL.
std::u16string ImageFileFilter();
// The file the user picks in the open-file dialog over `owner`; none when cancelled.
std::optional<std::u16string> ChooseImageFile(HWND owner);

// A message box the panels show; tests answer it. Without one, the system's.
using PanelMessageBox = std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)>;
int ShowPanelMessageBox(const PanelMessageBox& box, HWND owner, const char16_t* text, const char16_t* caption, UINT type);

// Opens an https page in the user's browser. False (nothing started) for any other address or
// when the browser could not be started.
bool OpenWebPage(const std::u16string& address);

// "signingImagePath" of the signature key, read at its exact size; empty when absent or
// unreadable.
std::u16string ReadSigningImagePath();
bool WriteSigningImagePath(const std::u16string& path);

} // namespace editor::panels
