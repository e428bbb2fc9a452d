// A damaged registry database is put aside as a backup and a fresh one started with what it
// still yields, so settings can be saved again; every process sharing it follows.

#include "RegTestSupport.h"

#include <filesystem>
#include <fstream>
#include <random>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using regtest::Bytes;
using regtest::DwordBytes;
using regtest::ReadValue;
using regtest::WriteValue;

constexpr const char16_t* kKey = u"Software\\Tessaly Corporation\\Glimmora";

class RegRecovery : public regtest::RegTest {
protected:
    fs::path Database() const { return m_env.configHome() / "glimmora" / "registry.db"; }

    std::vector<fs::path> Backups() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(Database().parent_path())) {
            const std::string name = entry.path().filename().string();
            const bool log = name.ends_with("-wal") || name.ends_with("-shm");
            if (name.starts_with("registry.db.damaged-") && !log)
                found.push_back(entry.path());
        }
        return found;
    }

    // A database with one value written first and enough after it to fill several pages,
    // closed so that everything is in the main file.
    void Fill()
    {
        HKEY key = Key(kKey);
        ASSERT_EQ(WriteValue(key, u"First", REG_DWORD, DwordBytes(42)), ERROR_SUCCESS);
        HKEY filler = Key(u"Software\\Filler");
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(WriteValue(filler, win32::FromUtf8("v" + std::to_string(i)).c_str(), REG_BINARY,
                          Bytes(300, static_cast<BYTE>(i))),
                ERROR_SUCCESS);
        RegCloseKey(key);
        RegCloseKey(filler);
        win32::ResetRegistryForTests();
        ASSERT_FALSE(fs::exists(Database().string() + "-wal")) << "checkpointed at close";
    }

    static int RegTool(const std::vector<std::string>& args)
    {
        std::string command = "'" GLIMMORA_REGTOOL "'";
        for (const auto& arg : args)
            command += " '" + arg + "'";
        command += " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

TEST_F(RegRecovery, ADamagedDatabaseIsKeptAsideAndWritesWorkAgain)
{
    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage;
        bool firstValueSurvives;
    };
    const Case cases[] = {
        { "truncated", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }, true },
        { "garbage",
            [](std::string bytes) {
                std::mt19937 random(7);
                for (char& c : bytes)
                    c = static_cast<char>(random());
                return bytes;
            },
            false },
        { "wrong page size",
            [](std::string bytes) {
                bytes[16] = 0x03; // 768: not a power of two
                bytes[17] = 0x00;
                return bytes;
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Database().parent_path());
        Fill();
        const std::string damaged = c.damage(ReadAll(Database()));
        WriteAll(Database(), damaged);

        testing::internal::CaptureStderr();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        EXPECT_EQ(WriteValue(key, u"After", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadValue(key, u"After").data, DwordBytes(7));
        if (c.firstValueSurvives) {
            EXPECT_EQ(ReadValue(key, u"First").data, DwordBytes(42)) << "a value still readable is kept: " << told;
        }
        RegCloseKey(key);

        const std::vector<fs::path> backups = Backups();
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(ReadAll(backups[0]), damaged) << "the damaged file as it was";
        EXPECT_NE(told.find("damaged"), std::string::npos) << told;
        EXPECT_NE(told.find(backups[0].string()), std::string::npos) << "the log names the backup: " << told;

        // Later runs use the fresh database without another repair.
        win32::ResetRegistryForTests();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadValue(Open(kKey), u"After").data, DwordBytes(7));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Backups().size(), 1u);
        win32::ResetRegistryForTests();
    }
}

// A process that had the database open while another one put it aside writes to the fresh
// one, not to the backup.
TEST_F(RegRecovery, AProcessHoldingTheDamagedDatabaseFollowsTheFreshOne)
{
    Fill();
    HKEY key = Key(kKey);
    ASSERT_EQ(ReadValue(key, u"First").data, DwordBytes(42)) << "this process has it open";
    const std::string damaged = ReadAll(Database());
    WriteAll(Database(), damaged.substr(0, damaged.size() / 2));

    EXPECT_EQ(RegTool({ "set-dword", "HKCU\\Software\\Tessaly Corporation\\Glimmora", "Other", "5" }), 0)
        << "the other process repairs and writes";
    ASSERT_EQ(Backups().size(), 1u);

    EXPECT_EQ(WriteValue(key, u"Mine", REG_DWORD, DwordBytes(9)), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue(key, u"Other").data, DwordBytes(5));
    EXPECT_EQ(RegTool({ "get", "HKCU\\Software\\Tessaly Corporation\\Glimmora", "Mine" }), 0)
        << "written where the other process sees it";
    EXPECT_EQ(Backups().size(), 1u) << "one repair for both";
}

// A database that is merely busy or healthy is never put aside.
TEST_F(RegRecovery, AHealthyDatabaseIsNeverPutAside)
{
    Fill();
    EXPECT_EQ(ReadValue(Open(kKey), u"First").data, DwordBytes(42));
    EXPECT_EQ(WriteValue(Key(kKey), u"More", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    EXPECT_TRUE(Backups().empty());
}

// A database that cannot be opened at all (a folder holds its name) is no damage to repair
// and no lock to wait for: the call fails at once and the folder is left alone.
TEST_F(RegRecovery, ADatabaseThatCannotBeOpenedFailsTheCall)
{
    fs::create_directories(Database());
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                  &key, nullptr),
        1016);
    EXPECT_EQ(key, nullptr);
    EXPECT_TRUE(fs::is_directory(Database()));
    EXPECT_TRUE(Backups().empty());
}
