/*
 * Checks how popup feature strings become window settings and how query values are escaped.
 */
#include "core/app/BrowserWindowUtils.h"

#include <gtest/gtest.h>

using namespace viewer;

namespace {

TEST(BrowserWindowUtils, PopupFeatures)
{
    const PopupFeatures f = ParsePopupFeatures(u"width=400, height=300,scrollbars=yes,Status=1", 4, 23);
    // 400 + 2*4 = 408; the height also gains the 23: 300 + 2*4 + 23 = 331.
    EXPECT_EQ(f.width, 408);
    EXPECT_EQ(f.height, 331);
    EXPECT_TRUE(f.statusBar);
    EXPECT_FALSE(f.menuBar);
    const PopupFeatures g = ParsePopupFeatures(u"menubar=no,toolbar=YES,left=10,top=x", 4, 23);
    EXPECT_FALSE(g.menuBar);
    EXPECT_TRUE(g.toolBar);
    EXPECT_EQ(g.left, 10);
    EXPECT_EQ(g.top, 0);
    // A missing width gives -1, while the non-numeric top above gives 0.
    EXPECT_EQ(g.width, -1);
}

TEST(BrowserWindowUtils, QueryValueEncoding)
{
    EXPECT_EQ(UrlEncodeQueryValue(u"q=a b/c", false), u"q=a%20b%2Fc");
    EXPECT_EQ(UrlEncodeQueryValue(u"q=a b/c", true), u"q=a+b%2Fc");
    EXPECT_EQ(UrlEncodeQueryValue(u"q=사진", false), u"q=사진");
    // Only the first equals sign stays literal; a later one belongs to the value.
    EXPECT_EQ(UrlEncodeQueryValue(u"a=b=c", false), u"a=b%3Dc");
}

} // namespace
