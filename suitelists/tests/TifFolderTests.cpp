/*
 * Checks CTifFolder, which presents the pages of one TIFF as the items of a folder. The pages come
 * from the count passed to the constructor, appear only once Load has run, and are named by their
 * number. The path tests need no load, because the path, name and parent are available from
 * construction.
 */
#include "suitelists/CTifFolder.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <string>

using namespace content;

using namespace suitelists;

namespace {

TEST(TifFolder, ItsPagesAreNumberedInPageOrderWhateverTheSort)
{
    // Three pages; the last argument, 6, comes back as the high half of each page's write time.
    auto folder = ContentRefPtr<CTifFolder>::Adopt(new CTifFolder(nullptr, u"/pictures/scan.tif", 3, 5, 6));
    EXPECT_EQ(folder->IsLoaded(), 0);
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    EXPECT_EQ(folder->IsLoaded(), 1);
    folder->Sort(CZPFolder::kSortByName, 0);
    ASSERT_EQ(folder->GetCount(), 3);
    // Index 0 is named 1 and index 2 is named 3, even after the sort by name.
    for (int i = 0; i < 3; ++i) {
        auto page = folder->GetAt(i);
        EXPECT_EQ(win32::ToUtf8(page->GetName()), std::to_string(i + 1));
        EXPECT_EQ(page->GetKind(), kKindTifPage);
        EXPECT_EQ(page->GetLastWriteTime().dwHighDateTime, 6u);
    }
    // Loading again makes the pages afresh, not a second set.
    ASSERT_TRUE(folder->Load(hidden));
    EXPECT_EQ(folder->GetCount(), 3);
}

TEST(TifFolder, TrailingSeparatorsAreDroppedFromItsPath)
{
    struct Case {
        const char16_t* given;
        const char* path;
        const char* name;
        const char* parent;
    };
    const Case cases[] = {
        { u"/pictures/scan.tif", "/pictures/scan.tif", "scan.tif", "/pictures" },
        { u"/pictures/scan.tif\\", "/pictures/scan.tif", "scan.tif", "/pictures" },
        { u"/pictures/scan.tif//", "/pictures/scan.tif", "scan.tif", "/pictures" },
        { u"scan.tif", "scan.tif", "scan.tif", "" },
        { u"/", "/", nullptr, nullptr }, // a lone separator stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.given));
        auto folder = ContentRefPtr<CTifFolder>::Adopt(new CTifFolder(nullptr, c.given, 1, 0, 0));
        // Both getters give the trimmed path: a closing backslash goes, and so do two slashes in a
        // row.
        EXPECT_EQ(win32::ToUtf8(folder->GetTifPath()), c.path);
        EXPECT_EQ(win32::ToUtf8(folder->GetPath()), c.path);
        // A null name marks the lone separator, whose name and parent are not compared. A bare
        // file name does have a parent to compare, the empty string.
        if (c.name) {
            EXPECT_EQ(win32::ToUtf8(folder->GetName()), c.name);
            EXPECT_EQ(win32::ToUtf8(folder->GetParentPath()), c.parent);
        }
    }
}

} // namespace
