#pragma once

// The main frame's rules that do not depend on its pictures: where its self-drawn edges and
// caption are, where a saved placement comes back, what the caption says and what the frame
// asks for first when the program starts.

#include "wintypes.h"

#include <string>
#include <vector>

namespace viewer {

constexpr int kCaptionHeight = 26;
constexpr int kFrameBorder = 5;
constexpr int kBottomRightCorner = 15;
constexpr int kBottomStripTop = 61;

// The hit code of a point in client coordinates of a frame whose client rectangle is
// `client`; 0 where default processing answers (HTNOWHERE stands for it).
int FrameHitTest(POINT point, const RECT& client, bool maximised);

// Where a saved normal rectangle comes back: a rectangle larger than the virtual screen moves
// to (30, 30) and shrinks by 30 pixels on the far side; one that lies on no monitor's work
// area (a monitor that is gone) is moved onto the first work area, keeping its size where
// it fits.
RECT RestoredFrameRect(const RECT& saved, SIZE virtualScreen, const std::vector<RECT>& workAreas);

struct FrameTitle {
    std::u16string caption; // the file name shown in the caption strip
    std::u16string window; // the window's title
};
// "file - title" with a file name, the title alone without; a hidden name leaves the caption
// empty while the window title keeps it.
FrameTitle MakeFrameTitle(const std::u16string& fileName, bool hideName, const std::u16string& programTitle);

// A switch of the command line ("/Init", "/Setup"): a slash and letters only. Paths on this
// system begin with a slash too, so only such a word counts as a switch.
bool IsCommandSwitch(const std::u16string& text);

// What the frame sends first: command 59 with the photo path, or 19 for the list (empty,
// switch, folder or archive). The path is taken from the folder the program was started in.
struct StartCommand {
    int command;
    std::u16string path;
};
StartCommand StartCommandFor(const std::u16string& arguments, const std::u16string& startFolder);

// The click-statistics entry of a main-menu command (window kind 0), -1 for none.
int MainMenuClickEntry(int commandId);

} // namespace viewer
