/*
 * Checks deletion through SHFileOperationW against real files in a temporary environment, and the
 * trash folder that undoable deletes fill. Delete packs a name list and flags into the operation
 * structure, and the tests then look at the file system rather than trusting the return code
 * alone. The last test covers UUID generation.
 */
#include "FileTestSupport.h"

#include "rpcuuid.h"
#include "shellfileop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using filetest::FileTest;

class ShellFileOp : public FileTest {
protected:
    // A list of names ended by an empty one.
    static std::u16string List(std::initializer_list<std::u16string> names)
    {
        std::u16string list;
        for (const auto& name : names) {
            // Each name gets its own terminator and the list one more, so "a" and "b" become a,
            // NUL, b, NUL, NUL. The second NUL in a row is what marks the end.
            list += name;
            list += u'\0';
        }
        list += u'\0';
        return list;
    }

    // The structure only borrows the list's characters, so the list must outlive the call.
    int Delete(const std::u16string& list, FILEOP_FLAGS flags, BOOL* aborted = nullptr)
    {
        SHFILEOPSTRUCTW op {};
        op.wFunc = FO_DELETE;
        op.pFrom = list.c_str();
        op.fFlags = flags;
        const int result = SHFileOperationW(&op);
        if (aborted)
            *aborted = op.fAnyOperationsAborted;
        return result;
    }

    std::filesystem::path Trash() const { return m_env.dataHome() / "Trash"; }
};

TEST_F(ShellFileOp, UndoableDeleteGoesToTheTrashWithItsOrigin)
{
    Make("photos/사진 1.jpg", "a");
    Make("photos/b.jpg", "b");
    ASSERT_EQ(Delete(List({ WPath("photos/사진 1.jpg"), WPath("photos/b.jpg") }), FOF_ALLOWUNDO | FOF_SILENT), 0);
    EXPECT_FALSE(Exists("photos/사진 1.jpg"));
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "files" / "사진 1.jpg"), "a");
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "files" / "b.jpg"), "b");

    const std::string info = glimmora::test::ReadFile(Trash() / "info" / "사진 1.jpg.trashinfo");
    // The original path is stored percent-encoded as UTF-8 bytes: 사 is EC 82 AC, 진 is EC A7 84 and
    // the space is 20. Slashes stay as they are.
    const std::string expectedPath = Path("photos").string() + "/%EC%82%AC%EC%A7%84%201.jpg";
    EXPECT_NE(info.find("\nPath=" + expectedPath + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos) << info;

    struct stat st {};
    ASSERT_EQ(stat(Trash().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the trash is private";
}

TEST_F(ShellFileOp, PlainDeleteRemovesForGood)
{
    // Without FOF_ALLOWUNDO a folder goes with everything in it, and nothing arrives in the trash.
    Make("gone/inner/a.jpg", "a");
    ASSERT_EQ(Delete(List({ WPath("gone") }), FOF_NOCONFIRMATION), 0);
    EXPECT_FALSE(Exists("gone"));
    EXPECT_FALSE(std::filesystem::exists(Trash() / "files" / "gone"));
}

TEST_F(ShellFileOp, AMissingNameEndsTheOperation)
{
    // second.jpg is never created. Names are handled in order without rollback: the first is
    // already gone when the missing one stops the run, and the third is not touched.
    Make("first.jpg", "a");
    Make("third.jpg", "c");
    BOOL aborted = FALSE;
    EXPECT_EQ(Delete(List({ WPath("first.jpg"), WPath("second.jpg"), WPath("third.jpg") }), FOF_ALLOWUNDO, &aborted),
        static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(Exists("first.jpg"));
    EXPECT_TRUE(Exists("third.jpg"));
}

TEST_F(ShellFileOp, OnlyDeletingIsProvided)
{
    Make("a.jpg", "a");
    const std::u16string from = List({ WPath("a.jpg") });
    const std::u16string to = List({ WPath("b.jpg") });
    // Refused functions must leave both source and target as they were.
    for (UINT function : { FO_COPY, FO_MOVE, FO_RENAME }) {
        SHFILEOPSTRUCTW op {};
        op.wFunc = function;
        op.pFrom = from.c_str();
        op.pTo = to.c_str();
        EXPECT_EQ(SHFileOperationW(&op), static_cast<int>(ERROR_NOT_SUPPORTED));
    }
    EXPECT_TRUE(Exists("a.jpg"));
    EXPECT_FALSE(Exists("b.jpg"));
    EXPECT_EQ(SHFileOperationW(nullptr), static_cast<int>(ERROR_INVALID_PARAMETER));
}

TEST(RpcUuid, SequentialUuidsShareTheNodeAndDiffer)
{
    UUID first {}, second {};
    const RPC_STATUS a = UuidCreateSequential(&first);
    const RPC_STATUS b = UuidCreateSequential(&second);
    EXPECT_EQ(first.Data3 >> 12, 1);
    EXPECT_EQ(first.Data4[0] & 0xC0, 0x80) << "RFC 4122 variant";
    EXPECT_FALSE(first == second);
    // The node is the last six bytes of Data4, and it is compared only if both calls returned
    // RPC_S_OK.
    if (a == RPC_S_OK && b == RPC_S_OK) {
        EXPECT_TRUE(std::equal(first.Data4 + 2, first.Data4 + 8, second.Data4 + 2)) << "one machine, one node";
    }

    UUID random {};
    EXPECT_EQ(UuidCreate(&random), RPC_S_OK);
    EXPECT_EQ(random.Data3 >> 12, 4);
    EXPECT_EQ(UuidCreateSequential(nullptr), RPC_S_UUID_NO_ADDRESS);
}

} // namespace
