#pragma once

// The localized texts of the editor's dialogs, looked up by key. The editor reads the asset
// package's language table; the viewer points the lookup at its own UI text table.

#include "wintypes.h"

#include <functional>
#include <string>
#include <string_view>

namespace suite {

namespace dialogtexts {

using TextSource = std::function<std::u16string(std::u16string_view key)>;

// Null puts the asset package's table back.
void SetTextSource(TextSource source);

// The text of `key` with "\r\n" written out in the table turned into a line break; `fallback`
// when the table has no such text.
std::u16string Text(std::u16string_view key, std::u16string_view fallback = {});

// A text with "%d" places filled by the numbers in order (the table's texts are never used as
// printf formats: any other "%" stays as it is).
std::u16string FormatNumbers(std::u16string_view text, std::initializer_list<long long> numbers);

// The message boxes of the editor's dialogs. A hook, when set, answers instead of a box (tests,
// and programs that show their own).
using MessageHook = std::function<int(const std::u16string& text, const std::u16string& caption, UINT type)>;
void SetMessageHook(MessageHook hook);
int ShowMessage(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type);

} // namespace dialogtexts

} // namespace suite
