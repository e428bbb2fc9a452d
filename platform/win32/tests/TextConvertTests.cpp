/*
 * Tests conversion between UTF-16 and the UTF-8 and 949 code pages, covering lengths, error codes
 * and the replacement of bad input. Most tests go through ToMulti and ToWide, which ask for the
 * size first and then convert into a buffer of exactly that size, so each use also checks that the
 * two calls agree. Tests about terminators, small buffers or the default character call the API
 * directly. Without a strict flag broken input is replaced, and with one the call fails.
 */
#include "stringapiset.h"
#include "winerror.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const std::u16string kKorean = u"사진 보정 2024년 — 한글";
const std::string kKoreanUtf8 = "사진 보정 2024년 — 한글";

// Passes the explicit length, so no terminator is counted or written. A size query that returns 0,
// for empty text or a failure, gives an empty string without a second call.
std::string ToMulti(UINT codePage, const std::u16string& text, DWORD flags = 0)
{
    int n = WideCharToMultiByte(
        codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(
                      codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr),
            n);
    }
    return out;
}

// Counterpart of ToMulti with the same two steps; n counts UTF-16 units, so a character outside
// the basic plane takes two.
std::u16string ToWide(UINT codePage, const std::string& text, DWORD flags = 0)
{
    int n = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n), n);
    }
    return out;
}

TEST(TextConvert, KoreanRoundTripsThroughEveryCodePage)
{
    // CP_ACP and CP_THREAD_ACP are expected to handle Korean just as the explicit 949 does.
    for (UINT cp : { CP_UTF8, CP_ACP, CP_THREAD_ACP, 949u }) {
        std::string multi = ToMulti(cp, u"사진 보정 2024년 한글");
        EXPECT_EQ(ToWide(cp, multi), u"사진 보정 2024년 한글") << cp;
    }
    EXPECT_EQ(ToMulti(CP_UTF8, kKorean), kKoreanUtf8);
    EXPECT_EQ(ToWide(CP_UTF8, kKoreanUtf8), kKorean);
    // Each syllable takes two bytes in code page 949, so two syllables give four.
    EXPECT_EQ(ToMulti(949, u"사진"), "\xBB\xE7\xC1\xF8");
    EXPECT_EQ(ToWide(CP_ACP, "\xC7\xD1\xB1\xDB"), u"한글");
    // An extended (UHC) syllable outside the KS X 1001 set.
    EXPECT_EQ(ToWide(949, ToMulti(949, u"똠")), u"똠");
}

TEST(TextConvert, TerminatedSourceCountsTheTerminator)
{
    // A source length of -1 means null-terminated, and the terminator is converted too: three
    // UTF-8 bytes for the syllable plus one make 4.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"한", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xED\x95\x9C", -1, nullptr, 0), 2);
    EXPECT_EQ(MultiByteToWideChar(949, 0, "ab", -1, nullptr, 0), 3);

    // The filler shows that the terminator was really written, since the string comparison would
    // otherwise run on into the x characters.
    char out[8] = { 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x' };
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"ab", -1, out, 8, nullptr, nullptr), 3);
    EXPECT_STREQ(out, "ab");

    // An explicit length adds no terminator.
    char16_t wide[4] = { u'x', u'x', u'x', u'x' };
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, wide, 4), 2);
    EXPECT_EQ(wide[2], u'x');
}

// The calls run while the table is being built, and the loop afterwards only compares the stored
// outcomes. Each case must return 0 and leave its own error code.
TEST(TextConvert, Failures)
{
    struct Outcome {
        int result;
        DWORD error;
    };
    char small[2];
    char16_t smallWide[1];
    // Clears the last error before each call, so a code left by an earlier case cannot pass for
    // this one, and reads it before anything else can change it.
    auto run = [](auto call) {
        SetLastError(ERROR_SUCCESS);
        int r = call();
        return Outcome { r, GetLastError() };
    };
    struct Named {
        const char* what;
        Outcome got;
        DWORD want;
    } cases[] = {
        { "target too small",
            run([&] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", -1, small, 2, nullptr, nullptr); }),
            ERROR_INSUFFICIENT_BUFFER },
        { "wide target too small", run([&] { return MultiByteToWideChar(CP_UTF8, 0, "ab", -1, smallWide, 1); }),
            ERROR_INSUFFICIENT_BUFFER },
        { "null source", run([] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, nullptr, 0); }),
            ERROR_INVALID_PARAMETER },
        { "zero source length", run([] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, nullptr, 0); }),
            ERROR_INVALID_PARAMETER },
        { "negative target length", run([&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, smallWide, -2); }),
            ERROR_INVALID_PARAMETER },
        { "default char with UTF-8", run([] {
             // Never read; passing its address is what makes the call invalid, because UTF-8 does
             // not accept the used-default-character output.
             BOOL used;
             return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used);
         }),
            ERROR_INVALID_PARAMETER },
        { "unknown flag for UTF-8",
            run([] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, nullptr, 0); }), ERROR_INVALID_FLAGS },
        { "unknown code page", run([] { return MultiByteToWideChar(12345, 0, "a", 1, nullptr, 0); }),
            ERROR_INVALID_PARAMETER },
        { "invalid UTF-8 with MB_ERR_INVALID_CHARS",
            run([] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, nullptr, 0); }),
            ERROR_NO_UNICODE_TRANSLATION },
        { "overlong UTF-8 with MB_ERR_INVALID_CHARS",
            run([] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\xAF", 2, nullptr, 0); }),
            ERROR_NO_UNICODE_TRANSLATION },
        { "encoded surrogate with MB_ERR_INVALID_CHARS",
            run([] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xED\xA0\x80", 3, nullptr, 0); }),
            ERROR_NO_UNICODE_TRANSLATION },
        { "lone surrogate with WC_ERR_INVALID_CHARS", run([] {
             // The explicit length of 2 ends the source right after a high surrogate, which leaves
             // it without its partner.
             return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, nullptr, 0, nullptr, nullptr);
         }),
            ERROR_NO_UNICODE_TRANSLATION },
        { "invalid CP949 with MB_ERR_INVALID_CHARS",
            run([] { return MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, "a\xFF", 2, nullptr, 0); }),
            ERROR_NO_UNICODE_TRANSLATION },
        { "truncated CP949 with MB_ERR_INVALID_CHARS",
            run([] { return MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, "a\xB0", 2, nullptr, 0); }),
            ERROR_NO_UNICODE_TRANSLATION },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.result, 0) << c.what;
        EXPECT_EQ(c.got.error, c.want) << c.what;
    }
}

TEST(TextConvert, InvalidInputIsReplacedWithoutErrorFlag)
{
    // Each broken sequence yields one U+FFFD, however many bytes it spans: the three bytes of an
    // encoded surrogate give one replacement, and the z after them survives.
    struct Case {
        const char* what;
        std::string input;
        std::u16string want;
    } cases[] = {
        { "truncated sequence at the end", "a\xC3", u"a\uFFFD" },
        { "stray continuation byte", "a\x80z", u"a\uFFFDz" },
        { "overlong slash is one broken sequence", "\xC0\xAFz", u"\uFFFDz" },
        { "encoded surrogate", "\xED\xA0\x80z", u"\uFFFDz" },
        { "four-byte character becomes a pair", "\xF0\x9F\x98\x80", u"\U0001F600" },
        { "valid U+FFFD stays", "\xEF\xBF\xBD", u"\uFFFD" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToWide(CP_UTF8, c.input), c.want) << c.what;

    // The encoded U+FFFD itself is valid input, even when strict.
    EXPECT_EQ(ToWide(CP_UTF8, "\xEF\xBF\xBD", MB_ERR_INVALID_CHARS), u"\uFFFD");
}

TEST(TextConvert, SurrogatesToUtf8)
{
    EXPECT_EQ(ToMulti(CP_UTF8, u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ToMulti(CP_UTF8, u"\U0001F600", WC_ERR_INVALID_CHARS), "\xF0\x9F\x98\x80");
    // A low surrogate with no high one before it, and a high one at the very end. Each turns into
    // the three bytes of U+FFFD. The array has no terminator, so its length is passed explicitly.
    const char16_t lone[] = { u'a', 0xDC00, u'b', 0xD800 };
    // The literal is split because a hex escape takes in as many hex digits as follow, and b would
    // be read as one.
    EXPECT_EQ(ToMulti(CP_UTF8, std::u16string(lone, 4)),
        "a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD");
}

TEST(TextConvert, UnmappableCharactersUseTheDefaultChar)
{
    // Holds two characters that code page 949 lacks. The second is a surrogate pair but yields a
    // single question mark, so the result is a?b?c plus the two bytes of the syllable.
    const std::u16string text = u"a\u0E01b\U0001F600c사";
    BOOL used = FALSE;
    int n = WideCharToMultiByte(949, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, &used);
    std::string out(static_cast<size_t>(n), '\0');
    // Cleared after the size query, so the check below depends on the converting call alone.
    used = FALSE;
    EXPECT_EQ(
        WideCharToMultiByte(949, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, &used), n);
    EXPECT_EQ(out, "a?b?c\xBB\xE7");
    EXPECT_TRUE(used);

    // Starts as TRUE to prove that a conversion without replacements sets it back to FALSE.
    used = TRUE;
    char buf[8];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ok", -1, buf, 8, "_", &used), 3);
    EXPECT_FALSE(used);
    // The caller's own default character takes the place of the question mark here.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u0E01", 1, buf, 8, "_", &used), 1);
    EXPECT_EQ(buf[0], '_');
    EXPECT_TRUE(used);

    // Lone surrogates too.
    const char16_t lone[] = { 0xD800, u'x' };
    EXPECT_EQ(WideCharToMultiByte(949, 0, lone, 2, buf, 8, nullptr, nullptr), 2);
    EXPECT_EQ(std::string(buf, 2), "?x");
}

// In this direction code page 949 replaces with a question mark, where UTF-8 uses U+FFFD. Both an
// invalid byte and a lead byte cut off at the end give one.
TEST(TextConvert, InvalidCp949BytesBecomeQuestionMarks)
{
    EXPECT_EQ(ToWide(949,
                  std::string("a\xFF"
                              "b")),
        u"a?b");
    EXPECT_EQ(ToWide(949, std::string("\xC7\xD1\xB0")), u"한?");
}

TEST(TextConvert, ThreadsConvertIndependently)
{
    // Each thread interleaves both directions and both code pages; shared converter state
    // would mix their outputs.
    std::vector<std::thread> threads;
    // One slot per thread, so the threads count without a lock; the slots are read after the
    // joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value, because the loop variable changes while the threads run.
        threads.emplace_back([t, &failures] {
            // The letter differs per thread, A to D, so text that leaked from another thread would
            // not compare equal.
            std::u16string text = u"스레드 " + std::u16string(1, static_cast<char16_t>(u'A' + t)) + u" 한글";
            for (int i = 0; i < 200; ++i) {
                // Switches the code page on each round, so a converter kept from the round before
                // would be the wrong one.
                UINT cp = i % 2 ? 949u : CP_UTF8;
                if (ToWide(cp, ToMulti(cp, text)) != text)
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// The helpers take no code page; the expected bytes are those of 949, which GetACP must also
// report.
TEST(TextConvert, AnsiHelpers)
{
    EXPECT_EQ(win32::AnsiToWide("\xC7\xD1\xB1\xDB ok"), u"한글 ok");
    EXPECT_EQ(win32::WideToAnsi(u"한글 ok"), "\xC7\xD1\xB1\xDB ok");
    EXPECT_EQ(GetACP(), 949u);
}

} // namespace
