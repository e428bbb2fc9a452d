/*
 * Runs the real program on an Xvfb display of its own and judges it as a user would: by its
 * windows, the keyboard focus and the pixels on the screen. The constructor brings up the server
 * and, if asked, Openbox; photos and settings files are written next, and then the program is
 * started as a child process. Input goes in through XTest. Server, window manager and program run
 * side by side, so the checks poll through WaitUntil instead of trusting a single look. Window
 * waits and the focus lookup both rest on ViewerWindows, which reads the window tree afresh each
 * time.
 */
#include "DesktopSession.h"

#include "PngFiles.h"
#include "common/registry/CRegistry.h"
#include "core/formats/CImageFormat.h"
#include "core/formats/CImageFormatList.h"
#include "core/formats/DesktopAssociations.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "winreg.h"

#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace viewer {

using namespace common;

namespace viewertest {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kPollStep { 10 };

// Takes pixels as 0xRRGGBB, row by row; the vector must hold width * height of them. The top byte
// of a pixel is ignored.
std::vector<uint8_t> EncodeRgbPng(int width, int height, const std::vector<uint32_t>& pixels)
{
    // PNG puts one filter byte before each row: 400 x 300 pixels give 300 * (1 + 1200) = 360300
    // bytes before packing.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (1 + 3 * size_t(width)));
    for (int y = 0; y < height; ++y) {
        // Filter 0 means that the row's bytes follow unchanged.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            raw.insert(raw.end(), { uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p) });
        }
    }
    // compressBound gives the worst case for the buffer; compress then sets packedSize to the real
    // length, and the resize cuts the unused tail off so that it does not end up in IDAT.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    std::vector<uint8_t> out { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::vector<uint8_t> header;
    png_test::detail::Put32(header, uint32_t(width));
    png_test::detail::Put32(header, uint32_t(height));
    // Eight bits a channel, colour type 2 (RGB without alpha or palette), then the standard
    // compression and filter methods and no interlacing.
    header.insert(header.end(), { 8, 2, 0, 0, 0 });
    png_test::detail::Chunk(out, "IHDR", header);
    png_test::detail::Chunk(out, "IDAT", packed);
    png_test::detail::Chunk(out, "IEND", {});
    return out;
}

// Ends a child: SIGTERM, then SIGKILL when it has not gone within the grace time.
void Stop(pid_t& pid)
{
    // Zero stands for "no child". Passed on to kill, 0 would signal the test's own process group
    // and -1 every process it may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // With WNOHANG, waitpid gives 0 only while the child still runs; its pid or an error ends the
    // loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    // Clears the caller's own variable, so a second Stop does nothing and cannot hit a process
    // that has been given the same number since.
    pid = 0;
}

// Reads a property that holds one 32-bit value, whatever its type, so it serves for a window id as
// well as for a number. Empty when the property or the window is not there.
std::optional<long> CardinalProperty(Display* display, Window window, const char* name)
{
    // Looks the name up without creating it: a name the server has never heard of cannot be set on
    // any window.
    Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> value;
    // The length is counted in 32-bit units, so 1 asks for one value. Xlib hands format 32 back as
    // an array of long, even where long has 64 bits, hence the cast below.
    if (XGetWindowProperty(display, window, atom, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1 && format == 32)
        value = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return value;
}

std::string Utf8Title(Display* display, Window window)
{
    Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Asks for at most 1024 units, 4096 bytes of title. A missing property or one of another type
    // leaves the title empty.
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return title;
}

// The program's windows come and go while they are read: a window gone between two requests is
// not an error of the test.
int IgnoreXError(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the whole test process; with this one the failed request
    // just reports failure to its caller.
    return 0;
}

} // namespace

DesktopSession::DesktopSession(Wm wm)
    : m_wm(wm)
{
    fs::create_directories(Photos());
    // The viewer's update check at start asks a loopback address where nothing answers, never
    // the real update server.
    win32::ResetRegistryForTests();
    CRegistry(HKEY_CURRENT_USER)
        .WriteString(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Upgrader", u"Server", u"https://127.0.0.1:9");
    XSetErrorHandler(IgnoreXError);
    if (!StartServer())
        return;
    if (wm == Wm::Openbox && !StartOpenbox()) {
        // The destructor still stops the server; only the connection is given up here, so that the
        // session does not pass for one with a window manager.
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

DesktopSession::~DesktopSession()
{
    // The order matters: the program goes while its display still exists, and the connection is
    // closed before the server stops, because Xlib ends the process when it finds its server gone.
    if (m_viewer > 0)
        EndViewer();
    Stop(m_openbox);
    if (m_display)
        XCloseDisplay(m_display);
    Stop(m_server);
}

void DesktopSession::Fail(const std::string& why)
{
    // The first reason is kept, so that a failure that follows from it does not hide it.
    if (m_failure.empty())
        m_failure = why;
}

pid_t DesktopSession::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
    const std::string& log, int keepFd)
{
    // The copies give exec the writable strings it wants. They and the pointer arrays are complete
    // before the fork and are not changed afterwards, as the pointers lead into them.
    std::vector<std::string> args = argv, vars = env;
    std::vector<char*> a, e;
    for (auto& s : args)
        a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : vars)
        e.push_back(s.data());
    e.push_back(nullptr);
    const std::string logPath = (m_env.root() / log).string();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A test process that dies takes its server, window manager and program with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork and prctl, and then no death signal would ever
        // come. A changed parent id shows this, and the child leaves by itself.
        if (getppid() != parent)
            _exit(127);
        // Appending lets several starts within one session share a log.
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0)
            dup2(in, 0);
        // Descriptors inherited from the test process must not live on in the child; keepFd is the
        // exception, which SpawnServer needs for the pipe the display number comes back on.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                close(fd);
        // exec returns only when it failed. _exit then skips the exit handlers and stream buffers
        // copied from the test process.
        execvpe(a[0], a.data(), e.data());
        _exit(127);
    }
    // Zero means that fork failed. A program that cannot be executed still gives a pid here and
    // shows only later, by exiting with 127.
    return pid > 0 ? pid : 0;
}

std::vector<std::string> DesktopSession::ChildEnvironment() const
{
    // The names that are set anew for the children are dropped first, since a variable listed
    // twice would usually be read from its first entry. m_displayNumber must be known already, so
    // the server has to be up.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The test process runs on the null display; the children belong to this session's.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0
            && entry.rfind("GLIMMORA_", 0) != 0 && entry.rfind("XAUTHORITY=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("DISPLAY=:" + std::to_string(m_displayNumber));
    return env;
}

namespace {

// The display numbers a session may take: GLIMMORA_DESKTOP_DISPLAYS ("42,43") where the machine is
// shared and each user has numbers of their own; empty for any free one.
std::vector<int> AllowedDisplays()
{
    std::vector<int> numbers;
    const char* list = std::getenv("GLIMMORA_DESKTOP_DISPLAYS");
    // For "42,43" strtol stops at the comma, end + 1 steps over it, and after 43 the end of the
    // string stops the loop. Text that does not start with a number ends the list there: "42,,43"
    // gives only 42.
    for (const char* at = list; at && *at;) {
        char* end = nullptr;
        const long n = std::strtol(at, &end, 10);
        if (end == at)
            break;
        if (n >= 0 && n < 65536)
            numbers.push_back(int(n));
        at = *end ? end + 1 : end;
    }
    return numbers;
}

} // namespace

// Starts Xvfb on the display given (or a free one, for -1) and reads the number it took from its
// pipe; the number, or -1 when it did not come up (for a given number: taken by another server).
int DesktopSession::SpawnServer(int number)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    std::vector<std::string> env;
    // The server gets the environment as it is: ChildEnvironment would need the display number
    // that is only being asked for here.
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<std::string> argv { "Xvfb" };
    if (number >= 0)
        argv.push_back(":" + std::to_string(number));
    // The descriptor keeps its number across fork and exec, so it can be passed as text. Without
    // -noreset the server would reset itself whenever its last client leaves.
    argv.insert(argv.end(), { "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset" });
    m_server = Spawn(argv, env, "xvfb.log", fds[1]);
    // The server must hold the only write end, or its death would not show as the end of the pipe.
    close(fds[1]);
    // exec failing, or the display being taken, shows as the pipe closing without a number.
    std::string told;
    pollfd p { fds[0], POLLIN, 0 };
    const auto deadline = Clock::now() + kWait;
    // The number may come in pieces, so only the newline completes it. The short poll keeps the
    // deadline in view while nothing arrives.
    while (m_server && told.find('\n') == std::string::npos && Clock::now() < deadline) {
        if (poll(&p, 1, 100) > 0) {
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            told.append(buffer, size_t(n));
        }
    }
    close(fds[0]);
    if (told.find('\n') == std::string::npos) {
        // This also sets m_server back to 0, leaving room for the next number to be tried.
        Stop(m_server);
        return -1;
    }
    return std::atoi(told.c_str());
}

bool DesktopSession::StartServer()
{
    // Xvfb picks a free display itself and tells its number on the pipe, so sessions of tests
    // running at once never meet; where the numbers are given, a session takes the first one
    // free and waits while all are taken.
    const std::vector<int> allowed = AllowedDisplays();
    if (allowed.empty()) {
        m_displayNumber = SpawnServer(-1);
    } else {
        // The time limit is looked at only after a whole pass over the list; one attempt may
        // itself wait up to kWait for its server.
        WaitUntil([&] {
            for (int n : allowed)
                if ((m_displayNumber = SpawnServer(n)) >= 0)
                    return true;
            return false;
        });
    }
    if (m_displayNumber < 0) {
        Fail(allowed.empty() ? "Xvfb did not tell its display number (scripts/install-deps.sh installs it)"
                             : "none of the displays in GLIMMORA_DESKTOP_DISPLAYS came free");
        return false;
    }
    const std::string name = ":" + std::to_string(m_displayNumber);
    m_display = XOpenDisplay(name.c_str());
    int event = 0, error2 = 0, major = 0, minor = 0;
    // Clicks, keys and pointer moves all go through XTest, so a server without it is of no use
    // here.
    if (!m_display || !XTestQueryExtension(m_display, &event, &error2, &major, &minor)) {
        Fail("the X server " + name + " cannot be reached or has no XTest");
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
        return false;
    }
    return true;
}

bool DesktopSession::StartOpenbox()
{
    std::vector<std::string> env = ChildEnvironment();
    m_openbox = Spawn({ "openbox", "--sm-disable" }, env, "openbox.log");
    if (!m_openbox) {
        Fail("openbox cannot be started (scripts/install-deps.sh installs it)");
        return false;
    }
    // The window manager is there once it names its check window on the root.
    const Window root = DefaultRootWindow(m_display);
    // A missing openbox binary shows up here too, as a timeout, because Spawn reports only a
    // failed fork.
    if (!WaitUntil([&] { return CardinalProperty(m_display, root, "_NET_SUPPORTING_WM_CHECK").has_value(); })) {
        Fail("openbox did not start");
        return false;
    }
    return true;
}

fs::path DesktopSession::AddPhoto(const std::string& name, int width, int height, uint32_t rgb)
{
    const fs::path path = Photos() / name;
    const auto png = EncodeRgbPng(width, height, std::vector<uint32_t>(size_t(width) * height, rgb));
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
}

void DesktopSession::MarkViewerAsDefault()
{
    // As the question's "예" leaves it: mimeapps.list names the viewer for every image type.
    std::string list = "[Default Applications]\n";
    CImageFormatList& formats = CImageFormatList::GetInstance();
    // Formats without a MIME type are left out, as their line would have no key. The list replaces
    // any mimeapps.list already there.
    for (int i = 0; i < formats.GetCount(); ++i)
        if (const CImageFormat* format = formats.GetAt(i); format && *format->GetMimeType())
            list += std::string(format->GetMimeType()) + "=" + DesktopAssociations::kDesktopFileName + "\n";
    fs::create_directories(ConfigHome());
    std::ofstream(ConfigHome() / "mimeapps.list") << list;
}

void DesktopSession::StartViewer(const std::vector<std::string>& args)
{
    std::vector<std::string> argv { KELVOVIEWER_PROGRAM };
    argv.insert(argv.end(), args.begin(), args.end());
    StartViewerWith(std::move(argv));
}

void DesktopSession::StartViewerUnprivileged(const std::vector<std::string>& args)
{
    std::vector<std::string> argv;
    // Root reads and writes files whatever their mode bits say. Taking these two capabilities from
    // the bounding set makes the permissions count for the program as well; an ordinary user needs
    // no such step.
    if (geteuid() == 0)
        argv = { "setpriv", "--bounding-set=-dac_override,-dac_read_search" };
    argv.push_back(KELVOVIEWER_PROGRAM);
    argv.insert(argv.end(), args.begin(), args.end());
    StartViewerWith(std::move(argv));
}

void DesktopSession::StartViewerWith(std::vector<std::string> argv)
{
    std::vector<std::string> env = ChildEnvironment();
    env.push_back("GLIMMORA_DISPLAY=sdl");
    // The font library's caches are left to the process end; they are not this tier's leaks.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    // Otherwise the exit status of an earlier run could be taken for this one's. The pid is
    // overwritten next, so an earlier program must have been ended before.
    m_viewerStatus.reset();
    m_viewer = Spawn(argv, env, "viewer.log");
    if (!m_viewer)
        Fail("KelvoViewer cannot be started");
}

std::optional<DesktopWindow> DesktopSession::StartOnOnePhoto()
{
    AddPhoto("red.png", 400, 300, kPhotoRed);
    MarkViewerAsDefault();
    StartViewer({ Photos().string() });
    // The frame is ready once its title names the folder: the window seen before may still be
    // replaced by the one that stays.
    const std::string title = Photos().filename().string() + " - ";
    auto frame = WaitForWindow([&](const DesktopWindow& w) { return MainFrame()(w) && w.title.rfind(title, 0) == 0; });
    // and the start has run its course once the list shows the photo's thumbnail.
    if (frame && !FindColour(*frame, kPhotoRed))
        return std::nullopt;
    return frame;
}

bool DesktopSession::ViewerRunning()
{
    if (m_viewer <= 0)
        return false;
    int status = 0;
    // This look also reaps the program, after which its pid may belong to another process;
    // m_viewer therefore goes to 0 at once.
    if (waitpid(m_viewer, &status, WNOHANG) == m_viewer) {
        // An exit code is kept as it is and a signal becomes 128 plus its number, as in a shell:
        // SIGKILL, 9, gives 137.
        m_viewerStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_viewer = 0;
        return false;
    }
    return true;
}

std::optional<int> DesktopSession::WaitViewerExit(std::chrono::milliseconds timeout)
{
    WaitUntil([&] { return !ViewerRunning(); }, timeout);
    // Empty means still running at the timeout. For a program that ended earlier the stored status
    // is returned.
    return m_viewer > 0 ? std::nullopt : m_viewerStatus;
}

std::optional<int> DesktopSession::EndViewer()
{
    // The picture has to be taken while the program still has its windows on the screen.
    SaveFailureScreen();
    if (m_viewer > 0)
        kill(m_viewer, SIGTERM);
    auto status = WaitViewerExit();
    // A program that ignored SIGTERM is killed, but the status stays empty, so a test that expects
    // 0 fails.
    if (m_viewer > 0) {
        kill(m_viewer, SIGKILL);
        waitpid(m_viewer, nullptr, 0);
        m_viewer = 0;
    }
    return status;
}

void DesktopSession::Sync()
{
    // Returns once the server has handled every request sent so far; whether the program has
    // reacted yet is another matter.
    XSync(m_display, False);
}

std::vector<DesktopWindow> DesktopSession::ViewerWindows()
{
    std::vector<DesktopWindow> found;
    if (!m_display || m_viewer <= 0)
        return found;
    const Window root = DefaultRootWindow(m_display);
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, root, &rootReturn, &parent, &children, &count))
        return found;
    // A window manager puts each client into a frame of its own: look one level down too.
    for (unsigned int i = 0; i < count; ++i) {
        // The child of the root is a candidate itself: without a window manager, and for menus,
        // the program's window lies directly on the root.
        std::vector<Window> candidates { children[i] };
        Window r2 = 0, p2 = 0, *inner = nullptr;
        unsigned int innerCount = 0;
        if (XQueryTree(m_display, children[i], &r2, &p2, &inner, &innerCount)) {
            candidates.insert(candidates.end(), inner, inner + innerCount);
            if (inner)
                XFree(inner);
        }
        for (Window w : candidates) {
            XWindowAttributes attributes {};
            // IsViewable asks that the parents are mapped too, so a window whose frame is hidden
            // does not count.
            if (!XGetWindowAttributes(m_display, w, &attributes) || attributes.map_state != IsViewable)
                continue;
            // A window without the property gives an empty value, which equals no pid.
            if (CardinalProperty(m_display, w, "_NET_WM_PID") != m_viewer)
                continue;
            DesktopWindow d;
            d.id = w;
            Window ignored = 0;
            // The attributes give a position relative to the parent, which may be the window
            // manager's frame; clicks and pixels need it relative to the root.
            XTranslateCoordinates(m_display, w, root, 0, 0, &d.x, &d.y, &ignored);
            d.width = attributes.width;
            d.height = attributes.height;
            d.overrideRedirect = attributes.override_redirect;
            d.title = Utf8Title(m_display, w);
            Window owner = 0;
            if (XGetTransientForHint(m_display, w, &owner))
                d.transientFor = owner;
            // The root's children come from bottom to top, so a higher index lies above. Windows
            // found in the same frame share one index.
            d.stackIndex = int(i);
            found.push_back(d);
        }
    }
    if (children)
        XFree(children);
    return found;
}

std::function<bool(const DesktopWindow&)> DesktopSession::MainFrame()
{
    // The frame's title always ends with the program's name.
    return [](const DesktopWindow& w) {
        const std::string name = "글리모라";
        // The length is checked before the subtraction, which would wrap round for a shorter
        // title.
        return !w.overrideRedirect && w.title.size() >= name.size()
            && w.title.compare(w.title.size() - name.size(), name.size(), name) == 0 && w.width >= 400;
    };
}

std::function<bool(const DesktopWindow&)> DesktopSession::DialogOver(const DesktopWindow& frame)
{
    // Only the id is captured, so the test may outlive the frame it was made from. Any ordinary
    // window other than this frame and a main frame matches; its owner is not asked for.
    return [id = frame.id](const DesktopWindow& w) { return w.id != id && !w.overrideRedirect && !MainFrame()(w); };
}

bool DesktopSession::IsMenu(const DesktopWindow& w)
{
    // Menus bypass the window manager. Both sides must exceed 40, so a strip of 200 x 24 does not
    // match.
    return w.overrideRedirect && w.width > 40 && w.height > 40;
}

bool DesktopSession::WholeScreen(const DesktopWindow& w)
{
    return w.width >= kScreenWidth && w.height >= kScreenHeight;
}

std::optional<DesktopWindow> DesktopSession::WaitForWindow(
    const std::function<bool(const DesktopWindow&)>& match, std::chrono::milliseconds timeout)
{
    // The result is a snapshot: position and title are those of the moment it matched. Of several
    // matches the lowest in the stack is taken.
    std::optional<DesktopWindow> found;
    WaitUntil(
        [&] {
            for (const DesktopWindow& w : ViewerWindows())
                if (match(w)) {
                    found = w;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

bool DesktopSession::WaitForNoWindow(
    const std::function<bool(const DesktopWindow&)>& match, std::chrono::milliseconds timeout)
{
    // Also true when the program has ended and taken its windows along; the status from EndViewer
    // tells the two apart.
    return WaitUntil(
        [&] {
            for (const DesktopWindow& w : ViewerWindows())
                if (match(w))
                    return false;
            return true;
        },
        timeout);
}

unsigned long DesktopSession::FocusWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // Neither value is a real window: None drops the keys, PointerRoot sends them to whatever lies
    // under the pointer.
    if (focus == None || focus == PointerRoot)
        return 0;
    for (const DesktopWindow& w : ViewerWindows()) {
        // The focus may sit on the client window or on a window inside it.
        for (Window at = focus; at && at != DefaultRootWindow(m_display);) {
            // Climbs from the focus towards the root until it meets this window. When none of the
            // program's windows lies on the way, the result is 0, as it is for no focus at all.
            if (at == w.id)
                return w.id;
            Window r = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(m_display, at, &r, &parent, &children, &n))
                break;
            if (children)
                XFree(children);
            at = parent;
        }
    }
    return 0;
}

void DesktopSession::ActivateFromTaskBar(unsigned long window)
{
    XEvent ev {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // from a pager or task bar
    ev.xclient.data.l[1] = CurrentTime;
    // Sent to the root with these masks, the message reaches the window manager, which alone acts
    // on it.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(m_display, False);
}

void DesktopSession::DropFocus()
{
    // With the focus on None the server discards keys until somebody sets a focus again.
    XSetInputFocus(m_display, None, RevertToNone, CurrentTime);
    XSync(m_display, False);
}

std::vector<uint32_t> DesktopSession::Grab(int x, int y, int width, int height)
{
    std::vector<uint32_t> pixels;
    // The server refuses a rectangle that reaches beyond the screen. The error is swallowed by
    // IgnoreXError and the result is empty, so callers must check the size.
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, unsigned(width), unsigned(height),
        AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(size_t(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

std::optional<std::pair<int, int>> DesktopSession::FindColour(
    const DesktopWindow& area, uint32_t rgb, std::chrono::milliseconds timeout)
{
    std::optional<std::pair<int, int>> found;
    WaitUntil(
        [&] {
            const auto pixels = Grab(area.x, area.y, area.width, area.height);
            // A failed grab is tried again until the timeout, as the window may still be moving
            // into place.
            if (pixels.size() != size_t(area.width) * area.height)
                return false;
            // A coarse grid is enough for a patch of colour.
            for (int y = 0; y < area.height; y += 4)
                for (int x = 0; x < area.width; x += 4)
                    if (pixels[size_t(y) * area.width + x] == rgb) {
                        // Given in screen coordinates, ready for Click: a hit at 8, 4 in a window
                        // at 100, 50 is returned as 108, 54.
                        found = std::make_pair(area.x + x, area.y + y);
                        return true;
                    }
            return false;
        },
        timeout);
    return found;
}

uint32_t DesktopSession::Pixel(int x, int y)
{
    const auto one = Grab(x, y, 1, 1);
    // The value for a failed grab cannot be mistaken for a colour, as Grab keeps only the low 24
    // bits.
    return one.empty() ? 0xFFFFFFFFu : one[0];
}

void DesktopSession::SaveScreen(const fs::path& path)
{
    const auto pixels = Grab(0, 0, kScreenWidth, kScreenHeight);
    if (pixels.empty())
        return;
    const auto png = EncodeRgbPng(kScreenWidth, kScreenHeight, pixels);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

void DesktopSession::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    Sync();
}

void DesktopSession::Click(int x, int y, int button)
{
    MoveTo(x, y);
    XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
    Sync();
    WaitClickDelivered();
}

void DesktopSession::WaitClickDelivered()
{
    // A window manager takes a click on a client with a grab of its own and lets it through
    // when it has dealt with it; keys are not held back meanwhile, so a key typed next would
    // reach the program before the click does. A user's hand is never that quick.
    WaitUntil([&] { return !PointerGrabbed(); });
}

void DesktopSession::Press(int button, bool down)
{
    // There is no wait for the grab to end here: a held button keeps the pointer grabbed until it
    // is released, so the wait would run to its timeout.
    XTestFakeButtonEvent(m_display, unsigned(button), down ? True : False, CurrentTime);
    Sync();
}

void DesktopSession::DoubleClick(int x, int y)
{
    MoveTo(x, y);
    // Both clicks go out before any wait, which could otherwise stretch the pause between them
    // beyond a double click.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    }
    Sync();
    WaitClickDelivered();
}

void DesktopSession::Wheel(int x, int y, int notches)
{
    MoveTo(x, y);
    // X reports the wheel as buttons: 4 is up and 5 is down. For -2, button 5 is pressed and
    // released twice; 0 only moves the pointer.
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    }
    Sync();
}

void DesktopSession::Key(const std::string& keysym, const std::vector<std::string>& modifiers)
{
    // Turns a keysym name such as "Escape" into a physical key. Shift is not added for a capital
    // letter; it has to be among the modifiers.
    auto code = [&](const std::string& name) {
        return XKeysymToKeycode(m_display, XStringToKeysym(name.c_str()));
    };
    for (const auto& m : modifiers)
        XTestFakeKeyEvent(m_display, code(m), True, CurrentTime);
    XTestFakeKeyEvent(m_display, code(keysym), True, CurrentTime);
    XTestFakeKeyEvent(m_display, code(keysym), False, CurrentTime);
    // Modifiers are let go in reverse order, as fingers would. Nothing here waits for the focus,
    // so a caller that needs it must have checked it before.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        XTestFakeKeyEvent(m_display, code(*it), False, CurrentTime);
    Sync();
}

bool DesktopSession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The condition is tried before the clock is read, so it runs at least once even with a
        // timeout of zero.
        if (condition())
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
}

void DesktopSession::SaveFailureScreen()
{
    // Both EndViewer and TearDown come here; the flag keeps it to one picture a session, and only
    // for a test that has already failed.
    if (m_failureShot || !m_display || !testing::Test::HasFailure())
        return;
    m_failureShot = true;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // Names of parameterised tests contain slashes, which would be read as directories:
    // "Desktop/DesktopQuickKeysTest" becomes "Desktop-DesktopQuickKeysTest".
    for (char& c : name)
        if (c == '/')
            c = '-';
    const fs::path shot = fs::current_path() / ("desktop-" + name + ".png");
    SaveScreen(shot);
    std::ifstream log(m_env.root() / "viewer.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The test has failed already, so this adds the evidence to the report without changing the
    // outcome.
    ADD_FAILURE() << "screen: " << shot.string() << "\nprogram output:\n" << text.substr(0, 4000);
}

bool DesktopSession::WaitDrawnAt(int x, int y, std::chrono::milliseconds timeout)
{
    // Black counts as not drawn yet, so the place chosen must be one that the program paints in
    // another colour.
    return WaitUntil([&] { return Pixel(x, y) != 0; }, timeout);
}

bool DesktopSession::PointerGrabbed()
{
    // X has no request that asks about a grab, so one is attempted; its answer tells whether
    // another client holds the pointer.
    const int answer = XGrabPointer(
        m_display, DefaultRootWindow(m_display), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    // Success means that nobody held it. It is released at once, or the session itself would keep
    // the clicks from the program.
    if (answer == GrabSuccess)
        XUngrabPointer(m_display, CurrentTime);
    Sync();
    // Frozen: a window manager's grab holds the pointer's events until it lets them through.
    return answer == AlreadyGrabbed || answer == GrabFrozen;
}

void DesktopTest::TearDown()
{
    // Catches tests that an ASSERT ended before EndViewer; the program is still running then, as
    // the session is destroyed only after TearDown.
    if (m_desk.Ready())
        m_desk.SaveFailureScreen();
}

std::string DesktopWmName(const testing::TestParamInfo<DesktopSession::Wm>& info)
{
    // This becomes the end of the test's name, where GoogleTest allows letters, digits and
    // underscores but no spaces.
    return info.param == DesktopSession::Wm::Openbox ? "Openbox" : "NoWindowManager";
}

} // namespace viewertest

} // namespace viewer
