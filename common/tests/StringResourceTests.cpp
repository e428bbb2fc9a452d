/*
 * Checks text lookup through CStringResourceLoader from two sources: an XML list inside a zip
 * package, and an ini file on disk. The package is built in memory, field by field, and opened
 * through the ZipManager singleton, which the loader's lookups then depend on. Both singletons
 * outlive a single test, so the fixture releases the manager after each test, and the test that
 * creates a language loader releases it itself.
 */
#include "common/text/CStringResourceMgr.h"

#include "TempEnv.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace common;

namespace {

uint32_t Crc32(const std::string& data)
{
    // Bitwise CRC-32 in its reflected form: start with all ones, take the low bit first, invert at
    // the end. In the inner step 0u - (crc & 1u) is either 0 or all ones, so the polynomial is
    // mixed in just when the bit shifted out was 1.
    uint32_t crc = 0xFFFFFFFFu;
    // The bytes are read as unsigned, since a negative char would sign-extend and disturb the
    // upper bits of crc.
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low bytes of value, least significant first, as zip fields need: 0x04034B50 with 4
// bytes gives 50 4B 03 04.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A package of one stored entry.
std::string OneEntryZip(const std::string& name, const std::string& data)
{
    std::string out;
    uint32_t crc = Crc32(data);
    auto size = static_cast<uint32_t>(data.size());
    auto nameLength = static_cast<uint32_t>(name.size());
    Put(out, 0x04034B50, 4);
    for (uint32_t v : { 20u, 0u, 0u, 0u, 0u })
        Put(out, v, 2);
    Put(out, crc, 4);
    // The size goes in twice, as packed and unpacked size; the two are equal because the entry is
    // stored without compression.
    Put(out, size, 4);
    Put(out, size, 4);
    Put(out, nameLength, 2);
    Put(out, 0, 2);
    out += name + data;
    // Taken before the directory is written, because the end record must give the offset where it
    // starts and, by subtraction, its length.
    auto directory = static_cast<uint32_t>(out.size());
    Put(out, 0x02014B50, 4);
    for (uint32_t v : { 20u, 20u, 0u, 0u, 0u, 0u })
        Put(out, v, 2);
    Put(out, crc, 4);
    Put(out, size, 4);
    Put(out, size, 4);
    Put(out, nameLength, 2);
    for (int i = 0; i < 4; ++i)
        Put(out, 0, 2);
    Put(out, 0, 4);
    // Offset of the entry's local header, which is 0 because the package begins with it.
    Put(out, 0, 4);
    out += name;
    auto directorySize = static_cast<uint32_t>(out.size()) - directory;
    Put(out, 0x06054B50, 4);
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, 1, 2);
    Put(out, 1, 2);
    Put(out, directorySize, 4);
    Put(out, directory, 4);
    Put(out, 0, 2);
    return out;
}

class StringResources : public glimmora::test::TempEnvTest {
protected:
    void TearDown() override { XamlUi::ZipManager::ReleaseInstance(); }

    void Language(const std::string& items)
    {
        std::string package = OneEntryZip(
            "Xamls/language.xaml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>" + items + "</root>");
        // ASSERT_TRUE leaves this helper only; the calling test goes on after a failure here.
        ASSERT_TRUE(
            XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(package.data(), static_cast<int>(package.size())));
    }
};

} // namespace

TEST_F(StringResources, LineBreakEscapesBecomeRealLineBreaks)
{
    // The doubled backslashes put the characters \r\n into the XML as text, which the loader must
    // turn into a line break. HALF shows that a lone \n or \r stays as written, and REAL that XML
    // character references arrive as real breaks.
    Language("<item><id>TWO</id><value>첫째\\r\\n둘째</value></item>"
             "<item><id>MANY</id><value>a\\r\\nb\\r\\nc</value></item>"
             "<item><id>HALF</id><value>a\\nb\\rc</value></item>"
             "<item><id>REAL</id><value>a&#13;&#10;b</value></item>"
             "<item><id>TITLE</id><value>글리모라</value></item>");
    auto* manager = CStringResourceLoader::GetInstance();
    EXPECT_EQ(manager, CStringResourceLoader::GetInstance());
    struct Case {
        const char16_t* key;
        const char16_t* expected;
    };
    const Case cases[] = {
        { u"TWO", u"첫째\r\n둘째" },
        { u"MANY", u"a\r\nb\r\nc" },
        { u"HALF", u"a\\nb\\rc" },
        { u"REAL", u"a\r\nb" },
        { u"MISSING", u"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->LoadLocalizedString(c.key), c.expected) << win32::ToUtf8(c.key);
    EXPECT_EQ(manager->GetTitle(), u"글리모라");
}

TEST_F(StringResources, WithoutAPackageEveryTextIsEmpty)
{
    // Makes sure no package is open, so the lookup must cope without one and give an empty text.
    XamlUi::ZipManager::ReleaseInstance();
    EXPECT_EQ(CStringResourceLoader::GetInstance()->LoadLocalizedString(u"TITLE"), u"");
}

TEST_F(StringResources, InitMakesTheKoreanLoaderOnlyForFlagZero)
{
    auto* manager = CStringResourceLoader::GetInstance();
    // The instance is shared by the whole process, so a loader left by earlier use has to go
    // before the null check below can mean anything.
    manager->Release();
    manager->Init(1);
    EXPECT_EQ(manager->GetLoader(), nullptr);
    manager->Init(0);
    ASSERT_NE(manager->GetLoader(), nullptr);
    CStringResourceLoader* first = manager->GetLoader();
    // A second Init(0) must keep the existing loader, or pointers already handed out would no
    // longer match.
    manager->Init(0);
    EXPECT_EQ(manager->GetLoader(), first);
    EXPECT_EQ(first->GetLanguage(), u"korea");
    EXPECT_EQ(CStringResourceLoader::GetSection(), u"Message");
    std::u16string path = first->GetFilePath();
    EXPECT_NE(path.find(u"/Language/korea.ini"), std::u16string::npos);
    // Holds when the file name is the very end of the path: the match must start exactly its own
    // length before the end.
    EXPECT_EQ(path.size() - std::u16string(u"/Language/korea.ini").size(), path.find(u"/Language/korea.ini"));
    manager->Release();
    EXPECT_EQ(manager->GetLoader(), nullptr);
    // Releasing again with no loader left must be harmless.
    manager->Release();
}

TEST_F(StringResources, IniValuesAreReadFromTheMessageSection)
{
    // Longer than a read returns: of these 9000 characters 8191 come back, so a long value is cut
    // and not refused.
    std::string longValue(9000, 'v');
    glimmora::test::WriteFile(
        tempDir() / "korea.ini", "[Message]\nTITLE=글리모라\nLONG=" + longValue + "\n[Other]\nONLY=x\n");
    std::u16string ini = win32::FromUtf8((tempDir() / "korea.ini").string());
    EXPECT_EQ(CStringResourceLoader::ReadMessage(ini, u"TITLE"), u"글리모라");
    EXPECT_EQ(CStringResourceLoader::ReadMessage(ini, u"ONLY"), u"");
    EXPECT_EQ(CStringResourceLoader::ReadMessage(ini, u"MISSING"), u"");
    EXPECT_EQ(CStringResourceLoader::ReadMessage(ini, u"LONG").size(), 8191u);
    EXPECT_EQ(CStringResourceLoader::ReadMessage(win32::FromUtf8((tempDir() / "none.ini").string()), u"TITLE"), u"");
}
