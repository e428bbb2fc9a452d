/*
 * Exercises the one ZipManager of the process: opening packages, looking up entries, pictures and
 * texts, and serving entries as program resources. The fixture releases the manager before and
 * after each test, so no package or cache carries over. Tests build an archive with
 * ziptest::Build, open it from a temporary file or from memory, and ask for entries by key.
 * Comparing returned pointers shows whether an answer came from the cache.
 */
#include "xamlui/ZipManager.h"

#include "ZipFixture.h"

#include "TempEnv.h"
#include "atlimage.h"
#include "gdiplus.h"
#include "libloaderapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using XamlUi::ZipManager;
using ziptest::Entry;

namespace {

std::string StagedPng()
{
    return glimmora::test::ReadFile(std::string(GLIMMORA_PACKAGE_STAGE) + "/Assets/Images/Layer/btn_layer_check.png");
}

std::string Language(const std::string& items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + items + "</root>";
}

class ZipManagerTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { ZipManager::ReleaseInstance(); }
    void TearDown() override { ZipManager::ReleaseInstance(); }

    // Two calls without a name write to the same path, and the manager does not read a path again
    // while that package is open. Tests that need a second package therefore open it from memory.
    std::u16string WritePackage(const std::string& bytes, const char* name = "GlimmoraApp.zip")
    {
        auto path = tempDir() / name;
        glimmora::test::WriteFile(path, bytes);
        return win32::FromUtf8(path.string());
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed open
    // is recorded and the test goes on. The manager owns itself, so callers must not delete the
    // result.
    ZipManager* Open(const std::vector<Entry>& entries)
    {
        auto* zm = ZipManager::GetInstance();
        EXPECT_TRUE(zm->OpenPackage(WritePackage(ziptest::Build(entries))));
        return zm;
    }
};

} // namespace

TEST_F(ZipManagerTest, LeadingSlashesAreDroppedBeforeTheCacheLookUp)
{
    const std::string png = StagedPng();
    ASSERT_FALSE(png.empty());
    auto* zm = Open({ { "Assets/Images/a.png", png, true } });
    Gdiplus::Image* image = zm->GetImage(u"Assets/Images/a.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 64u);
    EXPECT_EQ(image->GetHeight(), 16u);
    // The same pointer, not just an equal picture, shows that the slash was gone before the cache
    // was asked.
    EXPECT_EQ(zm->GetImage(u"/Assets/Images/a.png"), image);
    EXPECT_EQ(zm->GetImage(u"//Assets/Images/a.png"), image);

    CImage* bitmap = zm->GetCImage(u"/Assets/Images/a.png");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 64);
    EXPECT_EQ(zm->GetCImage(u"Assets/Images/a.png"), bitmap);
    EXPECT_EQ(zm->GetTypeName(), u"XamlUi::ZipManager");
    EXPECT_EQ(zm->ToString(), u"XamlUi::ZipManager");
}

TEST_F(ZipManagerTest, EntryTextsEndInTwoZeroBytes)
{
    auto* zm = Open({ { "Xamls/a.xaml", "<Grid/>", true }, { "empty.txt", "", false } });
    const auto* bytes = zm->GetEntryBytes(u"/Xamls/a.xaml");
    ASSERT_NE(bytes, nullptr);
    // Seven bytes of text and two zeros make 9; an empty entry is therefore 2 bytes long and not
    // null.
    ASSERT_EQ(bytes->size(), 9u);
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 7), "<Grid/>");
    EXPECT_EQ((*bytes)[7], 0);
    EXPECT_EQ((*bytes)[8], 0);
    // Both calls give the same buffer, although one key has a leading slash and the other has
    // none.
    EXPECT_EQ(zm->GetEntryText(u"Xamls/a.xaml"), bytes->data());
    const auto* empty = zm->GetEntryBytes(u"empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 2u);
    // An empty entry is no picture.
    EXPECT_EQ(zm->GetImage(u"empty.txt"), nullptr);
    EXPECT_EQ(zm->GetCImage(u"empty.txt"), nullptr);
}

TEST_F(ZipManagerTest, MissingDamagedAndUndecodableEntriesGiveNullEveryTime)
{
    const std::string png = StagedPng();
    ziptest::Layout layout;
    std::string archive = ziptest::Build(
        { { "bad-crc.png", png, false }, { "text.png", "not a picture", false }, { "good.png", png, false } }, &layout);
    // The CRC is stored twice, 14 bytes into the local header and 16 into the central one. Both
    // get the same wrong value, so the headers agree with each other and only the data contradicts
    // them.
    ziptest::Patch32(archive, layout.localHeaders[0] + 14, 99);
    ziptest::Patch32(archive, layout.centralHeaders[0] + 16, 99);
    auto* zm = ZipManager::GetInstance();
    ASSERT_TRUE(zm->OpenPackage(WritePackage(archive)));
    // The second round asks again after a failure, which must not turn into another answer.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const char16_t* key : { u"missing.png", u"bad-crc.png", u"text.png" }) {
            EXPECT_EQ(zm->GetImage(key), nullptr);
            EXPECT_EQ(zm->GetCImage(key), nullptr);
        }
        EXPECT_EQ(zm->GetEntryText(u"missing.png"), nullptr);
        EXPECT_EQ(zm->GetEntryText(u"bad-crc.png"), nullptr);
        // The bytes are intact and can be read as text; only decoding them as a picture fails.
        EXPECT_NE(zm->GetEntryText(u"text.png"), nullptr);
        EXPECT_NE(zm->GetImage(u"good.png"), nullptr);
    }
}

TEST_F(ZipManagerTest, OtherSpellingsFindTheEntryWhateverWasReadBefore)
{
    auto* zm = Open({ { "Assets/Images/Main/a.txt", "A", false }, { "Xamls/z.xaml", "Z", false } });
    // The whole directory has been scanned by the time the second spelling is asked for.
    ASSERT_NE(zm->GetEntryText(u"Xamls/z.xaml"), nullptr);
    EXPECT_EQ(zm->GetEntryText(u"missing"), nullptr);
    const BYTE* exact = zm->GetEntryText(u"Assets/Images/Main/a.txt");
    // Differs from the stored name in letter case only.
    const BYTE* other = zm->GetEntryText(u"assets/images/main/A.TXT");
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(exact, other); // two spellings, two cache entries
    EXPECT_EQ(other[0], 'A');
}

TEST_F(ZipManagerTest, KoreanEntryNamesAreLookedUpInCodePage949)
{
    // "가" in code page 949 is B0 A1.
    auto* zm = Open({ { "Assets/\xB0\xA1.txt", "korean", false } });
    const BYTE* text = zm->GetEntryText(u"Assets/가.txt");
    ASSERT_NE(text, nullptr);
    // Building the string from a bare pointer relies on the zero bytes that end each entry text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text)), "korean");
}

TEST_F(ZipManagerTest, PackagesThatCannotBeReadAreRefused)
{
    auto* zm = ZipManager::GetInstance();
    EXPECT_FALSE(zm->OpenPackage(win32::FromUtf8((tempDir() / "missing.zip").string())));
    EXPECT_FALSE(zm->IsOpen());
    EXPECT_FALSE(zm->OpenPackage(WritePackage("this is not a zip archive", "text.zip")));
    EXPECT_FALSE(zm->IsOpen());
    EXPECT_EQ(zm->GetEntryText(u"anything"), nullptr);
    EXPECT_EQ(zm->GetString(u"TITLE"), u"");
    EXPECT_FALSE(zm->OpenPackageFromMemory(nullptr, 10));
    EXPECT_FALSE(zm->OpenPackageFromMemory("garbage", 7));
}

TEST_F(ZipManagerTest, OpeningTheSamePathAgainReadsNothing)
{
    auto* zm = ZipManager::GetInstance();
    std::u16string path = WritePackage(ziptest::Build({ { "a", "1", false } }));
    ASSERT_TRUE(zm->OpenPackage(path));
    // With the file gone, a second read of the path would fail. The entry is also asked for here
    // for the first time, so its data must come from what the first open kept.
    std::filesystem::remove(win32::ToUtf8(path));
    EXPECT_TRUE(zm->OpenPackage(path));
    EXPECT_NE(zm->GetEntryText(u"a"), nullptr);
    EXPECT_EQ(zm->GetPackagePath(), path);
}

TEST_F(ZipManagerTest, AnotherPackageKeepsEarlierObjectsAlive)
{
    const std::string png = StagedPng();
    auto* zm = Open({ { "a.png", png, false } });
    Gdiplus::Image* first = zm->GetImage(u"a.png");
    ASSERT_NE(first, nullptr);
    std::string archive = ziptest::Build({ { "b.png", png, false } });
    ASSERT_TRUE(zm->OpenPackageFromMemory(archive.data(), static_cast<int>(archive.size())));
    EXPECT_EQ(zm->GetImage(u"a.png"), nullptr);
    EXPECT_NE(zm->GetImage(u"b.png"), nullptr);
    // The pointer came from the package that was replaced, and callers may still hold such
    // pointers.
    EXPECT_EQ(first->GetWidth(), 64u); // still valid
}

TEST_F(ZipManagerTest, ListenersHearOfEveryPackageClose)
{
    int heard = 0;
    bool probe = true, lockFree = false;
    const int id = ZipManager::AddPackageClosedListener([&] {
        ++heard;
        // Called outside the manager's locks: asking the manager again does not wait forever.
        if (probe)
            lockFree = ZipManager::GetInstance()->GetPackagePath().size() < 1000;
    });
    auto* zm = ZipManager::GetInstance();
    const std::u16string path = WritePackage(ziptest::Build({ { "a", "1", false } }));
    ASSERT_TRUE(zm->OpenPackage(path));
    EXPECT_EQ(heard, 1) << "whatever was handed out before is let go";
    EXPECT_TRUE(lockFree);
    // From here on the listener only counts, so that the ReleaseInstance below is not answered by
    // a GetInstance call from inside it.
    probe = false;
    EXPECT_TRUE(zm->OpenPackage(path));
    EXPECT_EQ(heard, 1) << "the same package again closes nothing";
    const std::string archive = ziptest::Build({ { "b", "2", false } });
    ASSERT_TRUE(zm->OpenPackageFromMemory(archive.data(), static_cast<int>(archive.size())));
    EXPECT_EQ(heard, 2);
    ZipManager::ReleaseInstance();
    EXPECT_EQ(heard, 3);
    ZipManager::ReleaseInstance();
    EXPECT_EQ(heard, 3) << "no manager, nothing closed";
    // The listener refers to local variables of this test. It has to go before the test ends,
    // because TearDown releases the manager and would call it again.
    ZipManager::RemovePackageClosedListener(id);
    ZipManager::GetInstance()->OpenPackageFromMemory(archive.data(), static_cast<int>(archive.size()));
    EXPECT_EQ(heard, 3) << "a removed listener hears nothing";
}

TEST_F(ZipManagerTest, LanguageTableReadsIdAndValueElements)
{
    auto* zm = Open({ { "Xamls/language.xaml",
        Language("<item><id>TITLE</id><value>글리모라</value></item>"
                 "<!-- comment -->text"
                 "<entry><id>TWICE</id><value>first</value></entry>"
                 "<item id=\"ATTR\" value=\"attribute form\"/>" // stored under the empty id, replaced below
                 "<item><value>no id</value></item>"
                 "<item><id>TWICE</id><value>second</value></item>"
                 "<item><id>CDATA</id><value><![CDATA[a<b]]></value></item>"
                 "<item><id>EMPTY</id><value/></item>"),
        true } });
    struct Case {
        const char16_t* id;
        const char16_t* expected;
    };
    // A later item replaces an earlier one with the same id, so TWICE gives its second value. An
    // item without an id element is stored under the empty id. Ids are case-sensitive, and an
    // unknown id cannot be told from an empty value, since both give an empty text.
    const Case cases[] = {
        { u"TITLE", u"글리모라" },
        { u"TWICE", u"second" },
        { u"", u"no id" },
        { u"CDATA", u"a<b" },
        { u"EMPTY", u"" },
        { u"ATTR", u"" },
        { u"title", u"" },
        { u"UNKNOWN", u"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(zm->GetString(c.id), c.expected) << win32::ToUtf8(c.id);
}

TEST_F(ZipManagerTest, MissingLanguageDocumentGivesEmptyTexts)
{
    auto* zm = Open({ { "Xamls/other.xaml", "<root/>", false } });
    EXPECT_EQ(zm->GetString(u"TITLE"), u"");
    // Asked twice, because the answer must stay the same after the first failed look-up.
    EXPECT_EQ(zm->GetString(u"TITLE"), u"");
    auto* broken = zm;
    std::string archive = ziptest::Build({ { "Xamls/language.xaml", "<root><item>", false } });
    ASSERT_TRUE(broken->OpenPackageFromMemory(archive.data(), static_cast<int>(archive.size())));
    EXPECT_EQ(broken->GetString(u"TITLE"), u"");
}

TEST_F(ZipManagerTest, LookUpsFromManyThreadsShareOneObjectPerKey)
{
    const std::string png = StagedPng();
    std::vector<Entry> entries;
    for (int i = 0; i < 16; ++i)
        entries.push_back({ "img" + std::to_string(i) + ".png", png, i % 2 == 0 });
    entries.push_back({ "Xamls/language.xaml", Language("<item><id>A</id><value>가</value></item>"), true });
    auto* zm = Open(entries);
    // One list for each thread, made before the threads start, so each can append to its own
    // without a lock.
    std::vector<std::vector<const void*>> seen(8);
    std::atomic<int> wrongText { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < 16; ++i) {
                    // Each thread starts at a different entry, so first look-ups of different keys
                    // overlap; thread 3 ends its round at (15 + 3) % 16 = 2.
                    int k = (i + t) % 16;
                    std::u16string key = u"/img" + win32::FromUtf8(std::to_string(k)) + u".png";
                    // Odd threads ask for Gdiplus images and even ones for CImages, so four
                    // threads compete for each object.
                    const void* p = (t % 2) ? static_cast<const void*>(zm->GetImage(key)) : zm->GetCImage(key);
                    if (round == 0)
                        seen[static_cast<size_t>(t)].push_back(p);
                }
                // Mismatches are counted in an atomic and checked once after the join.
                if (zm->GetString(u"A") != u"가")
                    ++wrongText;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrongText.load(), 0);
    for (int t = 0; t < 8; ++t) {
        for (int i = 0; i < 16; ++i) {
            // The same shift as in the threads, so position i in the list of thread t belongs to
            // this key.
            int k = (i + t) % 16;
            std::u16string key = u"img" + win32::FromUtf8(std::to_string(k)) + u".png";
            const void* expected = (t % 2) ? static_cast<const void*>(zm->GetImage(key)) : zm->GetCImage(key);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(seen[static_cast<size_t>(t)][static_cast<size_t>(i)], expected);
        }
    }
}

TEST_F(ZipManagerTest, PackageEntriesAreTheProgramsResources)
{
    const std::string png = StagedPng();
    ASSERT_FALSE(png.empty());
    // The folder names the resource type and the file name the resource: 101.png is found by the
    // number 101 and LOGO by its name. The returned manager is not needed, as the resource
    // functions reach it themselves.
    Open({ { "Resources/Bitmap/101.png", png, true }, { "Resources/Bitmap/LOGO", png, false },
        { "Resources/RCData/7", "seven", false } });
    // A null module means the program itself. The length comes from SizeofResource, so zero bytes
    // inside a picture do not cut it short and any padding would show up as a difference.
    auto bytesOf = [](LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(nullptr, name, type);
        if (!found)
            return std::string("<none>");
        const auto* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
        return std::string(data, SizeofResource(nullptr, found));
    };
    EXPECT_EQ(bytesOf(reinterpret_cast<LPCWSTR>(ULONG_PTR(101)), RT_BITMAP), png) << "exact bytes, no padding";
    EXPECT_EQ(bytesOf(u"LOGO", RT_BITMAP), png);
    EXPECT_EQ(bytesOf(reinterpret_cast<LPCWSTR>(ULONG_PTR(7)), RT_RCDATA), "seven");
    // The number 7 exists as RCData only, so the type has to match as well.
    EXPECT_EQ(bytesOf(reinterpret_cast<LPCWSTR>(ULONG_PTR(7)), RT_BITMAP), "<none>");
    EXPECT_EQ(bytesOf(reinterpret_cast<LPCWSTR>(ULONG_PTR(102)), RT_BITMAP), "<none>");

    std::unique_ptr<Gdiplus::Bitmap> bitmap(
        Gdiplus::Bitmap::FromResource(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR(101))));
    ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(bitmap->GetWidth(), 64u);

    // Once the manager is gone its resources are too.
    ZipManager::ReleaseInstance();
    EXPECT_EQ(bytesOf(reinterpret_cast<LPCWSTR>(ULONG_PTR(101)), RT_BITMAP), "<none>");
}
