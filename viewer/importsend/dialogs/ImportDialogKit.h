#pragma once

// What the import dialogs share: their template ids, the UI texts by key, centring over the
// owner, and the count text of the progress dialogs.

#include "winuser.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace viewer {

namespace importsend {

// Template ids of the import dialogs.
inline constexpr WORD kMainTemplate = 267;
inline constexpr WORD kCompleteTemplate = 269;
inline constexpr WORD kBackupCompleteTemplate = 270;
inline constexpr WORD kExistFileTemplate = 271;
inline constexpr WORD kProgressTemplate = 272;
inline constexpr WORD kProgressBackupTemplate = 273;
inline constexpr WORD kSearchTemplate = 274;
inline constexpr WORD kCopyCompleteTemplate = 275;
inline constexpr WORD kReportTemplate = 276;

// Self-posted messages that start a dialog's work once it shows.
inline constexpr UINT kStartWorkMessage = 2524;
inline constexpr UINT kStartReportMessage = 2575;

// The UI text of a key (line breaks as the table gives them).
std::u16string ImportText(std::u16string_view key);
// The text of a key with its placeholders filled: each "%s" takes the next of `strings`, each
// "%d" the next of `numbers` ("" and 0 when they run out), "%%" is a per cent sign. The texts
// come from a package a user may edit, so they are never handed to printf.
std::u16string FormatImportText(
    std::u16string_view key, std::initializer_list<std::u16string> strings, std::initializer_list<int> numbers);
// The same for a format text itself.
std::u16string FillPlaceholders(
    std::u16string_view format, std::initializer_list<std::u16string> strings, std::initializer_list<int> numbers);
// "%d%s / %d%s" with the text of "IMPORT_PROGRESS_COUNT".
std::u16string CountText(int number, int total);

// Sets the window text of the control (or the dialog's caption) to the key's text; a key the
// language table lacks leaves the template's text.
void SetKeyText(HWND dialog, int id, std::u16string_view key);
void SetKeyCaption(HWND dialog, std::u16string_view key);
// Hands a WM_ENTERIDLE of a dialog this one owns on to this one's owner, so whoever waits on
// the import (the program's frame, a test) hears of every question of the chain.
LRESULT ForwardEnterIdle(HWND dialog, WPARAM wParam, LPARAM lParam);
// Posts the message that starts the dialog's work, the first time only.
void PostStartOnce(HWND dialog, bool& posted, UINT message);
// Centres the dialog over its owner, kept on the work area.
void CentreOverOwner(HWND dialog);

} // namespace importsend

} // namespace viewer
