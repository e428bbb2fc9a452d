#pragma once

// The editor's open and save dialog: the Explorer-style file dialog, centred on its owner once
// it has initialised. The photo-adding buttons use the multi-select open form, the save-as
// command and the collage save the general form.

#include "atldlgs.h"

namespace editor {

class CCenterFileDialog : public CMultiFileDialogImpl<CCenterFileDialog> {
public:
    // The multi-select open dialog.
    CCenterFileDialog(LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter, HWND owner);
    // An open dialog when `open` is non-zero, else a save dialog; one file.
    CCenterFileDialog(BOOL open, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter, HWND owner);

    // The chosen paths, in order (none after a cancel).
    std::vector<std::u16string> GetPaths();

    void OnInitDone(LPOFNOTIFYW);
};

} // namespace editor
