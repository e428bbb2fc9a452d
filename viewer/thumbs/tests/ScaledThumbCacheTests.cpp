// The cells' scaled thumbnails: found only for the size they were made for, the least recently
// drawn dropped first, forgotten when a new thumbnail arrives.

#include "suitelists/CScaledThumbCache.h"

#include "wingdi.h"
#include "winuser.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace suitelists;

namespace {

HBITMAP Bitmap()
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

const CScaledThumbCache::Key kKey { 1, { 340, 255 }, { 140, 105 }, 0 };

TEST(ScaledThumbCache, FoundOnlyForTheSizeItWasMadeFor)
{
    CScaledThumbCache cache;
    HBITMAP bitmap = Bitmap();
    cache.Put(7, kKey, bitmap);
    EXPECT_EQ(cache.Find(7, kKey), bitmap);
    struct Case {
        const char* name;
        int id;
        CScaledThumbCache::Key key;
    };
    const Case misses[] = {
        { "another content", 8, kKey },
        { "the small thumbnail", 7, { 0, { 340, 255 }, { 140, 105 }, 0 } },
        { "a thumbnail of another size", 7, { 1, { 255, 340 }, { 140, 105 }, 0 } },
        { "a cell one pixel wider", 7, { 1, { 340, 255 }, { 141, 105 }, 0 } },
        { "high quality", 7, { 1, { 340, 255 }, { 140, 105 }, 1 } },
    };
    for (const Case& c : misses) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache.Find(c.id, c.key), nullptr);
    }
    cache.Forget(7);
    EXPECT_EQ(cache.Find(7, kKey), nullptr);
    EXPECT_EQ(cache.Size(), 0u);
}

TEST(ScaledThumbCache, TheLeastRecentlyDrawnGoFirstWhenFull)
{
    CScaledThumbCache cache(3);
    for (int id = 1; id <= 3; ++id)
        cache.Put(id, kKey, Bitmap());
    // Drawing 1 again makes 2 the oldest.
    ASSERT_NE(cache.Find(1, kKey), nullptr);
    cache.Put(4, kKey, Bitmap());
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_NE(cache.Find(1, kKey), nullptr);
    EXPECT_EQ(cache.Find(2, kKey), nullptr);
    EXPECT_NE(cache.Find(3, kKey), nullptr);
    EXPECT_NE(cache.Find(4, kKey), nullptr);
    // A content's new picture replaces its old one without taking another place.
    cache.Put(3, { 1, { 340, 255 }, { 150, 112 }, 0 }, Bitmap());
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Find(3, kKey), nullptr);
}

} // namespace

} // namespace viewer
