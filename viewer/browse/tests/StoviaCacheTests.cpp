/*
 * Checks that names and listings from the remote drive can touch nothing outside the local cache
 * folder. Names are judged alone first, then joined to folders, and finally whole listings are
 * applied to real directories. The fixture puts a folder beside the cache and a link to it inside,
 * so a path can look inside by its text and still lead out.
 */
#include "browse/cloud/StoviaCache.h"
#include "TempEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace viewer {

namespace {

std::u16string U16(const fs::path& p)
{
    return p.u16string();
}

TEST(StoviaNames, HostileNamesAreRefused)
{
    struct Case {
        std::u16string name;
        bool safe;
    };
    // The name with a null is built with its length given; from the bare literal the string would
    // end at "a", an acceptable name.
    const Case cases[] = {
        { u"사진", true },
        { u"a.jpg", true },
        { u"...", true }, // three dots is an ordinary name
        { u".hidden", true },
        { u"", false },
        { u".", false },
        { u"..", false },
        { u"../x", false },
        { u"a/b", false },
        { u"a\\b", false },
        { u"/etc", false },
        { std::u16string(u"a\0b", 3), false },
        { u"tab\tname", false },
        { u"del\x7F", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        EXPECT_EQ(stovia::IsSafeRemoteName(c.name), c.safe);
    }
}

class StoviaCacheTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        m_root = root() / "Thumb" / "Stovia";
        fs::create_directories(m_root / "여행");
        fs::create_directories(root() / "outside");
        std::ofstream(root() / "outside" / "keep.txt") << "keep";
        // This link makes the difference between comparing path text and following the path on
        // disk.
        fs::create_directory_symlink(root() / "outside", m_root / "escape");
    }
    fs::path m_root;
};

TEST_F(StoviaCacheTest, JoinedPathsStayUnderTheRoot)
{
    const std::u16string top = U16(m_root);
    EXPECT_EQ(stovia::JoinUnderRoot(top, U16(m_root / "여행"), u"바다"), U16(m_root / "여행" / "바다"));
    // Going up from here would only reach the root itself, still inside, but the name is refused
    // all the same.
    EXPECT_EQ(stovia::JoinUnderRoot(top, U16(m_root / "여행"), u".."), u"");
    EXPECT_EQ(stovia::JoinUnderRoot(top, U16(m_root), u".."), u"");
    // A folder outside the root, or reached through a link that leaves it.
    EXPECT_EQ(stovia::JoinUnderRoot(top, U16(root().string() + "/outside"), u"x"), u"");
    EXPECT_EQ(stovia::JoinUnderRoot(top, U16(m_root / "escape"), u"keep.txt"), u"");
    // The folder resolves to the root's parent, where "Stovia2" would be a sibling of the cache.
    EXPECT_EQ(stovia::JoinUnderRoot(top, U16(m_root / "여행" / ".." / ".."), u"Stovia2"), u"");
    EXPECT_TRUE(stovia::IsInCacheFolder(top, U16(m_root / "여행")));
    EXPECT_TRUE(stovia::IsInCacheFolder(top, top));
    // "Stovia2" begins with the root's whole path as text, so a bare prefix comparison would
    // wrongly accept it.
    EXPECT_FALSE(stovia::IsInCacheFolder(top, U16(root().string() + "/Thumb/Stovia2")));
    EXPECT_FALSE(stovia::IsInCacheFolder(top, U16(m_root / "escape" / "keep.txt")));
    EXPECT_FALSE(stovia::IsInCacheFolder(u"", U16(m_root)));
    // The content model's paths may join their names with backslashes.
    EXPECT_TRUE(stovia::IsInCacheFolder(top, top + u"\\여행\\바다.jpg"));
    EXPECT_FALSE(stovia::IsInCacheFolder(top, top + u"\\..\\outside.jpg"));
}

TEST_F(StoviaCacheTest, ListingCreatesAndRemovesOnlyInside)
{
    std::ofstream(m_root / "여행" / "old.jpg") << "x";
    const std::vector<StoviaRemoteEntry> listing {
        { u"바다", true },
        { u"a.jpg", false },
        { u"..", true },
        { u"../../outside/evil", true },
        { u"/tmp/evil", false },
        { std::u16string(u"nul\0.jpg", 8), false },
    };
    // Of the six entries two are made and four refused; old.jpg, which the listing does not name,
    // is the one removed.
    const stovia::SyncResult result = stovia::ApplyListing(U16(m_root), U16(m_root / "여행"), listing);
    EXPECT_EQ(result.created, 2);
    EXPECT_EQ(result.refused, 4);
    EXPECT_EQ(result.removed, 1);
    EXPECT_TRUE(fs::is_directory(m_root / "여행" / "바다"));
    EXPECT_TRUE(fs::is_regular_file(m_root / "여행" / "a.jpg"));
    EXPECT_FALSE(fs::exists(m_root / "여행" / "old.jpg"));
    EXPECT_FALSE(fs::exists(root() / "outside" / "evil"));
    EXPECT_FALSE(fs::exists(root() / "Thumb" / "evil"));

    // The root's own listing without "escape": the link goes, its target stays whole.
    const stovia::SyncResult top = stovia::ApplyListing(U16(m_root), U16(m_root), { { u"여행", true } });
    EXPECT_EQ(top.removed, 1);
    // symlink_status looks at the link itself, whereas a plain exists would follow it to its
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root / "escape")));
    EXPECT_TRUE(fs::exists(root() / "outside" / "keep.txt"));
    // The root's listing names only "여행", and what lies inside that folder is left as it was.
    EXPECT_TRUE(fs::exists(m_root / "여행" / "바다"));

    // A folder outside the root is never brought in step.
    const stovia::SyncResult outside = stovia::ApplyListing(U16(m_root), U16(root() / "outside"), {});
    EXPECT_EQ(outside.removed, 0);
    EXPECT_TRUE(fs::exists(root() / "outside" / "keep.txt"));
}

} // namespace

} // namespace viewer
