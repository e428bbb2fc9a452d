/*
 * Tests conversions in both directions, with the default code page and with UTF-8, including null
 * and empty input.
 */
#include "atlconv.h"
#include "atlstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(AtlConversion, ConvertsThroughTheGivenCodePage)
{
    EXPECT_STREQ(static_cast<LPCSTR>(CW2A(u"한글")), "\xC7\xD1\xB1\xDB");
    EXPECT_STREQ(static_cast<LPCSTR>(CW2A(u"한글", CP_UTF8)), "한글");
    EXPECT_EQ(std::u16string(CA2W("\xC7\xD1\xB1\xDB")), u"한글");
    EXPECT_EQ(std::u16string(CA2W("한글", CP_UTF8)), u"한글");
    EXPECT_STREQ(static_cast<LPCSTR>(CW2A(u"")), "");
    EXPECT_EQ(static_cast<LPCSTR>(CW2A(nullptr)), nullptr);
    EXPECT_EQ(static_cast<LPCWSTR>(CA2W(nullptr)), nullptr);

    CW2T copy(u"abc");
    // The pointer is into the wrapper's own copy, so writing through it leaves the literal alone.
    LPWSTR p = copy;
    p[0] = u'x';
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(copy)), u"xbc");

    // Passing straight to a call, as callers do.
    EXPECT_EQ(std::strlen(CT2A(CString(u"사진.jpg"))), 8u);
}

} // namespace
