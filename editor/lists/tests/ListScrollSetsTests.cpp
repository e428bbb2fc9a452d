// The editor's skin scroll sets: each slot takes the package picture made for it (the first
// arrow is the "_01" picture, which points up), and every set has one corner colour.

#include "lists/ListScrollSets.h"

#include "TempEnv.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace skin;

using namespace editorlists;

namespace {

// Gives each test a freshly opened package. The manager is a single shared instance, so it is
// released before opening, to drop whatever an earlier test left, and again afterwards.
class ListScrollSetsTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        XamlUi::ZipManager::ReleaseInstance();
        // A fatal failure here keeps the test body from running, so the tests can count on an open
        // package.
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    }
    void TearDown() override { XamlUi::ZipManager::ReleaseInstance(); }
};

struct SetCase {
    const char* name;
    // A function instead of a ready set, because the table is built before any package is open;
    // the test decides when the pictures are looked up.
    SkinScrollImages (*load)();
    const char16_t* folder;
    // Indexed directly by the slot number, so the order has to follow the enumerators from VUp to
    // VGrip.
    std::array<const char16_t*, 7> files; // in slot order: up, down, track, thumb top/middle/bottom, grip
};

const SetCase kSets[] = {
    { "history", HistoryScrollSet, u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/history/",
        { u"btn_layer_scroll_arrow_01.png", u"btn_layer_scroll_arrow_02.png", u"bg_layer_scroll_01.png",
            u"btn_layer_scroll_t_01.png", u"btn_layer_scroll_m_01.png", u"btn_layer_scroll_b_01.png",
            u"btn_left_scroll_line_01.png" } },
    { "grid", GridScrollSet, u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/",
        { u"btn_left_scroll_arrow_01.png", u"btn_left_scroll_arrow_02.png", u"bg_left_scroll_01.png",
            u"btn_left_scroll_t_01.png", u"btn_left_scroll_m_01.png", u"btn_left_scroll_b_01.png",
            u"btn_left_scroll_line_01.png" } },
    { "basket", BasketScrollSet, u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/",
        { u"Up_Btn.png", u"Down_Btn.png", u"back.png", u"Thumb_Top.png", u"Thumb_Middle.png", u"Thumb_Bottom.png",
            u"Thumb_Line.png" } },
};

TEST_F(ListScrollSetsTest, EachSlotTakesThePictureMadeForItAndTheCornerIsTheListsGround)
{
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    for (const SetCase& set : kSets) {
        SCOPED_TRACE(set.name);
        const SkinScrollImages images = set.load();
        for (int slot = SkinScrollImages::VUp; slot <= SkinScrollImages::VGrip; ++slot) {
            // Folder and file name are joined as they stand, so each folder ends in a slash. The
            // slots are compared by pointer, which relies on the manager returning the same object
            // for a repeated path.
            CImage* expected = package->GetCImage(std::u16string(set.folder) + set.files[slot]);
            ASSERT_NE(expected, nullptr) << slot;
            EXPECT_FALSE(expected->IsNull()) << slot;
            EXPECT_EQ(images.images[slot], expected) << slot;
        }
        // These sets are for vertical bars: the horizontal slots must stay null.
        for (int slot = SkinScrollImages::HLeft; slot < SkinScrollImages::kSlots; ++slot)
            EXPECT_EQ(images.images[slot], nullptr) << slot;
        EXPECT_EQ(images.background, RGB(221, 224, 230));
    }
}

TEST_F(ListScrollSetsTest, WithoutAPackageTheSlotsStayEmptyAndTheCornerKeepsItsColour)
{
    // TearDown releases the manager once more, so releasing must be repeatable.
    XamlUi::ZipManager::ReleaseInstance();
    for (const SetCase& set : kSets) {
        SCOPED_TRACE(set.name);
        const SkinScrollImages images = set.load();
        // A null pointer and an image object without a bitmap both count as empty.
        for (CImage* image : images.images)
            EXPECT_TRUE(image == nullptr || image->IsNull());
        EXPECT_EQ(images.background, RGB(221, 224, 230));
    }
}

} // namespace
