/*
 * Checks how CZPZIPItemIterator moves over the children of a folder item, using a small tree built
 * by hand without any zip file. The fixture's root holds four children, two of them with the same
 * name, and each test attaches an iterator to it. The positions form a ring of the children plus
 * one end position, where there is no item to read.
 */
#include "content/archive/CZPZIPItemIterator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace content;

namespace {

// The key also picks the stored name's last letter and the compressed size is half the full one:
// Info(2, 300) gives "dir/c" and 150.
std::unique_ptr<CZPZIPEntryInfo> Info(int32_t key, uint32_t size)
{
    auto info = std::make_unique<CZPZIPEntryInfo>();
    info->storedName = u"dir/" + std::u16string(1, static_cast<char16_t>(u'a' + key));
    info->key = key;
    info->compressedSize = size / 2;
    info->uncompressedSize = size;
    return info;
}

class ZipItemIterator : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root.AddChild(std::make_unique<CZPZIPFolderItem>(&m_root, u"sub", Info(0, 0)));
        m_root.AddChild(std::make_unique<CZPZIPFileItem>(&m_root, u"a.JPG", kZipItemFile, Info(1, 120000)));
        m_root.AddChild(std::make_unique<CZPZIPFileItem>(&m_root, u"b.jpg", kZipItemFile, Info(2, 300)));
        // Same name as the child before it but another kind and key, so a test can tell which of
        // the two Find chose.
        m_root.AddChild(std::make_unique<CZPZIPFileItem>(&m_root, u"b.jpg", kZipItemArchive, Info(3, 50)));
    }

    std::u16string Name(const CZPZIPItemIterator& it)
    {
        WCHAR buffer[520] {};
        return it.GetName(buffer, 520) ? std::u16string(buffer) : u"<none>";
    }

    CZPZIPFolderItem m_root;
};

// The archive loader's walk: every name once, then the end.
TEST_F(ZipItemIterator, WalksEveryChildThenWrapsAround)
{
    CZPZIPItemIterator it;
    it.Attach(&m_root);
    EXPECT_EQ(it.GetCount(), 4);
    std::vector<std::u16string> names;
    for (; !it.IsEnd(); it.Next())
        names.push_back(Name(it));
    EXPECT_EQ(names, (std::vector<std::u16string> { u"sub", u"a.JPG", u"b.jpg", u"b.jpg" }));
    EXPECT_FALSE(it.GetItem());
    EXPECT_EQ(it.GetKind(), 0);
    EXPECT_EQ(it.GetKey(), -1);
    EXPECT_EQ(Name(it), u"<none>");

    // Four children and the end make five positions: Next leads from the end to "sub", Prev back
    // to the end, and Prev again to the last child.
    it.Next();
    EXPECT_TRUE(it.IsFirst()) << "Next at the end goes back to the first child";
    EXPECT_EQ(Name(it), u"sub");
    it.Prev();
    EXPECT_TRUE(it.IsEnd()) << "Prev at the first child goes to the end";
    it.Prev();
    EXPECT_EQ(it.GetKind(), kZipItemArchive);
    it.First();
    EXPECT_TRUE(it.IsFirst());
}

TEST_F(ZipItemIterator, FindPositionsAtTheFirstExactMatch)
{
    CZPZIPItemIterator it(&m_root);
    ASSERT_TRUE(it.Find(u"b.jpg"));
    EXPECT_EQ(it.GetKind(), kZipItemFile);
    EXPECT_EQ(it.GetKey(), 2);
    uint32_t compressed = 0, uncompressed = 0;
    ASSERT_TRUE(it.GetSizes(compressed, uncompressed));
    EXPECT_EQ(uncompressed, 300u);
    EXPECT_EQ(compressed, 150u);
    WCHAR stored[16];
    ASSERT_TRUE(it.GetStoredName(stored, 16));
    EXPECT_EQ(std::u16string(stored), u"dir/c");

    // The match is exact in case and length, unlike extraction by name, and a failed Find leaves
    // the iterator where it was.
    for (const char16_t* missing : { u"B.jpg", u"a.jpg", u"", u"b.jpg " }) {
        EXPECT_FALSE(it.Find(missing)) << std::string(missing, missing + std::char_traits<char16_t>::length(missing));
        EXPECT_EQ(it.GetKey(), 2) << "unchanged";
    }
    // This child lies before the current one, so Find does not search only onwards.
    EXPECT_TRUE(it.Find(u"a.JPG"));
    EXPECT_EQ(it.GetItem(), m_root.GetChild(1));
}

TEST_F(ZipItemIterator, DetachedOrEmptyHasNothing)
{
    CZPZIPItemIterator it(&m_root);
    it.Detach();
    EXPECT_EQ(it.GetCount(), 0);
    EXPECT_TRUE(it.IsEnd());
    EXPECT_FALSE(it.Find(u"sub"));
    // Nonzero start values show that a failed GetSizes leaves its output alone.
    uint32_t c = 1, u = 1;
    EXPECT_FALSE(it.GetSizes(c, u));
    EXPECT_EQ(c, 1u);

    CZPZIPFolderItem empty;
    it.Attach(&empty);
    // Without children the first position is also the end, and moving either way stays there.
    EXPECT_TRUE(it.IsFirst() && it.IsEnd());
    it.Next();
    it.Prev();
    EXPECT_TRUE(it.IsEnd());
    EXPECT_FALSE(it.GetItem());
}

} // namespace
