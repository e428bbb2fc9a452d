/*
 * Tests the Win32-style INI calls, both reading and writing, against real files in a temporary
 * folder. A typical test writes raw bytes with WriteFile, calls the profile functions through a
 * UTF-16 path, then compares returned text, character counts and last-error values, or reads the
 * file back and compares it byte for byte. Utf16Le and Cp949 build the encoded inputs and expected
 * outputs, so encoding is checked at byte level and not only through a round trip. Many tests
 * share one sample file text, and their expected counts and file contents depend on its exact
 * lines.
 */
#include "winprofile.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using glimmora::test::ReadFile;
using glimmora::test::WriteFile;

// Writes each code unit low byte first without pairing surrogates, so a lone surrogate passes
// through unchanged. The damaged-file test relies on that. For example, U+C774 becomes the bytes
// 74 C7.
std::string Utf16Le(const std::u16string& text, bool bom = true)
{
    std::string bytes = bom ? "\xFF\xFE" : "";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Converts through iconv, so the expected bytes do not come from the profile code under test. Text
// that CP949 cannot hold makes iconv return -1 and fails the expectation.
std::string Cp949(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP949", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = utf8;
    // Twice the input plus 8 is ample: a Hangul syllable takes three bytes in UTF-8 and two in
    // CP949. The spare bytes also keep the buffer non-empty for empty input.
    std::vector<char> out(in.size() * 2 + 8);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    // iconv has moved outPtr just past the last byte written, so this range holds the converted
    // text without the unused tail.
    return std::string(out.data(), outPtr);
}

// Adds path conversion and two read wrappers to the temporary-folder fixture. The wrappers fill
// their buffers with '#' beforehand, so a wrong length or a missing terminator shows up in the
// compared text instead of passing as zeros.
class Profile : public glimmora::test::TempEnvTest {
protected:
    std::u16string path(const char* name) const { return win32::FromUtf8((tempDir() / name).string()); }

    std::u16string get(const std::u16string& file, const char16_t* section, const char16_t* key,
        const char16_t* fallback = u"<none>", DWORD size = 256)
    {
        std::vector<WCHAR> buffer(size + 1, u'#');
        DWORD n = GetPrivateProfileStringW(section, key, fallback, buffer.data(), size, file.c_str());
        return std::u16string(buffer.data(), n);
    }

    // A list result with the NULs shown as '|'.
    std::u16string list(const std::u16string& file, const char16_t* section, DWORD size, DWORD& returned)
    {
        // The buffer has exactly the size passed to the call, and all of it is returned. When the
        // list is shorter than the buffer, '#' characters follow it, which is why callers with
        // room to spare compare only a substr.
        std::vector<WCHAR> buffer(size, u'#');
        returned = GetPrivateProfileStringW(section, nullptr, u"", buffer.data(), size, file.c_str());
        std::u16string text(buffer.data(), size);
        for (auto& c : text) {
            if (!c)
                c = u'|';
        }
        return text;
    }
};

// Each line carries a case: blanks around "=" and after a value, double quotes guarding inner
// blanks, single quotes, a number, a blank line between sections, comments, and a key without "=".
// Changing a line shifts the counts and file images expected in several tests.
const char kSample[] = "; settings\r\n"
                       "[사진]\r\n"
                       "이름 = 풍경 사진 \r\n"
                       "Quoted=\"  spaced  \"\r\n"
                       "Single='x'\r\n"
                       "Count=42\r\n"
                       "\r\n"
                       "[Window]\r\n"
                       "; position\r\n"
                       "Left=10\r\n"
                       "Flag\r\n";

TEST_F(Profile, ReadsEveryEncoding)
{
    const std::u16string text = win32::FromUtf8(kSample);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "utf16.ini", Utf16Le(text) },
        { "utf8bom.ini", std::string("\xEF\xBB\xBF") + kSample },
        { "utf8.ini", kSample },
        { "ansi.ini", Cp949(kSample) },
    };
    for (const auto& c : cases) {
        WriteFile(tempDir() / c.name, c.bytes);
        const std::u16string file = path(c.name);
        // The blanks around "=" and at the end of the line are dropped, while the quoted value
        // below keeps its two blanks on each side and loses only the quotes.
        EXPECT_EQ(get(file, u"사진", u"이름"), u"풍경 사진") << c.name;
        // Section and key are given in a different case from the file, so this passes only if
        // names match without regard to case.
        EXPECT_EQ(get(file, u"window", u"LEFT"), u"10") << c.name;
        EXPECT_EQ(get(file, u"사진", u"Quoted"), u"  spaced  ") << c.name;
        EXPECT_EQ(get(file, u"사진", u"single"), u"x") << c.name;
        EXPECT_EQ(GetPrivateProfileIntW(u"사진", u"Count", 7, file.c_str()), 42u) << c.name;
    }
}

TEST_F(Profile, MissingValuesGiveTheDefault)
{
    WriteFile(tempDir() / "a.ini", kSample);
    const std::u16string file = path("a.ini");
    // Clears the error left by earlier calls, so the value checked below must come from this
    // lookup.
    SetLastError(0);
    EXPECT_EQ(get(file, u"Window", u"Top", u"dflt  "), u"dflt"); // trailing blanks of the default go
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(get(file, u"Nothing", u"Left", nullptr), u"");
    EXPECT_EQ(get(path("missing.ini"), u"Window", u"Left", u"d"), u"d");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(get(file, u"Window", u"Flag"), u""); // a key without "=" has an empty value
    // A key above every section belongs to none.
    WriteFile(tempDir() / "b.ini", "Loose=1\r\n[S]\r\nK=2\r\n");
    EXPECT_EQ(get(path("b.ini"), u"S", u"Loose"), u"<none>");
}

// Parsing stops at the first character that is not a digit, so "12abc" gives 12. A missing key or
// an empty value gives the default 99, but a value with no leading number gives 0. The result is
// unsigned, so -7 comes back as 4294967289.
TEST_F(Profile, ReadsNumbers)
{
    WriteFile(tempDir() / "n.ini", "[N]\nplain=42\nneg= -7\ntail=12abc\nempty=\nword=abc\nplus=+5\n");
    const std::u16string file = path("n.ini");
    struct Case {
        const char16_t* key;
        UINT expected;
    } cases[] = {
        { u"plain", 42 },
        { u"neg", static_cast<UINT>(-7) },
        { u"tail", 12 },
        { u"empty", 99 },
        { u"missing", 99 },
        { u"word", 0 },
        { u"plus", 5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 99, file.c_str()), c.expected) << win32::ToUtf8(c.key);
}

TEST_F(Profile, ListsSectionsAndKeys)
{
    WriteFile(tempDir() / "a.ini", kSample);
    const std::u16string file = path("a.ini");
    DWORD n = 0;
    // The list needs 2+1+6+1+1 = 11 characters. The returned 10 counts the NUL after each name but
    // not the closing one.
    EXPECT_EQ(list(file, nullptr, 14, n).substr(0, 11), u"사진|Window||");
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(list(file, u"WINDOW", 20, n).substr(0, 11), u"Left|Flag||");
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(list(file, u"사진", 40, n).substr(0, 24), u"이름|Quoted|Single|Count||");

    // Exactly the size needed (the list, its NULs and the closing NUL), then one less.
    SetLastError(0);
    EXPECT_EQ(list(file, nullptr, 11, n), u"사진|Window||");
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // With room for 10, two places go to the closing NULs and 8 remain for text: "사진", a NUL and
    // "Windo".
    EXPECT_EQ(list(file, nullptr, 10, n), u"사진|Windo||");
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);

    // Too small: cut, two NULs at the end, size - 2 returned.
    EXPECT_EQ(list(file, nullptr, 6, n), u"사진|W||");
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(list(file, u"Window", 2, n), u"||");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(list(path("missing.ini"), nullptr, 4, n).substr(0, 2), u"||");
    EXPECT_EQ(n, 0u);

    WCHAR names[32];
    EXPECT_EQ(GetPrivateProfileSectionNamesW(names, 32, file.c_str()), 10u);
    // Building the string without a length stops at the first NUL, so only the first section name
    // is compared here. The count of 10 above covers the rest.
    EXPECT_EQ(std::u16string(names), u"사진");
}

TEST_F(Profile, CutsValuesThatDoNotFit)
{
    WriteFile(tempDir() / "a.ini", kSample);
    const std::u16string file = path("a.ini");
    WCHAR buffer[8];
    SetLastError(0);
    // A single value needs one terminator, unlike a list, which ends in two. A size of 5 therefore
    // leaves 4 characters and returns size - 1.
    EXPECT_EQ(GetPrivateProfileStringW(u"사진", u"Quoted", u"", buffer, 5, file.c_str()), 4u);
    EXPECT_EQ(std::u16string(buffer), u"  sp");
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    // The cut above left ERROR_MORE_DATA behind. Without this reset, the ERROR_SUCCESS check for
    // the exact fit would see the old value.
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileStringW(u"Window", u"Left", u"", buffer, 3, file.c_str()), 2u);
    EXPECT_EQ(std::u16string(buffer), u"10");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "exactly the size needed";
    EXPECT_EQ(GetPrivateProfileStringW(u"Window", u"Left", u"", buffer, 2, file.c_str()), 1u);
    EXPECT_EQ(std::u16string(buffer), u"1");
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA) << "one less";
    EXPECT_EQ(GetPrivateProfileStringW(u"Window", u"Left", u"", buffer, 0, file.c_str()), 0u);
}

TEST_F(Profile, WritesKeepEverythingElse)
{
    WriteFile(tempDir() / "a.ini", kSample);
    const std::u16string file = path("a.ini");
    // Replacing a value rewrites the whole line with the caller's spelling of the key, so
    // "Left=10" becomes "left=20". The section header keeps its own spelling.
    ASSERT_TRUE(WritePrivateProfileStringW(u"window", u"left", u"20", file.c_str()));
    // The new key goes after the last key of its section and before the blank line, so the gap
    // between the sections stays where it was.
    ASSERT_TRUE(WritePrivateProfileStringW(u"사진", u"New", u"값", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"사진", u"Single", nullptr, file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Added", u"K", u"V", file.c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "a.ini"),
        "; settings\r\n"
        "[사진]\r\n"
        "이름 = 풍경 사진 \r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Count=42\r\n"
        "New=값\r\n"
        "\r\n"
        "[Window]\r\n"
        "; position\r\n"
        "left=20\r\n"
        "Flag\r\n"
        "[Added]\r\n"
        "K=V\r\n");

    // A null key deletes the section from its header up to the next header, including its comment.
    // The blank line above the header belongs to the section before it and stays.
    ASSERT_TRUE(WritePrivateProfileStringW(u"WINDOW", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "a.ini"),
        "; settings\r\n"
        "[사진]\r\n"
        "이름 = 풍경 사진 \r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Count=42\r\n"
        "New=값\r\n"
        "\r\n"
        "[Added]\r\n"
        "K=V\r\n");
}

TEST_F(Profile, KeepsLineEndsAndEndsTheLastLine)
{
    // The last line has no line end. The first write must close "x=1" before adding "y=2", or the
    // two would run together. Added lines use the "\n" already found in the file, not "\r\n".
    WriteFile(tempDir() / "unix.ini", "[A]\nx=1");
    const std::u16string file = path("unix.ini");
    ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"y", u"2", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"B", u"z", u"3", file.c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "unix.ini"), "[A]\nx=1\ny=2\n[B]\nz=3\n");
}

TEST_F(Profile, WritesKeepTheFileEncoding)
{
    const std::u16string text = u"[A]\r\nk=v\r\n";
    WriteFile(tempDir() / "u16.ini", Utf16Le(text));
    ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"이름", u"사진", path("u16.ini").c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "u16.ini"), Utf16Le(u"[A]\r\nk=v\r\n이름=사진\r\n"));

    // Only the byte order mark tells this file from plain ASCII, so the mark alone must make the
    // Korean text go out as UTF-8, and it must still be there afterwards.
    WriteFile(tempDir() / "bom.ini", "\xEF\xBB\xBF[A]\r\n");
    ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"이름", u"사진", path("bom.ini").c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "bom.ini"), "\xEF\xBB\xBF[A]\r\n이름=사진\r\n");

    WriteFile(tempDir() / "ansi.ini", Cp949("[A]\r\n이름=풍경\r\n"));
    ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"설명", u"사진", path("ansi.ini").c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "ansi.ini"), Cp949("[A]\r\n이름=풍경\r\n설명=사진\r\n"));

    // No mark here: the encoding has to be worked out from the existing Korean bytes. The same
    // kind of content in CP949 above stays CP949.
    WriteFile(tempDir() / "utf8.ini", "[A]\n이름=풍경\n");
    ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"설명", u"사진", path("utf8.ini").c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "utf8.ini"), "[A]\n이름=풍경\n설명=사진\n");

    // Text that code page 949 cannot hold turns the file into UTF-16 rather than losing it.
    ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"Thai", u"ภาพ", path("ansi.ini").c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "ansi.ini"), Utf16Le(u"[A]\r\n이름=풍경\r\n설명=사진\r\nThai=ภาพ\r\n"));
    EXPECT_EQ(get(path("ansi.ini"), u"A", u"thai"), u"ภาพ");
}

// Bytes that are not valid in the file's encoding survive a write to another line, and
// so does an odd last byte of a UTF-16 file.
TEST_F(Profile, WritesKeepBytesTheyCannotDecode)
{
    const std::string cp949 = Cp949("[A]\r\n이름=풍경\r\n");
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        { "cp949 stray bytes", cp949 + "bad=\x80\xFF\xA1\r\n[B]\r\nk=v\r\n",
            cp949 + "bad=\x80\xFF\xA1\r\n[B]\r\nk=w\r\n[C]\r\nn=1\r\n" },
        { "cp949 lead byte at the end", cp949 + "[B]\r\nk=v\r\nlast=\xB0",
            cp949 + "[B]\r\nk=w\r\nlast=\xB0\r\n[C]\r\nn=1\r\n" },
        { "utf8 without a mark, one stray byte", "[A]\n이름=풍경\nbad=\xC3\n[B]\nk=v\n",
            "[A]\n이름=풍경\nbad=\xC3\n[B]\nk=w\n[C]\nn=1\n" },
        { "utf8 with a mark, invalid sequences",
            "\xEF\xBB\xBF[A]\r\n이름=\xE0\x80\xAF\xED\xA0\x80\xF8\r\n[B]\r\nk=v\r\n",
            "\xEF\xBB\xBF[A]\r\n이름=\xE0\x80\xAF\xED\xA0\x80\xF8\r\n[B]\r\nk=w\r\n[C]\r\nn=1\r\n" },
        { "utf16 with an odd last byte", Utf16Le(u"[A]\r\n이름=\xD800x\r\n[B]\r\nk=v\r\n") + "\x41",
            Utf16Le(u"[A]\r\n이름=\xD800x\r\n[B]\r\nk=w\r\n[C]\r\nn=1\r\n") + "\x41" },
        { "utf16 of one odd byte", std::string("\xFF\xFE\x41"), Utf16Le(u"[B]\r\nk=w\r\n[C]\r\nn=1\r\n") + "\x41" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(tempDir() / "bad.ini", c.before);
        const std::u16string file = path("bad.ini");
        ASSERT_TRUE(WritePrivateProfileStringW(u"B", u"k", u"w", file.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringW(u"C", u"n", u"1", file.c_str()));
        EXPECT_EQ(ReadFile(tempDir() / "bad.ini"), c.after);
        EXPECT_EQ(get(file, u"B", u"k"), u"w");
    }
    // The readable lines of a damaged file still read.
    WriteFile(tempDir() / "bad.ini", cases[0].before);
    EXPECT_EQ(get(path("bad.ini"), u"A", u"이름"), u"풍경");
}

TEST_F(Profile, NewFilesAreAnsiAndBareNamesLiveInTheConfigFolder)
{
    // A name without a folder resolves to the glimmora folder under the configuration home. The
    // file starts as CP949 with "\r\n" line ends and no mark, and reading by the same bare name
    // must find it again.
    ASSERT_TRUE(WritePrivateProfileStringW(u"사진", u"폴더", u"내 사진", u"glimmora_test.ini"));
    const auto expected = m_env.configHome() / "glimmora" / "glimmora_test.ini";
    ASSERT_TRUE(std::filesystem::exists(expected));
    EXPECT_EQ(ReadFile(expected), Cp949("[사진]\r\n폴더=내 사진\r\n"));
    EXPECT_EQ(get(u"glimmora_test.ini", u"사진", u"폴더"), u"내 사진");

    // Backslashes are folder separators.
    std::u16string windowsStyle = win32::FromUtf8(tempDir().string()) + u"\\win.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"V", windowsStyle.c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "win.ini"), "[S]\r\nK=V\r\n");
}

TEST_F(Profile, WriteFailuresAndNoOps)
{
    // A write with a full path does not create missing folders; it fails with
    // ERROR_PATH_NOT_FOUND.
    const std::u16string inMissingFolder = path("no/such/folder.ini");
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"V", inMissingFolder.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"K", u"V", path("x.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Deleting from a file that does not exist creates nothing.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"K", nullptr, path("x.ini").c_str()));
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", nullptr, nullptr, path("x.ini").c_str()));
    // Also covers the rejected write with a null section above, which named the same file.
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "x.ini"));
}

TEST_F(Profile, ReadsAndReplacesWholeSections)
{
    WriteFile(tempDir() / "a.ini", kSample);
    const std::u16string file = path("a.ini");
    WCHAR buffer[64];
    DWORD n = GetPrivateProfileSectionW(u"window", buffer, 64, file.c_str());
    // The explicit length keeps the embedded NULs: 7+1+4+1 = 13 characters. The comment line of
    // the section is not returned, and the closing NUL at buffer[n] is not counted.
    EXPECT_EQ(std::u16string(buffer, n), std::u16string(u"Left=10\0Flag\0", 13));
    EXPECT_EQ(buffer[n], 0);
    // Cut in the same way as the name lists: size 6 keeps 4 characters and ends with two NULs.
    EXPECT_EQ(GetPrivateProfileSectionW(u"window", buffer, 6, file.c_str()), 4u);
    EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"Left\0\0", 6));

    // The input is a run of NUL-ended lines closed by one more NUL, which the literal's own
    // terminator supplies. The old keys of the section are all replaced, but the blank line before
    // the next header stays.
    ASSERT_TRUE(WritePrivateProfileSectionW(u"사진", u"a=1\0b=2\0", file.c_str()));
    EXPECT_EQ(ReadFile(tempDir() / "a.ini"),
        "; settings\r\n"
        "[사진]\r\n"
        "a=1\r\n"
        "b=2\r\n"
        "\r\n"
        "[Window]\r\n"
        "; position\r\n"
        "Left=10\r\n"
        "Flag\r\n");
    ASSERT_TRUE(WritePrivateProfileSectionW(u"New", u"c=3\0", file.c_str()));
    EXPECT_EQ(get(file, u"new", u"C"), u"3");
}

TEST_F(Profile, ConcurrentWritersLoseNothing)
{
    const std::u16string file = path("shared.ini");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while threads run. file can be a reference
        // because the threads are joined before it goes out of scope.
        threads.emplace_back([&file, t] {
            for (int i = 0; i < 25; ++i) {
                const std::u16string key = win32::FromUtf8("k" + std::to_string(t) + "_" + std::to_string(i));
                WritePrivateProfileStringW(u"S", key.c_str(), u"v", file.c_str());
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            const std::u16string key = win32::FromUtf8("k" + std::to_string(t) + "_" + std::to_string(i));
            EXPECT_EQ(get(file, u"S", key.c_str()), u"v") << win32::ToUtf8(key);
        }
    }
}

} // namespace
