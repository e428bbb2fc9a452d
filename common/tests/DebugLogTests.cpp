/*
 * Checks the debug log from the formatting of a single entry to its outputs: file, message box,
 * and the opening of the log file after a failed check. An entry gathers its text through << and
 * is put out when it goes out of scope, so the tests give entries blocks of their own before
 * looking at the result. Mask, path, writer and box handler are shared by the whole process, so
 * the fixture resets the log around each test and swaps the box handler for one that records.
 */
#include "common/log/CLogEntry.h"
#include "common/log/CLoggingWriter.h"
#include "common/log/DebugLog.h"

#include "common/files/AppFolders.h"
#include "FakeXdgOpen.h"

#include "processthreadsapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace common;

namespace fs = std::filesystem;

namespace {

// Texts that would have appeared in message boxes. SetUp empties the list, so each fixture test
// counts from zero.
std::vector<std::u16string> g_boxes;

void RecordBox(const std::u16string& text)
{
    g_boxes.push_back(text);
}

// Pairs the bytes in the machine's order, which fits the file's little-endian UTF-16 only on a
// little-endian machine. An odd last byte is dropped, and callers cut off the byte order mark
// first.
std::u16string FromFileBytes(const std::string& bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

class DebugLog : public FakeXdgOpenTest {
protected:
    void SetUp() override
    {
        FakeXdgOpenTest::SetUp();
        glimmora::detail::ResetUserDataFolderForTests();
        glimmora::detail::ResetLogForTests();
        g_boxes.clear();
        SetLogMessageBoxHandler(RecordBox);
    }
    // The base fixture goes last, so its environment is still in place while the log and the
    // folder are reset.
    void TearDown() override
    {
        glimmora::detail::ResetLogForTests();
        SetLogMessageBoxHandler(nullptr);
        glimmora::detail::ResetUserDataFolderForTests();
        FakeXdgOpenTest::TearDown();
    }
    fs::path DataFolder() const { return m_env.dataHome() / "Velora" / "Glimmora"; }
    std::vector<fs::path> LogFiles() const
    {
        std::vector<fs::path> files;
        // directory_iterator throws on a missing folder, and the folder is missing as long as
        // nothing has been logged. An empty result covers both cases.
        if (fs::exists(DataFolder())) {
            for (const auto& entry : fs::directory_iterator(DataFolder()))
                files.push_back(entry.path());
        }
        return files;
    }
};

TEST(LogFormats, FileNamesAndStartLines)
{
    SYSTEMTIME time {};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = 7;
    time.wHour = 9;
    time.wMinute = 5;
    time.wSecond = 1;
    // Single digits are padded to two, and the flag decides between a stamped and a fixed name.
    // The year appears only in the start line.
    EXPECT_EQ(CLoggingWriter::FileNameFor(time, true), u"logging_03-07_09_05_01.txt");
    EXPECT_EQ(CLoggingWriter::FileNameFor(time, false), u"logging.txt");
    EXPECT_EQ(CLoggingWriter::StartLineFor(time), u"2026-03-07 09:05:01 Started..\n");
}

TEST(LogFormats, EntryPrefixesByKind)
{
    // The thread id differs from run to run, so the expected prefix is built here.
    std::u16string tid = win32::FromUtf8(std::to_string(GetCurrentThreadId()));
    struct Case {
        int kind;
        std::u16string full;
        std::u16string shortForm;
    };
    const Case cases[] = {
        { CLogEntry::Logging, u"Effect.cpp(42): CEffect::Apply(): Logging: ", u"Logging: " },
        { CLogEntry::LineTrace, u"Effect.cpp(42): CEffect::Apply(): LineTrace: ", u"LineTrace: " },
        { CLogEntry::DebuggingBox, u"Effect.cpp(42): CEffect::Apply(): DebuggingBox: tid=" + tid + u"; ",
            u"DebuggingBox: tid=" + tid + u"; " },
        { 0, u"Effect.cpp(42): CEffect::Apply(): Check Failed: ", u"Check Failed: " },
        { -7, u"Effect.cpp(42): CEffect::Apply(): Check Failed: ", u"Check Failed: " },
    };
    for (const Case& c : cases) {
        CLogEntry full(u"Effect.cpp", u"CEffect::Apply", 42, c.kind);
        EXPECT_EQ(full.Text(), c.full);
        CLogEntry shortEntry(c.kind);
        EXPECT_EQ(shortEntry.Text(), c.shortForm);
    }
    CLogEntry streamed(CLogEntry::Logging);
    // Wide and narrow text can be mixed, a null char pointer adds nothing, and the last number is
    // too large for 32 bits.
    streamed << u"index " << -3 << u" of " << 7u << " items" << static_cast<const char*>(nullptr) << 10000000000LL;
    EXPECT_EQ(streamed.Text(), u"Logging: index -3 of 7 items10000000000");
}

TEST_F(DebugLog, OffMeansNoOutputAtAll)
{
    {
        ZP_LOG() << u"ignored";
    }
    {
        // Even the kind that asks for a box stays silent while the log is off.
        CLogEntry box(CLogEntry::DebuggingBox);
    }
    EXPECT_TRUE(LogFiles().empty());
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(DebugLog, FileGetsMarkStartLineAndEntries)
{
    EnableDebugLog(kLogToFile);
    EXPECT_TRUE(TimestampedLogNames());
    {
        CLogEntry(u"a.cpp", u"F", 1, CLogEntry::Logging) << u"first";
    }
    {
        CLogEntry(u"a.cpp", u"G", 2, CLogEntry::Logging) << u"second; x";
    }
    std::vector<fs::path> files = LogFiles();
    // The name is fixed when the file is opened, so both entries share one file even if the second
    // changes in between.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(logging_\d\d-\d\d_\d\d_\d\d_\d\d\.txt)")))
        << files[0];
    EXPECT_TRUE(g_boxes.empty());

    glimmora::detail::ResetLogForTests();
    std::string bytes = glimmora::test::ReadFile(files[0]);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::string text = win32::ToUtf8(FromFileBytes(bytes.substr(2)));
    EXPECT_TRUE(std::regex_match(text,
        std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Started\\.\\.\n"
                   "a\\.cpp\\(1\\): F\\(\\): Logging: first\n"
                   "a\\.cpp\\(2\\): G\\(\\): Logging: second; x\n")))
        << text;
}

TEST_F(DebugLog, ReopeningAppendsAStartLineWithoutASecondMark)
{
    fs::path file = tempDir() / "mine.txt";
    SetLogFilePath(win32::FromUtf8(file.string()).c_str());
    // Setting a path also turns on file output; no mask was set before.
    EXPECT_EQ(GetLogMask(), kLogToFile);
    {
        CLogEntry(CLogEntry::Logging) << u"one";
    }
    EXPECT_TRUE(GetLoggingWriter().IsOpen());
    // Opening again while the file is open keeps what is there and adds a new start line after it.
    OpenLog();
    {
        CLogEntry(CLogEntry::Logging) << u"two";
    }
    GetLoggingWriter().CloseAndShow(false);
    EXPECT_FALSE(GetLoggingWriter().IsOpen());

    std::string bytes = glimmora::test::ReadFile(file);
    std::string text = win32::ToUtf8(FromFileBytes(bytes.substr(2)));
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // These bytes are U+FEFF in UTF-8, so finding them would mean a second mark in the middle of
    // the file.
    EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos);
    // Two start lines and two entries, one line break each.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_TRUE(
        std::regex_match(text, std::regex("[^\n]*Started\\.\\.\nLogging: one\n[^\n]*Started\\.\\.\nLogging: two\n")))
        << text;
    // The plain name stays in the data folder when no path is set.
    EXPECT_TRUE(LogFiles().empty());
}

TEST_F(DebugLog, MessageBoxShowsTheFirstSemicolonAsABreak)
{
    SetLogMask(kLogToMessageBox);
    {
        CLogEntry(CLogEntry::Logging) << u"a;b;c";
    }
    ASSERT_EQ(g_boxes.size(), 1u);
    // In "a;b;c" the first ";" and the "b" give way to two line breaks, while the second ";"
    // stays. A final line break is added.
    EXPECT_EQ(g_boxes[0], u"Logging: a\n\n;c\n"); // the ";" and the character after it
    EXPECT_TRUE(LogFiles().empty());

    // A DebuggingBox entry shows even without the box bit, once the log is on.
    SetLogMask(kLogToDebugger);
    g_boxes.clear();
    {
        CLogEntry(CLogEntry::DebuggingBox) << u"stop";
    }
    ASSERT_EQ(g_boxes.size(), 1u);
    std::u16string tid = win32::FromUtf8(std::to_string(GetCurrentThreadId()));
    // The first semicolon here is the one in the prefix after the thread id, so it disappears
    // together with the space behind it.
    EXPECT_EQ(g_boxes[0], u"DebuggingBox: tid=" + tid + u"\n\nstop\n");
}

TEST_F(DebugLog, CheckFailuresShowTheFileWhenClosed)
{
    SetLogMask(kLogToFile | kLogToMessageBox);
    {
        CLogEntry(CLogEntry::Logging) << u"fine";
    }
    EXPECT_FALSE(LogCheckFailed());
    {
        // Kind 0 marks a failed check. It sets the flag that LogCheckFailed reports, which the
        // ordinary entry before it left alone.
        CLogEntry(0) << u"broken";
    }
    EXPECT_TRUE(LogCheckFailed());
    EXPECT_EQ(g_boxes.size(), 2u);
    // Taken before CloseLog, so the check does not depend on what the writer reports once closed.
    std::u16string path = GetLoggingWriter().GetPath();
    CloseLog();
    // Because a check failed, closing the log opened its file, and the fake opener recorded the
    // path followed by a line break.
    EXPECT_EQ(Opened(), win32::ToUtf8(path) + "\n");
}

} // namespace
