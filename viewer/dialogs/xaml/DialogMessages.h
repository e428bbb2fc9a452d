#pragma once

// Failures the viewer's dialogs tell the user about, in the OK box.

#include "wintypes.h"

#include <functional>
#include <string_view>

namespace viewer {

inline constexpr char16_t kDefaultViewerFailed[]
    = u"기본 뷰어로 설정하지 못했습니다.\n설정 창의 파일 형식에서 다시 시도해 주세요.";
inline constexpr char16_t kWallpaperFailed[] = u"바탕 화면으로 설정하지 못했습니다.";

// Shows the message in the OK box over the owner (or hands it to the installed sink).
void ShowDialogMessage(HWND owner, std::u16string_view message);

// Where the messages go instead of the OK box; null gives the OK box back. Tests watch the
// messages through it without a nested modal loop.
using DialogMessageSink = std::function<void(HWND owner, std::u16string_view message)>;
void SetDialogMessageSink(DialogMessageSink sink);

// A system message box (MessageBoxW) over the owner, or the installed answerer's answer.
int AskDialogQuestion(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags);
using DialogQuestionSink
    = std::function<int(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags)>;
void SetDialogQuestionSink(DialogQuestionSink sink);

} // namespace viewer
