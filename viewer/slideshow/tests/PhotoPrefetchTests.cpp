/*
 * Tests decoding photos ahead of need: Start gives a numbered slot a photo to decode on another
 * thread, and Take hands over the result, after which the caller frees its pixels. A fake resource
 * with single-colour photos shows which photo reached which slot, how it was scaled and which
 * thread decoded it. The resource must allow decoding on any thread, a flag the tests set before
 * the first Start.
 */
#include "SlideshowTestSupport.h"

#include "slideshow/photos/CZPEPhotoResouce.h"
#include "slideshow/themes/PhotoPrefetch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace viewer {

using namespace slideshow;
using slidetest::FakePhotoResource;
using slidetest::Photo;

namespace {

// The walk's item naming photo n (1-based), as the fake hands it out.
PhotoItem ItemOf(int n)
{
    // The name is a single character, so n must stay within 1 to 9; a number beyond the fake's
    // photos names none.
    PhotoItem item;
    item.kind = PhotoItem::kPath;
    item.path = std::u16string(1, static_cast<char16_t>(u'0' + n));
    return item;
}

// Scaling brings the longer side down to the cap and cuts the fraction off the other: 30x20 at cap
// 10 gives 20 * 10 / 30 = 6. The Texture rows pass a cap of 0 and are still held to 1000.
// `decoded` says that a decode was carried out, not that it gave a picture: the last row expects
// true with size 0x0.
TEST(PhotoPrefetch, MakesTheWordsOfItsFit)
{
    struct Case {
        const char* name;
        Photo photo;
        PhotoPrefetch::Fit fit;
        int cap;
        bool decoded;
        int width, height;
        bool pixels;
    };
    const Case cases[] = {
        { "scaled to the cap", { 30, 20, 0xFF102030 }, PhotoPrefetch::Fit::Image, 10, true, 10, 6, true },
        { "at the cap: kept", { 10, 7, 0xFF102030 }, PhotoPrefetch::Fit::Image, 10, true, 10, 7, true },
        { "one over the cap", { 11, 7, 0xFF102030 }, PhotoPrefetch::Fit::Image, 10, true, 10, 6, true },
        { "image fit: a side capped to 0 has no pixels", { 2000, 1, 0xFF102030 }, PhotoPrefetch::Fit::Image, 1000,
            true, 1000, 0, false },
        { "texture fit: never below one pixel", { 2000, 1, 0xFF102030 }, PhotoPrefetch::Fit::Texture, 0, true, 1000,
            1, true },
        { "texture fit caps at 1000", { 1200, 900, 0xFF102030 }, PhotoPrefetch::Fit::Texture, 0, true, 1000, 750,
            true },
        { "a photo that does not decode", { 30, 20, 0 }, PhotoPrefetch::Fit::Image, 10, true, 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePhotoResource resource({ c.photo });
        resource.anyThread = true;
        PhotoPrefetch prefetch;
        prefetch.Start(&resource, 0, ItemOf(1), c.fit, c.cap);
        PreparedPhoto made = prefetch.Take(0);
        EXPECT_EQ(made.decoded, c.decoded);
        EXPECT_EQ(made.words.width, c.width);
        EXPECT_EQ(made.words.height, c.height);
        EXPECT_EQ(made.words.valid != 0, c.pixels);
        // EXPECT does not end the test, so null pixels must be kept away from the index below.
        if (c.pixels && made.words.pixels) {
            EXPECT_EQ(made.words.pixels[0], c.photo.argb);
        }
        FreeTextureImage(made.words);
    }
}

TEST(PhotoPrefetch, EachSlotGetsItsOwnPhotoDecodedOffTheCallingThread)
{
    std::vector<Photo> photos;
    for (int n = 1; n <= 8; ++n)
        photos.push_back({ 4, 3, 0xFF000000u | static_cast<uint32_t>(n) });
    FakePhotoResource resource(photos);
    resource.anyThread = true;
    PhotoPrefetch prefetch;
    // Slots need not follow the photos' order.
    for (int slot = 0; slot < 8; ++slot)
        prefetch.Start(&resource, slot, ItemOf(8 - slot), PhotoPrefetch::Fit::Image);
    // Taken in reverse of the starting order, so a result must be found by slot and not by
    // arrival. Slot 0 holds photo 8, with colour 0xFF000008.
    for (int slot = 7; slot >= 0; --slot) {
        PreparedPhoto made = prefetch.Take(slot);
        ASSERT_TRUE(made.words.valid) << slot;
        EXPECT_EQ(made.words.pixels[0], 0xFF000000u | static_cast<uint32_t>(8 - slot)) << slot;
        FreeTextureImage(made.words);
    }
    EXPECT_EQ(resource.decodes, 8);
    EXPECT_EQ(resource.DecodesOn(std::this_thread::get_id()), 0);
}

TEST(PhotoPrefetch, ASlotGivesItsLatestPhotoOnceAndNothingWhenNeverStartedOrCleared)
{
    FakePhotoResource resource({ { 4, 3, 0xFF000001 }, { 4, 3, 0xFF000002 } });
    resource.anyThread = true;
    // Declared after the resource and so destroyed before it, which matters for slot 5, whose
    // photo is still untaken when the test ends.
    PhotoPrefetch prefetch;
    EXPECT_FALSE(prefetch.Take(3).decoded) << "never started";
    prefetch.Start(&resource, 0, ItemOf(1), PhotoPrefetch::Fit::Image);
    prefetch.Start(&resource, 0, ItemOf(2), PhotoPrefetch::Fit::Image);
    PreparedPhoto made = prefetch.Take(0);
    ASSERT_TRUE(made.words.valid);
    EXPECT_EQ(made.words.pixels[0], 0xFF000002u) << "started again: the later photo";
    FreeTextureImage(made.words);
    EXPECT_FALSE(prefetch.Take(0).decoded) << "taken once";
    prefetch.Start(&resource, 1, ItemOf(1), PhotoPrefetch::Fit::Image);
    prefetch.Start(&resource, 2, ItemOf(2), PhotoPrefetch::Fit::Image);
    // Drops both started slots, so the later Takes find nothing and there are no pixels to free.
    prefetch.Clear();
    EXPECT_FALSE(prefetch.Take(1).decoded);
    EXPECT_FALSE(prefetch.Take(2).decoded);
    // An item that names no photo gives no picture.
    prefetch.Start(&resource, 4, ItemOf(9), PhotoPrefetch::Fit::Image);
    EXPECT_FALSE(prefetch.Take(4).decoded);
    // Left untaken: the destructor frees it.
    prefetch.Start(&resource, 5, ItemOf(1), PhotoPrefetch::Fit::Image);
}

// A null resource is refused, and so is one that has not declared itself usable from any thread.
TEST(PhotoPrefetch, ServesOnlyAResourceThatDecodesOnAnyThread)
{
    FakePhotoResource resource({ { 4, 3, 0xFF000001 } });
    EXPECT_FALSE(PhotoPrefetch::Serves(nullptr));
    EXPECT_FALSE(PhotoPrefetch::Serves(&resource));
    resource.anyThread = true;
    EXPECT_TRUE(PhotoPrefetch::Serves(&resource));
    // The show's own resource decodes a copied path alone: its themes decode on workers.
    CZPEPhotoResouce show;
    EXPECT_TRUE(PhotoPrefetch::Serves(&show));
}

} // namespace

} // namespace viewer
