/*
 * Checks the text helpers and the URL signing with fixed inputs and exact expected outputs, mostly
 * as tables walked by a loop. The time conversions run once for each time zone of the parameter
 * list, because their results depend on the process's local zone. The signing tests build up in
 * layers: first the digest alone, then the message it covers, then the query made from both, and
 * last the whole signed address. Where the clock supplies the time stamp, the test reads it back
 * out of the result and works the digest out again.
 */
#include "CloudFixture.h"
#include "api/http/SignedUrl.h"
#include "api/util/CloudStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace cloud;

namespace {

TEST(CloudStrings, IntToStringFollowsBaseAndSign)
{
    // Bases 0 and 17 give an empty text instead of a number. INT32_MIN has its own row because its
    // positive counterpart does not fit an int32_t, so simply negating it would overflow.
    struct Case {
        int32_t value;
        int base;
        const char* text;
    };
    const Case cases[] = {
        { 0, 10, "0" },
        { 255, 16, "ff" },
        { -12, 10, "-12" },
        { 10000, 10, "10000" },
        { 5, 17, "" },
        { 5, 0, "" },
        { 5, 16, "5" },
        { INT32_MIN, 10, "-2147483648" },
        { 7, 2, "111" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " base " + std::to_string(c.base));
        EXPECT_EQ(IntToString(c.value, c.base), c.text);
    }
    // Base 1 never shrinks the value: the 30-digit limit ends it.
    EXPECT_EQ(IntToString(3, 1), std::string(30, '0'));
}

TEST(CloudStrings, LastPathComponentSkipsSlashRuns)
{
    struct Case {
        const char16_t* path;
        const char16_t* expected;
    };
    const Case cases[]
        = { { u"/a/b/", u"b" }, { u"a", u"a" }, { u"//x//y", u"y" }, { u"///", u"kept" }, { u"", u"kept" } };
    for (const Case& c : cases) {
        // Seeded so that a path without any component, such as "///" or "", can be seen to leave
        // the output untouched rather than clear it.
        std::u16string out = u"kept";
        LastPathComponent(c.path, out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(CloudStrings, UrlEncodeEscapesReservedAndUnsafeBytes)
{
    EXPECT_EQ(UrlEncode("aZ09-_.~!*'()"), "aZ09-_.~!*'()");
    EXPECT_EQ(UrlEncode("$&+,/:;=?@"), "%24%26%2B%2C%2F%3A%3B%3D%3F%40");
    EXPECT_EQ(UrlEncode("% <>{}|\\\"^`"), "%25%20%3C%3E%7B%7D%7C%5C%22%5E%60");
    // Escapes have two uppercase hex digits, so the newline byte 0x0A becomes %0A and not %A.
    EXPECT_EQ(UrlEncode("\x7f\n"), "%7F%0A");
    EXPECT_EQ(UrlEncode("a#b"), "a%23b");
    // Each of the two Hangul syllables is three bytes in UTF-8, and each byte is escaped on its
    // own, hence six escapes.
    EXPECT_EQ(UrlEncode("사진"), "%EC%82%AC%EC%A7%84");
}

class TimeZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { m_zone.emplace(GetParam()); }
    void TearDown() override { m_zone.reset(); }

private:
    std::optional<glimmora::test::ScopedTimeZone> m_zone;
};

TEST_P(TimeZoneTest, FileTimesBecomeLocalFourteenDigitTexts)
{
    // 2012-03-04 05:06:07 local time, as a file time.
    tm local {};
    // struct tm counts years from 1900 and months from 0, so 112 and 2 mean March 2012. The -1 in
    // tm_isdst leaves the daylight saving question to mktime.
    local.tm_year = 112;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    // File times count 100-nanosecond ticks from 1601, so seconds are multiplied by 10,000,000 and
    // the distance to 1970 is added.
    const uint64_t fileTime = static_cast<uint64_t>(when) * 10000000ull + 116444736000000000ull;
    EXPECT_EQ(FileTimeToText(fileTime), u"20120304050607");
    EXPECT_EQ(FileTimeToText(0), u"");
    EXPECT_EQ(FileTimeFromText(u"20120304050607"), fileTime);
    // Thirteen digits, then fourteen characters with a letter among them: both parse to 0.
    EXPECT_EQ(FileTimeFromText(u"2012030405060"), 0u);
    EXPECT_EQ(FileTimeFromText(u"2012x304050607"), 0u);
    // Seoul is nine hours ahead of UTC: the same instant reads differently.
    const uint64_t epochNoon = 116444736000000000ull + 12ull * 3600 * 10000000ull;
    EXPECT_EQ(FileTimeToText(epochNoon), std::string(GetParam()) == "UTC" ? u"19700101120000" : u"19700101210000");
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneTest, ::testing::Values("UTC", "Asia/Seoul"));

TEST(SignedUrl, DigestIsUrlEncodedBase64OfHmacSha1)
{
    // RFC 2202, test case 2: effcdf6ae5eb2fa2d27416d5f184df9c259a7c79.
    EXPECT_EQ(MakeUrlDigest("what do ya want for nothing?", "Jefe"), "7%2FzfauXrL6LSdBbV8YTfnCWafHk%3D");
}

TEST(SignedUrl, SignatureCoversTheUrlAndTheTimeStamp)
{
    // 64 characters, exactly one SHA-1 block, so HMAC takes the key as it is without hashing it
    // first.
    const std::string key = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZab";
    const std::string url = "https://gw.example/glimmora/kelvo/brushwell_getImageList.json?editId=e1&userId=kim";
    EXPECT_EQ(MakeSignedMessage(url, 1355270400000), url + "1355270400000");
    // Worked out apart from this code (openssl dgst -sha1 -hmac, base64).
    EXPECT_EQ(MakeSignatureQueryAt(url, key, 1355270400000), "msgpad=1355270400000&md=WImfpJ9xbTt64LuoUkCchsTM1xA%3D");

    const std::string longUrl = "http://h/" + std::string(300, 'p');
    // The URL is 309 characters long and is cut to 255 before the stamp is appended, so the stamp
    // is still part of the message. Two addresses that differ only after character 255 therefore
    // get the same signature at the same time.
    EXPECT_EQ(MakeSignedMessage(longUrl, 7), longUrl.substr(0, 255) + "7");
    EXPECT_EQ(
        MakeSignatureQueryAt(longUrl, key, 7000), MakeSignatureQueryAt(longUrl.substr(0, 255) + "tail", key, 7000));
}

TEST(SignedUrl, TimeStampIsWholeSecondsTimesAThousand)
{
    const std::string query = MakeSignatureQuery("http://h/x", "k");
    const size_t end = query.find("&md=");
    ASSERT_EQ(query.rfind("msgpad=", 0), 0u);
    // "msgpad=" is 7 characters and "&md=" is 4, which gives the two offsets used here.
    const std::string stamp = query.substr(7, end - 7);
    EXPECT_EQ(stamp.substr(stamp.size() - 3), "000");
    const std::string digest = query.substr(end + 4);
    EXPECT_EQ(digest.find_first_of("+/="), std::string::npos);
}

class SignUrlTest : public glimmora::test::CloudTest { };

TEST_F(SignUrlTest, TheSignatureJoinsTheQueryOrStartsOne)
{
    struct Case {
        const char* url;
        const char* joined;
    };
    const Case cases[] = {
        { "https://gw.example/list.json", "https://gw.example/list.json?msgpad=" },
        { "https://gw.example/list.json?editId=e1", "https://gw.example/list.json?editId=e1&msgpad=" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string signed_ = SignUrl(c.url);
        ASSERT_EQ(signed_.rfind(c.joined, 0), 0u) << signed_;
        // One more than the URL's length skips the joining "?" or "&", so both cases leave a query
        // that starts with "msgpad=".
        const std::string query = signed_.substr(std::string(c.url).size() + 1);
        const size_t md = query.find("&md=");
        ASSERT_NE(md, std::string::npos);
        const int64_t stamp = std::stoll(query.substr(7, md - 7));
        // The stamp comes from the clock, so it is taken from the result. The signed message is
        // the address as passed in, without the joining character.
        EXPECT_EQ(query.substr(md + 4), MakeUrlDigest(MakeSignedMessage(c.url, stamp), glimmora::test::kTestSigningKey));
    }
    WriteSigningKey("");
    EXPECT_EQ(SignUrl("https://gw.example/list.json"), "") << "no key, no signed address";
}

} // namespace
