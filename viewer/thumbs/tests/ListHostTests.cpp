// The list host and the pane registry: the registry finds the host's lists by mode while the
// host lives, and never keeps a list of a host that is gone.

#include "ViewerTestSupport.h"
#include "browse/panes/CPaneHub.h"
#include "thumbs/lists/CImageListWnd.h"
#include "thumbs/lists/CLocalSearchThumbList.h"
#include "thumbs/lists/CStoviaThumbList.h"
#include "thumbs/lists/CThumbList.h"

#include <gtest/gtest.h>

namespace {

using namespace viewertest;

class ListHostTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        CPaneHub::GetInstance().Reset();
        m_window = MakeTestWindow();
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        CPaneHub::GetInstance().Reset();
        ViewerTest::TearDown();
    }
    std::unique_ptr<CImageListWnd> MakeHost()
    {
        auto host = std::make_unique<CImageListWnd>();
        RECT rect { 0, 0, 400, 300 };
        host->Create(m_window, rect, nullptr, WS_CHILD | WS_VISIBLE);
        return host;
    }

    HWND m_window {};
};

TEST_F(ListHostTest, TheRegistryFindsTheListsOfTheLivingHostOnly)
{
    CPaneHub& hub = CPaneHub::GetInstance();
    auto first = MakeHost();
    ASSERT_TRUE(first->m_hWnd);
    const int modes[] = { 32935, 32937, 32938, 32939 };
    for (int mode : modes)
        EXPECT_EQ(hub.GetList(mode), static_cast<CBaseList*>(first->GetList(mode))) << mode;
    EXPECT_NE(dynamic_cast<CStoviaThumbList*>(hub.GetList(32939)), nullptr);
    EXPECT_NE(dynamic_cast<CLocalSearchThumbList*>(hub.GetList(32937)), nullptr);
    EXPECT_NE(dynamic_cast<CLocalSearchThumbList*>(hub.GetList(32938)), nullptr);
    EXPECT_EQ(hub.GetList(32936), nullptr);

    // A second host while the first lives: the first keeps its place, before and after the
    // second goes.
    auto second = MakeHost();
    for (int mode : modes)
        EXPECT_EQ(hub.GetList(mode), static_cast<CBaseList*>(first->GetList(mode))) << mode;
    second->DestroyWindow();
    for (int mode : modes)
        EXPECT_EQ(hub.GetList(mode), static_cast<CBaseList*>(first->GetList(mode))) << mode;

    // The first host gone: nothing of it is left to be found, and the next host registers.
    first->DestroyWindow();
    for (int mode : modes)
        EXPECT_EQ(hub.GetList(mode), nullptr) << mode;
    auto third = MakeHost();
    EXPECT_EQ(hub.GetList(32935), static_cast<CBaseList*>(third->GetList(32935)));
}

} // namespace
