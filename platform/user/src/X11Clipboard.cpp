/*
 * Connects the program's clipboard with the X11 CLIPBOARD selection. Publish either passes text to
 * the display library's text channel or claims the selection for a window of its own and answers
 * other programs' requests from the shared clipboard when they come. In the other direction, a
 * change of owner makes the X thread ask for the new owner's targets and report them as clipboard
 * formats, and Fetch converts the data itself on demand. Once OpenX has started that thread, it
 * alone uses the display connection until the destructor has joined it; other threads hand it work
 * through Call and wait.
 */
#include "X11Clipboard.h"

#include "DibPng.h"
#include "DisplayLoss.h"
#include "fileapi.h"
#include "userdropfiles.h"
#include "winmem.h"
#include "winutf.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace user::detail {

namespace {

// Limits each single wait for an event, so an incremental transfer of many pieces may take longer
// in total.
constexpr auto kReplyTimeout = std::chrono::milliseconds(2000);
constexpr size_t kMaxChunk = 256 * 1024;
constexpr DWORD kDropEffectCopy = 1;
constexpr DWORD kDropEffectMove = 2;

// Adds the terminating zero that CF_UNICODETEXT carries: two characters give 6 bytes.
std::vector<BYTE> Utf16Bytes(const std::u16string& text)
{
    std::vector<BYTE> out((text.size() + 1) * 2, 0);
    std::memcpy(out.data(), text.data(), text.size() * 2);
    return out;
}

// Stops at the first zero character, since a clipboard block may be larger than its text. An odd
// last byte is dropped.
std::u16string TextOfUtf16Bytes(const std::vector<BYTE>& bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    if (auto end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    return text;
}

std::vector<std::u16string> SplitUris(const std::string& text, bool skipFirstLine)
{
    std::vector<std::u16string> paths;
    size_t at = 0;
    bool first = true;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at = end + 1;
        if (std::exchange(first, false) && skipFirstLine)
            continue;
        if (line.empty() || line[0] == '#')
            continue;
        if (auto path = PathOfFileUri(line))
            paths.push_back(*path);
    }
    return paths;
}

// The global block is only a carrier here: its bytes are copied out and it is freed before
// returning. The result is empty when no block could be made.
std::vector<BYTE> DropFilesBytes(const std::vector<std::u16string>& paths)
{
    HGLOBAL block = MakeDropFiles(paths);
    if (!block)
        return {};
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    std::vector<BYTE> out(p, p + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
}

// Works in two reduced forms as well: without a display it offers only the text channel, and
// without a text channel it serves and reads text through X itself.
class DesktopClipboard final : public ClipboardProvider {
public:
    explicit DesktopClipboard(ClipboardTextChannel text)
        : m_text(std::move(text))
    {
    }

    ~DesktopClipboard() override
    {
        // The stop flag is set on the X thread itself, so it needs no lock, and the command also
        // wakes the thread from poll. The display and the pipe are closed only after the join,
        // because the thread uses both until it ends.
        if (m_thread.joinable()) {
            Call([this] { m_stop = true; });
            m_thread.join();
        }
        if (m_dpy)
            XCloseDisplay(m_dpy);
        if (m_wake[0] >= 0) {
            close(m_wake[0]);
            close(m_wake[1]);
        }
    }

    bool OpenX()
    {
        // Set after the display library's start, so a handler of its own does not replace ours.
        HandleDisplayLoss();
        m_dpy = XOpenDisplay(nullptr);
        if (!m_dpy)
            return false;
        int errorBase = 0;
        // The extension's events are numbered from this base, which Handle adds when it compares
        // event types. Without XFixes there would be no notice of owner changes, so the X side is
        // given up.
        if (!XFixesQueryExtension(m_dpy, &m_fixesEvent, &errorBase)) {
            XCloseDisplay(m_dpy);
            m_dpy = nullptr;
            return false;
        }
        if (pipe(m_wake) != 0) {
            XCloseDisplay(m_dpy);
            m_dpy = nullptr;
            return false;
        }
        auto atom = [this](const char* name) { return XInternAtom(m_dpy, name, False); };
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_timestamp = atom("TIMESTAMP");
        m_incr = atom("INCR");
        m_utf8 = atom("UTF8_STRING");
        m_textPlain = atom("text/plain;charset=utf-8");
        m_png = atom("image/png");
        m_uriList = atom("text/uri-list");
        m_gnomeFiles = atom("x-special/gnome-copied-files");
        m_property = atom("GLIMMORA_SELECTION");
        // This window is never mapped; it exists to own the selection and to receive converted
        // data in m_property.
        m_window = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
        // Needed for incremental reads, where each new piece is announced by a PropertyNotify on
        // this window.
        XSelectInput(m_dpy, m_window, PropertyChangeMask);
        XFixesSelectSelectionInput(m_dpy, m_window, m_clipboard, XFixesSetSelectionOwnerNotifyMask);
        XFlush(m_dpy);
        // The extended size is 0 when the server does not support big requests. Both sizes count
        // units of 4 bytes, and 1024 bytes are left for the request itself: 65535 units give
        // 262140 - 1024 = 261116 bytes, just below kMaxChunk.
        const long maxRequest
            = XExtendedMaxRequestSize(m_dpy) ? XExtendedMaxRequestSize(m_dpy) : XMaxRequestSize(m_dpy);
        m_chunk = std::min<size_t>(kMaxChunk, size_t(maxRequest) * 4 - 1024);
        // Started last, when the window, the atoms and the chunk size are set, because the thread
        // reads them without a lock.
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    bool HasText() const { return bool(m_text.set); }

    // Takes one of two ways. Contents without CF_DIB or CF_HDROP go to the text channel if there
    // is one, and the display library then owns the selection. Otherwise our own window claims it,
    // offering the given formats, and an empty list gives the selection up.
    void Publish(const std::vector<UINT>& formats) override
    {
        auto has = [&](UINT f) { return std::find(formats.begin(), formats.end(), f) != formats.end(); };
        const bool rich = has(CF_DIB) || has(CF_HDROP);
        if ((!rich || !m_dpy) && m_text.set) {
            Window before = None;
            // Release our own claim before the library makes its own, and remember the owner at
            // this point so that AwaitTextOwner can tell when it has changed. As long as the
            // library's window is unknown, the next foreign owner is taken to be it; without that
            // its claim would be reported as a copy made by another program.
            if (m_dpy)
                Call([this, &before] {
                    Disown();
                    if (m_sdlOwner == None)
                        m_expectTextOwner = true;
                    before = XGetSelectionOwner(m_dpy, m_clipboard);
                });
            std::u16string text;
            if (has(CF_UNICODETEXT))
                if (auto bytes = ReadSharedClipboardFormat(CF_UNICODETEXT))
                    text = TextOfUtf16Bytes(*bytes);
            m_text.set(win32::ToUtf8(text));
            if (m_dpy)
                Call([this, before] { AwaitTextOwner(before); });
            return;
        }
        if (!m_dpy)
            return;
        // Read here on the calling thread, since it opens the clipboard; the X thread only
        // receives the answer and later writes it as cut or copy.
        const bool cut = has(CF_HDROP) && PreferredEffectIsMove();
        Call([this, formats, cut] {
            if (formats.empty()) {
                Disown();
                return;
            }
            m_offer = formats;
            m_cut = cut;
            XSetSelectionOwner(m_dpy, m_clipboard, m_window, CurrentTime);
            // A claim gets no reply of its own, so ask the server who the owner is now. Serve
            // refuses requests while this is false.
            m_owned = XGetSelectionOwner(m_dpy, m_clipboard) == m_window;
        });
    }

    // Text comes from the text channel when it can be read there; other formats are converted on
    // the X thread while the caller waits. No value means that the format could not be had.
    std::optional<std::vector<BYTE>> Fetch(UINT format) override
    {
        if (format == CF_UNICODETEXT && m_text.get) {
            auto text = m_text.get();
            if (!text)
                return std::nullopt;
            return Utf16Bytes(win32::FromUtf8(*text));
        }
        if (!m_dpy)
            return std::nullopt;
        std::optional<std::vector<BYTE>> result;
        Call([this, format, &result] { result = FetchHere(format); });
        return result;
    }

private:
    // ---- The X thread -------------------------------------------------------------------

    void Call(std::function<void()> fn)
    {
        // Already on the X thread: queueing would make it wait for itself.
        if (std::this_thread::get_id() == m_thread.get_id()) {
            fn();
            return;
        }
        std::promise<void> done;
        auto finished = done.get_future();
        {
            std::lock_guard g(m_lock);
            // Capturing by reference works because this function does not return until the command
            // has run.
            m_commands.push_back([&] {
                fn();
                done.set_value();
            });
        }
        // The byte is written after the command is queued, so that the thread finds the command
        // when it wakes. If the thread is not yet in poll, the byte stays in the pipe and poll
        // returns at once.
        const char byte = 1;
        (void)!write(m_wake[1], &byte, 1);
        finished.wait();
    }

    // Each round handles events, runs the queued commands and then sleeps until the display or the
    // pipe has something to read.
    void Run()
    {
        while (!m_stop) {
            Dispatch();
            std::deque<std::function<void()>> commands;
            {
                std::lock_guard g(m_lock);
                // Take the whole queue, so that m_lock is not held while commands run; a command
                // may wait seconds for another program, and callers must still be able to queue
                // theirs.
                commands.swap(m_commands);
            }
            for (auto& c : commands)
                c();
            if (m_stop)
                break;
            XFlush(m_dpy);
            // Commands can pull events from the socket into Xlib's own queue, where poll would not
            // see them, so look there before sleeping.
            if (XPending(m_dpy))
                continue;
            pollfd fds[2] { { ConnectionNumber(m_dpy), POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
            poll(fds, 2, -1);
            if (fds[1].revents & POLLIN) {
                // One read may cover the bytes of several commands. Bytes left over only cause
                // another round.
                char buffer[64];
                (void)!read(m_wake[0], buffer, sizeof buffer);
            }
        }
    }

    void Dispatch()
    {
        while (XPending(m_dpy)) {
            XEvent ev;
            XNextEvent(m_dpy, &ev);
            Handle(ev);
        }
    }

    void Handle(XEvent& ev)
    {
        if (ev.type == m_fixesEvent + XFixesSelectionNotify) {
            auto& notify = reinterpret_cast<XFixesSelectionNotifyEvent&>(ev);
            // While a wait is running the change is only queued. OwnerChanges starts a conversion
            // with a wait of its own, which must not begin inside another; Convert and
            // AwaitTextOwner work off the queue afterwards.
            if (notify.selection == m_clipboard)
                m_ownerChanges.push_back(notify.owner);
            if (!m_inWait)
                OwnerChanges();
            return;
        }
        switch (ev.type) {
        case SelectionRequest: Serve(ev.xselectionrequest); break;
        case SelectionClear:
            if (ev.xselectionclear.selection == m_clipboard)
                m_owned = false;
            break;
        case PropertyNotify:
            // The requestor deletes the property to ask for the next piece. Deletions that belong
            // to no transfer find no entry in m_sending and have no effect.
            if (ev.xproperty.state == PropertyDelete)
                ContinueSending(ev.xproperty.window, ev.xproperty.atom);
            break;
        default: break;
        }
    }

    // Works off the queued owners. Releases, our own window and the display library's window are
    // passed over, since their contents came from this program or are gone. For another owner its
    // target list is translated into clipboard formats and reported.
    void OwnerChanges()
    {
        while (!m_ownerChanges.empty()) {
            const Window owner = m_ownerChanges.front();
            m_ownerChanges.pop_front();
            if (owner == None || owner == m_window)
                continue;
            if (m_expectTextOwner) {
                // The display library's own clipboard window, taking our text.
                m_expectTextOwner = false;
                m_sdlOwner = owner;
                continue;
            }
            if (owner == m_sdlOwner)
                continue;
            m_owned = false;
            std::vector<UINT> formats;
            if (auto targets = Convert(m_targets)) {
                // Xlib delivers 32-bit items as longs, the size of Atom, so the bytes can be read
                // as an array of atoms.
                const auto* atoms = reinterpret_cast<const Atom*>(targets->data());
                const size_t count = targets->size() / sizeof(Atom);
                bool text = false, image = false, files = false, effect = false;
                for (size_t i = 0; i < count; ++i) {
                    text = text || atoms[i] == m_utf8 || atoms[i] == m_textPlain || atoms[i] == XA_STRING;
                    image = image || atoms[i] == m_png;
                    files = files || atoms[i] == m_uriList || atoms[i] == m_gnomeFiles;
                    effect = effect || atoms[i] == m_gnomeFiles;
                }
                if (text)
                    formats.push_back(CF_UNICODETEXT);
                if (image)
                    formats.push_back(CF_DIB);
                if (files)
                    formats.push_back(CF_HDROP);
                // A file manager's list says whether it was cut: pasting then moves the files.
                if (effect)
                    formats.push_back(PreferredDropEffectFormat());
            }
            // Reported with an empty list too, when the owner did not answer or offers nothing
            // that can be converted.
            ClipboardTakenByDesktop(formats);
        }
    }

    void Disown()
    {
        // Ask the server as well: another program may have taken the selection while its
        // SelectionClear is still unread, and clearing the owner now would take the selection from
        // that program.
        if (m_owned && XGetSelectionOwner(m_dpy, m_clipboard) == m_window) {
            XSetSelectionOwner(m_dpy, m_clipboard, None, CurrentTime);
            // The display library takes the clipboard right after this on its own connection: a
            // release still waiting in our buffer would reach the server later and drop its text.
            XSync(m_dpy, False);
        }
        m_owned = false;
        m_offer.clear();
    }

    // The display library has sent its claim on its own connection, but the server may still
    // serve requests of other programs first and hand them to the previous owner. Returns once
    // the server names the new owner (or after the reply time-out), so that the text is on the
    // desktop's clipboard when CloseClipboard returns. When the display library owned the
    // clipboard already, no change comes and nothing is awaited.
    void AwaitTextOwner(Window before)
    {
        if (before != None && before == m_sdlOwner)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
        for (;;) {
            const Window owner = XGetSelectionOwner(m_dpy, m_clipboard);
            // Neither the old owner, nor no owner, nor our own window counts as the library's
            // claim.
            if (owner != before && owner != None && owner != m_window) {
                // The change event may still be on its way. With the owner noted here,
                // OwnerChanges recognises it later and passes over it.
                if (m_expectTextOwner) {
                    m_sdlOwner = owner;
                    m_expectTextOwner = false;
                }
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            XEvent ev;
            if (!WaitFor(ev, [&](const XEvent& e) { return e.type == m_fixesEvent + XFixesSelectionNotify; }))
                break;
            // WaitFor returns the matching event without handling it, so it has to be passed on
            // here for the owner to be recorded.
            Handle(ev);
        }
        OwnerChanges();
    }

    static UINT PreferredDropEffectFormat()
    {
        // Registered once and then kept; registering the same name again would return the same
        // number.
        static const UINT preferred = RegisterClipboardFormatW(u"Preferred DropEffect");
        return preferred;
    }

    // Must run where the clipboard can be opened. The value is a set of bits, so 2 and 3 count as
    // a move and 1 does not. A missing format, a clipboard that cannot be opened or a block
    // shorter than 4 bytes counts as a copy.
    static bool PreferredEffectIsMove()
    {
        const UINT preferred = PreferredDropEffectFormat();
        if (!IsClipboardFormatAvailable(preferred) || !OpenClipboard(nullptr))
            return false;
        bool move = false;
        if (HANDLE h = GetClipboardData(preferred); h && GlobalSize(h) >= sizeof(DWORD)) {
            DWORD effect = 0;
            std::memcpy(&effect, GlobalLock(h), sizeof effect);
            GlobalUnlock(h);
            move = (effect & kDropEffectMove) != 0;
        }
        CloseClipboard();
        return move;
    }

    // ---- Serving our selection -----------------------------------------------------------

    std::vector<Atom> OfferedTargets() const
    {
        // These two are answered by Serve itself, whatever is on the clipboard. Formats without a
        // counterpart here are not offered; a file list alone gives four targets, these and the
        // two list forms.
        std::vector<Atom> atoms { m_targets, m_timestamp };
        for (UINT f : m_offer) {
            if (f == CF_UNICODETEXT) {
                atoms.push_back(m_utf8);
                atoms.push_back(m_textPlain);
            } else if (f == CF_DIB) {
                atoms.push_back(m_png);
            } else if (f == CF_HDROP) {
                atoms.push_back(m_uriList);
                atoms.push_back(m_gnomeFiles);
            }
        }
        return atoms;
    }

    bool Offers(UINT format) const { return std::find(m_offer.begin(), m_offer.end(), format) != m_offer.end(); }

    // Produces the data at the time of the request: Publish stores only the format numbers, and
    // the bytes are read from the shared clipboard here. No value makes Serve refuse the request.
    std::optional<std::vector<BYTE>> Render(Atom target) const
    {
        if ((target == m_utf8 || target == m_textPlain) && Offers(CF_UNICODETEXT)) {
            auto bytes = ReadSharedClipboardFormat(CF_UNICODETEXT);
            if (!bytes)
                return std::nullopt;
            const std::string utf8 = win32::ToUtf8(TextOfUtf16Bytes(*bytes));
            return std::vector<BYTE>(utf8.begin(), utf8.end());
        }
        if (target == m_png && Offers(CF_DIB)) {
            auto dib = ReadSharedClipboardFormat(CF_DIB);
            return dib ? PngFromDib(*dib) : std::nullopt;
        }
        if ((target == m_uriList || target == m_gnomeFiles) && Offers(CF_HDROP)) {
            auto drop = ReadSharedClipboardFormat(CF_HDROP);
            if (!drop)
                return std::nullopt;
            std::string text;
            if (target == m_gnomeFiles)
                text = m_cut ? "cut" : "copy";
            for (const auto& path : ReadDropFiles(drop->data(), drop->size())) {
                if (target == m_gnomeFiles)
                    text += "\n" + FileUri(path);
                else
                    text += FileUri(path) + "\r\n";
            }
            return std::vector<BYTE>(text.begin(), text.end());
        }
        return std::nullopt;
    }

    // Writes the data into a property of the requestor's window and then reports the property's
    // name. A reply is sent in every case, since the requestor would otherwise wait for its own
    // time-out.
    void Serve(const XSelectionRequestEvent& req)
    {
        XSelectionEvent reply {};
        reply.type = SelectionNotify;
        reply.display = req.display;
        reply.requestor = req.requestor;
        reply.selection = req.selection;
        reply.target = req.target;
        reply.time = req.time;
        // None tells the requestor that the request was refused; it stays so unless one of the
        // branches below stores data.
        reply.property = None;
        // Old clients may name no property; the selection conventions then use the target's name.
        const Atom property = req.property == None ? req.target : req.property;
        if (m_owned && req.selection == m_clipboard) {
            if (req.target == m_targets) {
                const auto atoms = OfferedTargets();
                XChangeProperty(m_dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
                reply.property = property;
            } else if (req.target == m_timestamp) {
                long time = long(CurrentTime);
                XChangeProperty(m_dpy, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
                reply.property = property;
            } else if (auto bytes = Render(req.target)) {
                if (bytes->size() > m_chunk) {
                    // Too big for one request: hand it over in pieces as the requestor deletes them.
                    long size = long(bytes->size());
                    // Ask for the window's property events before the announcement is written, or
                    // the requestor's first deletion could be missed and the transfer would never
                    // start.
                    XSelectInput(m_dpy, req.requestor, PropertyChangeMask);
                    XChangeProperty(m_dpy, req.requestor, property, m_incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
                    // The transfer keeps its own bytes, so a later change of the clipboard does
                    // not mix into it.
                    m_sending[{ req.requestor, property }] = Sending { std::move(*bytes), 0, req.target };
                } else {
                    XChangeProperty(m_dpy, req.requestor, property, req.target, 8, PropModeReplace, bytes->data(),
                        int(bytes->size()));
                }
                reply.property = property;
            }
        }
        XSendEvent(m_dpy, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_dpy);
    }

    // Sends one piece for each deletion. With chunks of 261116 bytes, 600000 bytes go out as
    // 261116, 261116 and 77768, followed by the empty piece.
    void ContinueSending(Window window, Atom property)
    {
        auto it = m_sending.find({ window, property });
        if (it == m_sending.end())
            return;
        Sending& s = it->second;
        const size_t n = std::min(m_chunk, s.bytes.size() - s.offset);
        XChangeProperty(m_dpy, window, property, s.type, 8, PropModeReplace, s.bytes.data() + s.offset, int(n));
        s.offset += n;
        if (n == 0) // the empty piece ends the transfer
            m_sending.erase(it);
        XFlush(m_dpy);
    }

    // ---- Reading another program's selection ----------------------------------------------

    // Waits for an event matching `match`, handling the others meanwhile.
    template <typename Match> bool WaitFor(XEvent& out, Match match)
    {
        // One deadline covers the whole wait, however many other events arrive. Handling those
        // events keeps our own selection served meanwhile, but commands from other threads have to
        // wait until this returns.
        const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
        m_inWait = true;
        bool found = false;
        while (!found) {
            while (!found && XPending(m_dpy)) {
                XNextEvent(m_dpy, &out);
                if (match(out))
                    found = true;
                else
                    Handle(out);
            }
            if (found)
                break;
            // Worked out anew after every batch of events, so that poll sleeps only for what is
            // left of the time.
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            // A request still in Xlib's output buffer would never be answered, so send it before
            // sleeping.
            XFlush(m_dpy);
            pollfd fd { ConnectionNumber(m_dpy), POLLIN, 0 };
            poll(&fd, 1, int(left.count()));
        }
        m_inWait = false;
        return found;
    }

    // Collects the property in slices, deletes it and stores its type in `type`. A property that
    // does not exist gives empty bytes and the type None; a failed request gives no value.
    std::optional<std::vector<BYTE>> ReadProperty(Atom& type)
    {
        std::vector<BYTE> out;
        long offset = 0;
        for (;;) {
            Atom actual = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_dpy, m_window, m_property, offset, long(kMaxChunk / 4), False, AnyPropertyType,
                    &actual, &format, &count, &after, &data)
                != Success) {
                return std::nullopt;
            }
            type = actual;
            // Xlib hands 32-bit items as longs.
            const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
            if (data) {
                // On a system with 64-bit longs, five atoms therefore add 40 bytes here.
                out.insert(out.end(), data, data + count * unit);
                XFree(data);
            }
            // The offset counts 32-bit units whatever the item size: 262144 items of 8 bits
            // advance it by 65536, the length asked for above.
            offset += long(count * size_t(format) / 32);
            if (after == 0 || actual == None)
                break;
        }
        // In an incremental transfer this deletion is also the signal for the sender to write the
        // next piece.
        XDeleteProperty(m_dpy, m_window, m_property);
        return out;
    }

    // Asks the selection's owner for one target and returns the raw bytes. No value means a
    // refusal, a time-out or a property that could not be read.
    std::optional<std::vector<BYTE>> Convert(Atom target)
    {
        // Remove what an earlier conversion may have left, so that it is not read as the new
        // answer.
        XDeleteProperty(m_dpy, m_window, m_property);
        XConvertSelection(m_dpy, m_clipboard, target, m_property, m_window, CurrentTime);
        XEvent ev;
        const bool answered = WaitFor(ev, [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == m_window
                && e.xselection.selection == m_clipboard;
        });
        std::optional<std::vector<BYTE>> result;
        if (answered && ev.xselection.property != None) {
            Atom type = None;
            result = ReadProperty(type);
            // The first value only announces the transfer; ReadProperty has already deleted it,
            // which sets the sender going.
            if (result && type == m_incr) {
                // Pieces arrive as new values of the property; an empty one ends them.
                std::vector<BYTE> whole;
                for (;;) {
                    XEvent piece;
                    if (!WaitFor(piece, [&](const XEvent& e) {
                            return e.type == PropertyNotify && e.xproperty.window == m_window
                                && e.xproperty.atom == m_property && e.xproperty.state == PropertyNewValue;
                        })) {
                        // Without the closing empty piece the data is incomplete, so what has
                        // arrived is thrown away.
                        result.reset();
                        break;
                    }
                    auto bytes = ReadProperty(type);
                    if (!bytes) {
                        result.reset();
                        break;
                    }
                    if (bytes->empty()) {
                        result = std::move(whole);
                        break;
                    }
                    whole.insert(whole.end(), bytes->begin(), bytes->end());
                }
            }
        }
        // Owner changes that arrived during the waits were only queued, so handle them now.
        OwnerChanges();
        return result;
    }

    // Runs on the X thread and tries the targets for a format in order of preference. For files
    // the GNOME list comes first, then the plain URI list.
    std::optional<std::vector<BYTE>> FetchHere(UINT format)
    {
        if (format == CF_UNICODETEXT) {
            for (Atom target : { m_utf8, m_textPlain }) {
                if (auto bytes = Convert(target))
                    return Utf16Bytes(win32::FromUtf8(std::string(bytes->begin(), bytes->end())));
            }
            return std::nullopt;
        }
        if (format == CF_DIB) {
            auto png = Convert(m_png);
            return png ? DibFromPng(*png) : std::nullopt;
        }
        if (format == CF_HDROP) {
            if (auto gnome = Convert(m_gnomeFiles))
                return DropFilesBytes(SplitUris(std::string(gnome->begin(), gnome->end()), true));
            if (auto list = Convert(m_uriList))
                return DropFilesBytes(SplitUris(std::string(list->begin(), list->end()), false));
        }
        if (format == PreferredDropEffectFormat()) {
            auto gnome = Convert(m_gnomeFiles);
            if (!gnome)
                return std::nullopt;
            const std::string text(gnome->begin(), gnome->end());
            // Only the first line matters: "cut" gives the effect 2, a move, and other words give
            // 1, a copy.
            const std::string first = text.substr(0, text.find_first_of("\r\n"));
            const DWORD effect = first == "cut" ? kDropEffectMove : kDropEffectCopy;
            std::vector<BYTE> out(sizeof effect);
            std::memcpy(out.data(), &effect, sizeof effect);
            return out;
        }
        return std::nullopt;
    }

    // An unfinished incremental transfer: `offset` counts the bytes already written, and `type` is
    // repeated with each piece.
    struct Sending {
        std::vector<BYTE> bytes;
        size_t offset;
        Atom type;
    };

    ClipboardTextChannel m_text;
    // Null when there is no usable X connection; no thread runs then, and Publish and Fetch use
    // only the text channel.
    Display* m_dpy { nullptr };
    int m_fixesEvent { 0 };
    // A pipe whose read end is polled together with the display, so that other threads can wake
    // the X thread.
    int m_wake[2] { -1, -1 };
    std::thread m_thread;
    std::mutex m_lock;
    // Guarded by m_lock.
    std::deque<std::function<void()>> m_commands;
    // X thread only.
    bool m_stop { false };
    bool m_inWait { false };
    Window m_window { None };
    Atom m_clipboard {}, m_targets {}, m_timestamp {}, m_incr {}, m_utf8 {}, m_textPlain {}, m_png {}, m_uriList {},
        m_gnomeFiles {}, m_property {};
    size_t m_chunk { kMaxChunk };
    // Whether our window held the selection at last knowledge; the server may already have given
    // it to another program.
    bool m_owned { false };
    bool m_cut { false };
    std::vector<UINT> m_offer;
    // The window through which the display library owns the clipboard, learnt from its first
    // claim.
    Window m_sdlOwner { None };
    bool m_expectTextOwner { false };
    std::deque<Window> m_ownerChanges;
    // Keyed by requestor window and property, so one program can receive several targets at the
    // same time.
    std::map<std::pair<Window, Atom>, Sending> m_sending;
};

} // namespace

// OpenX is tried in either case. If it fails, the object is still useful as long as text can be
// set through the channel; otherwise the result is null.
std::shared_ptr<ClipboardProvider> CreateDesktopClipboard(ClipboardTextChannel text)
{
    auto clipboard = std::make_shared<DesktopClipboard>(std::move(text));
    if (!clipboard->OpenX() && !clipboard->HasText())
        return nullptr;
    return clipboard;
}

std::string FileUri(const std::u16string& path)
{
    // The program's paths may join their parts with `\`; other programs read the path as it is
    // on the disk.
    return win32::FileUri(win32::NativePath(path));
}

std::optional<std::u16string> PathOfFileUri(const std::string& uri)
{
    constexpr std::string_view scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    size_t slash = uri.find('/', scheme.size());
    if (slash == std::string::npos)
        return std::nullopt;
    const std::string host = uri.substr(scheme.size(), slash - scheme.size());
    if (!host.empty() && host != "localhost") {
        // The array is zeroed and its last byte withheld from gethostname, so the name is
        // terminated even if it is cut off.
        char name[256] {};
        if (gethostname(name, sizeof name - 1) != 0 || host != name)
            return std::nullopt; // another machine's file
    }
    std::string path;
    for (size_t i = slash; i < uri.size(); ++i) {
        auto digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        // A percent sign without two hex digits after it is kept as it is, so a name ending in
        // "100%" survives.
        if (uri[i] == '%' && i + 2 < uri.size() && digit(uri[i + 1]) && digit(uri[i + 2])) {
            path += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // An encoded %00 would end the path early wherever it is used as a terminated string.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    // Converted only when complete, because one character may span several escapes: %C3%A9 is a
    // single letter.
    return win32::FromUtf8(path);
}

} // namespace user::detail
