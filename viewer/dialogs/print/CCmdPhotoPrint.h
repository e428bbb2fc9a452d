#pragma once

// The viewer's print command: the photos of the window in front go to the editor's print
// dialog, with the viewer's texts and its sending window as the progress.

#include "wintypes.h"

#include <optional>
#include <string>
#include <vector>

namespace viewer {

class IBaseList;

struct PrintCandidate {
    int kind; // content kind: 2 is a photo
    std::u16string path;
};

class CCmdPhotoPrint {
public:
    // The paths to print: the browser's selected photos in list order, or the image view's
    // shown photo. Nothing (no value) for the other windows, which print nothing.
    static std::optional<std::vector<std::u16string>> PathsFor(
        int frontType, const std::vector<PrintCandidate>& selection, const std::u16string& shownPath);
    static std::vector<PrintCandidate> SelectionOf(IBaseList* list);

    // Runs the command: the dialog over `owner` with the paths, or the "no photo" notice.
    static void Do(int frontType, IBaseList* list, const std::u16string& shownPath, HWND owner);
    static void Run(const std::optional<std::vector<std::u16string>>& paths, HWND owner);
};

// Makes the viewer's print command, texts and progress window those of the editor's dialogs.
void InstallViewerPhotoPrint();

} // namespace viewer
