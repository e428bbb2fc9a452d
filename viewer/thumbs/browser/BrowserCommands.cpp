/*
 * Maps the numeric ids of popup-menu entries and pane buttons to actions through two constant
 * tables, looked up by linear search. A button row may name a menu id in its value, so one press
 * can take two lookups: button 366 leads to menu 32791, whose row sends kRotateImage with the
 * argument 1. The browser window carries out what the rows say; nothing here runs a command.
 */
#include "thumbs/browser/BrowserCommands.h"

#include "core/commands/ViewerCommandIds.h"

namespace viewer {

namespace BrowserCommands {

namespace {

// Columns: menu id, kind, command, number of arguments, then the arguments. An argument count of
// -1 marks a command that takes a window handle, and the kSetViewStyle rows pass their own menu id
// as the style. Ids must be unique, as the search stops at the first match.
constexpr MenuRow kMenuRows[] = {
    { 32775, Kind::Command, kMakeNewFolder, 0, 0, 0 }, { 32776, Kind::Command, kOpenSelectedContent, 0, 0, 0 },
    { 32777, Kind::Nothing, 0, 0, 0, 0 }, { 32778, Kind::Nothing, 0, 0, 0, 0 },
    { 32779, Kind::Command, kDeleteContent, 0, 0, 0 }, { 32783, Kind::Account, 0, 0, 0, 0 }, // log in
    { 32785, Kind::Command, kSelectAll, 0, 0, 0 }, { 32786, Kind::Command, kSelectNone, 0, 0, 0 },
    { 32787, Kind::Command, kCopyFiles, 1, 1, 0 }, { 32788, Kind::Command, kCopyFiles, 1, 0, 0 },
    { 32789, Kind::Command, kPasteFiles, 0, 0, 0 }, { 32790, Kind::Command, kCopyTarget, 0, 0, 0 },
    { 32791, Kind::Command, kRotateImage, 1, 1, 0 }, { 32792, Kind::Command, kRotateImage, 1, 0, 0 },
    { 32795, Kind::Command, kAppChangeAll, 0, 0, 0 }, { 32796, Kind::Command, kAppChangeAllFormat, 0, 0, 0 },
    { 32797, Kind::Command, kAppChangeAllSize, 0, 0, 0 }, { 32798, Kind::Command, kAppRefreshView, 0, 0, 0 },
    { 32799, Kind::Command, kOpenEditor, 2, 1, 0 }, { 32800, Kind::Command, kOpenLayout, 2, 1, 0 },
    { 32806, Kind::Command, kSetViewStyle, 1, 32806, 0 }, { 32809, Kind::Command, kAppSendBlog, 0, 0, 0 },
    { 32810, Kind::Command, kAppSendVeloraMail, 0, 0, 0 }, { 32811, Kind::Command, kAppSendDefaultMail, 0, 0, 0 },
    { 32812, Kind::Nothing, 0, 0, 0, 0 }, { 32813, Kind::Command, kAppEnvironment, 0, 0, 0 },
    { 32818, Kind::Command, kShowFullScreenImageView, 0, 0, 0 }, { 32819, Kind::Command, kSlideShow, 0, 0, 0 },
    { 32821, Kind::Nothing, 0, 0, 0, 0 }, { 32822, Kind::Nothing, 0, 0, 0, 0 },
    { 32894, Kind::Command, kListView, 0, 0, 0 }, { 32935, Kind::Command, kSetViewStyle, 1, 32935, 0 },
    { 32940, Kind::Command, kSetViewStyle, 1, 32940, 0 }, { 32941, Kind::Command, kSetViewStyle, 1, 32941, 0 },
    { 32942, Kind::Command, kSetViewStyle, 1, 32942, 0 },
    { 32954, Kind::Account, 0, 0, 0, 0 }, // log out of the shared login
    { 32960, Kind::Nothing, 0, 0, 0, 0 }, { 32977, Kind::Command, kAddBasket, -1, 0, 0 }, // the tool window's handle
};

// The third column is a view style or a menu id, depending on the action, and 0 where neither is
// needed. Menu ids used here need a row in kMenuRows, or the press does nothing.
constexpr ButtonRow kButtonRows[] = {
    { 342, ButtonAction::SizeDown, 0 },
    { 343, ButtonAction::SizeUp, 0 },
    { 344, ButtonAction::ViewStyle, 32935 },
    { 345, ButtonAction::ViewStyle, 32960 },
    { 346, ButtonAction::ToggleInfoView, 0 },
    { 347, ButtonAction::Menu, 32819 },
    { 357, ButtonAction::None, 0 },
    { 365, ButtonAction::Menu, 32792 },
    { 366, ButtonAction::Menu, 32791 },
    { 367, ButtonAction::Menu, 32818 },
    { 368, ButtonAction::Menu, 32813 },
    { 391, ButtonAction::ViewStyle, 32940 },
    { 392, ButtonAction::ViewStyle, 32941 },
    { 393, ButtonAction::ViewStyle, 32942 },
    { 396, ButtonAction::Menu, 32795 },
    { 397, ButtonAction::Menu, 32977 },
    { 398, ButtonAction::Menu, 32799 },
    { 399, ButtonAction::DeleteAfterLogout, 32779 },
    { 507, ButtonAction::Menu, 32800 },
};

} // namespace

// The pointer leads into a constant table and is not to be freed. Null means an unknown id, unlike
// a Nothing row, which counts as handled.
const MenuRow* FindMenuRow(int menuId)
{
    for (const MenuRow& row : kMenuRows) {
        if (row.menuId == menuId)
            return &row;
    }
    return nullptr;
}

const ButtonRow* FindButtonRow(int buttonId)
{
    for (const ButtonRow& row : kButtonRows) {
        if (row.buttonId == buttonId)
            return &row;
    }
    return nullptr;
}

} // namespace BrowserCommands

} // namespace viewer
