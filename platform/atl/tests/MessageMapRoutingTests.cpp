#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kId = 101;

// Each handler macro alone in a map of its own, so a message reaches it or nothing.
class Router {
public:
    int calls { 0 };
    LRESULT OnMessage(UINT, WPARAM, LPARAM, BOOL&)
    {
        ++calls;
        return 1;
    }
    LRESULT OnCommand(WORD, WORD, HWND, BOOL&)
    {
        ++calls;
        return 2;
    }
    LRESULT OnNotify(int, LPNMHDR, BOOL&)
    {
        ++calls;
        return 3;
    }

    BEGIN_MSG_MAP(Router)
    MESSAGE_HANDLER(WM_APP + 1, OnMessage)
    ALT_MSG_MAP(1)
    MESSAGE_RANGE_HANDLER(WM_APP + 10, WM_APP + 19, OnMessage)
    ALT_MSG_MAP(2)
    COMMAND_HANDLER(kId, 7, OnCommand)
    ALT_MSG_MAP(3)
    COMMAND_ID_HANDLER(kId, OnCommand)
    ALT_MSG_MAP(4)
    COMMAND_CODE_HANDLER(9, OnCommand)
    ALT_MSG_MAP(5)
    COMMAND_RANGE_HANDLER(200, 210, OnCommand)
    ALT_MSG_MAP(6)
    COMMAND_RANGE_CODE_HANDLER(200, 210, 9, OnCommand)
    ALT_MSG_MAP(7)
    NOTIFY_HANDLER(kId, NM_CLICK, OnNotify)
    ALT_MSG_MAP(8)
    NOTIFY_ID_HANDLER(kId, OnNotify)
    ALT_MSG_MAP(9)
    NOTIFY_CODE_HANDLER(NM_CLICK, OnNotify)
    ALT_MSG_MAP(10)
    NOTIFY_RANGE_HANDLER(200, 210, OnNotify)
    END_MSG_MAP()
};

// The same maps made of the cracking (_EX) macros; map 6 has no such macro and stays empty.
class CrackedRouter {
public:
    int calls { 0 };
    LRESULT OnMessage(UINT, WPARAM, LPARAM)
    {
        ++calls;
        return 1;
    }
    void OnCommand(UINT, int, CWindow) { ++calls; }
    LRESULT OnNotify(LPNMHDR)
    {
        ++calls;
        return 3;
    }

    BEGIN_MSG_MAP_EX(CrackedRouter)
    MESSAGE_HANDLER_EX(WM_APP + 1, OnMessage)
    ALT_MSG_MAP(1)
    MESSAGE_RANGE_HANDLER_EX(WM_APP + 10, WM_APP + 19, OnMessage)
    ALT_MSG_MAP(2)
    COMMAND_HANDLER_EX(kId, 7, OnCommand)
    ALT_MSG_MAP(3)
    COMMAND_ID_HANDLER_EX(kId, OnCommand)
    ALT_MSG_MAP(4)
    COMMAND_CODE_HANDLER_EX(9, OnCommand)
    ALT_MSG_MAP(5)
    COMMAND_RANGE_HANDLER_EX(200, 210, OnCommand)
    ALT_MSG_MAP(7)
    NOTIFY_HANDLER_EX(kId, NM_CLICK, OnNotify)
    ALT_MSG_MAP(8)
    NOTIFY_ID_HANDLER_EX(kId, OnNotify)
    ALT_MSG_MAP(9)
    NOTIFY_CODE_HANDLER_EX(NM_CLICK, OnNotify)
    ALT_MSG_MAP(10)
    NOTIFY_RANGE_HANDLER_EX(200, 210, OnNotify)
    END_MSG_MAP()
};

struct Route {
    DWORD map;
    UINT msg;
    WORD id; // command id, or the notifying control's id
    UINT code; // command or notification code
    LRESULT result; // 0: not handled
};

// Every handler macro against the messages on either side of what it takes: the other message,
// the other id or code, and the first and last ids of a range and the ones just outside.
const Route kRoutes[] = {
    { 0, WM_APP + 1, 0, 0, 1 },
    { 0, WM_APP + 2, 0, 0, 0 },
    { 1, WM_APP + 9, 0, 0, 0 },
    { 1, WM_APP + 10, 0, 0, 1 },
    { 1, WM_APP + 19, 0, 0, 1 },
    { 1, WM_APP + 20, 0, 0, 0 },
    { 2, WM_COMMAND, kId, 7, 2 },
    { 2, WM_COMMAND, kId, 8, 0 },
    { 2, WM_COMMAND, kId + 1, 7, 0 },
    { 2, WM_APP, kId, 7, 0 },
    { 3, WM_COMMAND, kId, 5, 2 },
    { 3, WM_COMMAND, kId + 1, 5, 0 },
    { 3, WM_APP, kId, 5, 0 },
    { 4, WM_COMMAND, 55, 9, 2 },
    { 4, WM_COMMAND, 55, 8, 0 },
    { 4, WM_APP, 55, 9, 0 },
    { 5, WM_COMMAND, 199, 0, 0 },
    { 5, WM_COMMAND, 200, 0, 2 },
    { 5, WM_COMMAND, 210, 0, 2 },
    { 5, WM_COMMAND, 211, 0, 0 },
    { 5, WM_APP, 205, 0, 0 },
    { 6, WM_COMMAND, 199, 9, 0 },
    { 6, WM_COMMAND, 200, 9, 2 },
    { 6, WM_COMMAND, 210, 9, 2 },
    { 6, WM_COMMAND, 211, 9, 0 },
    { 6, WM_COMMAND, 205, 8, 0 },
    { 6, WM_APP, 205, 9, 0 },
    { 7, WM_NOTIFY, kId, NM_CLICK, 3 },
    { 7, WM_NOTIFY, kId, NM_DBLCLK, 0 },
    { 7, WM_NOTIFY, kId + 1, NM_CLICK, 0 },
    { 7, WM_APP, kId, NM_CLICK, 0 },
    { 8, WM_NOTIFY, kId, NM_DBLCLK, 3 },
    { 8, WM_NOTIFY, kId + 1, NM_DBLCLK, 0 },
    { 8, WM_APP, kId, NM_DBLCLK, 0 },
    { 9, WM_NOTIFY, 55, NM_CLICK, 3 },
    { 9, WM_NOTIFY, 55, NM_DBLCLK, 0 },
    { 9, WM_APP, 55, NM_CLICK, 0 },
    { 10, WM_NOTIFY, 199, NM_CLICK, 0 },
    { 10, WM_NOTIFY, 200, NM_CLICK, 3 },
    { 10, WM_NOTIFY, 210, NM_CLICK, 3 },
    { 10, WM_NOTIFY, 211, NM_CLICK, 0 },
    { 10, WM_APP, 205, NM_CLICK, 0 },
};

// Sends the route's message through the map; gives whether it was handled, and the result.
template <class Map> std::pair<BOOL, LRESULT> Send(Map& map, const Route& r)
{
    // Commands carry the id and code in wParam; notifications point lParam at their header.
    // Both are filled for every message, so a map that looks at the wrong message answers.
    NMHDR header { nullptr, r.id, r.code };
    const WPARAM wParam = r.msg == WM_NOTIFY ? r.id : MAKEWPARAM(r.id, r.code);
    LRESULT result = 0;
    const BOOL handled = map.ProcessWindowMessage(nullptr, r.msg, wParam, reinterpret_cast<LPARAM>(&header), result, r.map);
    return { handled, result };
}

} // namespace

TEST(AtlMessageMaps, EachHandlerTakesExactlyItsMessages)
{
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(testing::Message() << "map " << r.map << ", message " << r.msg << ", id " << r.id << ", code "
                                        << static_cast<int>(r.code));
        Router router;
        const auto [handled, result] = Send(router, r);
        EXPECT_EQ(handled, r.result != 0);
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(router.calls, r.result != 0 ? 1 : 0);
    }
}

TEST(AtlMessageMaps, EachCrackingHandlerTakesExactlyItsMessages)
{
    for (const Route& r : kRoutes) {
        if (r.map == 6)
            continue;
        SCOPED_TRACE(testing::Message() << "map " << r.map << ", message " << r.msg << ", id " << r.id << ", code "
                                        << static_cast<int>(r.code));
        CrackedRouter router;
        const auto [handled, result] = Send(router, r);
        EXPECT_EQ(handled, r.result != 0);
        EXPECT_EQ(result, r.result == 2 ? 0 : r.result); // command handlers answer 0
        EXPECT_EQ(router.calls, r.result != 0 ? 1 : 0);
        EXPECT_FALSE(router.IsMsgHandled()); // the flag is the caller's again afterwards
    }
}

// A dialog procedure reached with no dialog object being made, or none bound to the window,
// leaves the message to the dialog manager.
TEST(AtlMessageMaps, DialogProceduresWithoutTheirObjectAnswerNothing)
{
    EXPECT_EQ(CDialogImplBaseT<>::StartDialogProc(nullptr, WM_INITDIALOG, 0, 0), FALSE);
    EXPECT_EQ(CDialogImplBaseT<>::DialogProc(nullptr, WM_INITDIALOG, 0, 0), FALSE);
}

namespace {

// Records each reflected message it gets, and answers with its id.
class ReflectTarget : public CWindowImpl<ReflectTarget> {
public:
    DECLARE_WND_CLASS(u"AtlTestReflectTarget")
    std::vector<UINT> got;
    BEGIN_MSG_MAP(ReflectTarget)
    MESSAGE_RANGE_HANDLER(OCM__BASE, OCM__BASE + WM_PARENTNOTIFY, OnReflected)
    END_MSG_MAP()
    LRESULT OnReflected(UINT msg, WPARAM, LPARAM, BOOL&)
    {
        got.push_back(msg - OCM__BASE);
        return GetDlgCtrlID();
    }
};

class ReflectHost : public CWindowImpl<ReflectHost, CWindow, CFrameWinTraits> {
public:
    DECLARE_WND_CLASS(u"AtlTestReflectHost")
    BEGIN_MSG_MAP(ReflectHost)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

} // namespace

// Each message a parent reflects goes to the control it names, by the field that names it.
TEST(AtlReflection, EachReflectedMessageReachesTheControlItNames)
{
    ReflectHost host;
    ASSERT_NE(host.Create(nullptr, nullptr, u"Host"), nullptr);
    ReflectTarget a, b;
    RECT r { 0, 0, 50, 20 };
    ASSERT_NE(a.Create(host, r, u"", 0, 0, 101), nullptr);
    ASSERT_NE(b.Create(host, r, u"", 0, 0, 102), nullptr);
    const LPARAM ha = reinterpret_cast<LPARAM>(a.m_hWnd), hb = reinterpret_cast<LPARAM>(b.m_hWnd);
    NMHDR fromA { a.m_hWnd, 101, NM_CLICK };
    // The window in the structure decides, whatever id it carries.
    DRAWITEMSTRUCT drawB {};
    drawB.CtlID = 101;
    drawB.hwndItem = b.m_hWnd;
    MEASUREITEMSTRUCT measureB {};
    measureB.CtlID = 102;
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        int to; // 101, 102, or 0 for no control
    } cases[] = {
        { "command", WM_COMMAND, MAKEWPARAM(101, 4), ha, 101 },
        { "command from nobody", WM_COMMAND, MAKEWPARAM(1, 0), 0, 0 },
        { "notify", WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&fromA), 101 },
        { "parent notify, create", WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), hb, 102 },
        { "parent notify, destroy", WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 0), ha, 101 },
        { "parent notify, click", WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 102), MAKELPARAM(3, 4), 102 },
        { "draw item", WM_DRAWITEM, 101, reinterpret_cast<LPARAM>(&drawB), 102 },
        { "draw menu item", WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&drawB), 0 },
        { "measure item", WM_MEASUREITEM, 102, reinterpret_cast<LPARAM>(&measureB), 102 },
        { "measure menu item", WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measureB), 0 },
        { "key to item", WM_VKEYTOITEM, 0, hb, 102 },
        { "char to item", WM_CHARTOITEM, 0, ha, 101 },
        { "scroll", WM_HSCROLL, 0, ha, 101 },
        { "vertical scroll", WM_VSCROLL, 0, hb, 102 },
        { "button colour", WM_CTLCOLORBTN, 0, ha, 101 },
        { "static colour", WM_CTLCOLORSTATIC, 0, hb, 102 },
        { "no such message", WM_APP, 0, ha, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.got.clear();
        b.got.clear();
        const LRESULT result = host.SendMessage(c.msg, c.wParam, c.lParam);
        const std::vector<UINT> one { c.msg }, none;
        EXPECT_EQ(a.got, c.to == 101 ? one : none);
        EXPECT_EQ(b.got, c.to == 102 ? one : none);
        if (c.to) {
            EXPECT_EQ(result, c.to);
        }
    }
    host.DestroyWindow();
}
