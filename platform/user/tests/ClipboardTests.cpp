/*
 * Exercises the clipboard through the public API: text, registered formats, opening and ownership
 * rules, delayed rendering, bitmap conversion, and sharing with a desktop through a provider. The
 * clipboard outlives a single test, so the fixture empties it and removes the provider before and
 * after each one. Data follows one path: a global block is built, put between open and close, and
 * from then on belongs to the clipboard, so tests copy what they read before closing. The provider
 * tests swap in FakeDesktop and check what is published on close and what is fetched on demand.
 */
#include "UserFixture.h"
#include "userclipboard.h"
#include "winmem.h"

#include <cstring>
#include <string>

using namespace usertest;

namespace {

// Returns a movable block, the kind the clipboard takes, holding a copy of the bytes. It belongs
// to the caller until SetClipboardData accepts it.
HGLOBAL GlobalOf(const void* bytes, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    std::memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
    return h;
}

HGLOBAL TextGlobal(std::u16string_view text)
{
    // A view need not end in a terminator, so it is copied into a string that does, and the size
    // counts that extra character: "x" takes 4 bytes.
    std::u16string s(text);
    return GlobalOf(s.c_str(), (s.size() + 1) * sizeof(char16_t));
}

// Takes a global memory handle, not a bitmap handle. The result is a copy, so it stays good after
// the clipboard is closed or emptied.
std::vector<BYTE> Bytes(HANDLE h)
{
    std::vector<BYTE> out(GlobalSize(h));
    std::memcpy(out.data(), GlobalLock(h), out.size());
    GlobalUnlock(h);
    return out;
}

class ClipboardTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        // The provider goes first, so that no desktop from elsewhere hears of the emptying below.
        user::SetClipboardProvider(nullptr);
        // Fails if the clipboard is still held open by someone, which would upset the tests that
        // follow.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
    }
    void TearDown() override
    {
        user::SetClipboardProvider(nullptr);
        UserTest::TearDown();
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    // Opening with `owner` and then emptying is what makes that window the clipboard owner; null
    // leaves none. On success the clipboard owns `data` and the caller must not free it. A failed
    // ASSERT leaves only this function, and the calling test runs on.
    static void Put(HWND owner, UINT format, HANDLE data)
    {
        ASSERT_TRUE(OpenClipboard(owner));
        ASSERT_TRUE(EmptyClipboard());
        EXPECT_EQ(SetClipboardData(format, data), data);
        ASSERT_TRUE(CloseClipboard());
    }
    static std::u16string Text(UINT format = CF_UNICODETEXT)
    {
        // A marker that tells a missing format from text that is present but empty.
        std::u16string out = u"<none>";
        EXPECT_TRUE(OpenClipboard(nullptr));
        if (HANDLE h = GetClipboardData(format)) {
            if (format == CF_UNICODETEXT) {
                out = static_cast<const char16_t*>(GlobalLock(h));
            } else {
                std::string narrow = static_cast<const char*>(GlobalLock(h));
                // Widens byte by byte, which is right for ASCII only, so narrow reads should stick
                // to ASCII text.
                out.assign(narrow.begin(), narrow.end());
            }
            GlobalUnlock(h);
        }
        CloseClipboard();
        return out;
    }
    static std::vector<UINT> Formats()
    {
        std::vector<UINT> out;
        EXPECT_TRUE(OpenClipboard(nullptr));
        // Enumeration starts at 0, continues from the format last returned and ends at 0. It needs
        // the clipboard open.
        for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
            out.push_back(f);
        CloseClipboard();
        return out;
    }
};

TEST_F(ClipboardTest, TextRoundTripsAndTheOtherWidthIsMadeOnRequest)
{
    HWND owner = Top();
    Put(owner, CF_UNICODETEXT, TextGlobal(u"hello 세계"));
    EXPECT_EQ(GetClipboardOwner(), owner);
    // Put has closed the clipboard again. The owner stays, but nobody holds it open.
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // CF_TEXT was never put; it is on offer because it can be made from the wide text.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(Text(), u"hello 세계");
    // The format that was put comes first, ahead of those derived from it.
    EXPECT_EQ(Formats().front(), CF_UNICODETEXT);
    EXPECT_EQ(CountClipboardFormats(), static_cast<int>(Formats().size()));

    // Narrow text becomes wide text the same way.
    std::string narrow = "plain";
    Put(owner, CF_TEXT, GlobalOf(narrow.c_str(), narrow.size() + 1));
    EXPECT_EQ(Text(CF_UNICODETEXT), u"plain");
    EXPECT_EQ(Text(CF_TEXT), u"plain");
}

TEST_F(ClipboardTest, RegisteredFormatsShareIdsByName)
{
    UINT effect = RegisterClipboardFormatW(u"Preferred DropEffect");
    // Registered formats get ids from 0xC000 up, clear of the predefined ones. The same name gives
    // the same id whatever its letter case, and an empty name is refused with 0.
    EXPECT_GE(effect, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"PREFERRED DROPEFFECT"), effect);
    EXPECT_NE(RegisterClipboardFormatW(u"Another Format"), effect);
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    WCHAR name[64] {};
    // The returned length leaves out the terminator: "Preferred DropEffect" has 20 characters.
    // With room for 5, the name is cut to 4 characters plus the terminator.
    EXPECT_EQ(GetClipboardFormatNameW(effect, name, 64), 20);
    EXPECT_EQ(std::u16string(name), u"Preferred DropEffect");
    EXPECT_EQ(GetClipboardFormatNameW(effect, name, 5), 4);
    EXPECT_EQ(std::u16string(name), u"Pref");
    // Predefined formats have no registered name, so the result is 0.
    EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, name, 64), 0);

    // The file-list pair as the file clipboard writes it.
    DWORD move = 2;
    // 20 bytes of header and 12 of list, 32 in all and all zero. Only the size is compared on the
    // way back.
    std::vector<BYTE> drop(20 + 2 * 6, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, GlobalOf(drop.data(), drop.size()));
    SetClipboardData(effect, GlobalOf(&move, sizeof move));
    CloseClipboard();
    // An exact list: neither format brings derived ones along, and the order is the order of
    // setting.
    EXPECT_EQ(Formats(), (std::vector<UINT> { CF_HDROP, effect }));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(effect);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(*static_cast<DWORD*>(GlobalLock(h)), 2u);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalSize(GetClipboardData(CF_HDROP)), drop.size());
    CloseClipboard();
}

TEST_F(ClipboardTest, OneOpenerAtATime)
{
    HWND a = Top();
    HWND b = Top();
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    EXPECT_TRUE(OpenClipboard(a)); // the same window again
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Opening without a window counts as a different opener, so it is refused while `a` holds the
    // clipboard.
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    // Opens are not counted. `a` opened twice, yet one close was enough.
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_TRUE(OpenClipboard(b));
    EXPECT_TRUE(CloseClipboard());

    // Nothing works on a closed clipboard.
    HGLOBAL h = TextGlobal(u"x");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, h), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    // The clipboard refused the block, so it still belongs to the caller and is freed here.
    GlobalFree(h);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);

    // A window destroyed with the clipboard open lets it go.
    ASSERT_TRUE(OpenClipboard(a));
    DestroyWindow(a);
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    EXPECT_TRUE(OpenClipboard(b));
    CloseClipboard();
    // A handle that names no window is refused.
    EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777))));
}

TEST_F(ClipboardTest, OwnershipChangesOnEmptyAndDataIsFreed)
{
    HWND a = Top();
    HWND b = Top();
    HGLOBAL first = TextGlobal(u"first");
    Put(a, CF_UNICODETEXT, first);
    EXPECT_EQ(GetClipboardOwner(), a);

    // Replacing a format frees the old block.
    HGLOBAL second = TextGlobal(u"second");
    // Sets the same format again without emptying, so `a` stays owner and only the block is
    // replaced.
    ASSERT_TRUE(OpenClipboard(a));
    SetClipboardData(CF_UNICODETEXT, second);
    CloseClipboard();
    // GlobalFlags answers GMEM_INVALID_HANDLE for a freed block, which is how the test sees that
    // the clipboard released it.
    EXPECT_EQ(GlobalFlags(first), GMEM_INVALID_HANDLE);
    EXPECT_EQ(Text(), u"second");

    rec.Clear();
    Put(b, CF_UNICODETEXT, TextGlobal(u"third"));
    // Emptying tells the previous owner, `a`, exactly once and passes ownership to `b`.
    EXPECT_EQ(rec.Of(WM_DESTROYCLIPBOARD).size(), 1u);
    EXPECT_EQ(rec.Of(WM_DESTROYCLIPBOARD)[0].hwnd, a);
    EXPECT_EQ(GlobalFlags(second), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GetClipboardOwner(), b);

    // Emptying without a window leaves no owner.
    rec.Clear();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(rec.Of(WM_DESTROYCLIPBOARD).size(), 1u);
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_EQ(CountClipboardFormats(), 0);
    DWORD seq = GetClipboardSequenceNumber();
    Put(nullptr, CF_UNICODETEXT, TextGlobal(u"x"));
    // The sequence number grows when the content changes, so programs can notice a change without
    // opening the clipboard.
    EXPECT_GT(GetClipboardSequenceNumber(), seq);
}

TEST_F(ClipboardTest, DelayedFormatsAreRenderedByTheOwner)
{
    HWND owner = Top();
    UINT custom = RegisterClipboardFormatW(u"Glimmora Test Format");
    int renders = 0;
    rec.handlers[WM_RENDERFORMAT] = [&](HWND, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        ++renders;
        DWORD value = 42;
        // The owner sets the data without opening the clipboard, because the reader already has it
        // open while this message is handled.
        EXPECT_NE(SetClipboardData(static_cast<UINT>(wp), GlobalOf(&value, sizeof value)), nullptr);
        return 0;
    };
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // Null data is a promise to render later. The call returns null for a promise as well, so the
    // availability check below is what shows that it was accepted.
    EXPECT_EQ(SetClipboardData(custom, nullptr), nullptr);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(custom));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Asking for the data sends WM_RENDERFORMAT to the owner, and the call returns with the
    // finished block.
    HANDLE h = GetClipboardData(custom);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(*static_cast<DWORD*>(GlobalLock(h)), 42u);
    GlobalUnlock(h);
    EXPECT_EQ(GetClipboardData(custom), h); // rendered once
    CloseClipboard();
    EXPECT_EQ(renders, 1);

    // Delayed rendering needs an owner to ask.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(custom, nullptr), nullptr);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(custom));
    // The handler refers to the local `renders`, so it is removed before that variable goes out of
    // scope.
    rec.handlers.clear();
}

TEST_F(ClipboardTest, BitmapsAreOfferedAsDibs)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all { 0, 0, 3, 2 };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    // A bitmap still selected into a device context cannot be used freely elsewhere, so it is
    // taken out before it goes to the clipboard.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    // The clipboard now owns the bitmap, so there is no DeleteObject for it here.
    Put(nullptr, CF_BITMAP, bitmap);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    auto bytes = Bytes(dib);
    CloseClipboard();
    // 40 bytes of header and 3 * 2 * 4 = 24 of pixels make 64. A larger block is accepted.
    ASSERT_GE(bytes.size(), sizeof(BITMAPINFOHEADER) + 3 * 2 * 4);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biBitCount, 32);
    // At 32 bits without compression no colour table comes between header and pixels. Bytes run
    // blue, green, red. All six pixels are red, so the row order does not matter.
    const BYTE* pixel = bytes.data() + sizeof header;
    EXPECT_EQ(pixel[0], 0); // blue
    EXPECT_EQ(pixel[2], 255); // red

    // And a DIB comes back as a bitmap.
    Put(nullptr, CF_DIB, GlobalOf(bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto* back = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(back, nullptr);
    BITMAP bm {};
    GetObjectW(back, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    CloseClipboard();
}

// Plays the desktop's side. It logs the format lists it is handed, serves bytes from `offered`,
// and counts requests, including those it cannot answer.
class FakeDesktop : public user::ClipboardProvider {
public:
    std::vector<std::vector<UINT>> published;
    std::map<UINT, std::vector<BYTE>> offered;
    int fetches { 0 };
    void Publish(const std::vector<UINT>& formats) override { published.push_back(formats); }
    std::optional<std::vector<BYTE>> Fetch(UINT format) override
    {
        ++fetches;
        auto it = offered.find(format);
        if (it == offered.end())
            return std::nullopt;
        return it->second;
    }
};

TEST_F(ClipboardTest, ProviderSharesTheDesktopFormats)
{
    // The test keeps its own reference so that it can inspect the desktop and change what it
    // offers later on.
    auto desktop = std::make_shared<FakeDesktop>();
    user::SetClipboardProvider(desktop);
    HWND owner = Top();

    // Our text goes out as shared formats; private ones stay home.
    UINT custom = RegisterClipboardFormatW(u"Glimmora Private");
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, TextGlobal(u"shared"));
    DWORD one = 1;
    SetClipboardData(custom, GlobalOf(&one, sizeof one));
    CloseClipboard();
    // Two formats were set, but the list goes out once, on close. It names neither the private
    // format nor the narrow text that could be derived.
    ASSERT_EQ(desktop->published.size(), 1u);
    EXPECT_EQ(desktop->published[0], (std::vector<UINT> { CF_UNICODETEXT }));
    auto bytes = user::ReadSharedClipboardFormat(CF_UNICODETEXT);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes->data())), u"shared");
    EXPECT_FALSE(user::ReadSharedClipboardFormat(custom));
    EXPECT_FALSE(user::ReadSharedClipboardFormat(CF_DIB));

    // Opening and closing without a change publishes nothing.
    ASSERT_TRUE(OpenClipboard(owner));
    CloseClipboard();
    EXPECT_EQ(desktop->published.size(), 1u);

    // Another program takes the clipboard: our owner lets go, reads go to the desktop.
    rec.Clear();
    std::u16string theirs = u"from another program";
    // The + 1 takes the terminator along, since readers treat the bytes as a terminated string.
    desktop->offered[CF_UNICODETEXT].assign(reinterpret_cast<const BYTE*>(theirs.c_str()),
        reinterpret_cast<const BYTE*>(theirs.c_str() + theirs.size() + 1));
    // The desktop passes only a list of formats. The bytes stay with it until somebody reads.
    user::ClipboardTakenByDesktop({ CF_UNICODETEXT, 0xC123 });
    Pump();
    EXPECT_EQ(rec.Of(WM_DESTROYCLIPBOARD).size(), 1u);
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(custom));
    EXPECT_FALSE(IsClipboardFormatAvailable(0xC123)); // not a shared format
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // Availability is answered from that list, so no data has been fetched so far.
    EXPECT_EQ(desktop->fetches, 0);
    EXPECT_EQ(Text(), theirs);
    EXPECT_EQ(Text(CF_TEXT), theirs);
    // Both reads cost a single fetch: the wide text is kept, and the narrow text is made from it.
    EXPECT_EQ(desktop->fetches, 1);
    EXPECT_FALSE(user::ReadSharedClipboardFormat(CF_UNICODETEXT)); // theirs, not ours

    // Taken while we have it open: applied when we close.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, TextGlobal(u"mine"));
    // The clipboard is still open here, so the desktop's claim waits for the close and then wins
    // over the text just set. That is why the list of published formats does not grow.
    user::ClipboardTakenByDesktop({ CF_DIB });
    CloseClipboard();
    EXPECT_EQ(desktop->published.size(), 1u);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // CF_DIB was announced, but `offered` holds only text, so Fetch returns no value and the read
    // gives null. An available format can still fail to deliver.
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr); // the desktop had nothing after all
    CloseClipboard();
}

TEST_F(ClipboardTest, ProviderGetsDelayedFormatsRendered)
{
    auto desktop = std::make_shared<FakeDesktop>();
    user::SetClipboardProvider(desktop);
    HWND owner = Top();
    rec.handlers[WM_RENDERFORMAT] = [&](HWND, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        SetClipboardData(static_cast<UINT>(wp), TextGlobal(u"late"));
        return 0;
    };
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    ASSERT_EQ(desktop->published.size(), 1u);
    // The promise is published like real data, before anything has been rendered.
    EXPECT_EQ(desktop->published[0], (std::vector<UINT> { CF_UNICODETEXT }));
    // Reading for the desktop makes the owner render, although the test has not opened the
    // clipboard.
    auto bytes = user::ReadSharedClipboardFormat(CF_UNICODETEXT);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes->data())), u"late");
    rec.handlers.clear();
}

} // namespace
