#include "secret/MemorySecretStore.h"
#include "secretstore.h"

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using glimmora::test::TempEnvTest;

// Points the session bus at an address for the life of the object.
class ScopedBusAddress {
public:
    explicit ScopedBusAddress(const std::string& address)
    {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            m_saved = old, m_had = true;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~ScopedBusAddress()
    {
        if (m_had)
            setenv("DBUS_SESSION_BUS_ADDRESS", m_saved.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ScopedBusAddress(const ScopedBusAddress&) = delete;
    ScopedBusAddress& operator=(const ScopedBusAddress&) = delete;

private:
    std::string m_saved;
    bool m_had { false };
};

// A socket that takes connections and never says a word, as a bus that hangs would.
class SilentSocket {
public:
    explicit SilentSocket(const std::string& path)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        m_ok = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && listen(m_fd, 8) == 0;
    }
    ~SilentSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;
    bool ok() const { return m_ok; }

private:
    int m_fd { -1 };
    bool m_ok { false };
};

using LibSecretStoreTest = TempEnvTest;

TEST_F(LibSecretStoreTest, WithoutASessionBusNothingIsKept)
{
    ScopedBusAddress bus("unix:path=" + (root() / "no-bus").string());
    LibSecretStore store;
    EXPECT_FALSE(store.Set(u"Section", u"Name", u"hunter2"));
    std::u16string value = u"untouched";
    EXPECT_FALSE(store.Get(u"Section", u"Name", value));
    EXPECT_EQ(value, u"untouched");
    EXPECT_FALSE(store.Remove(u"Section", u"Name"));
}

TEST_F(LibSecretStoreTest, ABusThatNeverAnswersTimesOut)
{
    const std::string path = (root() / "silent-bus").string();
    SilentSocket silent(path);
    ASSERT_TRUE(silent.ok());
    ScopedBusAddress bus("unix:path=" + path);
    LibSecretStore store(200);
    EXPECT_FALSE(store.Set(u"Section", u"Name", u"hunter2"));
    std::u16string value = u"untouched";
    EXPECT_FALSE(store.Get(u"Section", u"Name", value));
    EXPECT_EQ(value, u"untouched");
}

TEST(MemorySecretStoreTest, KeepsSecretsBySectionAndName)
{
    MemorySecretStore store;
    ASSERT_TRUE(store.Set(u"A", u"Name", u"one"));
    ASSERT_TRUE(store.Set(u"B", u"Name", u"two"));
    std::u16string value;
    ASSERT_TRUE(store.Get(u"A", u"Name", value));
    EXPECT_EQ(value, u"one");
    ASSERT_TRUE(store.Remove(u"A", u"Name"));
    EXPECT_FALSE(store.Get(u"A", u"Name", value));
    ASSERT_TRUE(store.Get(u"B", u"Name", value));
    EXPECT_EQ(value, u"two");

    store.SetAvailable(false);
    EXPECT_FALSE(store.Get(u"B", u"Name", value));
    EXPECT_FALSE(store.Set(u"C", u"Name", u"three"));
    store.SetAvailable(true);
    EXPECT_EQ(store.Count(), 1u);
}

TEST(DefaultSecretStoreTest, ATestStoreReplacesTheKeyring)
{
    MemorySecretStore fake;
    secret::SetDefaultStoreForTests(&fake);
    EXPECT_EQ(&secret::DefaultStore(), &fake);
    secret::SetDefaultStoreForTests(nullptr);
    EXPECT_NE(&secret::DefaultStore(), &fake);
}

} // namespace
