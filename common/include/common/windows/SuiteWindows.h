#pragma once

// How the viewer and the editor find each other's main windows and talk: private messages
// to the top-level windows of the two main-window classes, in this process and in the
// suite's other programs of the same user (through the window manager's channel).

#include "winuser.h"

#include <string>

constexpr LPCWSTR kViewerWindowClass = u"VeloraGlimmora";
constexpr LPCWSTR kEditorWindowClass = u"VeloraBrushwell";

// Which main windows a broadcast reaches.
enum SuiteTarget : int { SuiteTargetViewer = 0, SuiteTargetEditor = 1, SuiteTargetBoth = 2 };

// Posted: the shared list of edited files changed (wParam 0, lParam 0).
constexpr UINT WM_SUITE_EDITLIST_CHANGED = 37768;
// Posted: the portal login changed (wParam 0 signed in, 1 signed out). lParam is the address
// of the sender's login text for windows of the sending process, 0 for other programs.
constexpr UINT WM_SUITE_LOGIN_CHANGED = 37769;
// Posted to every editor (lParam the asking window); each posts it back with 0 or 1 in wParam.
constexpr UINT WM_SUITE_EDITOR_QUERY = 37770;
// Asks for the current login (lParam the asking window); a signed-in receiver answers with
// WM_COPYDATA of its login text.
constexpr UINT WM_SUITE_LOGIN_REQUEST = 37771;

// The login text travels in a buffer of this many UTF-16 characters, NUL included; the
// WM_COPYDATA record always carries all of it (8192 bytes).
constexpr int kSuiteLoginChars = 4096;
constexpr ULONG_PTR kSuiteLoginCopyKind = 0;

BOOL BroadcastToSuiteWindows(int ignored, int target, HWND own, int includeSelf);
// Kind 0 also sends the login text by WM_COPYDATA to every main window of either class but
// `own`. The text goes to these windows only, and is never logged.
void BroadcastLoginChange(int kind, int target, LPCWSTR login, HWND own, int includeSelf);
void PostEditorQuery(HWND asker);
// Mode 1 posts the request, any other mode sends it; only the first window found is asked.
void RequestLoginFromSuite(HWND own, int mode);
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
