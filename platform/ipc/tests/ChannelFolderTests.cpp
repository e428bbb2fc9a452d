/*
 * Checks where OpenChannelFolder puts the folder for the channel's sockets and which existing
 * folders it turns down. The fixture supplies a temporary runtime folder, and the tests prepare
 * the channel folder there by hand, or leave it out, before calling the function. A refusal has to
 * reach both sides of the channel: the host does not start and the client lists no windows.
 */
#include "ChannelTestSupport.h"
#include "TempEnv.h"
#include "ipc/ChannelFolder.h"
#include "ipc/WindowClient.h"
#include "ipc/WindowHost.h"
#include "winerror.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace glimmora::ipc;
using glimmora::test::TempEnvTest;

namespace {

class ChannelFolderTest : public TempEnvTest {
protected:
    std::filesystem::path Folder() const { return m_env.runtimeDir() / "glimmora"; }
};

mode_t ModeOf(const std::filesystem::path& path)
{
    // lstat looks at the path itself, so a link would show its own mode and not its target's. The
    // mask keeps the set-id and sticky bits too, so a comparison with 0700 fails if one of them is
    // set.
    struct stat st { };
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST_F(ChannelFolderTest, IsCreatedPrivateInTheRuntimeFolderEvenWithAnOpenUmask)
{
    // With a umask of 0 the system removes no mode bits, so the 0700 must come from the function.
    // The umask belongs to the whole process and goes back before an assertion can leave the test.
    const mode_t old = umask(0);
    std::filesystem::path folder;
    DWORD error = OpenChannelFolder(folder);
    umask(old);
    ASSERT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(folder, Folder());
    EXPECT_EQ(ModeOf(folder), 0700u);
    // A second opening accepts the folder it made.
    EXPECT_EQ(OpenChannelFolder(folder), ERROR_SUCCESS);
}

TEST_F(ChannelFolderTest, FallsBackToAPerUserFolderInTheTemporaryFolder)
{
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder;
    ASSERT_EQ(OpenChannelFolder(folder), ERROR_SUCCESS);
    EXPECT_EQ(folder, tempDir() / ("glimmora-" + std::to_string(getuid())));
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(ChannelFolderTest, RefusesAFolderOthersCouldReachOrReplace)
{
    struct Case {
        const char* name;
        void (*prepare)(const std::filesystem::path& folder, const std::filesystem::path& root);
    };
    const Case cases[] = {
        { "group and world readable",
            [](const auto& f, const auto&) {
                // mkdir's mode is cut by the umask and chmod's is not, so the second call fixes
                // the exact bits under test.
                mkdir(f.c_str(), 0700);
                chmod(f.c_str(), 0755);
            } },
        { "group writable",
            [](const auto& f, const auto&) {
                mkdir(f.c_str(), 0700);
                chmod(f.c_str(), 0770);
            } },
        { "world searchable",
            [](const auto& f, const auto&) {
                mkdir(f.c_str(), 0700);
                chmod(f.c_str(), 0701);
            } },
        { "symbolic link to a private folder",
            [](const auto& f, const auto& root) {
                // The target is private and made by this user, which leaves the link itself as the
                // reason to refuse.
                const auto target = root / "elsewhere";
                mkdir(target.c_str(), 0700);
                ASSERT_EQ(symlink(target.c_str(), f.c_str()), 0);
            } },
        { "a file",
            [](const auto& f, const auto&) {
                glimmora::test::WriteFile(f, "x");
                chmod(f.c_str(), 0600);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Folder());
        c.prepare(Folder(), root());
        std::filesystem::path folder;
        EXPECT_EQ(OpenChannelFolder(folder), ERROR_ACCESS_DENIED);
        // Neither side of the channel uses it.
        WindowHost host;
        test::RecordingHandler handler;
        EXPECT_EQ(host.Start(handler), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(host.Running());
        EXPECT_TRUE(EnumerateWindows().empty());
    }
}

TEST_F(ChannelFolderTest, RefusesAFolderOwnedBySomeoneElse)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to give the folder away";
    passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The mode is right here, so the refusal has to come from the owner.
    ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
    ASSERT_EQ(chown(Folder().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::filesystem::path folder;
    EXPECT_EQ(OpenChannelFolder(folder), ERROR_ACCESS_DENIED);
}

} // namespace
