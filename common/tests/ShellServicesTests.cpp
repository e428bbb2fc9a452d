/*
 * Exercises three small shared services: a per-class singleton, the text key built from font
 * settings, and the registry value that turns the editor log on. The singleton test races several
 * threads and then walks one object through destroy and re-creation, counting both. The registry
 * tests share a fixture that clears the test registry around each test, writes one value and reads
 * it back through a callback.
 */
#include "common/system/CSingleton.h"
#include "common/log/EditorLogFlag.h"
#include "common/windows/FontKey.h"

#include "TempEnv.h"

#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace common;

using glimmora::test::TempEnvTest;

namespace {

class Counted : public CSingleton<Counted> {
public:
    static inline std::atomic<int> made { 0 };
    static inline std::atomic<int> destroyed { 0 };
    ~Counted() { ++destroyed; }

private:
    // The constructor is private, so the base template needs this friendship to create the object.
    friend class CSingleton<Counted>;
    Counted() { ++made; }
};

TEST(CSingleton, MadeOnceWhenManyThreadsAskAtOnce)
{
    constexpr int kThreads = 8;
    // The latch holds the threads until all 8 have arrived, so their first calls overlap. Each
    // writes its own presized slot, which needs no lock.
    std::latch start(kThreads);
    std::vector<Counted*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = Counted::GetInstance();
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Counted::made, 1);
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(std::set<Counted*>(seen.begin(), seen.end()).size(), 1u);

    Counted::DestroyInstance();
    EXPECT_EQ(Counted::destroyed, 1);
    Counted::DestroyInstance();
    EXPECT_EQ(Counted::destroyed, 1) << "a second destroy does nothing";

    EXPECT_NE(Counted::GetInstance(), nullptr);
    EXPECT_EQ(Counted::made, 2) << "asked again after the end, a new one is made";
    Counted::DestroyInstance();
}

// A negative height keeps its sign, and an empty face still leaves the last underscore: "0_0_0_".
TEST(FormatFontKey, NumbersThenFace)
{
    struct Case {
        int height, weight, underline;
        const char16_t* face;
        const char* key;
    } cases[] = {
        { 14, 700, 0, u"돋움", "14_700_0_돋움" },
        { -12, 400, 1, u"Gulim", "-12_400_1_Gulim" },
        { 0, 0, 0, u"", "0_0_0_" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::ToUtf8(FormatFontKey(c.height, c.weight, c.underline, c.face).Std()), c.key);
}

class EditorLogFlagTest : public TempEnvTest {
protected:
    void SetUp() override { win32::ResetRegistryForTests(); }
    void TearDown() override { win32::ResetRegistryForTests(); }

    void SetValue(DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Tessaly Corporation\\Glimmora", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegSetValueExW(key, u"BrushwellLog", 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }

    // Returns the mask handed to the callback, or nullopt when the callback never ran. That keeps
    // "value was read" (the BOOL) apart from "log is on".
    std::optional<DWORD> Read(BOOL expectedResult)
    {
        std::optional<DWORD> mask;
        EXPECT_EQ(ReadEditorLogFlag([&](DWORD m) { mask = m; }), expectedResult);
        return mask;
    }
};

TEST_F(EditorLogFlagTest, MissingKeyLeavesTheLogOff)
{
    EXPECT_EQ(Read(FALSE), std::nullopt);
}

TEST_F(EditorLogFlagTest, NonZeroValueTurnsTheLogOn)
{
    const DWORD mask = 3;
    SetValue(REG_DWORD, &mask, sizeof mask);
    EXPECT_EQ(Read(TRUE), 3u);
}

TEST_F(EditorLogFlagTest, ZeroIsReadButLeavesTheLogOff)
{
    const DWORD mask = 0;
    SetValue(REG_DWORD, &mask, sizeof mask);
    EXPECT_EQ(Read(TRUE), std::nullopt);
}

TEST_F(EditorLogFlagTest, OtherTypesAreNotRead)
{
    // One character and its terminator take 4 bytes, as many as a DWORD, so only the type tells
    // them apart.
    const char16_t text[] = u"1";
    SetValue(REG_SZ, text, sizeof text);
    EXPECT_EQ(Read(FALSE), std::nullopt);
}

} // namespace
