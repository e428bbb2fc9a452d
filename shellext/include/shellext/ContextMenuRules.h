#pragma once

// The context menu's rules, apart from any file manager: which menu a file gets, what each
// command does, the help texts, and the argument vectors of the programs it starts.

#include "wintypes.h"

#include <optional>
#include <string>
#include <vector>

namespace content { class CSupportFileFormat; }

namespace shellext {

enum class MenuMode { None = 0, Image = 1, Archive = 2 };

// Command offsets as the menu numbers them (1 is never in a menu; it also opens the viewer).
constexpr int kOffsetPreview = 0;
constexpr int kOffsetView = 1;
constexpr int kOffsetEdit = 2;
constexpr int kOffsetCenter = 3;
constexpr int kOffsetStretch = 4;
constexpr int kOffsetTile = 5;
constexpr int kOffsetClear = 6;

// The image keeps its size and is centred when it fits; otherwise it is scaled into the
// rectangle keeping its proportions (at least one pixel each way) and centred.
RECT FitRectKeepAspect(const RECT& rect, int width, int height);

// Image when the extension has an entry in the format table; else Archive when it is an
// archive extension; else None. Only the first file of a selection counts.
MenuMode DecideMenuMode(const content::CSupportFileFormat& table, const std::u16string& path);

enum class Action { Nothing, StartViewer, StartEditor, SetWallpaper, ClearWallpaper, Invalid };
struct Invocation {
    Action action { Action::Nothing };
    int wallpaperStyle { 0 }; // for SetWallpaper: 2 centre, 0 stretch, 1 tile
};
// What choosing the command does in a mode; Invalid for an offset the image menu never has.
Invocation DecideInvocation(MenuMode mode, int offset);

// The help text of a command, none when it has none.
std::optional<std::u16string> HelpText(MenuMode mode, int offset);

// The commands the file manager's entries carry ("view", "edit", "center", "stretch",
// "tile", "clear") and their offsets; nullopt for anything else.
std::optional<int> OffsetOfVerb(const std::string& verb);
const char* VerbOfOffset(int offset);

// The viewer opens the path; the editor adds it. Each argument is one element: the file name
// is never split or read as a switch by a shell.
struct ProgramCall {
    std::u16string program;
    std::vector<std::u16string> arguments;
};
ProgramCall ViewerCall(const std::u16string& installDir, const std::u16string& path);
ProgramCall EditorCall(const std::u16string& installDir, const std::u16string& path);

// Texts the commands show.
extern const char16_t kViewerMissingText[];
extern const char16_t kEditorMissingText[];
extern const char16_t kErrorCaption[];
extern const char16_t kUneditableText[];
extern const char16_t kUneditableCaption[];

} // namespace shellext
