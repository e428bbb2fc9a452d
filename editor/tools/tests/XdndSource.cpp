/*
 * Plays the dragging side of an XDND drag over its own Xlib connection. The constructor makes a
 * small window that owns the XDND selection. Offer sets the types and the URI list, and MoveTo
 * finds the aware window under a point and sends it enter and position messages. LetGo then ends
 * the drag with a drop or a leave. Replies are read in Step, which answers selection requests and
 * records the status and finished results that the getters return. Offer comes before MoveTo,
 * because the enter message carries the types as they stand at that moment.
 */
#include "XdndSource.h"

#include "userdesktop.h"
#include "wingdi.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace editor::tools::test {

namespace {

// The highest protocol version spoken here; a target that declares a lower one is addressed in its
// own.
constexpr long kXdndVersion = 5;
// XInternAtoms fills the atoms array by position, so this order must match AtomId entry for entry.
constexpr const char* kAtomNames[] = {
    "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished",
    "XdndSelection", "XdndActionCopy", "XdndTypeList", "text/uri-list", "text/plain", "UTF8_STRING", "STRING",
    "_GLIMMORA_XDND_TIME",
};
enum AtomId { AtAware, AtEnter, AtPosition, AtStatus, AtLeave, AtDrop, AtFinished, AtSelection, AtActionCopy,
    AtTypeList, AtUriList, AtTextPlain, AtUtf8String, AtString, AtTimeProbe, AtomCount };
// Catches a name added on one side only. It cannot see two entries that were swapped.
static_assert(sizeof kAtomNames / sizeof kAtomNames[0] == AtomCount);

} // namespace

// The state of one connection. The accepted and finished flags start afresh when a new target is
// entered, while the two counters run on for the object's whole life.
struct XdndSource::Impl {
    Display* display { nullptr };
    ::Window source { 0 };
    ::Window target { 0 };
    // The lower of the target's version and ours, set on enter. It outlives LetGo, because Step
    // needs it to read the finished message that follows a drop.
    long targetVersion { 0 };
    Atom atoms[AtomCount] {};
    // The offered types in order; the first three also travel inside the enter message.
    std::vector<Atom> types;
    std::string uriList;
    // Taken once, when the selection is claimed, then sent with positions and drops so that the
    // target can ask for the selection with a matching time.
    Time time { CurrentTime };
    int statusCount { 0 };
    bool accepted { false };
    int selectionRequests { 0 };
    bool finished { false };
    bool finishedAccepted { false };

    // A server time for the selection and the messages: that of a property change of our own.
    Time ServerTime()
    {
        unsigned char zero = 0;
        // Writing zero bytes still raises a PropertyNotify, and that event carries the server's
        // time.
        XChangeProperty(display, source, atoms[AtTimeProbe], XA_STRING, 8, PropModeReplace, &zero, 0);
        XEvent ev;
        // Blocks until the event comes, so PropertyChangeMask must already be selected on the
        // source window. Other queued events stay in place for Step.
        XWindowEvent(display, source, PropertyChangeMask, &ev);
        return ev.xproperty.time;
    }

    // The first data slot always holds the source window, so callers fill only the four after it.
    void Send(::Window to, Atom type, long l1, long l2 = 0, long l3 = 0, long l4 = 0)
    {
        XEvent ev {};
        ev.xclient.type = ClientMessage;
        ev.xclient.display = display;
        ev.xclient.window = to;
        ev.xclient.message_type = type;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(source);
        ev.xclient.data.l[1] = l1;
        ev.xclient.data.l[2] = l2;
        ev.xclient.data.l[3] = l3;
        ev.xclient.data.l[4] = l4;
        // With no event mask the server delivers the message to the client that created the
        // window.
        XSendEvent(display, to, False, NoEventMask, &ev);
        XFlush(display);
    }

    // The XDND version a window declares, 0 when it takes no drops.
    long AwareVersion(::Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long version = 0;
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast
        // to unsigned long. A missing or odd property leaves the version at 0.
        if (XGetWindowProperty(display, w, atoms[AtAware], 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && data && format == 32 && count == 1)
            version = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return version;
    }

    // The window under a screen point that declares XDND, searched from the root down (a
    // window manager's frame lies between the root and the program's window).
    ::Window AwareWindowAt(int x, int y, long& version)
    {
        const ::Window root = DefaultRootWindow(display);
        ::Window at = root;
        // Each pass goes one child deeper. With a frame that declares nothing and a program window
        // of version 5 inside it, the first pass gets 0 and the second returns the inner window.
        // The depth limit bounds the search.
        for (int depth = 0; depth < 16; ++depth) {
            ::Window child = 0;
            int cx = 0, cy = 0;
            if (!XTranslateCoordinates(display, root, at, x, y, &cx, &cy, &child) || child == 0)
                return 0;
            at = child;
            if ((version = AwareVersion(at)) > 0)
                return at;
        }
        return 0;
    }

    void AnswerSelection(const XSelectionRequestEvent& request)
    {
        ++selectionRequests;
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // A reply with property 0 means refusal, and it stays so unless the selection and the type
        // are both ours to give.
        reply.xselection.property = 0;
        const bool offered = std::find(types.begin(), types.end(), request.target) != types.end();
        if (request.selection == atoms[AtSelection] && offered) {
            // Old requestors may name no property; by convention the target atom then serves as
            // its name.
            const Atom property = request.property ? request.property : request.target;
            // The data must be in place before the notify is sent, since the requestor reads the
            // property on receiving it. The same bytes serve whichever offered type was asked for.
            XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
            reply.xselection.property = property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }
};

XdndSource::XdndSource()
    : m(std::make_unique<Impl>())
{
    m->display = XOpenDisplay(nullptr);
    // All state keeps its defaults without a server; Step and the destructor test for this, the
    // dragging calls expect Connected() to be true.
    if (!m->display)
        return;
    XInternAtoms(m->display, const_cast<char**>(kAtomNames), AtomCount, False, m->atoms);
    const ::Window root = DefaultRootWindow(m->display);
    // Never mapped: it exists to own the selection and to receive the replies.
    m->source = XCreateSimpleWindow(m->display, root, -10, -10, 1, 1, 0, 0, 0);
    // Has to precede ServerTime, which would otherwise wait for an event that never comes.
    XSelectInput(m->display, m->source, PropertyChangeMask);
    m->time = m->ServerTime();
    XSetSelectionOwner(m->display, m->atoms[AtSelection], m->source, m->time);
    XFlush(m->display);
}

XdndSource::~XdndSource()
{
    if (!m->display)
        return;
    XDestroyWindow(m->display, m->source);
    XCloseDisplay(m->display);
}

bool XdndSource::Connected() const { return m->display != nullptr; }

// Each URI ends in CR LF, the last one included, as the uri-list format asks.
void XdndSource::Offer(const std::vector<std::string>& uris, int types)
{
    m->uriList.clear();
    for (const std::string& uri : uris)
        m->uriList += uri + "\r\n";
    // The list first; the others are what file managers offer beside it.
    const Atom all[] = { m->atoms[AtUriList], m->atoms[AtTextPlain], m->atoms[AtUtf8String], m->atoms[AtString] };
    // At least the list itself is offered and at most all four types: 0 gives one, 9 gives four.
    m->types.assign(all, all + std::clamp(types, 1, 4));
    XChangeProperty(m->display, m->source, m->atoms[AtTypeList], XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(m->types.data()), static_cast<int>(m->types.size()));
    XFlush(m->display);
}

bool XdndSource::MoveTo(int x, int y)
{
    // As a hand moves it: programs that follow the pointer by its input events see it move.
    XTestFakeMotionEvent(m->display, DefaultScreen(m->display), x, y, CurrentTime);
    // Makes the server process the motion before the windows under the point are looked up.
    XSync(m->display, False);
    long version = 0;
    const ::Window under = m->AwareWindowAt(x, y, version);
    // The old target hears of the leave before the new one hears of the enter.
    if (under != m->target && m->target)
        m->Send(m->target, m->atoms[AtLeave], 0);
    if (!under) {
        m->target = 0;
        return false;
    }
    if (under != m->target) {
        m->target = under;
        m->accepted = m->finished = m->finishedAccepted = false;
        m->targetVersion = std::min(version, kXdndVersion);
        // The enter message has room for three types; with four, a flag sends the target to the
        // type-list property.
        const bool listed = m->types.size() > 3;
        long inline_[3] {};
        for (size_t i = 0; i < m->types.size() && i < 3; ++i)
            inline_[i] = static_cast<long>(m->types[i]);
        // The version sits in the top byte and the flag in bit 0: version 5 with a list gives
        // 0x05000001.
        m->Send(under, m->atoms[AtEnter], (m->targetVersion << 24) | (listed ? 1 : 0), inline_[0], inline_[1], inline_[2]);
    }
    // The root position is packed as x in the high half and y in the low: 300, 200 becomes
    // 0x012C00C8.
    m->Send(under, m->atoms[AtPosition], 0, (static_cast<long>(x) << 16) | (y & 0xFFFF), static_cast<long>(m->time),
        static_cast<long>(m->atoms[AtActionCopy]));
    return true;
}

void XdndSource::LetGo(bool drop)
{
    if (!m->target)
        return;
    if (drop)
        m->Send(m->target, m->atoms[AtDrop], 0, static_cast<long>(m->time));
    else
        m->Send(m->target, m->atoms[AtLeave], 0);
    // Forgotten after either ending, so the next MoveTo starts with an enter again.
    m->target = 0;
}

void XdndSource::Step()
{
    if (!m->display)
        return;
    // Handles what has arrived and returns without waiting, so a caller expecting a reply has to
    // call again.
    while (XPending(m->display)) {
        XEvent ev;
        XNextEvent(m->display, &ev);
        if (ev.type == SelectionRequest) {
            m->AnswerSelection(ev.xselectionrequest);
        } else if (ev.type == ClientMessage && ev.xclient.message_type == m->atoms[AtStatus]) {
            ++m->statusCount;
            m->accepted = ev.xclient.data.l[1] & 1;
        } else if (ev.type == ClientMessage && ev.xclient.message_type == m->atoms[AtFinished]) {
            m->finished = true;
            // Before version 5 a finished message says nothing of the outcome.
            m->finishedAccepted = m->targetVersion < 5 || (ev.xclient.data.l[1] & 1);
        }
    }
}

int XdndSource::StatusCount() const { return m->statusCount; }
bool XdndSource::LastStatusAccepted() const { return m->accepted; }
int XdndSource::SelectionRequests() const { return m->selectionRequests; }
bool XdndSource::Finished() const { return m->finished; }
bool XdndSource::FinishedAccepted() const { return m->finishedAccepted; }

uint32_t XdndSource::ScreenColour(int x, int y) const
{
    std::vector<uint32_t> pixels;
    if (!user::ReadDesktopPixels(x, y, 1, 1, pixels) || pixels.size() != 1 || pixels[0] == CLR_INVALID)
        return 0xFFFFFFFFu;
    const uint32_t bgr = pixels[0]; // COLORREF order
    // Swaps red and blue: 0x00CC8844 in COLORREF order becomes 0x4488CC.
    return ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

} // namespace editor::tools::test
