// Who hears the content manager's folder changes: listeners come and go while the manager lives.

#include "content/folders/ContentManager.h"

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace content;

namespace {

class ManagerListeners : public glimmora::test::TempEnvTest {
protected:
    ContentManager::FolderHolder Folder() { return m_manager.GetCurrentFolder(); }
    void Notify(int32_t flags) { m_manager.NotifyFolderChanged(Folder(), flags); }

    ContentManager m_manager;
    std::vector<std::string> m_heard;
};

TEST_F(ManagerListeners, ARemovedListenerHearsNothingMoreAndOthersKeepTheirOrder)
{
    const auto a = m_manager.AddListener([this](const auto&, int32_t f) { m_heard.push_back("a" + std::to_string(f)); });
    const auto b = m_manager.AddListener([this](const auto&, int32_t f) { m_heard.push_back("b" + std::to_string(f)); });
    const auto c = m_manager.AddListener([this](const auto&, int32_t f) { m_heard.push_back("c" + std::to_string(f)); });
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(m_manager.ListenerCount(), 3u);
    Notify(1);
    m_manager.RemoveListener(b);
    EXPECT_EQ(m_manager.ListenerCount(), 2u);
    Notify(2);
    // Removing again, or an id never given, changes nothing.
    m_manager.RemoveListener(b);
    m_manager.RemoveListener(0);
    m_manager.RemoveListener(c + 100);
    EXPECT_EQ(m_manager.ListenerCount(), 2u);
    Notify(3);
    EXPECT_EQ(m_heard, (std::vector<std::string> { "a1", "b1", "c1", "a2", "c2", "a3", "c3" }));
}

TEST_F(ManagerListeners, AListenerThatGoesBeforeTheManagerLeavesNoCallBehind)
{
    // The owner of the listener is destroyed first; its removal makes the manager forget it, so
    // a later change cannot reach freed memory (the sanitizer would see it).
    auto owner = std::make_unique<std::vector<int32_t>>();
    const auto id = m_manager.AddListener([seen = owner.get()](const auto&, int32_t f) { seen->push_back(f); });
    Notify(4);
    EXPECT_EQ(*owner, std::vector<int32_t> { 4 });
    m_manager.RemoveListener(id);
    owner.reset();
    Notify(5);
    EXPECT_EQ(m_manager.ListenerCount(), 0u);
}

TEST_F(ManagerListeners, ListenersChangedDuringANotification)
{
    ContentManager::ListenerId second = 0;
    ContentManager::ListenerId self = 0;
    // The first removes itself and the one after it: that one is not called in this round.
    self = m_manager.AddListener([&](const auto&, int32_t f) {
        m_heard.push_back("first" + std::to_string(f));
        m_manager.RemoveListener(self);
        m_manager.RemoveListener(second);
        // One added now is first heard in the next round.
        m_manager.AddListener([this](const auto&, int32_t g) { m_heard.push_back("late" + std::to_string(g)); });
    });
    second = m_manager.AddListener([this](const auto&, int32_t f) { m_heard.push_back("second" + std::to_string(f)); });
    m_manager.AddListener([this](const auto&, int32_t f) { m_heard.push_back("third" + std::to_string(f)); });
    Notify(1);
    EXPECT_EQ(m_heard, (std::vector<std::string> { "first1", "third1" }));
    m_heard.clear();
    Notify(2);
    EXPECT_EQ(m_heard, (std::vector<std::string> { "third2", "late2" }));
}

} // namespace
