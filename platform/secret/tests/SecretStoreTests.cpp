#include "secret/MemorySecretStore.h"
#include "secretstore.h"

#include "PrivateSessionBus.h"
#include "ScopedEnv.h"
#include "TempEnv.h"

#include <gtest/gtest.h>

#include <optional>

#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using glimmora::test::TempEnvTest;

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
    glimmora::test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root() / "no-bus").string());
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
    glimmora::test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    LibSecretStore store(200);
    EXPECT_FALSE(store.Set(u"Section", u"Name", u"hunter2"));
    std::u16string value = u"untouched";
    EXPECT_FALSE(store.Get(u"Section", u"Name", value));
    EXPECT_EQ(value, u"untouched");
}

// A session bus and a keyring daemon of our own, its keyring unlocked, in the test's private
// folders: the real Secret Service the store talks to on a desktop.
class KeyringTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        m_bus.emplace();
        ASSERT_TRUE(m_bus->Started()) << "dbus-daemon did not start";
        const std::string address = m_bus->Address();

        int input[2];
        ASSERT_EQ(pipe(input), 0);
        m_keyring = fork();
        ASSERT_GE(m_keyring, 0);
        if (m_keyring == 0) {
            dup2(input[0], 0);
            close(input[0]);
            close(input[1]);
            execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        // The password that makes and unlocks the login keyring, then end of input.
        ASSERT_EQ(write(input[1], "test", 4), 4);
        close(input[1]);
        ASSERT_TRUE(WaitForService(address)) << "the keyring daemon did not take its name on the bus";
    }

    void TearDown() override
    {
        if (m_keyring > 0) {
            kill(m_keyring, SIGTERM);
            waitpid(m_keyring, nullptr, 0);
        }
        m_bus.reset();
    }

    // Polls the bus until the Secret Service's name has an owner (or the daemon died).
    bool WaitForService(const std::string& address)
    {
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!bus) {
            g_error_free(error);
            return false;
        }
        bool owned = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!owned && std::chrono::steady_clock::now() < deadline && waitpid(m_keyring, nullptr, WNOHANG) == 0) {
            GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (reply) {
                gboolean has = FALSE;
                g_variant_get(reply, "(b)", &has);
                g_variant_unref(reply);
                owned = has;
            }
            if (!owned)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        g_object_unref(bus);
        return owned;
    }

    std::optional<glimmora::test::PrivateSessionBus> m_bus;
    pid_t m_keyring { -1 };
};

TEST_F(KeyringTest, KeepsReplacesAndRemovesSecretsBySectionAndName)
{
    LibSecretStore store;
    std::u16string value = u"untouched";
    // Nothing kept yet: no value, and nothing to remove is no failure of the keyring.
    EXPECT_FALSE(store.Get(u"Login", u"ID", value));
    EXPECT_EQ(value, u"untouched");
    EXPECT_TRUE(store.Remove(u"Login", u"ID"));

    ASSERT_TRUE(store.Set(u"Login", u"ID", u"사용자 one"));
    ASSERT_TRUE(store.Set(u"Other", u"ID", u"two"));
    ASSERT_TRUE(store.Set(u"Login", u"Token", u""));
    ASSERT_TRUE(store.Get(u"Login", u"ID", value));
    EXPECT_EQ(value, u"사용자 one");
    ASSERT_TRUE(store.Get(u"Login", u"Token", value));
    EXPECT_EQ(value, u"");

    // A second Set replaces the value; another section's is its own.
    ASSERT_TRUE(store.Set(u"Login", u"ID", u"three"));
    ASSERT_TRUE(store.Get(u"Login", u"ID", value));
    EXPECT_EQ(value, u"three");
    ASSERT_TRUE(store.Get(u"Other", u"ID", value));
    EXPECT_EQ(value, u"two");

    // A new store (as in the next run of a program) reads what the keyring kept.
    LibSecretStore later;
    ASSERT_TRUE(later.Remove(u"Login", u"ID"));
    value = u"untouched";
    EXPECT_FALSE(later.Get(u"Login", u"ID", value));
    EXPECT_EQ(value, u"untouched");
    ASSERT_TRUE(later.Get(u"Other", u"ID", value));
    EXPECT_EQ(value, u"two");

    // An answered call ends with the answer, long before its time-out. (One keyring per test
    // program: the Secret Service connection is kept for the process.)
    LibSecretStore patient(10000);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(patient.Set(u"Login", u"ID", u"kim"));
    ASSERT_TRUE(patient.Get(u"Login", u"ID", value));
    ASSERT_TRUE(patient.Remove(u"Login", u"ID"));
    EXPECT_EQ(value, u"kim");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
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
    EXPECT_FALSE(store.Remove(u"B", u"Name"));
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
