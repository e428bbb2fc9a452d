// The desktop's clipboard and file drops of the sdl backend. A second X connection of the
// test plays the other program.

#include "UserFixture.h"
#include "TempEnv.h"
#include "atlimage.h"
#include "gdi/Surface.h"
#include "userdropfiles.h"
#include "usertest_paint.h"
#include "winmem.h"
#include "winutf.h"

#include "../src/DibPng.h"
#include "../src/X11Clipboard.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace usertest;
using user::detail::DibFromPng;
using user::detail::PngFromDib;

namespace {

using Bytes = std::vector<BYTE>;

// The result has exactly s.size() bytes and no terminator, so comparisons against it also catch a
// stray NUL in what was received.
Bytes ToBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A packed DIB of the given rows (top row first), 32-bit bottom up.
Bytes Dib32(int width, const std::vector<std::vector<uint32_t>>& rows)
{
    BITMAPINFOHEADER h {};
    // Value-initialising h leaves biCompression and biClrUsed at 0, so the block reads as plain
    // uncompressed pixels with no colour table between header and rows.
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = LONG(rows.size());
    h.biPlanes = 1;
    h.biBitCount = 32;
    Bytes out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    // A positive biHeight means the last row is stored first, so the rows are walked backwards.
    // Each pixel goes out low byte first: 0x80FF0000 becomes 00 00 FF 80, which is blue, green,
    // red, alpha.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        for (uint32_t px : *it)
            for (int b = 0; b < 4; ++b)
                out.push_back(BYTE(px >> (8 * b)));
    return out;
}

// Reads a pixel with y counted from the top. It expects 32 bits per pixel, a positive height and
// no colour table, and does no bounds check. In a 2x2 image, (1, 0) lies (1 * 2 + 1) * 4 = 12
// bytes past the header, in the second stored row.
uint32_t DibPixel(const Bytes& dib, int x, int y)
{
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    const BYTE* p = dib.data() + h.biSize + (size_t(h.biHeight - 1 - y) * h.biWidth + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(DesktopClipboardForms, FileUrisEncodeAndDecodeLocalPaths)
{
    struct Case {
        std::u16string path;
        std::string uri;
    };
    const Case cases[] = {
        { u"/tmp/a.jpg", "file:///tmp/a.jpg" },
        { u"/tmp/a b#c%.jpg", "file:///tmp/a%20b%23c%25.jpg" },
        { u"/사진/한.png", "file:///%EC%82%AC%EC%A7%84/%ED%95%9C.png" },
    };
    // Each pair is checked in both directions. Non-ASCII characters are escaped byte by byte from
    // their UTF-8 form, which is why one Korean syllable takes three escapes.
    for (const Case& c : cases) {
        EXPECT_EQ(user::detail::FileUri(c.path), c.uri);
        EXPECT_EQ(user::detail::PathOfFileUri(c.uri), c.path);
    }
    // A path joined with `\`, as the program's folders join names, goes out as the disk's path.
    EXPECT_EQ(user::detail::FileUri(u"/tmp\\사진\\a b.jpg"), "file:///tmp/%EC%82%AC%EC%A7%84/a%20b.jpg");
    // An empty host and "localhost" both mean this machine. Any other host names a file that is
    // not on the local disk, so it gives no path.
    EXPECT_EQ(user::detail::PathOfFileUri("file://localhost/x/y"), u"/x/y");
    EXPECT_EQ(user::detail::PathOfFileUri("http://example.com/x"), std::nullopt);
    EXPECT_EQ(user::detail::PathOfFileUri("file://other-machine.invalid/x"), std::nullopt);
    // A decoded NUL would end the path early for anything that reads it as a C string, so the
    // whole URI is refused.
    EXPECT_EQ(user::detail::PathOfFileUri("file:///a%00b"), std::nullopt);
    // A percent sign without two hex digits after it is kept as literal text, and the URI is still
    // accepted.
    EXPECT_EQ(user::detail::PathOfFileUri("file:///a%zz"), u"/a%zz");
}

TEST(DesktopClipboardForms, DibsBecomePngsAndBack)
{
    // 32-bit with alpha keeps it; 32-bit without any alpha is opaque.
    const Bytes withAlpha = Dib32(2, { { 0x80FF0000, 0xFF00FF00 }, { 0x000000FF, 0xFF123456 } });
    auto png = PngFromDib(withAlpha);
    ASSERT_TRUE(png);
    auto back = DibFromPng(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(DibPixel(*back, 0, 0), 0x80FF0000u);
    EXPECT_EQ(DibPixel(*back, 1, 0), 0xFF00FF00u);
    // Zero alpha survives here because other pixels of the same image have alpha. The decision is
    // made for the image as a whole, not pixel by pixel.
    EXPECT_EQ(DibPixel(*back, 0, 1), 0x000000FFu);
    EXPECT_EQ(DibPixel(*back, 1, 1), 0xFF123456u);
    // With the top byte zero in the entire image, that byte counts as unused, and 0x00ABCDEF comes
    // back opaque as 0xFFABCDEF.
    back = DibFromPng(*PngFromDib(Dib32(1, { { 0x00ABCDEF } })));
    EXPECT_EQ(DibPixel(*back, 0, 0), 0xFFABCDEFu);

    // 8-bit with a two-colour table, top down (negative height), rows padded to 4 bytes.
    BITMAPINFOHEADER h {};
    h.biSize = sizeof h;
    h.biWidth = 3;
    h.biHeight = -2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biClrUsed = 2;
    Bytes indexed(sizeof h);
    std::memcpy(indexed.data(), &h, sizeof h);
    // The fourth byte of a table entry is reserved and is not alpha, so these zeros must still
    // give opaque colours.
    const Bytes table { 0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0 }; // red, blue (BGRX)
    indexed.insert(indexed.end(), table.begin(), table.end());
    // Three pixels and one padding byte per row: indexes 0 1 0 on top, then 1 1 0 below.
    const Bytes rows { 0, 1, 0, 0, 1, 1, 0, 0 };
    indexed.insert(indexed.end(), rows.begin(), rows.end());
    back = DibFromPng(*PngFromDib(indexed));
    ASSERT_TRUE(back);
    // Read bottom up, this pixel would be index 1, blue, so red shows that the negative height was
    // honoured.
    EXPECT_EQ(DibPixel(*back, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(DibPixel(*back, 1, 0), 0xFF0000FFu);
    // Without skipping the padding, the second row would start at byte 3 and this pixel would be
    // byte 5, index 1, blue. With the 4-byte stride it is byte 6, index 0, red.
    EXPECT_EQ(DibPixel(*back, 2, 1), 0xFFFF0000u);

    // Damaged or unsupported blocks are refused, never read past.
    Bytes cut = withAlpha;
    // Only the last byte of the last pixel is missing, the smallest shortfall a size check has to
    // notice.
    cut.resize(cut.size() - 1);
    Bytes huge = withAlpha;
    // At 4 bytes per pixel a row would take 2^32 bytes, which wraps to 0 in 32-bit arithmetic and
    // would then seem to fit the block.
    reinterpret_cast<BITMAPINFOHEADER*>(huge.data())->biWidth = 1 << 30;
    Bytes rle = withAlpha;
    reinterpret_cast<BITMAPINFOHEADER*>(rle.data())->biCompression = 1;
    // The 10-byte block is shorter than the header itself, so the size has to be checked before
    // any header field is read.
    for (const Bytes& bad : { cut, huge, rle, Bytes(10) })
        EXPECT_FALSE(PngFromDib(bad));
    EXPECT_FALSE(DibFromPng(ToBytes("not a png")));
    // The PNG signature is still intact here, so the failure has to come from the data ending
    // early, unlike the text above.
    Bytes truncated = *png;
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(DibFromPng(truncated));
}

// The other program: its own X connection and window.
class OtherProgram {
public:
    // The fixture holds this object as a member, so it is built even when the test is about to be
    // skipped for lack of a display. A failed connection therefore only leaves m_dpy null, for Ok
    // to report.
    OtherProgram()
    {
        m_dpy = XOpenDisplay(nullptr);
        if (!m_dpy)
            return;
        m_window = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
        // Request needs PropertyNotify events on this window to learn that the next piece of a
        // large transfer has arrived.
        XSelectInput(m_dpy, m_window, PropertyChangeMask);
        m_clipboard = AtomOf("CLIPBOARD");
        m_property = AtomOf("OTHER_PROGRAM");
    }
    ~OtherProgram()
    {
        // The serving thread uses the connection, so it has to be joined before the display is
        // closed.
        StopServing();
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    bool Ok() const { return m_dpy != nullptr; }
    ::Atom AtomOf(const char* name) { return XInternAtom(m_dpy, name, False); }

    // Asks the clipboard's owner for a target, as a program pasting would.
    std::optional<Bytes> Request(const char* target)
    {
        // Clears what an earlier request may have left, so that Read cannot return old data as the
        // new answer.
        XDeleteProperty(m_dpy, m_window, m_property);
        XConvertSelection(m_dpy, m_clipboard, AtomOf(target), m_property, m_window, CurrentTime);
        XEvent ev;
        // The owner answers with SelectionNotify. A property of None in it means the target was
        // refused, which gives the same empty result as no answer within the time limit.
        if (!Next(ev, [&](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == m_window; })
            || ev.xselection.property == None)
            return std::nullopt;
        ::Atom type = None;
        // Read also deletes the property. For an INCR transfer that deletion tells the owner to
        // start sending pieces.
        Bytes bytes = Read(type);
        if (type != AtomOf("INCR"))
            return bytes;
        Bytes whole;
        for (;;) {
            // Deleting the property raises PropertyNotify as well, so only PropertyNewValue counts
            // as a new piece.
            if (!Next(ev, [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.atom == m_property
                        && e.xproperty.state == PropertyNewValue;
                }))
                return std::nullopt;
            // Reading a piece deletes it, which asks the owner for the next one. A zero-length
            // piece marks the end of the transfer.
            Bytes piece = Read(type);
            if (piece.empty())
                return whole;
            whole.insert(whole.end(), piece.begin(), piece.end());
        }
    }
    std::vector<std::string> Targets()
    {
        std::vector<std::string> names;
        if (auto bytes = Request("TARGETS")) {
            // Xlib hands out 32-bit property data as an array of long, which has the size of Atom,
            // so the count is taken in sizeof(::Atom) and not in 4-byte units.
            const auto* atoms = reinterpret_cast<const ::Atom*>(bytes->data());
            for (size_t i = 0; i < bytes->size() / sizeof(::Atom); ++i) {
                char* name = XGetAtomName(m_dpy, atoms[i]);
                names.push_back(name ? name : "");
                XFree(name);
            }
        }
        return names;
    }

    // Takes the clipboard offering these targets and answers requests on a thread.
    void Own(std::map<std::string, Bytes> offers)
    {
        // The previous thread reads m_offers without a lock, so it must have ended before the map
        // is changed.
        StopServing();
        m_offers.clear();
        for (auto& [name, bytes] : offers)
            m_offers[AtomOf(name.c_str())] = std::move(bytes);
        XSetSelectionOwner(m_dpy, m_clipboard, m_window, CurrentTime);
        XFlush(m_dpy);
        // The pipe is what ends the thread's unlimited wait. If it cannot be made, no thread
        // starts and StopServing has nothing to do.
        if (pipe(m_wake) != 0)
            return;
        // From here until StopServing the thread takes events from m_dpy. A Request in that time
        // would compete with it for the same queue and could lose its answer.
        m_serving = std::thread([this] { Serve(); });
    }
    // Can be called again at no cost, since a joined thread is no longer joinable. The X selection
    // is not given up: the window stays its owner but answers nothing until someone else takes it
    // or Own is called again.
    void StopServing()
    {
        if (!m_serving.joinable())
            return;
        const char b = 1;
        (void)!write(m_wake[1], &b, 1);
        // The thread polls the read end, so both ends are closed only after it has finished.
        m_serving.join();
        close(m_wake[0]);
        close(m_wake[1]);
    }

private:
    // Waits up to five seconds in total, not per event, for an event that satisfies match. Events
    // that do not match are taken off the queue and lost.
    template <typename Match> bool Next(XEvent& ev, Match match)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // Xlib may already have read events from the socket into its own queue, where poll
            // would not see them. The queue is therefore emptied before each wait.
            while (XPending(m_dpy)) {
                XNextEvent(m_dpy, &ev);
                if (match(ev))
                    return true;
            }
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                      .count();
            if (left <= 0)
                return false;
            pollfd fd { ConnectionNumber(m_dpy), POLLIN, 0 };
            poll(&fd, 1, int(left));
        }
    }
    Bytes Read(::Atom& type)
    {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 4-byte units, so 0x1000000 allows 64 MiB. The True deletes the
        // property once it has been read to its end, and the INCR exchange in Request depends on
        // that.
        XGetWindowProperty(
            m_dpy, m_window, m_property, 0, 0x1000000, True, AnyPropertyType, &type, &format, &count, &after, &data);
        // Data of format 32 occupies a long per item in memory, 8 bytes on 64-bit Linux. For a
        // missing property the format and count are both 0, and the result is empty.
        const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
        Bytes out(data, data + count * unit);
        if (data)
            XFree(data);
        return out;
    }
    // Runs on the m_serving thread: answers the queued requests, then sleeps until the connection
    // or the wake pipe has something to read.
    void Serve()
    {
        for (;;) {
            while (XPending(m_dpy)) {
                XEvent ev;
                XNextEvent(m_dpy, &ev);
                if (ev.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& req = ev.xselectionrequest;
                // The zeroed property field is None, which tells the requestor it was refused. It
                // is filled in only after data has been written for a known target.
                XSelectionEvent reply {};
                reply.type = SelectionNotify;
                reply.requestor = req.requestor;
                reply.selection = req.selection;
                reply.target = req.target;
                reply.time = req.time;
                if (req.target == AtomOf("TARGETS")) {
                    std::vector<::Atom> atoms { AtomOf("TARGETS") };
                    for (auto& [atom, bytes] : m_offers)
                        atoms.push_back(atom);
                    // The data has to be in place before SelectionNotify is sent, because the
                    // requestor reads the property as soon as it gets that event.
                    XChangeProperty(m_dpy, req.requestor, req.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
                    reply.property = req.property;
                } else if (auto it = m_offers.find(req.target); it != m_offers.end()) {
                    XChangeProperty(m_dpy, req.requestor, req.property, req.target, 8, PropModeReplace,
                        it->second.data(), int(it->second.size()));
                    reply.property = req.property;
                }
                XSendEvent(m_dpy, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                XFlush(m_dpy);
            }
            // There is no timeout, so the byte StopServing writes to the pipe is the regular way
            // out of this loop.
            pollfd fds[2] { { ConnectionNumber(m_dpy), POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
            poll(fds, 2, -1);
            if (fds[1].revents & POLLIN)
                return;
        }
    }

    Display* m_dpy { nullptr };
    Window m_window {};
    ::Atom m_clipboard {};
    ::Atom m_property {};
    // Filled by Own while no thread runs and only read by Serve afterwards, which is why it needs
    // no lock.
    std::map<::Atom, Bytes> m_offers;
    std::thread m_serving;
    int m_wake[2] { -1, -1 };
};

class SdlDesktop : public UserTest {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        // Skipping returns before the base SetUp has run, so TearDown must leave out the base part
        // as well.
        if (!display || !*display || std::string(user::Backend().Name()) != "sdl")
            GTEST_SKIP() << "no sdl display";
        UserTest::SetUp();
        ASSERT_TRUE(other.Ok());
    }
    void TearDown() override
    {
        if (!IsSkipped())
            UserTest::TearDown();
    }
    static void Put(std::vector<std::pair<UINT, Bytes>> items)
    {
        // In a helper, ASSERT_TRUE records the failure and leaves only Put. The calling test goes
        // on.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // All formats are set within one open and close, so they replace the old content together
        // as one clipboard change.
        for (auto& [format, bytes] : items) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
            GlobalUnlock(block);
            // The clipboard owns the block after this call, so it is not freed here.
            SetClipboardData(format, block);
        }
        CloseClipboard();
    }
    static std::optional<Bytes> Get(UINT format)
    {
        if (!OpenClipboard(nullptr))
            return std::nullopt;
        std::optional<Bytes> out;
        if (HANDLE h = GetClipboardData(format)) {
            // The handle still belongs to the clipboard, so the bytes are copied out before it is
            // closed and the handle is not freed.
            const auto* p = static_cast<const BYTE*>(GlobalLock(h));
            out = Bytes(p, p + GlobalSize(h));
            GlobalUnlock(h);
        }
        CloseClipboard();
        return out;
    }
    // The other program takes the clipboard; it reaches us through the provider's owner watch.
    void OtherOwns(std::map<std::string, Bytes> offers)
    {
        // Must be read before the other program takes over. Read afterwards, it might already
        // include the change, and WaitForFormat would wait for one that does not come.
        m_sequence = GetClipboardSequenceNumber();
        other.Own(std::move(offers));
    }
    bool WaitForFormat(UINT format)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            // The format alone is not enough, because our own earlier content may offer the same
            // one. After a Put of text, CF_UNICODETEXT is there before the other program's text
            // has arrived.
            if (GetClipboardSequenceNumber() != m_sequence && IsClipboardFormatAvailable(format))
                return true;
            // Sleeps at most 20 ms and wakes early when input arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return false;
    }
    // Asks until the owner has taken the clipboard (the display thread sets it a moment later).
    std::optional<Bytes> RequestFromUs(const char* target, const Bytes& expected)
    {
        std::optional<Bytes> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            // Until the new content is up, the answer can be missing or be the previous content,
            // so it is compared with the expected bytes and not just checked for presence. On
            // timeout the last answer is returned, and the caller's check then shows it.
            got = other.Request(target);
            if (got == expected)
                break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return got;
    }
    static Bytes Utf16(const std::u16string& text)
    {
        // Room for the terminator CF_UNICODETEXT needs, already zero from the fill: u"mine" gives
        // (4 + 1) * 2 = 10 bytes.
        Bytes b((text.size() + 1) * 2, 0);
        std::memcpy(b.data(), text.data(), text.size() * 2);
        return b;
    }

    OtherProgram other;
    DWORD m_sequence { 0 };
};

TEST_F(SdlDesktop, TextTravelsBothWays)
{
    Put({ { CF_UNICODETEXT, Utf16(u"붙여넣기 text") } });
    EXPECT_EQ(RequestFromUs("UTF8_STRING", ToBytes("붙여넣기 text")), ToBytes("붙여넣기 text"));

    OtherOwns({ { "UTF8_STRING", ToBytes("다른 program") } });
    ASSERT_TRUE(WaitForFormat(CF_UNICODETEXT));
    // An offer of text alone must not leave or invent an image format.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(Get(CF_UNICODETEXT), Utf16(u"다른 program"));
    other.StopServing();
}

TEST_F(SdlDesktop, ImagesTravelAsPng)
{
    glimmora::test::ScopedTempEnv env;
    const Bytes dib = Dib32(2, { { 0xFFFF0000, 0xFF00FF00 }, { 0xFF0000FF, 0xFFFFFFFF } });
    Put({ { CF_DIB, dib } });
    std::vector<std::string> targets;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        targets = other.Targets();
        if (std::find(targets.begin(), targets.end(), "image/png") != targets.end())
            break;
    }
    ASSERT_NE(std::find(targets.begin(), targets.end(), "image/png"), targets.end());
    auto png = other.Request("image/png");
    ASSERT_TRUE(png);
    const std::string path = env.root().string() + "/pasted.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    CImage image;
    // Loading through a file and CImage checks the PNG without relying on DibFromPng, which the
    // test uses further down.
    ASSERT_EQ(image.Load(win32::FromUtf8(path).c_str()), S_OK);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(image.GetPixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(image.GetPixel(0, 1), RGB(0, 0, 255));

    // Too big for one request: handed over in pieces.
    std::vector<std::vector<uint32_t>> noise(300, std::vector<uint32_t>(300));
    // Noise hardly compresses, so the PNG stays near its raw colour size: 300 * 300 * 3 = 270000
    // bytes, above the 262144 checked below. The fixed seed gives the same image on each run.
    uint32_t seed = 12345;
    for (auto& row : noise)
        for (auto& px : row)
            px = 0xFF000000u | ((seed = seed * 1103515245u + 12345u) >> 8);
    Put({ { CF_DIB, Dib32(300, noise) } });
    std::optional<Bytes> big;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until && !(big = other.Request("image/png")))
        ;
    ASSERT_TRUE(big);
    EXPECT_GT(big->size(), size_t(256 * 1024));
    auto back = DibFromPng(*big);
    ASSERT_TRUE(back);
    // The last pixel is right only if the pieces were joined completely and in order.
    EXPECT_EQ(DibPixel(*back, 299, 299), noise[299][299]);

    // Another program's PNG becomes our CF_DIB.
    const Bytes theirs = *PngFromDib(Dib32(2, { { 0xFF102030, 0x80405060 } }));
    OtherOwns({ { "image/png", theirs } });
    ASSERT_TRUE(WaitForFormat(CF_DIB));
    auto got = Get(CF_DIB);
    ASSERT_TRUE(got);
    EXPECT_EQ(DibPixel(*got, 0, 0), 0xFF102030u);
    // The partial alpha has to survive the way in as well.
    EXPECT_EQ(DibPixel(*got, 1, 0), 0x80405060u);
    other.StopServing();
}

TEST_F(SdlDesktop, FileListsTravelAsUrisWithCutOrCopy)
{
    const UINT preferred = RegisterClipboardFormatW(u"Preferred DropEffect");
    HGLOBAL drop = user::MakeDropFiles({ u"/tmp/a b.jpg", u"/tmp/사진.png" });
    // Each GlobalLock call adds to the lock count, so the two calls here are matched by two
    // unlocks below.
    const Bytes files(
        static_cast<const BYTE*>(GlobalLock(drop)), static_cast<const BYTE*>(GlobalLock(drop)) + GlobalSize(drop));
    GlobalUnlock(drop);
    GlobalUnlock(drop);
    // The bytes are already copied into files, and Put allocates a block of its own for each use.
    GlobalFree(drop);
    const std::string uris = "file:///tmp/a%20b.jpg\nfile:///tmp/%EC%82%AC%EC%A7%84.png";
    struct Case {
        DWORD effect;
        const char* first;
    };
    // The effect values are DROPEFFECT_MOVE (2) for cut and DROPEFFECT_COPY (1) for copy, stored
    // as a 4-byte DWORD.
    for (const Case& c : { Case { 2, "cut" }, Case { 1, "copy" } }) {
        Bytes effect(4);
        std::memcpy(effect.data(), &c.effect, 4);
        Put({ { CF_HDROP, files }, { preferred, effect } });
        EXPECT_EQ(RequestFromUs("x-special/gnome-copied-files", ToBytes(std::string(c.first) + "\n" + uris)),
            ToBytes(std::string(c.first) + "\n" + uris));
    }
    // The loop above has already seen the last Put reach the X side, so one request is enough.
    // This form ends every line with CRLF, the last one too, while the list above uses bare
    // newlines and has none at its end.
    EXPECT_EQ(
        other.Request("text/uri-list"), ToBytes("file:///tmp/a%20b.jpg\r\nfile:///tmp/%EC%82%AC%EC%A7%84.png\r\n"));

    struct Theirs {
        std::map<std::string, Bytes> offers;
        std::vector<std::u16string> paths;
        std::optional<DWORD> effect; // "Preferred DropEffect"
    };
    // In the last case the comment line and the http address are dropped and only the local file
    // remains. A plain URI list says nothing about cut or copy, so no effect is expected.
    const Theirs cases[] = {
        { { { "x-special/gnome-copied-files", ToBytes("cut\nfile:///x/y%20z.jpg\nfile:///x/%ED%95%9C.png") } },
            { u"/x/y z.jpg", u"/x/한.png" }, 2 },
        { { { "x-special/gnome-copied-files", ToBytes("copy\nfile:///x/a.jpg") } }, { u"/x/a.jpg" }, 1 },
        { { { "text/uri-list", ToBytes("# from a browser\r\nfile:///a/b\r\nhttp://example.com/c\r\n") } }, { u"/a/b" },
            std::nullopt },
    };
    for (const Theirs& t : cases) {
        Put({ { CF_UNICODETEXT, Utf16(u"mine") } }); // ours again, so the change is seen
        // Waits until our claim has really reached the X server. A claim still on its way could
        // arrive after the other program's and take the clipboard back.
        ASSERT_EQ(RequestFromUs("UTF8_STRING", ToBytes("mine")), ToBytes("mine"));
        OtherOwns(t.offers);
        ASSERT_TRUE(WaitForFormat(CF_HDROP));
        auto got = Get(CF_HDROP);
        ASSERT_TRUE(got);
        EXPECT_EQ(user::ReadDropFiles(got->data(), got->size()), t.paths);
        EXPECT_EQ(IsClipboardFormatAvailable(preferred) != FALSE, t.effect.has_value());
        if (t.effect) {
            Bytes effect(4);
            std::memcpy(effect.data(), &*t.effect, 4);
            EXPECT_EQ(Get(preferred), effect);
        }
        // The next round asks through the same connection, so the thread has to be gone by then.
        other.StopServing();
    }
}

TEST_F(SdlDesktop, DroppedFilesReachTheWindowUnderThePointer)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 40, 40, 240, 140 });
    Pump();
    uint32_t shown = 0;
    ASSERT_TRUE(user::test::BackendPixel(top, 1, 1, shown)); // the native window exists by now
    SDL_Window* native = nullptr;
    // SDL numbers its windows from 1, so a short scan finds the first one shown without needing a
    // mapping from HWND.
    for (Uint32 id = 1; id < 64 && !native; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)
            native = w;
    ASSERT_NE(native, nullptr);
    auto push = [&](Uint32 type, const char* file) {
        SDL_Event ev {};
        ev.type = type;
        ev.drop.windowID = SDL_GetWindowID(native);
        // SDL expects the receiver of a drop event to release the string with SDL_free, so each
        // event gets its own SDL_strdup copy.
        ev.drop.file = file ? SDL_strdup(file) : nullptr;
        SDL_PushEvent(&ev);
    };
    // SDL reports a drop as a begin event, one event per file and a complete event. Both files
    // must arrive as one list in this order.
    auto dropTwo = [&] {
        push(SDL_DROPBEGIN, nullptr);
        push(SDL_DROPFILE, "/tmp/한 장.jpg");
        push(SDL_DROPFILE, "/tmp/b.png");
        push(SDL_DROPCOMPLETE, nullptr);
    };
    const std::vector<std::u16string> expected { u"/tmp/한 장.jpg", u"/tmp/b.png" };

    // A window that accepts files gets WM_DROPFILES.
    SetWindowLongPtrW(top, GWL_EXSTYLE, WS_EX_ACCEPTFILES);
    std::vector<std::u16string> dropped;
    rec.handlers[WM_DROPFILES] = [&](HWND, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        dropped = user::ReadDropFiles(reinterpret_cast<HGLOBAL>(w));
        // The receiver of WM_DROPFILES owns the block, so it is freed here once the paths are
        // read.
        GlobalFree(reinterpret_cast<HGLOBAL>(w));
        return 0;
    };
    dropTwo();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dropped.empty() && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        // Waiting does not dispatch anything. The handler runs only when Pump delivers the
        // message.
        Pump();
    }
    EXPECT_EQ(dropped, expected);

    // The OLE layer's handler takes them first when it wants them.
    std::atomic<bool> handled { false };
    std::vector<std::u16string> taken;
    HWND takenBy = nullptr;
    user::SetDroppedFilesHandler([&](HWND hwnd, POINT, const std::vector<std::u16string>& paths) {
        takenBy = hwnd;
        taken = paths;
        // Set last, after the window and paths are stored. Once the waiting loop sees the atomic
        // flag, both values are complete even if the handler runs on another thread.
        handled = true;
        return true;
    });
    dropped.clear();
    dropTwo();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!handled && std::chrono::steady_clock::now() < until)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    // The handler refers to locals of this test, so it is removed before the ASSERT below can
    // leave the function.
    user::SetDroppedFilesHandler(nullptr);
    ASSERT_TRUE(handled);
    EXPECT_EQ(takenBy, top);
    EXPECT_EQ(taken, expected);
    // Delivers whatever is still queued, so that an empty list really shows that no WM_DROPFILES
    // was sent alongside the handler.
    Pump();
    EXPECT_TRUE(dropped.empty());
    DestroyWindow(top);
    user::test::BackendPixel(top, 0, 0, shown); // lets the display thread finish with the window
}

} // namespace
