/*
 * Checks the two helpers that decide where imported photos may go: one turns dates into folder
 * names, the other compares a source folder with a target folder. The date tests need no files,
 * but the zone test changes the process-wide TZ variable and puts it back afterwards. The folder
 * test builds real directories and a link in a temporary place, because the comparison is about
 * the disk and not about the text of the paths.
 */
#include "importsend/engine/ImportDates.h"
#include "importsend/engine/ImportFolders.h"

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace viewer {

using namespace importsend;
namespace fs = std::filesystem;

TEST(ImportDates, OnlyAStrictExifDateNamesAFolder)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string folder; // empty: none
    };
    // 2000 is divisible by 400 and keeps its 29 February, while 1900 is divisible only by 100 and
    // has none, so that row must give no folder.
    const Case cases[] {
        { "date and time", u"2011:05:14 13:22:01", u"2011-05-14" },
        { "date alone", u"2011:05:14", u"2011-05-14" },
        { "leap day", u"2012:02:29 00:00:00", u"2012-02-29" },
        { "century leap day", u"2000:02:29 00:00:00", u"2000-02-29" },
        { "no leap day", u"2011:02:29 00:00:00", u"" },
        { "no leap day in 1900", u"1900:02:29 00:00:00", u"" },
        { "last day of a month", u"2011:04:30 10:00:00", u"2011-04-30" },
        { "past the month", u"2011:04:31 10:00:00", u"" },
        { "month 12", u"2011:12:01 10:00:00", u"2011-12-01" },
        { "month 13", u"2011:13:01 10:00:00", u""  },
        { "month 0", u"2011:00:10 10:00:00", u"" },
        { "day 0", u"2011:05:00 10:00:00", u"" },
        { "unset clock", u"0000:00:00 00:00:00", u"" },
        { "slashes", u"2011/05/14 13:22:01", u"" },
        { "climbing name", u"../../etc 13:22:01", u"" },
        { "separator inside", u"2011:05:1/ 13:22:01", u"" },
        { "short day", u"2011:05:1 13:22:01", u"" },
        { "glued time", u"2011:05:1413:22:01", u"" },
        { "sign", u"+011:05:14 13:22:01", u"" },
        { "empty", u"", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = ExifDateToFolderName(c.text);
        // An absent result is folded into empty text here, so only the has_value check below tells
        // no folder from a folder with an empty name.
        EXPECT_EQ(folder.value_or(u""), c.folder);
        EXPECT_EQ(folder.has_value(), !c.folder.empty());
    }
}

TEST(ImportDates, TodayFollowsTheLocalZone)
{
    // A later setenv may overwrite what this pointer refers to, so the text is copied at once and
    // the pointer serves afterwards only to tell set from unset.
    const char* saved = std::getenv("TZ");
    const std::string old = saved ? saved : "";
    struct Case {
        const char* zone;
        const char16_t* today;
    };
    // 2023-12-31 16:00:00 UTC.
    for (const Case& c : { Case { "UTC", u"2023-12-31" }, Case { "Asia/Seoul", u"2024-01-01" } }) {
        SCOPED_TRACE(c.zone);
        setenv("TZ", c.zone, 1);
        tzset();
        // Seoul is nine hours ahead, so 16:00 UTC is already 01:00 on 1 January there.
        EXPECT_EQ(TodayText(1704038400), c.today);
        // Nine hours and a second earlier it is 06:59:59 UTC and 15:59:59 in Seoul, the same day
        // in both zones.
        EXPECT_EQ(TodayText(1704038400 - 1 - 9 * 3600), u"2023-12-31");
    }
    if (saved)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

class ImportFolders : public glimmora::test::TempEnvTest { };

TEST_F(ImportFolders, SourceAndTargetAreComparedAsTheDiskSeesThem)
{
    const fs::path card = tempDir() / "card";
    fs::create_directories(card / "DCIM");
    fs::create_directories(tempDir() / "card2");
    fs::create_directories(tempDir() / "photos");
    fs::create_directory_symlink(card, tempDir() / "link");
    struct Case {
        const char* name;
        fs::path source;
        fs::path target;
        FolderRelation relation;
    };
    // card2 begins with the text of card, so a bare prefix comparison would wrongly call the two
    // nested.
    const Case cases[] {
        { "same text", card, card, FolderRelation::Same },
        { "trailing separator", card, card.string() + "/", FolderRelation::Same },
        { "dot steps", card, card / "DCIM" / "..", FolderRelation::Same },
        { "through a link", card, tempDir() / "link", FolderRelation::Same },
        { "target inside", card, card / "DCIM", FolderRelation::Nested },
        { "source inside", card / "DCIM", card, FolderRelation::Nested },
        { "inside through a link", card, tempDir() / "link" / "DCIM", FolderRelation::Nested },
        { "name prefix only", card, tempDir() / "card2", FolderRelation::Apart },
        { "apart", card, tempDir() / "photos", FolderRelation::Apart },
        { "missing", card, tempDir() / "nothing", FolderRelation::Unknown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RelateFolders(c.source.u16string(), c.target.u16string()), c.relation);
    }
    // Windows-style separators in a typed path.
    std::u16string backslashed = card.u16string() + u"\\DCIM";
    EXPECT_EQ(RelateFolders(card.u16string(), backslashed), FolderRelation::Nested);
}

} // namespace viewer
