/*
 * Fills a format table from kDefaultFormats and checks that a path is editable only when its
 * extension is in that table, in upper or lower case, and is not psd, tif or tiff.
 */
#include "content/folders/CSupportFileFormat.h"

#include <gtest/gtest.h>

using namespace content;

namespace {

TEST(UneditableImage, OnlySupportedImagesOtherThanPsdAndTiffAreEditable)
{
    CSupportFileFormat table;
    for (const DefaultFormat& format : kDefaultFormats)
        table.AddFormat(format.extension, format.value);
    struct Case {
        const char16_t* path;
        BOOL uneditable;
    };
    const Case cases[] = {
        { u"C:\\a\\b.jpg", FALSE },
        { u"/home/u/b.JPEG", FALSE },
        { u"/home/u/b.png", FALSE },
        { u"/home/u/b.bmp", FALSE },
        { u"C:\\a\\b.TIF", TRUE },
        { u"/home/u/b.tiff", TRUE },
        { u"/home/u/b.Psd", TRUE },
        { u"C:\\a\\b.txt", TRUE },
        { u"/home/u/no-extension", TRUE },
        { u"/home/u/b.webp", TRUE }, // not in the table
        { u"", TRUE },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUneditableImage(table, c.path), c.uneditable)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    // A null path gets the same answer as a path without an extension.
    EXPECT_TRUE(IsUneditableImage(table, nullptr));

    // With nothing added, even a .jpg is uneditable, so the answer comes from the table's contents
    // and not from a fixed list.
    CSupportFileFormat empty;
    EXPECT_TRUE(IsUneditableImage(empty, u"/home/u/b.jpg")) << "only what the table accepts";
}

} // namespace
