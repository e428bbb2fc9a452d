// Drags between two windows of the null display, driven by injected mouse and keys.

#include "common/dragdrop/CIDataObject.h"
#include "common/dragdrop/CIDropSource.h"
#include "common/dragdrop/CIDropTarget.h"

#include "shellapi.h"
#include "usertest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Step = std::function<void()>;

// The programs' drop source, with a script of user input played one step per question.
class ScriptedSource : public IDropSource {
public:
    explicit ScriptedSource(std::vector<Step> script)
        : m_script(std::move(script))
    {
        m_inner->AddRef();
    }
    ~ScriptedSource() { m_inner->Release(); }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        sawEscape = sawEscape || escape;
        HRESULT hr = m_inner->QueryContinueDrag(escape, keys);
        if (hr != S_OK)
            return hr;
        if (m_next == m_script.size())
            return DRAGDROP_S_CANCEL; // a script that does not end the drag must not hang the test
        m_script[m_next++]();
        return S_OK;
    }
    HRESULT GiveFeedback(DWORD effect) override
    {
        feedback.push_back(effect);
        return m_inner->GiveFeedback(effect);
    }
    bool Dropped() const { return m_inner->IsDropped(); }

    std::vector<DWORD> feedback;
    bool sawEscape { false };

private:
    CIDropSource* m_inner { new CIDropSource };
    std::vector<Step> m_script;
    size_t m_next { 0 };
};

struct Seen {
    UINT message;
    DWORD effect;
};
std::vector<Seen> g_seen;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_DROPTARGET_DRAGENTER && message <= WM_DROPTARGET_DROP) {
        auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
        g_seen.push_back({ message, event ? *event->pdwEffect : 0 });
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

Step MoveTo(int x, int y)
{
    return [=] { user::test::MouseMove(x, y); };
}
Step Release()
{
    return [] { user::test::MouseButton(VK_LBUTTON, false); };
}
Step Press(int vk)
{
    return [=] { user::test::Key(vk, true); };
}

class DragBetweenWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(user::Backend().Name()) != "null")
            GTEST_SKIP() << "drives the null display";
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TargetProc;
        wc.lpszClassName = u"DragBetweenWindows";
        RegisterClassExW(&wc);
        source = Make(0, nullptr, { 0, 0, 200, 200 });
        target = Make(0, nullptr, { 300, 0, 500, 200 });
        child = Make(WS_CHILD, target, { 10, 10, 100, 100 });
        auto* dropTarget = new CIDropTarget(target);
        dropTarget->AddRef();
        ASSERT_EQ(RegisterDragDrop(target, dropTarget), S_OK);
        dropTarget->AddFormat(FORMATETC { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL });
        dropTarget->Release();
        data = new CIDataObject(nullptr);
        data->AddRef();
        FORMATETC f { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        STGMEDIUM m {};
        m.tymed = TYMED_HGLOBAL;
        m.hGlobal = user::MakeDropFiles({ u"/photos/a.jpg" });
        data->SetData(&f, &m, TRUE);
        g_seen.clear();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        data->Release();
        RevokeDragDrop(target);
        DestroyWindow(source);
        DestroyWindow(target);
        user::test::ResetInputState();
        OleUninitialize();
    }
    HWND Make(DWORD style, HWND parent, RECT r)
    {
        return CreateWindowExW(0, u"DragBetweenWindows", u"", (parent ? style : WS_POPUP) | WS_VISIBLE, r.left, r.top,
            r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // The user presses on the source window with `modifiers` held and starts a drag.
    HRESULT Drag(ScriptedSource& script, DWORD allowed, DWORD& effect, std::vector<int> modifiers = {})
    {
        user::test::ResetInputState();
        SetForegroundWindow(source);
        for (int vk : modifiers)
            user::test::Key(vk, true);
        user::test::MouseMove(50, 50);
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        g_seen.clear();
        HRESULT hr = DoDragDrop(data, &script, allowed, &effect);
        for (int vk : modifiers)
            user::test::Key(vk, false);
        Pump();
        return hr;
    }
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> out;
        for (const Seen& s : g_seen)
            out.push_back(s.message);
        return out;
    }

    HWND source {};
    HWND target {};
    HWND child {};
    CIDataObject* data {};
};

TEST_F(DragBetweenWindows, DropsWithTheEffectTheModifierKeysChoose)
{
    struct Case {
        const char* what;
        DWORD allowed;
        std::vector<int> held;
        DWORD effect;
    };
    const Case cases[] = {
        { "no modifier", DROPEFFECT_COPY | DROPEFFECT_MOVE, {}, DROPEFFECT_COPY },
        { "move only", DROPEFFECT_MOVE, {}, DROPEFFECT_MOVE },
        { "control", DROPEFFECT_COPY | DROPEFFECT_MOVE, { VK_CONTROL }, DROPEFFECT_COPY },
        { "shift", DROPEFFECT_COPY | DROPEFFECT_MOVE, { VK_SHIFT }, DROPEFFECT_MOVE },
        { "control and shift", DROPEFFECT_COPY | DROPEFFECT_LINK, { VK_CONTROL, VK_SHIFT }, DROPEFFECT_LINK },
        { "control over a move-only source", DROPEFFECT_MOVE, { VK_CONTROL }, DROPEFFECT_NONE },
    };
    for (const Case& c : cases) {
        // Over the target's child, then over the target itself: one target, entered once.
        ScriptedSource script({ MoveTo(350, 50), MoveTo(480, 150), Release() });
        DWORD effect = 0xFF;
        const HRESULT hr = Drag(script, c.allowed, effect, c.held);
        EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what; // the target never reports a move back
        ASSERT_FALSE(script.feedback.empty()) << c.what;
        EXPECT_EQ(script.feedback.front(), DROPEFFECT_NONE) << c.what; // over the source window
        EXPECT_EQ(script.feedback.back(), c.effect) << c.what;
        if (c.effect != DROPEFFECT_NONE) {
            EXPECT_EQ(hr, DRAGDROP_S_DROP) << c.what;
            EXPECT_EQ(
                Messages(), (std::vector<UINT> { WM_DROPTARGET_DRAGENTER, WM_DROPTARGET_DRAGOVER, WM_DROPTARGET_DROP }))
                << c.what;
            EXPECT_EQ(g_seen.back().effect, c.effect) << c.what;
        } else {
            EXPECT_EQ(hr, DRAGDROP_S_CANCEL) << c.what;
            EXPECT_EQ(Messages(),
                (std::vector<UINT> { WM_DROPTARGET_DRAGENTER, WM_DROPTARGET_DRAGOVER, WM_DROPTARGET_DRAGLEAVE }))
                << c.what;
        }
        EXPECT_TRUE(script.Dropped()) << c.what;
    }
}

TEST_F(DragBetweenWindows, PressingAModifierDuringTheDragChangesTheEffect)
{
    ScriptedSource script({ MoveTo(350, 50), Press(VK_SHIFT), Release() });
    DWORD effect = 0;
    EXPECT_EQ(Drag(script, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect), DRAGDROP_S_DROP);
    user::test::Key(VK_SHIFT, false);
    ASSERT_GE(script.feedback.size(), 3u);
    EXPECT_EQ(script.feedback[1], DROPEFFECT_COPY);
    EXPECT_EQ(script.feedback[2], DROPEFFECT_MOVE);
    EXPECT_EQ(g_seen.back().message, WM_DROPTARGET_DROP);
    EXPECT_EQ(g_seen.back().effect, DROPEFFECT_MOVE);
}

TEST_F(DragBetweenWindows, LeavingTellsTheTargetAndEscapeCancels)
{
    struct Case {
        const char* what;
        std::vector<Step> script;
        std::vector<UINT> messages;
    };
    const Case cases[] = {
        { "left, then escape", { MoveTo(350, 50), MoveTo(900, 600), Press(VK_ESCAPE) },
            { WM_DROPTARGET_DRAGENTER, WM_DROPTARGET_DRAGLEAVE } },
        { "escape over the target", { MoveTo(350, 50), Press(VK_ESCAPE) },
            { WM_DROPTARGET_DRAGENTER, WM_DROPTARGET_DRAGLEAVE } },
        { "released outside any target", { MoveTo(900, 600), Release() }, {} },
    };
    for (const Case& c : cases) {
        ScriptedSource script(c.script);
        DWORD effect = 0xFF;
        EXPECT_EQ(Drag(script, DROPEFFECT_COPY, effect), DRAGDROP_S_CANCEL) << c.what;
        EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
        if (std::string(c.what).find("escape") != std::string::npos) {
            EXPECT_TRUE(script.sawEscape) << c.what;
            EXPECT_FALSE(script.Dropped()) << c.what; // cancelling leaves the dropped flag alone
        }
        // The drag let the capture go.
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
    }
}

} // namespace
