#pragma once

// The viewer's ways into the import: the "source -import" start and the import command.

#include "winuser.h"

#include <string>

namespace viewer {

namespace importsend {

// Shows the import dialog for `source` over `owner`; 1 when the user wants to see the imported
// photos, with the target folder in `target`.
int RunImportDialog(const std::u16string& source, HWND owner, std::u16string& target);

// Installs the import command (the folder shown in the browser is the source; the target
// folder is shown afterwards when the user asks for it), or removes it.
void InstallImportCommand();
void RemoveImportCommand();

} // namespace importsend

} // namespace viewer
