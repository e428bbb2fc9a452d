/*
 * Shares one login between the suite's running programs through window messages, and holds the
 * process-wide login manager behind it. A program without a login asks the first verified suite
 * window; that one answers with WM_COPYDATA carrying the login text, and the receiver checks the
 * text, applies it and posts the result to its own frame. Sign-in and sign-out are also announced
 * to the other windows. Text is sent on or taken over only if IsCookieText accepts it, and then
 * only between windows that pass IsVerifiedSuitePeer.
 */
#include "LoginSharing.h"

#include "common/settings/CZPRegData.h"
#include "common/windows/SuiteWindows.h"
#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "winusermsg.h"
#include "winutf.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr LPCWSTR kViewerClass = u"VeloraGlimmora";
constexpr LPCWSTR kEditorClass = u"VeloraBrushwell";
constexpr UINT kSendTimeoutMs = 5000;

// Collects the top-level windows whose class belongs to the suite, the caller's own included.
// EnumWindows returns only after the last callback, so the context can live on the stack.
std::vector<HWND> SuiteWindows(bool editorOnly)
{
    std::vector<HWND> windows;
    struct Context {
        std::vector<HWND>* windows;
        bool editorOnly;
    } context { &windows, editorOnly };
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Context*>(param);
            if (IsSuiteMainWindow(window, c->editorOnly))
                c->windows->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
    return windows;
}

// Decides which characters a cookie name may hold: printable ASCII without the space and the
// listed separators.
bool IsTokenChar(char16_t c)
{
    if (c <= 0x20 || c >= 0x7F)
        return false;
    return std::u16string_view(u"()<>@,;:\\\"/[]?={}").find(c) == std::u16string_view::npos;
}

std::unique_ptr<ILoginManager>& Manager();

// No account part: never signed in, nothing can be taken over.
class SignedOutLoginManager : public ILoginManager {
public:
    bool IsSignedIn() override { return false; }
    std::u16string GetSharedLoginText() override { return {}; }
    std::u16string GetUserId() override { return {}; }
    int ApplySharedLogin(const std::u16string&) override { return 0; }
    void NotifyListeners(int) override { }
    void Logout(int) override { }
};

// The static is built on first use with the signed-out manager, so the pointer is set before
// anyone reads it.
std::unique_ptr<ILoginManager>& Manager()
{
    static std::unique_ptr<ILoginManager> manager = std::make_unique<SignedOutLoginManager>();
    return manager;
}

} // namespace

ILoginManager& GetLoginManager()
{
    return *Manager();
}

// Only when no editor is open is the user signed out on return. Otherwise the request is merely
// posted and the login still stands.
void LogoutShared(HWND frame)
{
    // An editor answers the request with whether it holds photos being edited; the frame then
    // asks before signing out (CMainFrame::OnLogoutRequest), so edits are not lost unasked.
    if (SuiteWindows(true).empty())
        GetLoginManager().Logout(1);
    else
        ProgramBroadcaster::GetInstance().PostLogoutRequestToEditors(frame);
}

// Null brings back the signed-out manager, so GetLoginManager has an object to return. The
// previous manager is destroyed here, so a reference obtained earlier must not be used afterwards.
void SetLoginManager(std::unique_ptr<ILoginManager> manager)
{
    Manager() = manager ? std::move(manager) : std::make_unique<SignedOutLoginManager>();
}

// Goes by window class alone. An editor matches with either flag, a viewer only when editorOnly is
// false; a null window or a failed class query gives false.
bool IsSuiteMainWindow(HWND window, bool editorOnly)
{
    WCHAR name[260] {};
    if (!window || GetClassNameW(window, name, 260) <= 0)
        return false;
    const std::u16string_view text(name);
    return text == kEditorClass || (!editorOnly && text == kViewerClass);
}

bool IsVerifiedSuitePeer(HWND window, bool editorOnly)
{
    return IsVerifiedSuiteWindow(window, editorOnly);
}

// Checks the form of a "name=value; name=value" text. For "a=1; b=2; " the parts are "a=1", "b=2"
// and an empty last one, which passes; "a=1;;b=2" fails on its empty middle part and "=1" on its
// missing name. Values may contain anything but control characters and the separating semicolon.
bool IsCookieText(std::u16string_view text)
{
    // The text must be shorter than kLoginTextChars: senders copy it into a zeroed buffer of that
    // size, and this leaves room for the closing zero.
    if (text.empty() || text.size() >= static_cast<size_t>(kLoginTextChars))
        return false;
    for (char16_t c : text) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u';', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view part = text.substr(start, end - start);
        while (!part.empty() && part.front() == u' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == u' ')
            part.remove_suffix(1);
        // A trailing "; " leaves an empty last part, which is allowed.
        if (!part.empty() || end != text.size()) {
            const size_t equals = part.find(u'=');
            if (equals == std::u16string_view::npos || equals == 0)
                return false;
            for (char16_t c : part.substr(0, equals)) {
                if (!IsTokenChar(c))
                    return false;
            }
        }
        start = end + 1;
    }
    return true;
}

ProgramBroadcaster& ProgramBroadcaster::GetInstance()
{
    static ProgramBroadcaster instance;
    return instance;
}

// Asks one window only, the first that is not the requester and passes the check. Mode 1 posts and
// returns at once; other modes wait up to 5000 ms. m_requestSent tells that a window was asked,
// not that it answered.
void ProgramBroadcaster::RequestLoginFromOthers(HWND requester, int mode)
{
    m_requestSent = false;
    for (HWND window : SuiteWindows(false)) {
        if (window == requester || !IsVerifiedSuitePeer(window))
            continue;
        if (mode == 1)
            PostMessageW(window, WM_LOGIN_SHARE_REQUEST, 0, reinterpret_cast<LPARAM>(requester));
        else
            SendMessageTimeoutW(window, WM_LOGIN_SHARE_REQUEST, 0, reinterpret_cast<LPARAM>(requester),
                SMTO_ABORTIFHUNG, kSendTimeoutMs, nullptr);
        m_requestSent = true;
        return;
    }
}

void ProgramBroadcaster::PostLogoutRequestToEditors(HWND requester)
{
    for (HWND window : SuiteWindows(true))
        PostMessageW(window, WM_LOGOUT_REQUEST, 0, reinterpret_cast<LPARAM>(requester));
}

// State 0 announces a login, other values a sign-out. The window in skip is also named as the
// sender of the text, and receivers check that handle in OnCopyData. includeSender affects the
// state message alone; the text does not go back to skip.
void ProgramBroadcaster::BroadcastLoginState(
    int state, int kind, const std::u16string& text, HWND skip, int includeSender)
{
    // The text goes out first and each send waits for its receiver, so it has been offered before
    // the state message is posted. It reaches viewers and editors whatever kind says.
    if (state == 0 && IsCookieText(text)) {
        std::vector<char16_t> buffer(kLoginTextChars, u'\0');
        std::memcpy(buffer.data(), text.data(), text.size() * sizeof(char16_t));
        COPYDATASTRUCT data { 0, static_cast<DWORD>(buffer.size() * sizeof(char16_t)), buffer.data() };
        for (HWND window : SuiteWindows(false)) {
            if (window != skip && IsVerifiedSuitePeer(window))
                SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(skip),
                    reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kSendTimeoutMs, nullptr);
        }
        // The sends have returned or timed out by now, so the buffer is no longer needed and the
        // login text is overwritten.
        std::fill(buffer.begin(), buffer.end(), u'\0');
    }
    for (HWND window : SuiteWindows(kind == 1)) {
        if (window == skip && !includeSender)
            continue;
        const bool editor = IsSuiteMainWindow(window, true);
        // Kind 0 leaves out the editors, kind 1 everything but the editors; any other value
        // reaches both.
        if ((kind == 0 && editor) || (kind == 1 && !editor))
            continue;
        // The address of a buffer means nothing in another process: 0 goes instead.
        PostMessageW(window, WM_LOGIN_STATE, static_cast<WPARAM>(state), 0);
    }
}

LoginShareHandlers::LoginShareHandlers(HWND frame, UserTextSink showUser)
    : m_frame(frame)
    , m_showUser(std::move(showUser))
{
}

// Answers while the asking program's call may still be waiting. The reply is always 0, so a
// refusal looks the same as an answer; the login itself travels only in the WM_COPYDATA message.
LRESULT LoginShareHandlers::OnLoginShareRequest(LPARAM requester)
{
    ILoginManager& login = GetLoginManager();
    const HWND asking = reinterpret_cast<HWND>(requester);
    if (!login.IsSignedIn() || !asking || !IsVerifiedSuitePeer(asking))
        return 0;
    const std::u16string text = login.GetSharedLoginText();
    if (!IsCookieText(text))
        return 0;
    std::vector<char16_t> buffer(kLoginTextChars, u'\0');
    std::memcpy(buffer.data(), text.data(), text.size() * sizeof(char16_t));
    COPYDATASTRUCT data { 0, static_cast<DWORD>(buffer.size() * sizeof(char16_t)), buffer.data() };
    SendMessageTimeoutW(asking, WM_COPYDATA, reinterpret_cast<WPARAM>(m_frame), reinterpret_cast<LPARAM>(&data),
        SMTO_ABORTIFHUNG, kSendTimeoutMs, nullptr);
    std::fill(buffer.begin(), buffer.end(), u'\0');
    return 0;
}

// A program that is already signed in ignores the offer, so a login in use is not replaced.
LRESULT LoginShareHandlers::OnCopyData(WPARAM sender, const COPYDATASTRUCT* data)
{
    ILoginManager& login = GetLoginManager();
    if (login.IsSignedIn() || !data || !data->lpData)
        return 0;
    if (!IsVerifiedSuitePeer(reinterpret_cast<HWND>(sender)))
        return 0;
    const auto* chars = static_cast<const char16_t*>(data->lpData);
    // The length comes from the sender, so reading stops at the byte count given, at
    // kLoginTextChars - 1, or at the first zero, whichever is first. A missing closing zero
    // therefore does no harm.
    const size_t available = std::min<size_t>(data->cbData / sizeof(char16_t), kLoginTextChars - 1);
    size_t length = 0;
    while (length < available && chars[length])
        ++length;
    std::u16string text(chars, length);
    if (!IsCookieText(text))
        return 0;
    const int applied = login.ApplySharedLogin(text);
    if (applied)
        m_accepted = text;
    std::fill(text.begin(), text.end(), u'\0');
    // Posted rather than called, so the sender waiting in SendMessageTimeoutW is not held up while
    // listeners are told.
    PostMessageW(m_frame, WM_SHARED_LOGIN_APPLIED, applied ? 1 : 0, 0);
    return 0;
}

LRESULT LoginShareHandlers::OnSharedLoginApplied(WPARAM applied)
{
    ILoginManager& login = GetLoginManager();
    if (!login.IsSignedIn())
        return 0;
    login.NotifyListeners(applied != 0 ? 1 : 0);
    if (m_showUser)
        m_showUser(login.GetUserId());
    return 0;
}

// A sign-out clears the shown user even when this program was not signed in; Logout runs only if
// it was.
LRESULT LoginShareHandlers::OnLoginStateBroadcast(WPARAM state)
{
    ILoginManager& login = GetLoginManager();
    if (state != 0) {
        if (m_showUser)
            m_showUser(u"");
        if (login.IsSignedIn())
            login.Logout(1);
        return 0;
    }
    if (m_showUser)
        m_showUser(login.GetUserId());
    return 0;
}

LRESULT LoginShareHandlers::OnEventNotice(const CZPRegData& settings)
{
    if (settings.GetInstallEvent() != 0)
        GetLoginManager().ShowEventNotice();
    return 0;
}

// The stored cookie is used only while another verified suite window is running. With none, or
// with a malformed cookie, it is erased and the settings are saved, so the next start finds
// nothing to take up.
LRESULT LoginShareHandlers::OnAutoLogin(CZPRegData& settings)
{
    ILoginManager& login = GetLoginManager();
    const std::u16string cookie = settings.GetLoginCookie();
    if (cookie.empty() || login.IsSignedIn())
        return 0;
    bool others = false;
    for (HWND window : SuiteWindows(false)) {
        if (window != m_frame && IsVerifiedSuitePeer(window))
            others = true;
    }
    if (others && IsCookieText(cookie)) {
        login.ApplySharedLogin(cookie);
        login.NotifyListeners(1);
        if (m_showUser)
            m_showUser(login.GetUserId());
        return 0;
    }
    settings.SetLoginCookie(u"");
    settings.Save(0);
    return 0;
}
