#pragma once

// The editor as the desktop's handler of "DIZ://" addresses: "kelvoeditor.desktop" in
// $XDG_DATA_HOME/applications names the scheme's MIME type, and $XDG_CONFIG_HOME/mimeapps.list
// makes it the type's default. "KelvoEditor /Init" writes both, as the viewer's set-up writes
// its file types.

#include <string>

namespace editor {

constexpr const char* kEditorDesktopFileName = "kelvoeditor.desktop";
constexpr const char* kDizSchemeType = "x-scheme-handler/diz";

std::string EditorDesktopFilePath();
// The entry for the program at `programPath`; false when a file could not be written.
bool RegisterProtocol(const std::string& programPath);

} // namespace editor
