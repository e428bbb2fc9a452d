#pragma once

// How the viewer and the editor find each other's main windows and talk: private messages
// to the top-level windows of the two main-window classes, in this process and in the
// suite's other programs of the same user (through the window manager's channel).

#include "winuser.h"

#include <string>
#include <string_view>

namespace common {

constexpr LPCWSTR kViewerWindowClass = u"VeloraGlimmora";
constexpr LPCWSTR kEditorWindowClass = u"VeloraBrushwell";

// Which main windows a broadcast reaches.
enum SuiteTarget : int { SuiteTargetViewer = 0, SuiteTargetEditor = 1, SuiteTargetBoth = 2 };

// Posted: the shared list of edited files changed (wParam 0, lParam 0).
constexpr UINT WM_SUITE_EDITLIST_CHANGED = 37768;
// Posted: the portal login changed (wParam 0 signed in, 1 signed out; lParam 0).
constexpr UINT WM_SUITE_LOGIN_CHANGED = 37769;
// Posted to every editor (lParam the asking window); each posts it back with 0 or 1 in wParam.
constexpr UINT WM_SUITE_EDITOR_QUERY = 37770;
// Asks for the current login (lParam the asking window); a signed-in receiver answers a
// verified asker with WM_COPYDATA of its login text.
constexpr UINT WM_SUITE_LOGIN_REQUEST = 37771;

// The login text travels in a buffer of this many UTF-16 characters, NUL included; the
// WM_COPYDATA record always carries all of it (8192 bytes).
constexpr int kSuiteLoginChars = 4096;
constexpr ULONG_PTR kSuiteLoginCopyKind = 0;

BOOL BroadcastToSuiteWindows(int ignored, int target, HWND own, int includeSelf);

// The login text is a credential: it goes only to verified suite windows (IsVerifiedSuiteWindow)
// and is taken only from them, and only when it reads as a cookie header value. Sends to another
// program give up after kSuiteSendTimeoutMs, so a hung peer does not hold this one.
constexpr UINT kSuiteSendTimeoutMs = 5000;

// Text that can be a login: a cookie header value of 1 to 4095 characters, no control
// characters, each "; "-separated part a name=value pair whose name is a plain token.
bool IsSuiteLoginText(std::u16string_view text);
// Kind 0 (signed in) first hands `login` by WM_COPYDATA to every verified main window of either
// class but `own` (nothing when it is no login text); then every main window of the target's
// classes (`own` only with includeSelf) is posted 37769 with the kind and lParam 0: a buffer's
// address means nothing to the receivers, which read the login from their own state.
void BroadcastLoginChange(int kind, int target, std::u16string_view login, HWND own, int includeSelf,
    const std::string& suiteFolder = {});
// The answer to a login request (37771): `login` by WM_COPYDATA to `asker`, when it is a verified
// main window and `login` is login text. False when nothing was sent.
bool SendLoginToSuiteWindow(HWND asker, HWND own, std::u16string_view login, const std::string& suiteFolder = {});
// The login a WM_COPYDATA of kind 0 carries (wParam the sender), or "" when the sender is no
// verified main window or the text is no login text.
std::u16string ReceiveSuiteLogin(WPARAM sender, const COPYDATASTRUCT* data, const std::string& suiteFolder = {});
void PostEditorQuery(HWND asker);
// Asks the first other verified main window for its login: mode 1 posts the request, any other
// mode sends it. True when one was asked.
bool RequestLoginFromSuite(HWND own, int mode, const std::string& suiteFolder = {});
// TRUE when more than one main window of the suite is open, the caller's own included.
BOOL HasOtherSuiteWindows();
BOOL IsEditorWindowPresent();

// A main window of either class (or of the editor's only) whose process belongs to this user
// and runs KelvoViewer or KelvoEditor from `suiteFolder` (this program's folder when empty).
// Messages that carry commands or logins are taken only from such a window.
bool IsVerifiedSuiteWindow(HWND window, bool editorOnly = false, const std::string& suiteFolder = {});
// Any top-level window whose process runs KelvoViewer or KelvoEditor from `suiteFolder` (this
// program's folder when empty); a second start that hands over its command line sends from one.
bool IsSuiteProgramWindow(HWND window, const std::string& suiteFolder = {});

} // namespace common
