/*
 * Puts several writers on one registry database and checks that no finished write is lost.
 * WriteMany is the shared workload: two forked children run it at the same time, then four threads
 * of one process, and ExpectAllWritten compares the count and each value afterwards. The last test
 * kills a child in the middle of its writes and uses a pipe to learn which of them had finished.
 * Children report through their exit status, since a gtest failure inside them would not reach the
 * parent.
 */
#include "RegTestSupport.h"

#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using regtest::Bytes;
using regtest::DwordBytes;
using regtest::ReadValue;
using regtest::WriteValue;

class RegSharing : public regtest::RegTest { };

std::u16string Name(const char* prefix, unsigned n)
{
    return win32::FromUtf8(prefix + std::to_string(n));
}

// The child runs body and exits with its result without running the parent's exit handlers.
pid_t ForkChild(const std::function<int()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        // Stays 100 if body throws. Catching here also keeps the exception from unwinding into the
        // child's copy of the running test.
        int rc = 100;
        try {
            rc = body();
        } catch (...) {
        }
        _exit(rc);
    }
    return pid;
}

// Gives the exit status, 128 plus the signal number for a killed child (SIGKILL, 9, gives 137), or
// -1 if the wait itself fails.
int WaitChild(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes count values named prefix0, prefix1 ... under the key, each as its own write; the
// result is the number of failed calls.
int WriteMany(const char* prefix, unsigned base, unsigned count)
{
    int failures = 0;
    for (unsigned i = 0; i < count; ++i) {
        HKEY key = nullptr;
        // The key is created or opened anew for each value, so the writers also compete in making
        // the same key, not just in setting values.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Tessaly Corporation\\Shared", 0, nullptr, 0, KEY_WRITE,
                nullptr, &key, nullptr)
            != ERROR_SUCCESS) {
            ++failures;
            continue;
        }
        if (WriteValue(key, Name(prefix, i).c_str(), REG_DWORD, DwordBytes(base + i)) != ERROR_SUCCESS)
            ++failures;
        RegCloseKey(key);
    }
    return failures;
}

void ExpectAllWritten(HKEY key, const std::vector<std::pair<const char*, unsigned>>& writers, unsigned count)
{
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                  nullptr, nullptr),
        ERROR_SUCCESS);
    // The total catches stray values that the reads by name below would miss: two writers of 200
    // must give exactly 400.
    EXPECT_EQ(values, writers.size() * count);
    for (const auto& [prefix, base] : writers) {
        for (unsigned i = 0; i < count; ++i)
            ASSERT_EQ(ReadValue(key, Name(prefix, i).c_str()).data, DwordBytes(base + i)) << prefix << i;
    }
}

TEST_F(RegSharing, TwoProcessesWritingTheSameKeyLoseNothing)
{
    constexpr unsigned kCount = 200;
    // The parent has the database open when it forks.
    ASSERT_EQ(WriteValue(Key(u"Software\\Tessaly Corporation\\Parent"), u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);

    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const std::pair<const char*, unsigned> writers[] = { { "first-", 10000 }, { "second-", 20000 } };
    std::vector<pid_t> children;
    for (const auto& [prefix, base] : writers) {
        children.push_back(ForkChild([&, prefix = prefix, base = base] {
            // Each child has to drop its own copy of the write end. read returns 0 only when no
            // copy is left open, so a child keeping one would wait forever.
            close(gate[1]);
            char byte;
            // Both start together when the parent closes the gate.
            if (read(gate[0], &byte, 1) != 0)
                return 99;
            return WriteMany(prefix, base, kCount);
        }));
        ASSERT_GT(children.back(), 0);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children)
        EXPECT_EQ(WaitChild(child), 0);

    EXPECT_EQ(ReadValue(Open(u"Software\\Tessaly Corporation\\Parent"), u"v").data, DwordBytes(1));
    HKEY shared = Open(u"Software\\Tessaly Corporation\\Shared");
    ASSERT_NE(shared, nullptr);
    ExpectAllWritten(shared, { writers[0], writers[1] }, kCount);
}

TEST_F(RegSharing, ThreadsOfOneProcessShareTheDatabase)
{
    constexpr unsigned kCount = 100;
    const std::vector<std::pair<const char*, unsigned>> writers
        = { { "t0-", 0 }, { "t1-", 1000 }, { "t2-", 2000 }, { "t3-", 3000 } };
    // Starts at -1 so that a slot no thread filled does not pass for success. Each thread writes
    // only its own element, and the joins come before the comparison.
    std::vector<int> failures(writers.size(), -1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < writers.size(); ++t)
        threads.emplace_back([&, t] { failures[t] = WriteMany(writers[t].first, writers[t].second, kCount); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(writers.size(), 0));
    ExpectAllWritten(Open(u"Software\\Tessaly Corporation\\Shared"), writers, kCount);
}

// Both length and bytes depend on n, so a cut or mixed-up value is noticed. For n = 8 it is 8193
// bytes starting with 248.
Bytes Pattern(unsigned n)
{
    Bytes bytes(8192 + n % 7);
    for (size_t j = 0; j < bytes.size(); ++j)
        bytes[j] = static_cast<BYTE>(n * 31 + j);
    return bytes;
}

// A writer killed at any moment leaves every write it finished, and no half of the one it was in.
TEST_F(RegSharing, KilledWriterLeavesAReadableStore)
{
    constexpr unsigned kReportsBeforeKill = 100;
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    pid_t child = ForkChild([&] {
        close(progress[0]);
        HKEY key = nullptr;
        if (RegCreateKeyExW(
                HKEY_CURRENT_USER, u"Software\\Killed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return 1;
        for (unsigned i = 0;; ++i) {
            if (WriteValue(key, Name("v", i).c_str(), REG_BINARY, Pattern(i)) != ERROR_SUCCESS)
                return 2;
            // The number is sent only after the write has returned, so whatever the parent reads
            // here must be in the store.
            if (write(progress[1], &i, sizeof i) != sizeof i)
                return 3;
        }
    });
    ASSERT_GT(child, 0);
    // Without this the parent's own write end would keep the pipe open, and the draining loop
    // after the kill would never see its end.
    close(progress[1]);

    unsigned reported = 0;
    unsigned last = 0;
    while (reported < kReportsBeforeKill) {
        ASSERT_EQ(read(progress[0], &last, sizeof last), static_cast<ssize_t>(sizeof last)) << "writer stopped early";
        ++reported;
    }
    kill(child, SIGKILL);
    EXPECT_EQ(WaitChild(child), 128 + SIGKILL);
    // Reports sent before the kill may still sit in the pipe. Reading them moves last to the
    // newest write known to be finished.
    unsigned more = 0;
    while (read(progress[0], &more, sizeof more) == static_cast<ssize_t>(sizeof more))
        last = more;
    close(progress[0]);

    HKEY key = Open(u"Software\\Killed", KEY_ALL_ACCESS);
    ASSERT_NE(key, nullptr);
    for (unsigned i = 0; i <= last; ++i) {
        auto read = ReadValue(key, Name("v", i).c_str());
        ASSERT_EQ(read.status, ERROR_SUCCESS) << "lost v" << i;
        ASSERT_EQ(read.data, Pattern(i)) << "v" << i;
    }
    // At most the write that was not yet reported went through as well, and whole.
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                  nullptr, nullptr),
        ERROR_SUCCESS);
    // v0 to the last reported one make last + 1 values. With last = 120 that is 121, or 122 if the
    // child died between a write and its report.
    EXPECT_GE(values, last + 1);
    EXPECT_LE(values, last + 2);
    if (values == last + 2) {
        EXPECT_EQ(ReadValue(key, Name("v", last + 1).c_str()).data, Pattern(last + 1));
    }

    // The store must also accept new writes after the kill, not merely be readable.
    EXPECT_EQ(WriteValue(key, u"after", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue(key, u"after").data, DwordBytes(7));
}

} // namespace
