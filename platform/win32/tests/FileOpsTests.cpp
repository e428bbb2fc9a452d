/*
 * Runs Win32 attribute, folder, move and copy calls against real files and checks both the result
 * and the last error. Files are set up with the fixture's Make or plain POSIX calls, handed to the
 * Win32 call through WPath, and read back by native name, so each side checks the other. Several
 * tests walk a table of cases; in the folder test the rows build on each other and must keep their
 * order. The progress tests pass a Script through CopyFileExW to a callback, which records the
 * reports in it and takes its answers from it.
 */
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using filetest::FileTest;
using filetest::Handle;

class FileOps : public FileTest {
protected:
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. If the call fails,
    // the caller gets the zeroed time and the test goes on, already marked as failed.
    FILETIME LastWrite(const std::string& relative) const
    {
        WIN32_FILE_ATTRIBUTE_DATA data {};
        EXPECT_TRUE(GetFileAttributesExW(WPath(relative).c_str(), GetFileExInfoStandard, &data));
        return data.ftLastWriteTime;
    }
    // A failed ASSERT here leaves only this helper; the calling test carries on with the time
    // unchanged.
    void SetLastWrite(const std::string& relative, uint64_t value) const
    {
        Handle h(Open(relative, GENERIC_WRITE, FILE_SHARE_READ));
        ASSERT_TRUE(h.valid());
        const FILETIME ft = win32::MakeFileTime(value);
        // The two null arguments leave the creation and access times as they are; only the write
        // time is set.
        ASSERT_TRUE(SetFileTime(h.get(), nullptr, nullptr, &ft));
    }
};

// Attributes come from the name and the mode: a leading dot gives HIDDEN, missing write permission
// gives READONLY. A pipe is neither a plain file nor a folder, so NORMAL stands alone. "dir/.."
// must not count as hidden, though its last part starts with a dot. A parent that is missing, or
// is a file as in "plain.txt/inside", gives ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
TEST_F(FileOps, AttributesOfNames)
{
    Make("plain.txt", "x");
    Make(".hidden", "x");
    Make("readonly.txt", "x");
    chmod(Path("readonly.txt").c_str(), 0444);
    std::filesystem::create_directories(Path("dir"));
    std::filesystem::create_directories(Path(".cache"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        DWORD attributes;
        // Zero means the row should succeed, and the last error is then not looked at.
        DWORD error;
    } cases[] = {
        { "plain.txt", FILE_ATTRIBUTE_ARCHIVE, 0 },
        { ".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, 0 },
        { "readonly.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0 },
        { "dir", FILE_ATTRIBUTE_DIRECTORY, 0 },
        { "dir/.", FILE_ATTRIBUTE_DIRECTORY, 0 },
        { "dir/..", FILE_ATTRIBUTE_DIRECTORY, 0 },
        { ".cache", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, 0 },
        { "fifo", FILE_ATTRIBUTE_NORMAL, 0 },
        { "missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND },
        { "nofolder/missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND },
        { "plain.txt/inside", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND },
    };
    for (const auto& c : cases) {
        // Clears what an earlier row left behind, so a call that fails without setting an error
        // can't pass on a stale code.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(WPath(c.name).c_str()), c.attributes) << c.name;
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    }
}

TEST_F(FileOps, AttributeDataCarriesSizeAbove4GiB)
{
    Make("big.bin");
    // Growing the file with truncate writes no data, so a size of 5 GiB and 0x123 bytes needs
    // little disk space where sparse files are supported. The size splits into 1 for the high half
    // and 0x40000123 for the low half.
    ASSERT_EQ(truncate(Path("big.bin").c_str(), 0x140000123LL), 0);
    WIN32_FILE_ATTRIBUTE_DATA data {};
    ASSERT_TRUE(GetFileAttributesExW(WPath("big.bin").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeHigh, 1u);
    EXPECT_EQ(data.nFileSizeLow, 0x40000123u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_FALSE(GetFileAttributesExW(WPath("none").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The file exists, so the only thing to refuse here is the information level:
    // GetFileExMaxInfoLevel marks the end of the enum and is not a level to ask for.
    EXPECT_FALSE(GetFileAttributesExW(WPath("big.bin").c_str(), GetFileExMaxInfoLevel, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Follows one file through being marked read-only, refusing writes and deletion, and being
// released again. The steps depend on each other: the deletion near the end succeeds only because
// FILE_ATTRIBUTE_NORMAL has taken the mark off.
TEST_F(FileOps, ReadOnlyAttributeTogglesWriteAccess)
{
    Make("doc.txt", "text");
    const std::u16string doc = WPath("doc.txt");
    ASSERT_TRUE(SetFileAttributesW(doc.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // HIDDEN was asked for too but doesn't come back: hiding goes by the leading dot of a name,
    // and "doc.txt" has none. The call still reports success.
    EXPECT_EQ(GetFileAttributesW(doc.c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    struct stat st { };
    ASSERT_EQ(stat(Path("doc.txt").c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others; all three must be off.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // Windows will neither write to nor delete a read-only file.
    Handle writer(Open("doc.txt", GENERIC_WRITE, 0));
    EXPECT_FALSE(writer.valid());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // POSIX unlink goes by the permissions of the folder, not of the file, so this refusal has to
    // come from DeleteFileW itself.
    EXPECT_FALSE(DeleteFileW(doc.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    ASSERT_TRUE(SetFileAttributesW(doc.c_str(), FILE_ATTRIBUTE_NORMAL));
    // NORMAL is what was set, yet ARCHIVE is what a regular file reports.
    EXPECT_EQ(GetFileAttributesW(doc.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileW(doc.c_str()));
    EXPECT_FALSE(SetFileAttributesW(doc.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The rows share one folder and run in order. "new" is made by the first row, is in the way in the
// second and is removed later; "file.txt" serves as an obstacle until the last row deletes it.
// Moving a row can change the error another one meets.
TEST_F(FileOps, FolderCreationAndRemovalErrors)
{
    Make("file.txt", "x");
    Make("full/inside.txt", "x");
    struct Case {
        const char* what;
        // A plain function pointer, so RemoveDirectoryW and DeleteFileW fit as they are.
        // CreateDirectoryW takes a second argument and is wrapped in a lambda without captures,
        // which converts to the same type.
        BOOL (*call)(LPCWSTR);
        std::string name;
        bool ok;
        DWORD error;
    } cases[] = {
        { "create", [](LPCWSTR p) { return CreateDirectoryW(p, nullptr); }, "new", true, 0 },
        { "create existing", [](LPCWSTR p) { return CreateDirectoryW(p, nullptr); }, "new", false,
            ERROR_ALREADY_EXISTS },
        { "create over a file", [](LPCWSTR p) { return CreateDirectoryW(p, nullptr); }, "file.txt", false,
            ERROR_ALREADY_EXISTS },
        { "create in missing parent", [](LPCWSTR p) { return CreateDirectoryW(p, nullptr); }, "a/b/c", false,
            ERROR_PATH_NOT_FOUND },
        { "remove non-empty", RemoveDirectoryW, "full", false, ERROR_DIR_NOT_EMPTY },
        { "remove a file", RemoveDirectoryW, "file.txt", false, ERROR_DIRECTORY },
        { "remove missing", RemoveDirectoryW, "gone", false, ERROR_FILE_NOT_FOUND },
        { "remove in missing parent", RemoveDirectoryW, "gone/deeper", false, ERROR_PATH_NOT_FOUND },
        { "remove", RemoveDirectoryW, "new", true, 0 },
        { "delete a folder", DeleteFileW, "full", false, ERROR_ACCESS_DENIED },
        { "delete missing", DeleteFileW, "gone.txt", false, ERROR_FILE_NOT_FOUND },
        { "delete in missing folder", DeleteFileW, "gone/x.txt", false, ERROR_PATH_NOT_FOUND },
        { "delete", DeleteFileW, "file.txt", true, 0 },
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(WPath(c.name).c_str()), c.ok ? TRUE : FALSE) << c.what;
        // A call that succeeds need not touch the last error, so it means something only after a
        // failure.
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        }
    }
    // Looks at the disk itself, so a removal that only claimed success would show up here.
    EXPECT_FALSE(Exists("file.txt"));
    EXPECT_FALSE(Exists("new"));
}

// Each row works in a folder of its own, m0 to m6, so no row sees the files of another. Both names
// are checked after each move: a success must empty the old name and carry the text over, a
// failure must leave the source as it was.
TEST_F(FileOps, MoveSemantics)
{
    struct Case {
        const char* what;
        bool targetExists;
        // When false, the target lies in a subfolder "nofolder" that is never made, and the move
        // must fail on the path.
        bool targetFolderExists;
        // Takes precedence over targetExists: the target is then built as a folder, not as a file.
        bool targetIsFolder;
        DWORD flags;
        bool ok;
        DWORD error;
    } cases[] = {
        { "to a free name", false, true, false, 0, true, 0 },
        { "onto an existing file", true, true, false, 0, false, ERROR_ALREADY_EXISTS },
        { "onto an existing file, copy allowed", true, true, false, MOVEFILE_COPY_ALLOWED, false,
            ERROR_ALREADY_EXISTS },
        { "replacing", true, true, false, MOVEFILE_REPLACE_EXISTING, true, 0 },
        { "replacing, write-through", true, true, false, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, true, 0 },
        { "replacing a folder", true, true, true, MOVEFILE_REPLACE_EXISTING, false, ERROR_ACCESS_DENIED },
        { "into a missing folder", false, false, false, 0, false, ERROR_PATH_NOT_FOUND },
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dir = "m" + std::to_string(n++);
        Make(dir + "/src.txt", "source");
        const std::string target = c.targetFolderExists ? dir + "/dst.txt" : dir + "/nofolder/dst.txt";
        // Making a file below the target turns "dst.txt" itself into a folder, and one that isn't
        // empty.
        if (c.targetIsFolder)
            Make(target + "/keep", "");
        else if (c.targetExists)
            Make(target, "target");
        SetLastError(0);
        EXPECT_EQ(MoveFileExW(WPath(dir + "/src.txt").c_str(), WPath(target).c_str(), c.flags), c.ok ? TRUE : FALSE)
            << c.what;
        if (c.ok) {
            EXPECT_FALSE(Exists(dir + "/src.txt")) << c.what;
            EXPECT_EQ(Read(target), "source") << c.what;
        } else {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
            EXPECT_EQ(Read(dir + "/src.txt"), "source") << c.what;
            // A refused move must not have harmed the file in its way. A folder target has no text
            // to read, so it is left out.
            if (c.targetExists && !c.targetIsFolder) {
                EXPECT_EQ(Read(target), "target") << c.what;
            }
        }
    }
    EXPECT_FALSE(MoveFileW(WPath("none").c_str(), WPath("other").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Reading the file by its new path shows that the contents moved along with the folder.
TEST_F(FileOps, MoveRenamesFolders)
{
    Make("album/a.jpg", "a");
    ASSERT_TRUE(MoveFileW(WPath("album").c_str(), WPath("renamed").c_str()));
    EXPECT_EQ(Read("renamed/a.jpg"), "a");
}

// The last argument of CopyFileW decides about an existing target: TRUE refuses it, FALSE
// overwrites it. A refused copy reports ERROR_FILE_EXISTS, where a refused move reports
// ERROR_ALREADY_EXISTS.
TEST_F(FileOps, CopySemantics)
{
    Make("src.txt", "source");
    // Gives the source a time other than that of the test run, so equal times later prove that the
    // copy took it over. The value ends in a fraction of a second, 7890000 units of 100 ns, so
    // keeping whole seconds alone would fail the comparison.
    SetLastWrite("src.txt", 125963012967890000ULL);
    Make("dst.txt", "target");
    EXPECT_FALSE(CopyFileW(WPath("src.txt").c_str(), WPath("dst.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read("dst.txt"), "target");

    ASSERT_TRUE(CopyFileW(WPath("src.txt").c_str(), WPath("dst.txt").c_str(), FALSE));
    EXPECT_EQ(Read("dst.txt"), "source");
    EXPECT_EQ(Read("src.txt"), "source");
    const FILETIME src = LastWrite("src.txt"), dst = LastWrite("dst.txt");
    EXPECT_EQ(CompareFileTime(&src, &dst), 0);

    struct Case {
        const char* what;
        std::string from;
        std::string to;
        DWORD error;
    } failures[] = {
        { "missing source", "none.txt", "x.txt", ERROR_FILE_NOT_FOUND },
        { "source is a folder", "folder", "x.txt", ERROR_ACCESS_DENIED },
        { "missing target folder", "src.txt", "nofolder/x.txt", ERROR_PATH_NOT_FOUND },
    };
    // Must exist before the loop; otherwise the second row would meet a missing source instead of
    // a folder.
    std::filesystem::create_directory(Path("folder"));
    for (const auto& c : failures) {
        EXPECT_FALSE(CopyFileW(WPath(c.from).c_str(), WPath(c.to).c_str(), FALSE)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Two of the failed copies named this target, and neither may leave an empty file behind.
    EXPECT_FALSE(Exists("x.txt"));
}

// The read-only mark travels with the copy, and then protects it: the second copy fails although
// its last argument allows overwriting.
TEST_F(FileOps, CopyKeepsReadOnlyAndRefusesToOverwriteIt)
{
    Make("src.txt", "source");
    ASSERT_TRUE(SetFileAttributesW(WPath("src.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CopyFileW(WPath("src.txt").c_str(), WPath("dst.txt").c_str(), FALSE));
    EXPECT_TRUE(GetFileAttributesW(WPath("dst.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(CopyFileW(WPath("src.txt").c_str(), WPath("dst.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A folder on another file system than the temporary folder, or none.
class OtherFileSystem {
public:
    // Leaves the path empty when /dev/shm is missing, lies on the same device as the given folder,
    // or can't take a new folder. Callers must check for an empty path before using it.
    explicit OtherFileSystem(const std::filesystem::path& near)
    {
        struct stat a {
        }, b {};
        char pattern[] = "/dev/shm/glimmora-move-XXXXXX";
        // mkdtemp comes last because it really creates a folder; the earlier conditions make sure
        // that happens only on a different device. It replaces the X's in place, which is why the
        // pattern is a writable array.
        if (stat("/dev/shm", &a) != 0 || stat(near.c_str(), &b) != 0 || a.st_dev == b.st_dev || !mkdtemp(pattern))
            return;
        m_path = pattern;
    }
    ~OtherFileSystem()
    {
        // With an error code remove_all reports failures there instead of throwing file system
        // errors, which must not leave a destructor.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A rename can't cross file systems, so such a move has to copy and then delete. The attempts add
// flags step by step: without COPY_ALLOWED it fails on the device, with it alone on the existing
// target, and only with REPLACE_EXISTING as well does it go through. The source must survive the
// first two, as the third still needs it.
TEST_F(FileOps, MoveAcrossFileSystemsNeedsCopyAllowed)
{
    OtherFileSystem other(tempDir());
    if (other.path().empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    glimmora::test::WriteFile(other.path() / "photo.jpg", "pixels");
    const std::u16string from = filetest::Wide(other.path() / "photo.jpg");
    {
        // The inner block ends this handle before the moves begin; it was opened with share mode
        // 0, which lets no one else open the file.
        Handle h(CreateFileW(from.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        const FILETIME ft = win32::MakeFileTime(125963012967890000ULL);
        ASSERT_TRUE(SetFileTime(h.get(), nullptr, nullptr, &ft));
    }

    EXPECT_FALSE(MoveFileExW(from.c_str(), WPath("photo.jpg").c_str(), MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(std::filesystem::exists(other.path() / "photo.jpg"));

    Make("photo.jpg", "old");
    EXPECT_FALSE(MoveFileExW(from.c_str(), WPath("photo.jpg").c_str(), MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Read("photo.jpg"), "old");

    ASSERT_TRUE(
        MoveFileExW(from.c_str(), WPath("photo.jpg").c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(std::filesystem::exists(other.path() / "photo.jpg"));
    EXPECT_EQ(Read("photo.jpg"), "pixels");
    const FILETIME moved = LastWrite("photo.jpg");
    // The moved file was written anew on this side, so its time matches only if the move carries
    // it over.
    EXPECT_EQ(win32::FileTimeValue(moved), 125963012967890000ULL);

    // Folders move only within one file system.
    std::filesystem::create_directory(other.path() / "album");
    EXPECT_FALSE(MoveFileW(filetest::Wide(other.path() / "album").c_str(), WPath("album").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
}

// Copies one large file through CopyFileExW with Routine as its callback. A test fills in a
// Script, passes it to Copy, and afterwards reads from it which reports arrived.
class CopyProgress : public FileOps {
protected:
    // The 5 extra bytes make 3145733, which no even chunk size divides, so the copy has to handle
    // a short last chunk.
    static constexpr size_t kSize = 3 * 1024 * 1024 + 5;

    struct Call {
        int64_t total;
        int64_t done;
        DWORD reason;
        bool handlesGiven;
    };
    // Tells Routine what to do at which report. Reports are counted from 0: the first is the
    // stream switch, and the finished chunks follow from 1. With the defaults the copy runs
    // through undisturbed.
    struct Script {
        std::vector<Call> calls;
        size_t answerAt { 0 };
        DWORD answer { PROGRESS_CONTINUE };
        BOOL* cancel { nullptr };
        // SIZE_MAX is an index no report reaches, so the flag stays alone unless a test sets this.
        size_t cancelAt { SIZE_MAX };
    };

    // Static, because CopyFileExW takes a plain function pointer; the state comes in through data,
    // which must be a Script. The file has a single stream, so the stream's numbers must equal
    // those of the whole file.
    static DWORD Routine(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER streamSize, LARGE_INTEGER streamDone,
        DWORD stream, DWORD reason, HANDLE source, HANDLE target, LPVOID data)
    {
        auto* s = static_cast<Script*>(data);
        EXPECT_EQ(total.QuadPart, streamSize.QuadPart);
        EXPECT_EQ(done.QuadPart, streamDone.QuadPart);
        EXPECT_EQ(stream, 1u);
        s->calls.push_back(
            { total.QuadPart, done.QuadPart, reason, source != nullptr && target != nullptr && source != target });
        const size_t index = s->calls.size() - 1;
        // Sets the flag from inside the callback, in the middle of the copy. With the default
        // answer Routine still returns PROGRESS_CONTINUE, so a stop can then come only from the
        // flag.
        if (index == s->cancelAt && s->cancel)
            *s->cancel = TRUE;
        return index == s->answerAt ? s->answer : PROGRESS_CONTINUE;
    }

    void SetUp() override
    {
        std::string bytes(kSize, '\0');
        // Neighbouring bytes differ, so a copy shifted by a few bytes won't compare equal. Only
        // the low 8 bits are kept: i = 36 gives 252, i = 37 gives 259 and is stored as 3.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        Make("big.bin", bytes);
    }

    // The cancel flag given here is the one CopyFileExW watches. To have Routine set it, the same
    // address must also go into the script.
    BOOL Copy(Script& script, BOOL* cancel = nullptr, DWORD flags = 0)
    {
        return CopyFileExW(WPath("big.bin").c_str(), WPath("copy.bin").c_str(), Routine, &script, cancel, flags);
    }
};

TEST_F(CopyProgress, ReportsEveryChunk)
{
    Script script;
    ASSERT_TRUE(Copy(script));
    EXPECT_EQ(Read("copy.bin"), Read("big.bin"));
    // The stream switch and at least two chunks: a file of this size must not arrive in one piece,
    // or progress would mean little.
    ASSERT_GE(script.calls.size(), 3u);
    EXPECT_EQ(script.calls.front().reason, CALLBACK_STREAM_SWITCH);
    EXPECT_EQ(script.calls.front().done, 0);
    int64_t previous = 0;
    for (size_t i = 1; i < script.calls.size(); ++i) {
        EXPECT_EQ(script.calls[i].reason, CALLBACK_CHUNK_FINISHED);
        // Starting from 0, this also demands that the first finished chunk has moved some bytes.
        EXPECT_GT(script.calls[i].done, previous);
        previous = script.calls[i].done;
    }
    for (const auto& call : script.calls) {
        EXPECT_EQ(call.total, static_cast<int64_t>(kSize));
        EXPECT_TRUE(call.handlesGiven);
    }
    EXPECT_EQ(script.calls.back().done, static_cast<int64_t>(kSize));
}

TEST_F(CopyProgress, StoppingRemovesThePartialCopy)
{
    // Both answers must behave alike here: the copy is aborted and the target is gone.
    for (DWORD answer : { PROGRESS_CANCEL, PROGRESS_STOP }) {
        Script script;
        script.answerAt = 2; // after the first chunk
        script.answer = answer;
        EXPECT_FALSE(Copy(script)) << answer;
        EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED) << answer;
        // The answer was given at index 2, so a count of 3 means that no report followed it.
        EXPECT_EQ(script.calls.size(), 3u) << answer;
        EXPECT_FALSE(Exists("copy.bin")) << answer;
    }
    EXPECT_EQ(std::filesystem::file_size(Path("big.bin")), kSize);
}

TEST_F(CopyProgress, CancelFlagStopsTheCopy)
{
    BOOL cancel = FALSE;
    Script script;
    script.cancel = &cancel;
    // Index 1 is the first finished chunk, so two reports are expected and the partial target has
    // to go.
    script.cancelAt = 1;
    EXPECT_FALSE(Copy(script, &cancel));
    EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED);
    EXPECT_EQ(script.calls.size(), 2u);
    EXPECT_FALSE(Exists("copy.bin"));

    // Set before the call, nothing is copied.
    Script none;
    // Relies on cancel still being TRUE from the copy above.
    EXPECT_FALSE(Copy(none, &cancel));
    EXPECT_TRUE(none.calls.empty());
    EXPECT_FALSE(Exists("copy.bin"));
}

// The answer goes out with the very first report, the stream switch, so one call is recorded while
// the whole file is still copied.
TEST_F(CopyProgress, QuietEndsTheReportsButNotTheCopy)
{
    Script script;
    script.answerAt = 0;
    script.answer = PROGRESS_QUIET;
    ASSERT_TRUE(Copy(script));
    EXPECT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(Path("copy.bin")), kSize);
}

TEST_F(CopyProgress, FailIfExistsKeepsTheTarget)
{
    Make("copy.bin", "mine");
    Script script;
    EXPECT_FALSE(Copy(script, nullptr, COPY_FILE_FAIL_IF_EXISTS));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read("copy.bin"), "mine");
    // No report at all shows that the existing target is noticed before the copying starts.
    EXPECT_TRUE(script.calls.empty());
}

// Even with nothing to copy, the stream switch is followed by one finished chunk, so a caller
// waiting for the end still hears of it.
TEST_F(CopyProgress, EmptyFileReportsOnce)
{
    Make("empty.bin");
    Script script;
    ASSERT_TRUE(CopyFileExW(WPath("empty.bin").c_str(), WPath("copy.bin").c_str(), Routine, &script, nullptr, 0));
    ASSERT_EQ(script.calls.size(), 2u);
    EXPECT_EQ(script.calls[1].reason, CALLBACK_CHUNK_FINISHED);
    EXPECT_EQ(script.calls[1].total, 0);
    EXPECT_TRUE(Exists("copy.bin"));
}

} // namespace
