/*
 * Keeps the keys of the image view, full screen and the slide show as constant tables, with the
 * search that picks a row from them. The order of rows carries meaning, since the first match
 * wins: a row for one modifier has to stand before an Any row of the same key, or it is never
 * reached. Each row holds the key, the modifier, the click code, a command with its arguments, a
 * special action and a second command. The handlers get the tables as spans and interpret the
 * special actions themselves.
 */
#include "core/input/ViewerKeyTables.h"

namespace viewer {

namespace {

// The Win32 virtual-key values as typed constants. winuser.h defines the same names as macros, so
// including it in this file would break these declarations.
constexpr int VK_BACK = 0x08, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B,
              VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
              VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2 = 0x71, VK_F4 = 0x73,
              VK_F8 = 0x77, VK_F10 = 0x79, VK_F11 = 0x7A, VK_APPS = 0x5D, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DIVIDE = 0x6F, VK_OEM_PLUS = 0xBB,
              VK_OEM_MINUS = 0xBD, VK_OEM_2 = 0xBF;

using enum KeyMod;
using enum KeySpecial;

// Number keys of the top row and the numeric pad, shared by the image view and full screen
// where they agree.
#define ZOOM_ROW(key, kind, value)                                                                                     \
    {                                                                                                                  \
        key, Any, -1, kSetZoom, { kind, value, 0 }, 3, Plain, 0                                                        \
    }

// Enter shows the order at work: with Ctrl it is swallowed, with Alt it opens full screen, and
// only otherwise does it reach the Any row for kListView. Digits come in pairs, '2' for the top
// row and 0x62 for the numeric pad; Ctrl+2 lists, while 2 alone falls through to the zoom row with
// arguments -6, 2, 0. The pairs are not always equal: Ctrl+5 zooms on the top row but toggles the
// detailed information on the pad. The argument count must match the values in braces, as it
// decides how many are sent.
constexpr KeyRow kImageViewKeys[] = {
    { VK_SHIFT, Any, -1, kSetCurrentTool, { 2 }, 1, SelectTool, 0 },
    { VK_CONTROL, Any, -1, kSetCurrentTool, { 2 }, 1, SelectTool, 0 },
    { VK_ESCAPE, Any, 15, kListView, {}, 0, EscapeImageView, 0 },
    { VK_F1, Any, -1, 0, {}, 0, Swallow, 0 },
    { VK_DELETE, Any, -1, kDeleteContent, {}, 0, NotBusy, 0 },
    { 'C', Ctrl, -1, kCopyImage, { 0 }, 1, Plain, 0 },
    { 'C', Alt, -1, kCopyTarget, {}, 0, Plain, 0 },
    { 'E', Ctrl, -1, 0, {}, 0, ToggleDetailedInfo, 0 },
    { 'I', Ctrl, -1, 0, {}, 0, ToggleInfoPane, 0 },
    { 'G', Ctrl, -1, kAppCreateWPaper, {}, 0, Plain, 0 },
    { 'I', Alt, 7, kAppPixelPicker, {}, 0, Plain, 0 },
    { 'L', Ctrl, 12, kRotateImage, { 1 }, 1, Plain, 0 },
    { 'P', Ctrl, -1, kPhotoPrint, {}, 0, NotBusy, 0 },
    { 'R', Ctrl, 11, kRotateImage, { 0 }, 1, Plain, 0 },
    { 'S', Ctrl, -1, kAppSaveAs, {}, 0, Plain, 0 },
    { 'W', Ctrl, -1, kCopyImage, { 1 }, 1, Plain, 0 },
    { VK_F2, Any, -1, kRename, {}, 0, NotBusy, 0 },
    { VK_F8, Any, -1, kAppEnvironment, {}, 0, Plain, 0 },
    // Navigation.
    { VK_BACK, Any, 5, kPrevImage, {}, 0, Plain, 0 },
    { VK_SPACE, Any, 6, kNextImage, {}, 0, Plain, 0 },
    { VK_PRIOR, Any, 2, kPrevImage, {}, 0, Plain, 0 },
    { VK_NEXT, Any, 3, kNextImage, {}, 0, Plain, 0 },
    { VK_END, Any, -1, kLastImage, {}, 0, Plain, 0 },
    { VK_HOME, Any, -1, kFirstImage, {}, 0, Plain, 0 },
    { VK_LEFT, Any, 0, kPrevImage, {}, 0, ArrowLeft, 0 },
    { VK_RIGHT, Any, 1, kNextImage, {}, 0, ArrowRight, 0 },
    { VK_UP, Any, -1, kSelectUpImage, {}, 0, ArrowUp, 0 },
    { VK_DOWN, Any, -1, kSelectDownImage, {}, 0, ArrowDown, 0 },
    // Enter.
    { VK_RETURN, Ctrl, -1, 0, {}, 0, Swallow, 0 },
    { VK_RETURN, Alt, 9, kShowFullScreenImageView, {}, 0, EnterFullScreen, 0 },
    // F11, the desktop's full-screen key, as Alt+Enter.
    { VK_F11, Any, 9, kShowFullScreenImageView, {}, 0, EnterFullScreen, 0 },
    { VK_RETURN, Any, 4, kListView, {}, 0, Plain, 0 },
    // Number keys.
    ZOOM_ROW('1', 1, 0),
    ZOOM_ROW(0x61, 1, 0),
    { '2', Ctrl, -1, kListView, {}, 0, Plain, 0 },
    { 0x62, Ctrl, -1, kListView, {}, 0, Plain, 0 },
    ZOOM_ROW('2', -6, 2),
    ZOOM_ROW(0x62, -6, 2),
    { '3', Ctrl, -1, 0, {}, 0, Swallow, 0 },
    ZOOM_ROW('3', -6, 3),
    { 0x63, Ctrl, -1, kCopyImage, {}, 0, Plain, 0 },
    ZOOM_ROW(0x63, -6, 3),
    { '4', Ctrl, 10, kSlideShow, {}, 0, SlideShowFromPhoto, 0 },
    { 0x64, Ctrl, 10, kSlideShow, {}, 0, SlideShowFromPhoto, 0 },
    ZOOM_ROW('4', -6, 4),
    ZOOM_ROW(0x64, -6, 4),
    ZOOM_ROW('5', -6, 5),
    { 0x65, Ctrl, -1, 0, {}, 0, ToggleDetailedInfo, 0 },
    ZOOM_ROW(0x65, -6, 5),
    ZOOM_ROW('6', -6, 6),
    ZOOM_ROW(0x66, -6, 6),
    { '8', Shift, -1, kSetZoom, { -2, 0, 0 }, 3, Plain, 0 },
    // Zoom keys.
    { VK_MULTIPLY, Any, 14, kSetZoom, { -2, 0, 0 }, 3, Plain, 0 },
    { VK_ADD, Any, -1, 0, {}, 0, ZoomIn, 0 },
    { VK_OEM_PLUS, Any, -1, 0, {}, 0, ZoomIn, 0 },
    { VK_SUBTRACT, Any, -1, 0, {}, 0, ZoomOut, 0 },
    { VK_OEM_MINUS, Any, -1, 0, {}, 0, ZoomOut, 0 },
    { VK_DIVIDE, Any, 13, kSetZoom, { 1, 0, 0 }, 3, Plain, 0 },
    { VK_OEM_2, Any, 13, kSetZoom, { 1, 0, 0 }, 3, Plain, 0 },
    // Alt alone is swallowed so that the window menu does not open.
    { VK_MENU, Any, -1, 0, {}, 0, Swallow, 0 },
};

// Rows that leave for another window use both commands: Ctrl+2 closes full screen and then sends
// kListView, Ctrl+3 closes it and then sends kImageView. Ctrl+4 does the same through
// SlideShowFromPhoto, where a non-zero second command tells RunRow to close first. Enter alone
// needs just one command, kCloseFullScreenShowListView, and stands after the Alt row that closes
// to the image view. A key without a row here, such as Ctrl+P, is not consumed, even though the
// image view has one for it.
constexpr KeyRow kFullScreenKeys[] = {
    { VK_RETURN, Alt, -1, kCloseFullScreenImageView, {}, 0, Plain, 0 },
    { VK_RETURN, Any, 4, kCloseFullScreenShowListView, {}, 0, Plain, 0 },
    { VK_ESCAPE, Any, -1, kCloseFullScreenImageView, {}, 0, Plain, 0 },
    { VK_F11, Any, -1, kCloseFullScreenImageView, {}, 0, Plain, 0 },
    { VK_APPS, Any, -1, 0, {}, 0, ContextMenu, 0 },
    { VK_F10, Shift, -1, 0, {}, 0, ContextMenu, 0 },
    { VK_DELETE, Any, -1, kDeleteContent, {}, 0, NotBusy, 0 },
    { 'C', Ctrl, -1, kCopyImage, {}, 0, Plain, 0 },
    { 'C', Alt, -1, kCopyTarget, {}, 0, Plain, 0 },
    { 'G', Ctrl, -1, kAppCreateWPaper, {}, 0, Plain, 0 },
    { 'I', Alt, 7, kAppPixelPicker, {}, 0, Plain, 0 },
    { 'I', Ctrl, -1, 0, {}, 0, ToggleInfoPane, 0 },
    { 'L', Ctrl, 12, kRotateImage, { 1 }, 1, Plain, 0 },
    { 'R', Ctrl, 11, kRotateImage, { 0 }, 1, Plain, 0 },
    { 'S', Ctrl, -1, kAppSaveAs, {}, 0, Plain, 0 },
    { VK_MULTIPLY, Any, 14, kSetZoom, { -2, 0, 0 }, 3, Plain, 0 },
    { VK_ADD, Any, -1, 0, {}, 0, ZoomIn, 0 },
    { VK_OEM_PLUS, Any, -1, 0, {}, 0, ZoomIn, 0 },
    { VK_SUBTRACT, Any, -1, 0, {}, 0, ZoomOut, 0 },
    { VK_OEM_MINUS, Any, -1, 0, {}, 0, ZoomOut, 0 },
    { VK_DIVIDE, Any, 13, kSetZoom, { 1, 0, 0 }, 3, Plain, 0 },
    { VK_OEM_2, Any, 13, kSetZoom, { 1, 0, 0 }, 3, Plain, 0 },
    { VK_F2, Any, -1, kRename, {}, 0, NotBusy, 0 },
    { VK_F4, Alt, -1, kCloseFullScreenImageView, {}, 0, Plain, 0 },
    { VK_F8, Any, -1, kAppEnvironment, {}, 0, FocusBackAfter, 0 },
    // Navigation, as in the image view.
    { VK_BACK, Any, 5, kPrevImage, {}, 0, Plain, 0 },
    { VK_SPACE, Any, 6, kNextImage, {}, 0, Plain, 0 },
    { VK_PRIOR, Any, 2, kPrevImage, {}, 0, Plain, 0 },
    { VK_NEXT, Any, 3, kNextImage, {}, 0, Plain, 0 },
    { VK_END, Any, -1, kLastImage, {}, 0, Plain, 0 },
    { VK_HOME, Any, -1, kFirstImage, {}, 0, Plain, 0 },
    { VK_LEFT, Any, 0, kPrevImage, {}, 0, ArrowLeft, 0 },
    { VK_RIGHT, Any, 1, kNextImage, {}, 0, ArrowRight, 0 },
    { VK_UP, Any, -1, kSelectUpImage, {}, 0, ArrowUp, 0 },
    { VK_DOWN, Any, -1, kSelectDownImage, {}, 0, ArrowDown, 0 },
    // Number keys.
    ZOOM_ROW('1', 1, 0),
    ZOOM_ROW(0x61, 1, 0),
    { '2', Ctrl, -1, kCloseFullScreenImageView, {}, 0, Plain, kListView },
    { 0x62, Ctrl, -1, kCloseFullScreenImageView, {}, 0, Plain, kListView },
    ZOOM_ROW('2', -6, 2),
    ZOOM_ROW(0x62, -6, 2),
    { '3', Ctrl, 8, kCloseFullScreenImageView, {}, 0, Plain, kImageView },
    { 0x63, Ctrl, 8, kCloseFullScreenImageView, {}, 0, Plain, kImageView },
    ZOOM_ROW('3', -6, 3),
    ZOOM_ROW(0x63, -6, 3),
    { '4', Ctrl, 10, kCloseFullScreenImageView, {}, 0, SlideShowFromPhoto, kSlideShow },
    { 0x64, Ctrl, 10, kCloseFullScreenImageView, {}, 0, SlideShowFromPhoto, kSlideShow },
    ZOOM_ROW('4', -6, 4),
    ZOOM_ROW(0x64, -6, 4),
    ZOOM_ROW('5', -6, 5),
    ZOOM_ROW(0x65, -6, 5),
    ZOOM_ROW('6', -6, 6),
    ZOOM_ROW(0x66, -6, 6),
    { '8', Shift, -1, kSetZoom, { -2, 0, 0 }, 3, Plain, 0 },
};

// Every row that acts closes the show first, apart from F8. SlidePath marks the rows whose second
// command needs the file on show: Alt+Enter closes the show and opens full screen on that file,
// while Ctrl+2 goes to the list without a path. Enter in any other combination is swallowed by the
// row below the Alt one. The arguments stay empty, as the slide show handler does not send them.
constexpr KeyRow kSlideShowKeys[] = {
    { VK_RETURN, Alt, 9, kSlideClose, {}, 0, SlidePath, kShowFullScreenImageView },
    { VK_RETURN, Any, -1, 0, {}, 0, Swallow, 0 },
    { '2', Ctrl, -1, kSlideClose, {}, 0, Plain, kListView },
    { 0x62, Ctrl, -1, kSlideClose, {}, 0, Plain, kListView },
    { '3', Ctrl, 8, kSlideClose, {}, 0, SlidePath, kImageView },
    { 0x63, Ctrl, 8, kSlideClose, {}, 0, SlidePath, kImageView },
    { 'N', Alt, -1, 0, {}, 0, Swallow, 0 },
    { VK_F4, Alt, -1, kSlideClose, {}, 0, Plain, 0 },
    { VK_ESCAPE, Any, -1, kSlideClose, {}, 0, Plain, 0 },
    { VK_F8, Any, -1, kAppEnvironment, {}, 0, FocusBackAfter, 0 },
};

#undef ZOOM_ROW

} // namespace

// The span takes its length from the array, so added rows are found without further change, and it
// stays valid as long as the program runs.
std::span<const KeyRow> ImageViewKeys()
{
    return kImageViewKeys;
}
std::span<const KeyRow> FullScreenKeys()
{
    return kFullScreenKeys;
}
std::span<const KeyRow> SlideShowKeys()
{
    return kSlideShowKeys;
}

// Scans from the top, so the cost is one pass over a short table. Modifiers beyond the one a row
// names do not matter: Ctrl+Alt+C takes the Ctrl row for 'C', because that row stands before the
// Alt one.
const KeyRow* FindKeyRow(std::span<const KeyRow> table, int key, bool ctrl, bool alt, bool shift)
{
    // Taken by reference, so that the address returned points into the table and not at a local
    // copy.
    for (const KeyRow& row : table) {
        if (row.key != key)
            continue;
        // Only Bare and NoAlt demand that something is not held. Each modifier needs its own
        // clause: a new KeyMod value without one would make its rows match nothing. Alt+Enter in
        // the image view fails the Ctrl row and holds on the Alt row after it.
        const bool holds = row.mod == Any || (row.mod == Bare && !ctrl && !alt && !shift) || (row.mod == Ctrl && ctrl)
            || (row.mod == Alt && alt) || (row.mod == Shift && shift) || (row.mod == ShiftOrCtrl && (shift || ctrl))
            || (row.mod == NoAlt && !alt);
        if (holds)
            return &row;
    }
    // Also reached when the key is listed but its modifier is not held, as for 8 without Shift.
    return nullptr;
}

} // namespace viewer
