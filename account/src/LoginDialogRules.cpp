/*
 * Holds the login dialog's decisions as plain functions, apart from any window: they take values
 * and return values, and keep no state between calls. They cover the check boxes and what is saved
 * from them, the message for a result code, and the placement of controls.
 */
#include "account/LoginDialogRules.h"

namespace account {

// The dialog passes the state after the click, and id says which box was clicked. Automatic login
// needs the saved password, which needs the saved id: ticking a box ticks those it needs, and
// clearing one clears those that need it.
LoginChecks ApplyCheckRule(int id, LoginChecks c)
{
    switch (id) {
    case loginid::kSaveId:
        if (!c.saveId)
            c.savePassword = c.autoLogin = false;
        break;
    case loginid::kSavePassword:
        if (c.savePassword)
            c.saveId = true;
        else
            c.autoLogin = false;
        break;
    case loginid::kAutoLogin:
        if (c.autoLogin)
            c.saveId = c.savePassword = true;
        break;
    default: break;
    }
    return c;
}

int LoginClickEntry(int id)
{
    switch (id) {
    case loginid::kLogin: return 0;
    case loginid::kSaveId: return 1;
    case loginid::kSavePassword: return 2;
    case loginid::kAutoLogin: return 3;
    default: return -1;
    }
}

// Code 35 gives no key, only the panel request. Unlisted codes share LOGIN_ERROR_0 with code 0 but
// show the code instead of the detail.
LoginMessage LoginMessageFor(int code, bool hasCaptchaAddress)
{
    LoginMessage m;
    auto numbered = [&](int n) {
        std::string digits = std::to_string(n);
        m.key = u"LOGIN_ERROR_" + std::u16string(digits.begin(), digits.end());
    };
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
    case 12:
    case 15:
    case 16:
    case 17:
    case 24:
    case 26:
    case 28: numbered(code); break;
    case 6: m.key = u"LOGINDLG_MSG_WARNINGID"; break;
    case 14:
        m.key = u"LOGINDLG_MSG_NEEDCAPTCHA";
        m.appendCaptchaHint = hasCaptchaAddress;
        m.panelAfterClose = hasCaptchaAddress ? kPanelCaptcha : kPanelLogin;
        break;
    case 35: m.openOtpPanel = true; break;
    case 36: m.key = u"LOGINDLG_MSG_WRONGOTP"; break;
    case 37:
        m.key = u"LOGINDLG_MSG_WRONGOTP";
        m.panelAfterClose = kPanelLogin;
        break;
    case 38: m.key = u"LOGINDLG_MSG_WRONG1MIN"; break;
    case 99998: m.key = u"LOGIN_ERROR_FAIL_2000K"; break;
    case 99999: m.key = u"LOGIN_ERROR_FAIL"; break;
    case 0:
        m.key = u"LOGIN_ERROR_0";
        m.appendDetail = true;
        break;
    default:
        m.key = u"LOGIN_ERROR_0";
        m.appendCode = true;
        if (code == 32)
            m.dormantKey = u"LOGIN_SLEEPID_6MONTH";
        else if (code == 33)
            m.dormantKey = u"LOGIN_SLEEPID_1YEAR";
        break;
    }
    return m;
}

// With anchors, cx and cy can be edge offsets rather than sizes. In a container from 0 to 400, x
// 10 and cx 20 with kLeft and kRight give 10 to 380; x 100 and cx 80 with kRightX alone give 300
// to 380.
LayoutBox ResolveLayoutRect(const UILayoutRect& r, const LayoutBox& c)
{
    LayoutBox b { r.x, r.y, r.x + r.cx, r.y + r.cy };
    if (r.anchors == 0)
        return b;
    if (r.anchors & anchor::kLeft)
        b.left = c.left + r.x;
    else if (r.anchors & anchor::kRightX)
        b.left = c.right - r.x;
    if (r.anchors & anchor::kLeftRight)
        b.right = c.left + r.cx;
    else if (r.anchors & anchor::kRight)
        b.right = c.right - r.cx;
    else
        b.right = b.left + r.cx;
    if (r.anchors & anchor::kTop)
        b.top = c.top + r.y;
    else if (r.anchors & anchor::kBottomY)
        b.top = c.bottom - r.y;
    if (r.anchors & anchor::kTopBottom)
        b.bottom = c.top + r.cy;
    else if (r.anchors & anchor::kBottom)
        b.bottom = c.bottom - r.cy;
    else
        b.bottom = b.top + r.cy;
    return b;
}

// Each line break moves the first two positions up by 8 and the third down by 8: 2 breaks at
// offset 10 give 96, 135 and 195.
MessageLayout MessageLayoutFor(int breaks, int offset)
{
    return { offset + 102 - 8 * breaks, offset + 141 - 8 * breaks, offset + 169 + 8 * breaks };
}

bool IsPlaceholderText(const std::u16string& field, const std::u16string& placeholder)
{
    // Only the first nine characters count; a shorter field matches only a placeholder that is
    // equally short and equal.
    return field.compare(0, 9, placeholder, 0, 9) == 0;
}

// The values build on each other as bits: 1 for the id, 3 with the password, 7 with automatic
// login. A missing lower part drops those above it.
int SavedLoginInfo(const LoginChecks& checks, bool idEmpty, bool passwordKept)
{
    if (!checks.saveId || idEmpty)
        return 0;
    if (!checks.savePassword || !passwordKept)
        return 1;
    return checks.autoLogin ? 7 : 3;
}

} // namespace account
