/*
 * Gives the pages of a batch-change wizard their shared parts: text lookup, prompts, template
 * controls and the three-step strip at the top. The message box and the folder picker first ask a
 * process-wide hook and fall back to the Windows dialog when none is set. Pages do not move the
 * wizard themselves; navigation and cancel are posted to the parent window. PageBreadcrumbs needs
 * Create before Restore, since Restore relies on the step and the disabled toggles that Create
 * leaves behind.
 */
#include "suite/batch/ChangeAllUi.h"

#include "xamlui/ZipManager.h"

#include "atlimage.h"
#include "gdiplus.h"
#include "shlobj.h"

namespace suite {

using namespace skin;

namespace {

// A function-local static is built on first use, so a hook can be set even while other statics are
// still being initialized.
changeall::MessageBoxHook& BoxHook()
{
    static changeall::MessageBoxHook hook;
    return hook;
}

changeall::FolderPickerHook& PickerHook()
{
    static changeall::FolderPickerHook hook;
    return hook;
}

constexpr const char16_t* kCrumbPictures[] {
    u"/Assets/Images/ChangeAll/btn_layer_name_02.png",
    u"/Assets/Images/ChangeAll/btn_layer_size_02.png",
    u"/Assets/Images/ChangeAll/btn_layer_format_02.png",
};
// Left edges follow from the widths: 247 + 69 = 316 and 316 + 68 = 384, so the pictures join
// without a gap. Change both arrays together.
constexpr int kCrumbLeft[] { 247, 316, 384 };
constexpr int kCrumbWidth[] { 69, 68, 69 };
constexpr int kCrumbTop = 12;
constexpr int kCrumbBottom = 37;
constexpr UINT kBrowseFlags = 0x51; // BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE

} // namespace

namespace changeall {

std::u16string ChangeAllText(const char16_t* key)
{
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    return package ? package->GetString(key) : std::u16string();
}

// Fills the %d marks from left to right: "%d / %d" with 3 and 12 gives "3 / 12". Surplus numbers
// are dropped and surplus marks stay in the text.
std::u16string FillNumbers(std::u16string text, std::initializer_list<long long> numbers)
{
    size_t at = 0;
    for (long long number : numbers) {
        at = text.find(u"%d", at);
        if (at == std::u16string::npos)
            break;
        std::u16string digits;
        for (char c : std::to_string(number))
            digits += static_cast<char16_t>(c);
        text.replace(at, 2, digits);
        // Searching goes on behind the inserted digits, so text already filled in is not scanned
        // again.
        at += digits.size();
    }
    return text;
}

void SetChangeAllMessageBoxHook(MessageBoxHook hook)
{
    BoxHook() = std::move(hook);
}

int ChangeAllMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)
{
    if (BoxHook())
        return BoxHook()(owner, text, caption, type);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void SetChangeAllFolderPickerHook(FolderPickerHook hook)
{
    PickerHook() = std::move(hook);
}

std::u16string PickFolder(HWND owner, const std::u16string& start)
{
    if (PickerHook())
        return PickerHook()(owner, start);
    BROWSEINFOW info {};
    info.hwndOwner = owner;
    info.ulFlags = kBrowseFlags;
    info.lpfn = [](HWND hwnd, UINT message, LPARAM, LPARAM data) -> int {
        if (message == BFFM_INITIALIZED && data)
            SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
        return 0;
    };
    // The dialog is modal, so start outlives its use by the callback, which selects that folder
    // once the window exists.
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return {};
    WCHAR path[4096] {};
    const bool found = SHGetPathFromIDListW(chosen, path);
    // The shell allocates the item list and leaves it to the caller to free. A chosen item without
    // a file system path gives an empty string, the same as a cancelled dialog.
    CoTaskMemFree(chosen);
    return found ? std::u16string(path) : std::u16string();
}

void AddWizardButtons(user::DialogTemplateBuilder& page)
{
    page.Item(u"BUTTON", u"< 이전", kPagePrevious, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 114, 174, 44, 15);
    page.Item(u"BUTTON", u"다음 >", kPageNext, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 161, 174, 44, 15);
    page.Item(u"BUTTON", u"건너뛰기", kPageSkip, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 208, 174, 44, 15);
    page.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 255, 174, 43, 15);
}

void AddPhotoList(user::DialogTemplateBuilder& page, short height)
{
    page.Item(u"LISTBOX", u"", kPageList,
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT
            | LBS_NOTIFY,
        7, 38, 291, height);
}

// Posting lets the page's own handler finish before the parent acts on the move. Next and Skip
// post the same value, 1; the return value tells them apart, being 1 for Next alone.
int NavigateFromPage(HWND page, int id)
{
    ::PostMessageW(::GetParent(page), UM_CHANGEALL_NAVIGATE, id == kPagePrevious ? 0 : 1, 0);
    return id == kPageNext ? 1 : 0;
}

void CancelFromPage(HWND page)
{
    ::PostMessageW(::GetParent(page), WM_COMMAND, IDCANCEL, 0);
}

void PumpThreadMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::u16string ControlText(HWND control)
{
    const int length = GetWindowTextLengthW(control);
    std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    // The reported length can be larger than the real text, so the string is cut to the count
    // actually copied, which also drops the terminator.
    const int read = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(read, 0)));
    return text;
}

} // namespace changeall

// Without a package or picture the toggle window is still created, just without an image.
void CreateToggle(CToggleButton& toggle, HWND parent, const char16_t* picture, RECT where)
{
    toggle.Create(parent, where, nullptr, WS_CHILD | WS_VISIBLE);
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    if (ATL::CImage* strip = package ? package->GetCImage(picture) : nullptr)
        toggle.SetImage(strip, Gdiplus::ImageFormatPNG);
}

void PageBreadcrumbs::Create(HWND page, Step current)
{
    m_current = current;
    for (int i = 0; i < 3; ++i) {
        RECT where { kCrumbLeft[i], kCrumbTop, kCrumbLeft[i] + kCrumbWidth[i], kCrumbBottom };
        CreateToggle(m_toggles[static_cast<size_t>(i)], page, kCrumbPictures[i], where);
        m_toggles[static_cast<size_t>(i)].SetEnabled(false);
    }
    Restore();
}

// Puts the strip back to the current step, for instance after a click has unchecked it. The other
// toggles are only unchecked here; they stay disabled from Create.
void PageBreadcrumbs::Restore()
{
    for (int i = 0; i < 3; ++i) {
        CToggleButton& toggle = m_toggles[static_cast<size_t>(i)];
        if (i == m_current) {
            toggle.SetEnabled(true);
            toggle.SetCheck(true);
        } else {
            toggle.SetCheck(false);
        }
    }
}

} // namespace suite
