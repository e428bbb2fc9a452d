/*
 * Writes comments into a JPEG and checks that reading a range of them in one go agrees with
 * reading them singly. Comments set through LtSetComment stay in the library until cleared, and
 * LtSaveFile picks them up without being handed them, so they are shared between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempEnv.h"
#include "TestImages.h"
#include "ltfil.h"

using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

// Clears the library's comments after the test, even when an ASSERT has left it early; otherwise
// later saves could carry them.
class CommentFileTest : public glimmora::test::TempEnvTest {
protected:
    void TearDown() override { LtClearComments(); }
};

// Returns a pointer into the vector, valid until the vector changes, or null when the id is
// absent.
const LTCOMMENT* Find(const std::vector<LTCOMMENT>& comments, int id)
{
    for (const LTCOMMENT& c : comments)
        if (c.Id == id)
            return &c;
    return nullptr;
}

TEST_F(CommentFileTest, AllCommentsOfARangeInOneRead)
{
    // A make, and a JPEG comment longer than one read's scratch buffer.
    const std::string make = "Kelvo";
    const std::string note(10000, 'n');
    // The length includes the closing zero, so "Kelvo" counts 6, and success returns that count.
    ASSERT_EQ(LtSetComment(CMNT_SZMAKE, reinterpret_cast<const uint8_t*>(make.c_str()), uint32_t(make.size() + 1)),
        int(make.size() + 1));
    ASSERT_EQ(
        LtSetComment(CMNT_JPEG_COMMENT, reinterpret_cast<const uint8_t*>(note.c_str()), uint32_t(note.size() + 1)),
        int(note.size() + 1));
    const fs::path p = tempDir() / "c.jpg";
    LTBITMAP b = Gradient(32, 16);
    ASSERT_EQ(LtSaveFile(U16(p).c_str(), &b, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    // With the set comments gone, what is read below must come from the file.
    LtClearComments();

    std::vector<LTCOMMENT> all;
    ASSERT_GT(LtReadFileComments(U16(p).c_str(), 0, CMNT_LAST, all), 0);
    for (const LTCOMMENT& c : all) {
        SCOPED_TRACE(c.Id);
        std::vector<uint8_t> one(c.Data.size());
        ASSERT_EQ(LtReadFileComment(U16(p).c_str(), c.Id, one.data(), uint32_t(one.size())), int(one.size()));
        EXPECT_EQ(c.Data, one);
    }
    ASSERT_NE(Find(all, CMNT_SZMAKE), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Find(all, CMNT_SZMAKE)->Data.data())), make);
    ASSERT_NE(Find(all, CMNT_JPEG_COMMENT), nullptr);
    EXPECT_EQ(Find(all, CMNT_JPEG_COMMENT)->Data.size(), note.size() + 1);
    EXPECT_NE(Find(all, CMNT_EXIF_BLOCK), nullptr);

    // Only the range asked for; ranges are kept inside the kit's ids.
    std::vector<LTCOMMENT> some;
    // A range stops before its second id: ending at CMNT_SZMAKE finds nothing, ending one later
    // finds the make.
    EXPECT_EQ(LtReadFileComments(U16(p).c_str(), 0, CMNT_SZMAKE, some), 0);
    EXPECT_EQ(LtReadFileComments(U16(p).c_str(), CMNT_SZMAKE, CMNT_SZMAKE + 1, some), 1);
    EXPECT_EQ(LtReadFileComments(U16(p).c_str(), -5, 100000, some), int(all.size()));

    EXPECT_LT(LtReadFileComments(U16(tempDir() / "missing.jpg").c_str(), 0, CMNT_LAST, some), 0);
    // The list was full from the read before, so a failed read must empty it.
    EXPECT_TRUE(some.empty());
}

} // namespace
