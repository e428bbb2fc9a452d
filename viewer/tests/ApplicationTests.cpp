#include "CViewerApplication.h"
#include "CViewerControl.h"
#include "CViewerModel.h"
#include "CViewerView.h"
#include "common/controls/CZPControlBase.h"
#include "FakeWindows.h"
#include "UiTextTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace viewertest;

std::vector<std::string> g_order;

struct OrderModel : CZPModelBase {
    int Init() override
    {
        g_order.push_back("model init");
        return 1;
    }
    int Exit() override
    {
        g_order.push_back("model exit");
        return 1;
    }
    ~OrderModel() override { g_order.push_back("model deleted"); }
};
struct OrderView : CZPViewBase {
    int Init() override
    {
        g_order.push_back("view init");
        return 1;
    }
    int Exit() override
    {
        g_order.push_back("view exit");
        return 1;
    }
    ~OrderView() override { g_order.push_back("view deleted"); }
};
struct OrderControl : CZPControlBase {
    void Init() override { g_order.push_back("control init"); }
    void Exit() override { g_order.push_back("control exit"); }
    ~OrderControl() override { g_order.push_back("control deleted"); }
};
struct OrderApplication : CZPApplicationBase {
    IZPViewBase* CreateView() override { return new OrderView; }
    IZPModelBase* CreateModel() override { return new OrderModel; }
    IZPControlBase* CreateControl() override { return new OrderControl; }
};

// A view of a class derived from the viewer's view: not the viewer's view for the getters.
struct DerivedView : CViewerView {
    static const CRTTI s_derived;
    const CRTTI* GetClass() const override { return &s_derived; }
};
const CRTTI DerivedView::s_derived { "DerivedView", &CViewerView::s_class };

TEST(ApplicationBase, InitialisesModelControlViewAndTearsDownInOrder)
{
    g_order.clear();
    {
        OrderApplication application;
        application.Initialize();
        EXPECT_EQ(application.GetView()->GetModel(), application.GetModel());
        EXPECT_EQ(application.GetView()->GetControl(), application.GetControl());
        EXPECT_EQ(application.GetControl()->GetView(), application.GetView());
        application.Terminate();
        EXPECT_EQ(application.GetModel(), nullptr);
    }
    const std::vector<std::string> expected = {
        "model init",
        "control init",
        "view init",
        "model exit",
        "control exit",
        "view exit",
        "model deleted",
        "view deleted",
        "control deleted",
    };
    EXPECT_EQ(g_order, expected);
}

TEST(ClassRecords, OnlyTheOwnClassPassesTheTest)
{
    EXPECT_TRUE(IsSameClass(&CViewerView::s_class, CViewerView::s_class));
    EXPECT_FALSE(IsSameClass(&DerivedView::s_derived, CViewerView::s_class));
    EXPECT_FALSE(IsSameClass(nullptr, CViewerView::s_class));
    EXPECT_STREQ(CViewerView::s_class.GetBase()->GetName(), "CZPViewBase");
    EXPECT_STREQ(CViewerModel::s_class.GetBase()->GetBase()->GetName(), "IZPModelBase");
    EXPECT_STREQ(CViewerControl::s_class.GetBase()->GetName(), "CZPControlBase");
    EXPECT_STREQ(CViewerApplication::s_class.GetBase()->GetName(), "CZPApplicationBase");
    EXPECT_EQ(IZPApplicationBase::s_class.GetBase(), nullptr);
}

TEST(UiTextTable, WrittenOutLineBreaksBecomeRealOnes)
{
    UiTextTable::SetTextSource([](std::u16string_view id) -> std::u16string {
        if (id == u"TWO_LINES")
            return u"A\\r\\nB\\r\\n";
        return {};
    });
    EXPECT_EQ(UiTextTable::GetInstance()->GetText(u"TWO_LINES"), u"A\r\nB\r\n");
    EXPECT_EQ(UiTextTable::GetInstance()->GetText(u"MISSING"), u"");
    UiTextTable::SetTextSource(nullptr);
    EXPECT_EQ(UiTextTable::GetInstance()->GetText(u"TWO_LINES"), u"");
    DestroyUiTextTable();
}

class ViewerApplicationTest : public ViewerTest { };

TEST_F(ViewerApplicationTest, GettersAnswerNullBeforeInitialiseAndTheTriadAfter)
{
    FakeFactories factories;
    CViewerApplication* application = CViewerApplication::GetInstance();
    EXPECT_EQ(application->GetViewerView(), nullptr);
    EXPECT_EQ(GetAppViewerControl(), nullptr);
    ASSERT_EQ(application->Initialize(), 1);
    CViewerView* view = application->GetViewerView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(application->GetViewerModel(), nullptr);
    ASSERT_EQ(GetAppViewerControl(), application->GetViewerControl());
    EXPECT_EQ(view->GetViewerModel(), application->GetViewerModel());
    EXPECT_EQ(view->GetViewerControl(), application->GetViewerControl());
    // The model prepared the thumbnail cache folder under the user's data folder.
    EXPECT_TRUE(std::filesystem::is_directory(m_env.dataHome() / "Velora/Glimmora/Thumbnail"));
    application->Terminate();
    EXPECT_EQ(GetAppViewerControl(), nullptr);
    CViewerApplication::DestroyInstance();
}

class ViewTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_view.SetViewChangeListener(&m_listener);
        ASSERT_EQ(m_view.Init(), 1);
    }
    void TearDown() override
    {
        m_view.Exit();
        ViewerTest::TearDown();
    }
    struct Listener : IViewChangeEvent {
        void OnViewChanged(int previous, int type) override { changes.push_back({ previous, type }); }
        std::vector<std::pair<int, int>> changes;
    };

    FakeFactories m_factories;
    Listener m_listener;
    CViewerView m_view;
};

TEST_F(ViewTest, BackStackFollowsTheWindowsShown)
{
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, -1 }));
    EXPECT_EQ(m_view.GetCurrentWndType(), kWndNone);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, -1 }));
    ASSERT_EQ(m_view.ShowViewerWnd(kWndImageView, 1, 0), 1);
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, 0 }));
    // Full screen is entered by its action: created, switched without create, type pushed.
    m_view.GetViewerWnd(kWndFullScreen, 1);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndFullScreen, 0, 0), 1);
    m_view.PushBackType(kWndImageView);
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, 0, 1 }));
    EXPECT_EQ(m_view.PeekBackType(), 1);
    m_view.PopBackType();
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, 0 }));
    const std::vector<std::pair<int, int>> changes = { { -1, 0 }, { 0, 1 }, { 1, 3 } };
    EXPECT_EQ(m_listener.changes, changes);
    EXPECT_EQ(m_factories.frame->current, m_factories.windows[kWndFullScreen]);
    EXPECT_EQ(m_factories.windows[kWndBrowser]->showChanges.front(), std::make_pair(1, 1));
}

TEST_F(ViewTest, StackEdgesAndWindowsWithoutObject)
{
    m_view.ResetBackStack();
    m_view.PopBackType();
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1 }));
    // Type 5 has no window; the null is kept and the factory is not asked again.
    EXPECT_EQ(m_view.GetViewerWnd(5, 1), nullptr);
    EXPECT_EQ(m_view.GetViewerWnd(5, 1), nullptr);
    EXPECT_EQ(std::count(m_factories.made.begin(), m_factories.made.end(), 5), 1);
    // Showing it fails and leaves the window in front as it was.
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    EXPECT_EQ(m_view.ShowViewerWnd(5, 1, 0), 0);
    EXPECT_EQ(m_view.ShowViewerWnd(5, 0, 0), 0);
    EXPECT_EQ(m_view.GetCurrentWndType(), kWndBrowser);
}

TEST_F(ViewTest, AFailedCreationKeepsTheWindowInFront)
{
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    m_view.GetViewerWnd(kWndImageView, 1);
    m_factories.windows[kWndImageView]->failCreate = true;
    EXPECT_EQ(m_view.ShowViewerWnd(kWndImageView, 1, 0), 0);
    EXPECT_EQ(m_view.GetCurrentWndType(), kWndBrowser);
    EXPECT_EQ(m_view.GetCurrentWnd(), m_factories.windows[kWndBrowser]);
}

TEST_F(ViewTest, ShowingTheCurrentTypeAgainReplacesTheLastEntry)
{
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndImageView, 1, 0), 1);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndImageView, 1, 0), 1);
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, 1 }));
    EXPECT_EQ(m_listener.changes.back(), std::make_pair(1, 1));
}

TEST_F(ViewTest, TheFocusPassesOnlyToAShownEnabledChildOfTheWindow)
{
    ShowWindow(m_view.GetMainFrameHwnd(), SW_SHOW);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    HWND browser = m_factories.windows[kWndBrowser]->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(browser));
    auto child = [browser](DWORD style) {
        return CreateWindowExW(0, u"Static", u"", WS_CHILD | style, 0, 0, 20, 20, browser, nullptr, nullptr, nullptr);
    };
    HWND shown = child(WS_VISIBLE);
    HWND hidden = child(0);
    HWND disabled = child(WS_VISIBLE | WS_DISABLED);
    HWND outside = CreateWindowExW(
        0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        HWND target;
        HWND focused;
    };
    const Case cases[] = {
        { "a shown child", shown, shown },
        { "a hidden child", hidden, browser },
        { "a disabled child", disabled, browser },
        { "a window that is no child", outside, browser },
        { "no target", nullptr, browser },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(nullptr);
        m_view.SetFocusTarget(c.target);
        SetFocus(browser);
        EXPECT_EQ(GetFocus(), c.focused);
    }
    m_view.SetFocusTarget(nullptr);
    DestroyWindow(outside);
}

} // namespace
