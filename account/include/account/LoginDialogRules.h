#pragma once

// The window-free rules of the login dialog and its message window: which boxes a click
// ticks, what a login result shows and where it leads, the anchored layout rectangles and
// the message window's layout. The dialog (CLoginDlg) only applies them.

#include <string>

namespace account {

// Control ids of the login dialog.
namespace loginid {
constexpr int kId = 1203;
constexpr int kPassword = 1204;
constexpr int kLogin = 1216;
constexpr int kAutoLogin = 1217;
constexpr int kSavePassword = 1218;
constexpr int kFindId = 1221;
constexpr int kJoin = 1222;
constexpr int kSaveId = 1224;
constexpr int kClose = 354;
constexpr int kCaptchaRefresh = 1024;
constexpr int kOtpConfirm = 1025;
constexpr int kKeepOtp = 1026;
constexpr int kOtpHint = 1027;
constexpr int kOtpHelp = 1028;
constexpr int kOtherAuth = 1029;
} // namespace loginid

// Panel codes posted to the dialog (WM_USER, wParam).
constexpr int kPanelCaptcha = 14;
constexpr int kPanelOtp = 35;
constexpr int kPanelLogin = 37;

// The three remember-me boxes.
struct LoginChecks {
    bool saveId { false };
    bool savePassword { false };
    bool autoLogin { false };
    bool operator==(const LoginChecks&) const = default;
};

// The boxes after the user clicked box `id` (which already shows its new state in `checks`):
// unticking "save id" unticks the other two, ticking "save password" ticks "save id",
// unticking it unticks automatic login, ticking automatic login ticks all three.
LoginChecks ApplyCheckRule(int id, LoginChecks checks);

// The click-statistics entry of a click in the dialog (window kind 13): 0 log in, 1 save id,
// 2 save password, 3 automatic login; -1 for other controls.
int LoginClickEntry(int id);
constexpr int kLoginClickKind = 13;

// What a login result shows in the message window.
struct LoginMessage {
    std::u16string key; // text key; "" shows nothing
    // A detail appended to the text of `key`: "\nErrorCode(%d)" or "\nErrorCode(0-%s)".
    bool appendCode { false };
    bool appendDetail { false };
    // The text of "LOGINDLG_MSG_NEEDCAPTCHA1" appended (a captcha address is known).
    bool appendCaptchaHint { false };
    // Posted back when the message is closed (0 none).
    int panelAfterClose { 0 };
    // The OTP panel opens at once, without a message.
    bool openOtpPanel { false };
    // After the message a standard box with this key ends the dialog (dormant ids).
    std::u16string dormantKey;
};
LoginMessage LoginMessageFor(int code, bool hasCaptchaAddress);

// The message's full text: the key's text with the appended details, "\r\n" made "\n".
// `text` looks a key's text up; `lastError` is the protocol's detail for code 0.
template <class TextOf>
std::u16string LoginMessageText(const LoginMessage& m, int code, const std::u16string& lastError, TextOf text);

// The anchored rectangle of the message window's drawers and controls.
struct UILayoutRect {
    int x { 0 };
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
    unsigned anchors { 0 };
};
namespace anchor {
constexpr unsigned kLeft = 0x1;
constexpr unsigned kRightX = 0x2;
constexpr unsigned kTop = 0x4;
constexpr unsigned kBottomY = 0x8;
constexpr unsigned kLeftRight = 0x10;
constexpr unsigned kRight = 0x20;
constexpr unsigned kTopBottom = 0x40;
constexpr unsigned kBottom = 0x80;
} // namespace anchor

struct LayoutBox {
    int left, top, right, bottom;
    bool operator==(const LayoutBox&) const = default;
};
LayoutBox ResolveLayoutRect(const UILayoutRect& r, const LayoutBox& client);

// Where the message window puts its picture, text and OK button for a text of `breaks`
// line breaks, its content moved down by `offset` (45 over the captcha panel).
struct MessageLayout {
    int pictureY;
    int textY;
    int buttonY;
};
MessageLayout MessageLayoutFor(int breaks, int offset);

// A field shows its placeholder when its first 9 characters are the placeholder's.
bool IsPlaceholderText(const std::u16string& field, const std::u16string& placeholder);

// "OptLoginInfo" written when the dialog closes: 0, 1, 3 or 7.
int SavedLoginInfo(const LoginChecks& checks, bool idEmpty, bool passwordKept);

// ----------------------------------------------------------------------------------------------

template <class TextOf>
std::u16string LoginMessageText(const LoginMessage& m, int code, const std::u16string& lastError, TextOf text)
{
    if (m.key.empty())
        return {};
    std::u16string s = text(m.key);
    if (m.appendCaptchaHint)
        s += text(u"LOGINDLG_MSG_NEEDCAPTCHA1");
    if (m.appendDetail)
        s += u"\nErrorCode(0-" + lastError + u")";
    else if (m.appendCode) {
        std::string n = std::to_string(code);
        s += u"\nErrorCode(" + std::u16string(n.begin(), n.end()) + u")";
    }
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            continue;
        out += s[i];
    }
    return out;
}

} // namespace account
