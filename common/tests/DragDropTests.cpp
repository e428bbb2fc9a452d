// Drags between two windows of the null display, driven by injected mouse and keys.

#include "common/dragdrop/CDragSourceHelper.h"
#include "common/dragdrop/CIDataObject.h"
#include "common/dragdrop/CIDropSource.h"
#include "common/dragdrop/CIDropTarget.h"
#include "common/dragdrop/DropVolume.h"

#include "TempEnv.h"
#include "shellapi.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "wingdi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace common;

namespace {

using Step = std::function<void()>;

// The programs' drop source, with a script of user input played one step per question.
class ScriptedSource : public IDropSource {
public:
    explicit ScriptedSource(std::vector<Step> script)
        : m_script(std::move(script))
    {
        // Takes a reference on the wrapped source, so that it lives until the destructor releases
        // it.
        m_inner->AddRef();
    }
    ~ScriptedSource() { m_inner->Release(); }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The object lives on the stack of a test, so the counts are fixed and never reach zero;
    // nothing may delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // The real source answers first, and a step is played only if the drag goes on. Input injected
    // by one step therefore takes effect at a later question: with MoveTo and Release, the first
    // question plays the move, the second lets the button go, and the source then ends the drag
    // when it sees the button up.
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        // Kept once seen, so a later question without escape cannot wipe it out.
        sawEscape = sawEscape || escape;
        HRESULT hr = m_inner->QueryContinueDrag(escape, keys);
        if (hr != S_OK)
            return hr;
        if (m_next == m_script.size())
            return DRAGDROP_S_CANCEL; // a script that does not end the drag must not hang the test
        m_script[m_next++]();
        return S_OK;
    }
    HRESULT GiveFeedback(DWORD effect) override
    {
        // Records the effects in the order the drag shows them, so tests can tell the one over the
        // source window (first) from the one at the end (last).
        feedback.push_back(effect);
        return m_inner->GiveFeedback(effect);
    }
    bool Dropped() const { return m_inner->IsDropped(); }

    std::vector<DWORD> feedback;
    bool sawEscape { false };

private:
    CIDropSource* m_inner { new CIDropSource };
    std::vector<Step> m_script;
    size_t m_next { 0 };
};

struct Seen {
    UINT message;
    DWORD effect;
};
std::vector<Seen> g_seen;
// What the target window writes into the effect when a drop comes (the effect it performed);
// negative: it leaves the effect as it got it.
int g_dropWrites = -1;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_DROPTARGET_DRAGENTER && message <= WM_DROPTARGET_DROP) {
        auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
        // Logged before g_dropWrites is applied, so the entry holds the effect the window was
        // asked for. What the window says it did reaches the test through the effect of
        // DoDragDrop.
        g_seen.push_back({ message, event ? *event->pdwEffect : 0 });
        if (message == WM_DROPTARGET_DROP && event && g_dropWrites >= 0)
            *event->pdwEffect = static_cast<DWORD>(g_dropWrites);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

Step MoveTo(int x, int y)
{
    // Captures by value, because the step runs inside the drag, long after this function has
    // returned.
    return [=] { user::test::MouseMove(x, y); };
}
Step Release()
{
    return [] { user::test::MouseButton(VK_LBUTTON, false); };
}
// Only presses the key. It stays down until the test lets it go or the input state is reset.
Step Press(int vk)
{
    return [=] { user::test::Key(vk, true); };
}

class DragBetweenWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at this point, but TearDown still runs and has to cope with
        // nothing having been made.
        if (std::string(user::Backend().Name()) != "null")
            GTEST_SKIP() << "drives the null display";
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TargetProc;
        wc.lpszClassName = u"DragBetweenWindows";
        RegisterClassExW(&wc);
        source = Make(0, nullptr, { 0, 0, 200, 200 });
        target = Make(0, nullptr, { 300, 0, 500, 200 });
        // The child's place is relative to the target, so on the screen it covers 310 to 400
        // across and 10 to 100 down. The point (350, 50) therefore hits the child and (480, 150)
        // the bare target. Only the target is registered, so a hit on the child has to be passed
        // up to it.
        child = Make(WS_CHILD, target, { 10, 10, 100, 100 });
        dropTarget = new CIDropTarget(target);
        dropTarget->AddRef();
        ASSERT_EQ(RegisterDragDrop(target, dropTarget), S_OK);
        dropTarget->AddFormat(FORMATETC { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL });
        // The registration holds its own reference, so this one can go. The pointer stays usable
        // until RevokeDragDrop in TearDown.
        dropTarget->Release();
        Drags({ u"/photos/a.jpg" });
        g_seen.clear();
        g_dropWrites = -1;
    }
    void TearDown() override
    {
        // After a skip there is no data object to release and OleInitialize was never called.
        if (IsSkipped())
            return;
        data->Release();
        // Revoked while the window still exists. This gives up the registration's reference, so
        // dropTarget must not be used afterwards.
        RevokeDragDrop(target);
        DestroyWindow(source);
        // The child window goes with its parent.
        DestroyWindow(target);
        // The injected keys and buttons are shared by the whole process; one left down would reach
        // the next test.
        user::test::ResetInputState();
        OleUninitialize();
    }
    HWND Make(DWORD style, HWND parent, RECT r)
    {
        // The style counts only for a window with a parent; others become popups. The rectangle
        // holds edges, so width and height are differences: the child's { 10, 10, 100, 100 } makes
        // 90 by 90.
        return CreateWindowExW(0, u"DragBetweenWindows", u"", (parent ? style : WS_POPUP) | WS_VISIBLE, r.left, r.top,
            r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // The user presses on the source window with `modifiers` held and starts a drag.
    HRESULT Drag(ScriptedSource& script, DWORD allowed, DWORD& effect, std::vector<int> modifiers = {})
    {
        // An earlier script may have left escape or a button down, which would end the new drag at
        // once.
        user::test::ResetInputState();
        SetForegroundWindow(source);
        // The modifiers go down before the button, so they are already held when the drag starts.
        for (int vk : modifiers)
            user::test::Key(vk, true);
        user::test::MouseMove(50, 50);
        user::test::MouseButton(VK_LBUTTON, true);
        // Delivers the press to the source window before the drag begins, as it would be in a
        // running program.
        Pump();
        // Cleared after pumping, so the log holds this drag alone.
        g_seen.clear();
        // Does not return until the script has ended the drag, so the steps run inside this call.
        HRESULT hr = DoDragDrop(data, &script, allowed, &effect);
        for (int vk : modifiers)
            user::test::Key(vk, false);
        Pump();
        return hr;
    }
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> out;
        for (const Seen& s : g_seen)
            out.push_back(s.message);
        return out;
    }

    // The dragged data becomes these files.
    void Drags(const std::vector<std::u16string>& files)
    {
        // A test may replace the data that SetUp made, so the old object is released first. On the
        // call from SetUp there is none yet.
        if (data)
            data->Release();
        data = new CIDataObject(nullptr);
        data->AddRef();
        FORMATETC f { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        STGMEDIUM m {};
        m.tymed = TYMED_HGLOBAL;
        m.hGlobal = user::MakeDropFiles(files);
        // TRUE hands the block over, so the data object frees it and this function must not.
        data->SetData(&f, &m, TRUE);
    }

    HWND source {};
    HWND target {};
    HWND child {};
    CIDataObject* data {};
    CIDropTarget* dropTarget {}; // kept alive by its registration
};

TEST_F(DragBetweenWindows, DropsWithTheEffectTheModifierKeysChoose)
{
    struct Case {
        const char* what;
        DWORD allowed;
        std::vector<int> held;
        DWORD effect;
    };
    const Case cases[] = {
        { "no modifier", DROPEFFECT_COPY | DROPEFFECT_MOVE, {}, DROPEFFECT_COPY },
        { "move only", DROPEFFECT_MOVE, {}, DROPEFFECT_MOVE },
        { "control", DROPEFFECT_COPY | DROPEFFECT_MOVE, { VK_CONTROL }, DROPEFFECT_COPY },
        { "shift", DROPEFFECT_COPY | DROPEFFECT_MOVE, { VK_SHIFT }, DROPEFFECT_MOVE },
        { "control and shift", DROPEFFECT_COPY | DROPEFFECT_LINK, { VK_CONTROL, VK_SHIFT }, DROPEFFECT_LINK },
        { "control over a move-only source", DROPEFFECT_MOVE, { VK_CONTROL }, DROPEFFECT_NONE },
    };
    for (const Case& c : cases) {
        // Over the target's child, then over the target itself: one target, entered once.
        ScriptedSource script({ MoveTo(350, 50), MoveTo(480, 150), Release() });
        // A value that no case expects, so an effect the drag never wrote would show, even after a
        // cancel.
        DWORD effect = 0xFF;
        const HRESULT hr = Drag(script, c.allowed, effect, c.held);
        EXPECT_EQ(effect, c.effect) << c.what; // the source learns what the drop did
        ASSERT_FALSE(script.feedback.empty()) << c.what;
        EXPECT_EQ(script.feedback.front(), DROPEFFECT_NONE) << c.what; // over the source window
        EXPECT_EQ(script.feedback.back(), c.effect) << c.what;
        if (c.effect != DROPEFFECT_NONE) {
            EXPECT_EQ(hr, DRAGDROP_S_DROP) << c.what;
            // One enter for both points: the move from the child to the bare target arrives as an
            // over. If the child counted as a target of its own, a leave and a second enter would
            // come between them.
            EXPECT_EQ(
                Messages(), (std::vector<UINT> { WM_DROPTARGET_DRAGENTER, WM_DROPTARGET_DRAGOVER, WM_DROPTARGET_DROP }))
                << c.what;
            EXPECT_EQ(g_seen.back().effect, c.effect) << c.what;
        } else {
            // With no effect agreed, letting go over the target is not a drop: the target hears a
            // leave and the caller gets a cancel.
            EXPECT_EQ(hr, DRAGDROP_S_CANCEL) << c.what;
            EXPECT_EQ(Messages(),
                (std::vector<UINT> { WM_DROPTARGET_DRAGENTER, WM_DROPTARGET_DRAGOVER, WM_DROPTARGET_DRAGLEAVE }))
                << c.what;
        }
        // True in the cancelled case as well: the flag says that the button was let go, not that a
        // target took the data.
        EXPECT_TRUE(script.Dropped()) << c.what;
    }
}

TEST_F(DragBetweenWindows, PressingAModifierDuringTheDragChangesTheEffect)
{
    // The pointer does not move when Shift goes down, so the key alone must make the drag choose
    // again. The feedback runs from none over the source window to copy over the target, then to
    // move.
    ScriptedSource script({ MoveTo(350, 50), Press(VK_SHIFT), Release() });
    DWORD effect = 0;
    EXPECT_EQ(Drag(script, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect), DRAGDROP_S_DROP);
    // Drag lets go only of the modifiers passed to it, and this key was pressed by the script.
    user::test::Key(VK_SHIFT, false);
    ASSERT_GE(script.feedback.size(), 3u);
    EXPECT_EQ(script.feedback[1], DROPEFFECT_COPY);
    EXPECT_EQ(script.feedback[2], DROPEFFECT_MOVE);
    EXPECT_EQ(g_seen.back().message, WM_DROPTARGET_DROP);
    EXPECT_EQ(g_seen.back().effect, DROPEFFECT_MOVE);
}

TEST_F(DragBetweenWindows, LeavingTellsTheTargetAndEscapeCancels)
{
    struct Case {
        const char* what;
        std::vector<Step> script;
        std::vector<UINT> messages;
    };
    // The point (900, 600) lies outside both windows. In the last case the target is never
    // entered, so it must hear nothing, not even a leave.
    const Case cases[] = {
        { "left, then escape", { MoveTo(350, 50), MoveTo(900, 600), Press(VK_ESCAPE) },
            { WM_DROPTARGET_DRAGENTER, WM_DROPTARGET_DRAGLEAVE } },
        { "escape over the target", { MoveTo(350, 50), Press(VK_ESCAPE) },
            { WM_DROPTARGET_DRAGENTER, WM_DROPTARGET_DRAGLEAVE } },
        { "released outside any target", { MoveTo(900, 600), Release() }, {} },
    };
    for (const Case& c : cases) {
        ScriptedSource script(c.script);
        DWORD effect = 0xFF;
        EXPECT_EQ(Drag(script, DROPEFFECT_COPY, effect), DRAGDROP_S_CANCEL) << c.what;
        EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
        // The case's name decides whether these checks run, so an escape case must keep that word
        // in its name.
        if (std::string(c.what).find("escape") != std::string::npos) {
            EXPECT_TRUE(script.sawEscape) << c.what;
            EXPECT_FALSE(script.Dropped()) << c.what; // cancelling leaves the dropped flag alone
        }
        // The drag let the capture go.
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
    }
}

// The picture given for the drag rides under the pointer, lets the pointer through to the
// target, shows nothing where it has its key colour, and goes with the drag.
TEST_F(DragBetweenWindows, ThePictureFollowsThePointerAndLetsTheDropThrough)
{
    constexpr uint32_t kRed = 0xFFFF0000u, kKey = 0xFF00FF00u;
    std::vector<uint32_t> pixels(20 * 10);
    // The left ten columns have the key colour and the right ten are red, so each half can be
    // probed by itself.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            pixels[size_t(y) * 20 + x] = x < 10 ? kKey : kRed;
    BITMAPINFO info {};
    // The negative height puts the top row first, in the order of the array. At 32 bits a pixel
    // the rows need no padding, so one copy fills the bitmap.
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), 20, -10, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    CDragSourceHelper helper;
    // The point is the pointer's place inside the picture. With the pointer at (350, 50), the
    // picture's corner comes to (345, 45).
    ASSERT_EQ(helper.InitializeFromBitmap(bitmap, POINT { 5, 5 }, data, RGB(0, 255, 0)), S_OK);
    DeleteObject(bitmap); // the helper keeps a copy of its own

    HWND picture = nullptr;
    RECT placed {};
    uint32_t red = 0, through = 0;
    // Has to run between the move and the release, since the picture exists only during the drag.
    const Step look = [&] {
        picture = FindWindowW(u"GlimmoraDragPicture", nullptr);
        GetWindowRect(picture, &placed);
        // Column 360 - 345 = 15 of the picture, in the red half.
        red = user::test::ScreenPixel(360, 50);
        // Column 347 - 345 = 2, in the half with the key colour.
        through = user::test::ScreenPixel(347, 50);
    };
    ScriptedSource script({ MoveTo(350, 50), look, Release() });
    DWORD effect = 0;
    EXPECT_EQ(Drag(script, DROPEFFECT_COPY, effect), DRAGDROP_S_DROP);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(placed.left, 345);
    EXPECT_EQ(placed.top, 45);
    EXPECT_EQ(placed.right - placed.left, 20);
    EXPECT_EQ(placed.bottom - placed.top, 10);
    EXPECT_EQ(red, kRed);
    // The right side reads the screen again now that the picture is gone, so it gives what lay
    // under that point.
    EXPECT_EQ(through, user::test::ScreenPixel(347, 50)) << "the key colour shows what is under it";
    EXPECT_NE(through, kKey);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().message, WM_DROPTARGET_DROP) << "the target under the picture got the drop";
    EXPECT_FALSE(IsWindow(picture));
    EXPECT_EQ(FindWindowW(u"GlimmoraDragPicture", nullptr), nullptr);
}

// Without a modifier the drop folder's file system decides between moving and copying; the
// keys override it, and the source hears the effect the window performed.
TEST_F(DragBetweenWindows, TheVolumeChoosesMoveOrCopyAndTheSourceHearsWhatWasDone)
{
    glimmora::test::ScopedTempEnv env;
    namespace fs = std::filesystem;
    const fs::path here = env.tempDir() / "here";
    // Made beside the photo in the same temporary folder, so a drop here stays on one file system.
    fs::create_directories(here);
    const fs::path photo = env.tempDir() / "photo.jpg";
    std::ofstream(photo) << "x";
    // /dev/shm is a file system of its own on most machines; without it only one side is tried.
    struct stat mine { };
    struct stat shm { };
    fs::path other;
    if (stat(env.tempDir().c_str(), &mine) == 0 && stat("/dev/shm", &shm) == 0 && mine.st_dev != shm.st_dev
        && access("/dev/shm", W_OK) == 0) {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array. If it
        // fails, `other` stays empty and the cases that need a second volume are passed over.
        char pattern[] = "/dev/shm/dragdrop-XXXXXX";
        if (mkdtemp(pattern))
            other = pattern;
    }
    Drags({ win32::FromUtf8(photo.string()) });
    struct Case {
        const char* what;
        bool otherVolume;
        std::vector<int> held;
        DWORD allowed;
        int windowWrites; // at the drop; -1 leaves the chosen effect
        DWORD feedback; // over the target
        DWORD reported; // to the source
    };
    const DWORD both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Read the last case as: move is shown and asked for, the window writes copy, and the source
    // must hear copy. A source that trusted the shown effect would delete files that were only
    // copied.
    const Case cases[] = {
        { "same volume moves", false, {}, both, -1, DROPEFFECT_MOVE, DROPEFFECT_MOVE },
        { "other volume copies", true, {}, both, -1, DROPEFFECT_COPY, DROPEFFECT_COPY },
        { "Ctrl copies on the same volume", false, { VK_CONTROL }, both, -1, DROPEFFECT_COPY, DROPEFFECT_COPY },
        { "Ctrl copies across", true, { VK_CONTROL }, both, -1, DROPEFFECT_COPY, DROPEFFECT_COPY },
        { "Shift moves on the same volume", false, { VK_SHIFT }, both, -1, DROPEFFECT_MOVE, DROPEFFECT_MOVE },
        { "Shift moves across", true, { VK_SHIFT }, both, -1, DROPEFFECT_MOVE, DROPEFFECT_MOVE },
        { "a copy-only source copies on the same volume", false, {}, DROPEFFECT_COPY, -1, DROPEFFECT_COPY,
            DROPEFFECT_COPY },
        { "a move-only source moves across", true, {}, DROPEFFECT_MOVE, -1, DROPEFFECT_MOVE, DROPEFFECT_MOVE },
        { "a failed drop reports nothing", false, {}, both, DROPEFFECT_NONE, DROPEFFECT_MOVE, DROPEFFECT_NONE },
        { "a window that copied instead says so", false, {}, both, DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_COPY },
    };
    for (const Case& c : cases) {
        if (c.otherVolume && other.empty())
            continue;
        SCOPED_TRACE(c.what);
        // Must be set before the drag starts, because the choice between moving and copying
        // depends on it.
        dropTarget->SetDropFolder(win32::FromUtf8((c.otherVolume ? other : here).string()));
        g_dropWrites = c.windowWrites;
        ScriptedSource script({ MoveTo(350, 50), MoveTo(480, 150), Release() });
        DWORD effect = 0xFF;
        // A drop counts as one even when the window writes no effect. Only the reported effect
        // tells the source that nothing was done.
        EXPECT_EQ(Drag(script, c.allowed, effect, c.held), DRAGDROP_S_DROP);
        ASSERT_FALSE(script.feedback.empty());
        EXPECT_EQ(script.feedback.back(), c.feedback);
        EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_DROPTARGET_DROP));
        EXPECT_EQ(g_seen.back().effect, c.feedback); // the window is asked for the effect shown
        EXPECT_EQ(effect, c.reported);
    }
    // Without a known drop folder nothing is moved on a guess.
    dropTarget->SetDropFolder({});
    g_dropWrites = -1;
    ScriptedSource script({ MoveTo(350, 50), Release() });
    DWORD effect = 0;
    EXPECT_EQ(Drag(script, both, effect), DRAGDROP_S_DROP);
    // With both effects allowed and no key held, copy is the choice that leaves the originals in
    // place.
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    // This folder lies outside the temporary one, so it is removed separately.
    if (!other.empty())
        fs::remove_all(other);
}

// The folder a drop lands in counts where its link leads; a dragged link counts where it lies.
TEST(DropVolumes, TheTargetsLinkIsFollowedAndTheDraggedLinkIsNot)
{
    glimmora::test::ScopedTempEnv env;
    namespace fs = std::filesystem;
    struct stat mine { };
    struct stat shm { };
    // Equal device numbers mean one file system. The test needs two, the second one writable, or
    // no case could expect a difference.
    if (stat(env.tempDir().c_str(), &mine) != 0 || stat("/dev/shm", &shm) != 0 || mine.st_dev == shm.st_dev
        || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to drop across";
    char pattern[] = "/dev/shm/dropvolume-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path other = pattern;
    const fs::path here = env.tempDir() / "here";
    fs::create_directories(here);
    std::ofstream(other / "there.jpg") << "x";
    std::ofstream(here / "near.jpg") << "x";
    // The link lies on the first file system and leads to the second. Judged by its own place, the
    // target would differ from there.jpg; followed, it is the same.
    fs::create_directory_symlink(other, env.tempDir() / "to-other");
    // The opposite case: the file it leads to is on the second file system, but dragging the link
    // moves the link itself, so it counts as lying in `here`.
    fs::create_symlink(other / "there.jpg", here / "link.jpg");
    auto u = [](const fs::path& p) { return win32::FromUtf8(p.string()); };
    struct Case {
        const char* what;
        fs::path target;
        fs::path dragged;
        VolumeMatch expected;
    } const cases[] = {
        { "same file system", here, here / "near.jpg", VolumeMatch::Same },
        { "other file system", here, other / "there.jpg", VolumeMatch::Different },
        { "a target folder's link leads across", env.tempDir() / "to-other", other / "there.jpg", VolumeMatch::Same },
        { "a dragged link lies here", here, here / "link.jpg", VolumeMatch::Same },
        { "a gone item", here, here / "gone.jpg", VolumeMatch::Unknown },
    };
    // The gone item expects Unknown and not Different, so a caller can tell a failed lookup from a
    // real second volume.
    for (const Case& c : cases)
        EXPECT_EQ(CompareVolumes(u(c.target), u(c.dragged)), c.expected) << c.what;
    fs::remove_all(other);
}

} // namespace
