#pragma once

// What the change-all dialog, its pages and its progress window share: message numbers,
// template ids, localized texts, message boxes (with a hook for tests) and the breadcrumb
// toggles of the pages.

#include "buttons/CToggleButton.h"

#include "winuser.h"
#include "winuserdlg.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace suite {

inline constexpr UINT UM_CHANGEALL_NAVIGATE = 11024;
inline constexpr UINT UM_CHANGEALL_RUN = 11025;
inline constexpr UINT UM_TOGGLE_CHANGED = skin::WM_TOGGLE_CLICKED;
inline constexpr COLORREF kNewValueColour = RGB(27, 144, 255);

// The editor's templates are registered under their resource number plus this base, so
// they never replace the viewer's dialogs of the same number in one program.
inline constexpr WORD kEditorTemplateBase = 19000;
constexpr WORD EditorTemplate(WORD resource)
{
    return static_cast<WORD>(kEditorTemplateBase + resource);
}

// Buttons the pages share.
inline constexpr int kPagePrevious = 1204;
inline constexpr int kPageNext = 1199;
inline constexpr int kPageSkip = 1205;
inline constexpr int kPageList = 394;

namespace changeall {

// The localized text of `key` (empty without the package).
std::u16string ChangeAllText(const char16_t* key);
// `text` with each "%d" replaced by the next number (never used as a printf format).
std::u16string FillNumbers(std::u16string text, std::initializer_list<long long> numbers);

// A message box over `owner`; tests answer through the hook instead of a nested loop.
using MessageBoxHook
    = std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)>;
void SetChangeAllMessageBoxHook(MessageBoxHook hook);
int ChangeAllMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type);

// The folder picker of the format page: the chosen folder, or empty.
using FolderPickerHook = std::function<std::u16string(HWND owner, const std::u16string& start)>;
void SetChangeAllFolderPickerHook(FolderPickerHook hook);
std::u16string PickFolder(HWND owner, const std::u16string& start);

// The foot of the name and size pages: "< 이전", "다음 >", "건너뛰기", "취소".
void AddWizardButtons(user::DialogTemplateBuilder& page);
// The page's photo list: owner-drawn rows under column headings.
void AddPhotoList(user::DialogTemplateBuilder& page, short height);
// Next, Skip or Previous of a page: tells the host where to go and gives the page's apply flag.
int NavigateFromPage(HWND page, int id);
// Cancel of a page: the host asks before closing.
void CancelFromPage(HWND page);

// Dispatches every waiting message of the thread, never waits.
void PumpThreadMessages();

// A control's whole text.
std::u16string ControlText(HWND control);

} // namespace changeall

// The three "name, size, format" toggles at the top of a page; only `current` is on.
class PageBreadcrumbs {
public:
    enum Step { kName = 0, kSize = 1, kFormat = 2 };
    void Create(HWND page, Step current);
    // A toggle was clicked: put them back as they show where the user is.
    void Restore();
    skin::CToggleButton& At(int step) { return m_toggles[static_cast<size_t>(step)]; }

private:
    std::array<skin::CToggleButton, 3> m_toggles;
    Step m_current { kName };
};

// Creates a toggle from a package strip at a pixel rectangle of `parent`.
void CreateToggle(skin::CToggleButton& toggle, HWND parent, const char16_t* picture, RECT where);

} // namespace suite
