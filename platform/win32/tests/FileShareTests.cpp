/*
 * Opens one small file through the Win32-style calls with different share modes and checks who
 * gets in, first between handles of one process and then between processes made with fork. One
 * table of mode pairs drives both runs, so the same rules have to hold either way. The other tests
 * cover racing exclusive opens, replacing, moving, deleting and copying, and several check that a
 * refused call leaves the content alone.
 */
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using filetest::FileTest;
using filetest::Handle;

// R, W and D belong in an access argument, SR, SW and SD in a share argument; the bit values
// differ, so they can't be swapped.
constexpr DWORD R = GENERIC_READ;
constexpr DWORD W = GENERIC_WRITE;
constexpr DWORD D = DELETE;
constexpr DWORD SR = FILE_SHARE_READ;
constexpr DWORD SW = FILE_SHARE_WRITE;
constexpr DWORD SD = FILE_SHARE_DELETE;

// One pair of opens on the same file. The check runs both ways: with R, SR first and R, SW second,
// the second open is refused because it doesn't share the reading that the first already does. An
// access of 0 neither reads, writes nor deletes, so it conflicts with no share mode.
struct ShareCase {
    const char* what;
    DWORD firstAccess;
    DWORD firstShare;
    DWORD secondAccess;
    DWORD secondShare;
    bool secondOpens;
};

// A second open succeeds when each side shares what the other one uses.
constexpr ShareCase kShareCases[] = {
    { "readers sharing read", R, SR, R, SR, true },
    { "writer after reader without write sharing", R, SR, W, SR | SW, false },
    { "writer allowed by the reader, reader allowed by the writer", R, SR | SW, W, SR, true },
    { "reader after exclusive writer", W, 0, R, SR | SW | SD, false },
    { "second reader denies the first one's reading", R, SR, R, SW, false },
    { "attributes-only handle holds nothing back", 0, 0, R, 0, true },
    { "attributes-only open passes an exclusive handle", R | W, 0, 0, 0, true },
    { "read-write pairs sharing everything", R | W, SR | SW, R | W, SR | SW, true },
    { "delete access without delete sharing", R, SR | SW, D, SR | SW | SD, false },
    { "delete access with delete sharing", R, SR | SD, D, SR, true },
};

class FileShare : public FileTest {
protected:
    void SetUp() override { Make("shared.txt", "content"); }
    HANDLE OpenShared(DWORD access, DWORD share) const { return Open("shared.txt", access, share); }
};

TEST_F(FileShare, ModesBetweenHandlesOfOneProcess)
{
    for (const auto& c : kShareCases) {
        Handle first(OpenShared(c.firstAccess, c.firstShare));
        ASSERT_TRUE(first.valid()) << c.what;
        // A sharing violation left by an earlier case would otherwise be taken for this one's
        // result when the open succeeds.
        SetLastError(0);
        Handle second(OpenShared(c.secondAccess, c.secondShare));
        EXPECT_EQ(second.valid(), c.secondOpens) << c.what;
        EXPECT_EQ(GetLastError(), c.secondOpens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION) << c.what;
    }
    // Once every handle is closed nothing is held.
    Handle exclusive(OpenShared(R | W | D, 0));
    // Full access with no sharing is refused if an earlier reading, writing or deleting handle
    // still counts as open.
    EXPECT_TRUE(exclusive.valid());
}

// Runs the open in a child process and returns the child's last error (0 when it opened).
DWORD OpenInChild(const std::filesystem::path& path, DWORD access, DWORD share)
{
    const pid_t pid = fork();
    if (pid == 0) {
        HANDLE h = CreateFileW(filetest::Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
        // _exit skips destructors and exit handlers, so the child doesn't run cleanup that belongs
        // to the parent's test. An exit status carries eight bits; ERROR_SHARING_VIOLATION is 32
        // and fits.
        _exit(h == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError() & 0xFF) : 0);
    }
    int status = 0;
    // The value returned here lies outside the 0 to 255 of an exit status, so a failed fork or a
    // killed child matches no expected result.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return 0xFFFFFFFF;
    return static_cast<DWORD>(WEXITSTATUS(status));
}

TEST_F(FileShare, ModesBetweenProcesses)
{
    for (const auto& c : kShareCases) {
        Handle first(OpenShared(c.firstAccess, c.firstShare));
        ASSERT_TRUE(first.valid()) << c.what;
        EXPECT_EQ(OpenInChild(Path("shared.txt"), c.secondAccess, c.secondShare),
            c.secondOpens ? 0u : ERROR_SHARING_VIOLATION)
            << c.what;
    }
}

TEST_F(FileShare, RacingExclusiveOpensNeverBothSucceed)
{
    constexpr int kChildren = 4;
    int go[2], results[2], release[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(release), 0);
    const std::u16string path = WPath("shared.txt");
    pid_t children[kChildren];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            // A read sees the end of a pipe only when all copies of its write end are closed, so
            // each child drops the ones it inherited.
            close(go[1]);
            close(release[1]);
            char c;
            (void)!read(go[0], &c, 1); // all start together when the parent closes "go"
            HANDLE h = CreateFileW(path.c_str(), R | W, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            const char opened = h != INVALID_HANDLE_VALUE ? 1 : 0;
            (void)!write(results[1], &opened, 1);
            (void)!read(release[0], &c, 1); // hold the handle until every child has tried
            _exit(0);
        }
        ASSERT_GT(child, 0);
    }
    close(go[0]);
    close(go[1]);
    int opened = 0;
    // One byte arrives per child, so after four reads all attempts are over, and a winner still
    // holds its handle.
    for (int i = 0; i < kChildren; ++i) {
        char c = 0;
        ASSERT_EQ(read(results[0], &c, 1), 1);
        opened += c;
    }
    close(release[1]);
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    close(release[0]);
    close(results[0]);
    close(results[1]);
    EXPECT_LE(opened, 1);
}

TEST_F(FileShare, RefusedReplaceLeavesTheContent)
{
    Handle reader(OpenShared(R, SR));
    ASSERT_TRUE(reader.valid());
    for (DWORD disposition : { CREATE_ALWAYS, TRUNCATE_EXISTING }) {
        // The writer shares everything, so the refusal comes from the reader's missing write
        // sharing, and it must come before either disposition empties the file.
        Handle writer(Open("shared.txt", W, SR | SW | SD, disposition));
        EXPECT_FALSE(writer.valid());
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(Read("shared.txt"), "content");
}

TEST_F(FileShare, DeleteAndMoveNeedDeleteSharing)
{
    Make("other.txt", "other");
    {
        Handle held(OpenShared(R, SR | SW));
        ASSERT_TRUE(held.valid());
        EXPECT_FALSE(DeleteFileW(WPath("shared.txt").c_str()));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(MoveFileExW(WPath("shared.txt").c_str(), WPath("moved.txt").c_str(), 0));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // Nor may a held file be replaced by a move.
        EXPECT_FALSE(MoveFileExW(WPath("other.txt").c_str(), WPath("shared.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(Read("shared.txt"), "content");
    }
    {
        Handle held(OpenShared(R, SR | SD));
        ASSERT_TRUE(held.valid());
        EXPECT_TRUE(MoveFileExW(WPath("shared.txt").c_str(), WPath("moved.txt").c_str(), 0));
        EXPECT_TRUE(DeleteFileW(WPath("moved.txt").c_str()));
    }
}

TEST_F(FileShare, DeleteOnCloseNeedsDeleteSharingFromOthers)
{
    // The flag counts as delete access although only R and W are requested, so a later open has to
    // share delete as well.
    Handle temp(Open("temp.bin", R | W, SR, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE));
    ASSERT_TRUE(temp.valid());
    Handle reader(Open("temp.bin", R, SR | SW));
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    Handle polite(Open("temp.bin", R, SR | SW | SD));
    EXPECT_TRUE(polite.valid());
}

TEST_F(FileShare, CopyOntoItselfIsRefusedWithoutHarm)
{
    // FALSE permits overwriting, so the refusal isn't about the target already existing.
    EXPECT_FALSE(CopyFileW(WPath("shared.txt").c_str(), WPath("shared.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Read("shared.txt"), "content");
}

} // namespace
