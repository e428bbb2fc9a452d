#pragma once

// The viewer windows' keys as data: for each key and modifier, the click-statistics code and
// the command it sends. The input handlers walk these tables; keys that need more than a
// command (tools, scrolling, zoom steps) are marked with a special action.

#include "core/commands/ViewerCommandIds.h"

#include <cstdint>
#include <span>

namespace viewer {

enum class KeyMod : uint8_t { Bare, Ctrl, Alt, Shift, ShiftOrCtrl, NoAlt, Any };

enum class KeySpecial : uint8_t {
    Plain,
    Swallow, // consumed, nothing done
    NotBusy, // the command only while no file operation runs; swallowed meanwhile
    SelectTool, // Shift/Ctrl: the select tool when the layer's tool is another
    EscapeImageView, // close the frame without a previous window, else back to the list
    ToggleDetailedInfo, // Ctrl+E: the detailed information setting
    ArrowLeft, // scroll by -40 when the minimap cursor is on and the photo pans
    ArrowRight,
    ArrowUp,
    ArrowDown,
    EnterFullScreen, // Alt+Enter: full screen with the current layer's file
    ZoomIn,
    ZoomOut,
    SlideShowFromPhoto, // Ctrl+4: slideshow of the current layer's file
    FocusBackAfter, // F8: the focus returns to the page window afterwards
    SlidePath, // the command carries the slideshow's current file path
    ContextMenu, // Shift+F10, the menu key: the window's menu as a right click shows it
    ToggleInfoPane, // Ctrl+I: the information pane, as its button
};

struct KeyRow {
    int key;
    KeyMod mod;
    int clickCode; // entry of the image-view key codes, -1 none
    int command; // 0 none
    int args[3];
    int argCount;
    KeySpecial special;
    int secondCommand; // sent after the first, 0 none
};

std::span<const KeyRow> ImageViewKeys();
std::span<const KeyRow> FullScreenKeys();
std::span<const KeyRow> SlideShowKeys();

// The first row for the key whose modifier condition holds, or null.
const KeyRow* FindKeyRow(std::span<const KeyRow> table, int key, bool ctrl, bool alt, bool shift);

} // namespace viewer
