/*
 * Tests the base of the Win32 layer: the last error and its mapping from errno, the UTF
 * conversions, waiting on handles, and resource lookup. Most cases are tables of input and
 * expected result, run in a loop that prints the failing input. The wait tests register a small
 * object of their own, whose state they flip by hand. The resource test installs a source that is
 * shared by the whole process, and takes it out again at the end.
 */
#include "win32/KernelObject.h"
#include "handleapi.h"
#include "libloaderapi.h"
#include "winerror.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

// The second thread has set nothing and must read ERROR_SUCCESS, while the value set here must
// outlive it.
TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD other = 0;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(LastError, MapsErrno)
{
    struct Case {
        int err;
        DWORD code;
    } cases[] = {
        { ENOENT, ERROR_FILE_NOT_FOUND },
        { ENOTDIR, ERROR_PATH_NOT_FOUND },
        { EACCES, ERROR_ACCESS_DENIED },
        { EEXIST, ERROR_ALREADY_EXISTS },
        { EINVAL, ERROR_INVALID_PARAMETER },
        { ENOSPC, ERROR_DISK_FULL },
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::ErrorFromErrno(c.err), c.code) << c.err;
    // The macro keeps the code in the low 16 bits under the Win32 facility: 122 is 0x7A, hence
    // 0x8007007A.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), static_cast<HRESULT>(0x8007007A));
}

TEST(Utf, RoundTripsKoreanAndAstralText)
{
    const std::u16string text = u"사진 📷 a/b";
    EXPECT_EQ(win32::ToUtf8(text), "사진 📷 a/b");
    EXPECT_EQ(win32::FromUtf8("사진 📷 a/b"), text);
}

TEST(Utf, ReplacesBrokenInput)
{
    // Literals are split where a hex digit follows an escape, because "\xFFb" would be read as one
    // escape.
    struct Case {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        { "a\xFF"
          "b",
            u"a\uFFFDb" },
        { "\xC0\xAF", u"\uFFFD" }, // overlong '/'
        { "\xED\xA0\x80", u"\uFFFD" }, // encoded surrogate
        { "\xE4\xB8", u"\uFFFD" }, // truncated at the end
        { "\xE4"
          "a",
            u"\uFFFDa" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::FromUtf8(c.utf8), c.wide) << c.utf8;
    // A lone high surrogate comes out as EF BF BD, the UTF-8 form of U+FFFD, and the 'x' behind it
    // survives.
    EXPECT_EQ(win32::ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(Utf, ValidatesStrictly)
{
    struct Case {
        std::string utf8;
        bool valid;
    } cases[] = {
        { "", true }, { "plain", true }, { "사진", true }, { "\xF0\x9F\x93\xB7", true }, // U+1F4F7
        { "\xC0\xAF", false }, // overlong
        { "\xE0\x80\xAF", false }, // overlong three-byte form
        { "\xED\xA0\x80", false }, // encoded surrogate
        { "\xF4\x90\x80\x80", false }, // above U+10FFFF
        { "\xE4\xB8", false }, // cut short
        { "\x80", false }, // stray continuation byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::IsValidUtf8(c.utf8), c.valid) << c.utf8;
}

// A waitable object with a state set by hand. Being asked does not clear the state, so a signaled
// flag satisfies one wait after another.
struct Flag : win32::KernelObject {
    bool signaled { false };
    bool IsWaitable() const override { return true; }
    bool IsSignaled(DWORD) override { return signaled; }
};

TEST(Handles, WaitSeesStateChangeFromAnotherThread)
{
    auto flag = std::make_shared<Flag>();
    HANDLE h = win32::RegisterHandle(flag);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    std::thread setter([&] {
        // The state changes under the wait mutex and is announced before the mutex is let go, so a
        // waiter that checks under the same mutex cannot miss it. The test passes whether the
        // setter runs before or after the wait below begins.
        std::lock_guard g(win32::WaitMutex());
        flag->signaled = true;
        win32::StateChanged();
    });
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_TRUE(CloseHandle(h));
    // A second close of the same value must fail, and so must a wait on it.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
}

TEST(Handles, WaitAnyReportsFirstSignaledIndex)
{
    auto a = std::make_shared<Flag>();
    auto b = std::make_shared<Flag>();
    b->signaled = true;
    HANDLE hs[] = { win32::RegisterHandle(a), win32::RegisterHandle(b) };
    // With FALSE the result carries the index of the signaled handle, here 1. With TRUE one
    // unsignaled handle is enough to time out, and success is plain WAIT_OBJECT_0.
    EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 0), WAIT_TIMEOUT);
    a->signaled = true;
    EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 0), WAIT_OBJECT_0);
    for (HANDLE h : hs)
        CloseHandle(h);
}

} // namespace

// The source is asked with type and name as text, where a number n is written "#n". The list of
// questions shows what was asked and how often.
TEST(Resources, FoundThroughTheInstalledSourceByIdOrName)
{
    // Static, because the source hands out pointers to these vectors and the found handle is read
    // again after the source is gone.
    static const std::vector<BYTE> picture { 1, 2, 3, 4, 5 };
    static const std::vector<BYTE> data { 9 };
    std::vector<std::u16string> asked;
    win32::SetResourceSource([&](HMODULE, const std::u16string& type, const std::u16string& name) {
        asked.push_back(type + u"/" + name);
        if (type == u"#2" && name == u"#101")
            return &picture;
        if (type == u"#10" && name == u"SKIN")
            return &data;
        // The cast gives this return the same type as the two above, which the deduced return type
        // of the lambda needs.
        return static_cast<const std::vector<BYTE>*>(nullptr);
    });
    HRSRC found = FindResourceW(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR(101)), RT_BITMAP);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 5u);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[4], 5);
    EXPECT_EQ(FindResourceW(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR(101)), RT_BITMAP), found)
        << "asked once, the same handle again";
    EXPECT_NE(FindResourceW(nullptr, u"SKIN", RT_RCDATA), nullptr);

    SetLastError(0);
    EXPECT_EQ(FindResourceW(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR(102)), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // Three questions for four lookups: the repeated #101 was answered without asking again.
    EXPECT_EQ(asked, (std::vector<std::u16string> { u"#2/#101", u"#10/SKIN", u"#2/#102" }));

    // Without a source nothing is found, and the old handle still reads its bytes.
    win32::SetResourceSource({});
    EXPECT_EQ(FindResourceW(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR(101)), RT_BITMAP), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 5u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}
