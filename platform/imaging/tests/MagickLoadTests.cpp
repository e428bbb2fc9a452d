// GraphicsMagick is opened when one of its formats is first met, not when a program starts.

#include <gtest/gtest.h>

#include <cstdlib>

#include <dlfcn.h>

#include "BadImages.h"

namespace {

bool MagickLoaded()
{
    return dlopen(GLIMMORA_MAGICK_LIBRARY, RTLD_LAZY | RTLD_NOLOAD) != nullptr;
}

TEST(MagickLibraryTest, IsOpenedOnlyWhenOneOfItsFormatsIsMet)
{
    // A fresh process: other tests of this one may have met such a format already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool atStart = MagickLoaded();
            const bool png = !imaging_test::Encoded(FILE_PNG).empty();
            const bool afterPng = MagickLoaded();
            const bool ppm = !imaging_test::Encoded(FILE_PPM).empty();
            std::exit(!atStart && png && !afterPng && ppm && MagickLoaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
