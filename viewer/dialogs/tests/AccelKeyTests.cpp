/*
 * Checks which keys the accelerator tables consume and what they make the menus do. A test points
 * a table at a menu built on a recording host, offers it key messages through TranslateKey, and
 * compares the return value and the host's log with what is expected. The log holds text lines
 * such as clicks and raised commands in the order they happened, so order is checked along with
 * content. Ctrl is really pressed through the message queue, because the tables read its state
 * rather than receive it as an argument.
 */
#include "MenuTestSupport.h"

#include "core/menus/BrowserMenus.h"
#include "core/menus/MenuIds.h"
#include "core/menus/ViewerAccelerators.h"

#include "core/commands/ViewerCommandIds.h"
#include "usertest.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewer {

namespace {

using Log = std::vector<std::string>;

// Owns the recording host and a focused window for the length of one test. The menus and tables
// are made inside the tests and point back at m_host, which outlives them.
class AcceleratorTest : public ::testing::Test {
protected:
    // A window with the keyboard: key messages need one to go to.
    void SetUp() override
    {
        m_focus = CreateWindowExW(0, u"STATIC", u"keys", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
            nullptr, nullptr);
        SetForegroundWindow(m_focus);
        SetFocus(m_focus);
    }
    void TearDown() override
    {
        // Releases Ctrl while the focused window still exists to receive the message, so a test
        // that ended with Ctrl held does not pass it on to the next one.
        Ctrl(false);
        DestroyWindow(m_focus);
    }

    // The key goes through the queue as a real one does: the keys read Ctrl as it was when
    // their own message was taken from it.
    static void Ctrl(bool down)
    {
        user::test::Key(VK_CONTROL, down);
        MSG message;
        // A null window handle takes the messages of every window of this thread. The queue is
        // emptied before returning, so the key state is settled by the time a table is asked.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    // The four key tables, each pointed at its own menu.
    struct KeyTables {
        explicit KeyTables(RecordingMenuHost* host)
            : program(host)
            , tree(host)
            , list(host)
            , cloud(host)
        {
            // The tables are tied to menus inside this same object, so KeyTables has to stay where
            // it was built: a copy would have tables still tied to the first object's menus.
            SetOwnerMember(programKeys, &program);
            SetOwnerMember(treeKeys, &tree);
            SetOwnerMember(listKeys, &list);
            SetOwnerMember(cloudKeys, &cloud);
        }
        // Declared before the tables, so the menus are destroyed after the tables that refer to
        // them.
        CExplorerMenu program;
        CFolderTreeMenu tree;
        CImageListMenu list;
        CStoviaImageListMenu cloud;
        CExplorerAccelerator programKeys;
        CFolderTreeAccelerator treeKeys;
        CImageListAccelerator listKeys;
        CStoviaListAccelerator cloudKeys;
    };
    // One key offered to a table: what the table returns and what the host was asked.
    struct KeyCase {
        const char* name;
        UINT message;
        int key;
        bool ctrl;
        // 1 when the table consumes the key, 0 when it leaves it to the window. This is
        // independent of the log: a row may act and still return 0, or do nothing and return 1.
        int result;
        Log expected;
    };
    void ExpectKey(CBaseAccelerator& keys, const KeyCase& c)
    {
        SCOPED_TRACE(c.name);
        // Cleared first, so the log compared below holds only what this one key caused. Ctrl is
        // then put in the state the case wants, either way, so nothing carries over from the case
        // before.
        m_host.log.clear();
        Ctrl(c.ctrl);
        EXPECT_EQ(keys.TranslateKey(c.message, c.key, 0), c.result);
        EXPECT_EQ(m_host.log, c.expected);
    }
    RecordingMenuHost m_host;
    HWND m_focus { nullptr };
};

TEST_F(AcceleratorTest, OnlyMappedKeysAreConsumed)
{
    KeyTables tables(&m_host);
    // The casts give both list elements one common type; the loop's braced list could not be
    // deduced from two different pointer types.
    for (CBaseAccelerator* keys :
        { static_cast<CBaseAccelerator*>(&tables.listKeys), static_cast<CBaseAccelerator*>(&tables.treeKeys) }) {
        EXPECT_EQ(keys->TranslateKey(WM_KEYDOWN, 'Z', 0), 0);
        EXPECT_EQ(keys->TranslateKey(WM_KEYDOWN, VK_LEFT, 0), 0) << "arrows stay with the list";
        EXPECT_EQ(keys->TranslateKey(WM_KEYDOWN, 'C', 0), 0) << "C without Ctrl";
        // F2 is a key of both tables, but only when it goes down; its release is left alone.
        EXPECT_EQ(keys->TranslateKey(WM_KEYUP, VK_F2, 0), 0);
    }
    // The log is not cleared inside the loop, so this single check covers all eight calls.
    EXPECT_TRUE(m_host.log.empty());
}

// Follows a list key through its two stages: the click is recorded first, then the menu decides
// whether the command may run. A grayed command stops at the second stage, but the key is still
// consumed.
TEST_F(AcceleratorTest, ListKeysSendTheirClickAndGoThroughTheMenu)
{
    m_host.selectionClass = 4; // ImageView and SlideShow are grayed
    m_host.list.hasFirstSelected = true;
    m_host.list.firstCanMove = m_host.list.firstCanDelete = m_host.list.firstCanRename = true;
    CImageListMenu list(&m_host);
    CImageListAccelerator keys;
    SetOwnerMember(keys, &list);
    struct Case {
        const char* name;
        UINT message;
        int key;
        bool ctrl;
        Log expected;
    };
    // With nothing grayed Ctrl+3 logs "click 10 12" and then "in place 32776", as the full table
    // test shows; here the second line is missing. Ctrl+1 is the row without a click, and its
    // raise carries the list as an argument.
    const Case cases[] = {
        { "Ctrl+3 while grayed: only the click", WM_KEYDOWN, '3', true, { "click 10 12" } },
        { "Ctrl+4 while grayed: only the click", WM_KEYDOWN, '4', true, { "click 10 14" } },
        { "Enter raises directly", WM_KEYDOWN, VK_RETURN, false,
            { "click 10 10", "raise " + std::to_string(kOpenSelectedContent) } },
        { "Ctrl+1 carries the list", WM_KEYDOWN, '1', true, { "raise " + std::to_string(kAddBasket) + " list" } },
        { "Alt+C copies to a folder", WM_SYSKEYDOWN, 'C', false,
            { "click 10 8", "raise " + std::to_string(kCopyTarget) + " 1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.log.clear();
        Ctrl(c.ctrl);
        EXPECT_EQ(keys.TranslateKey(c.message, c.key, 0), 1);
        EXPECT_EQ(m_host.log, c.expected);
    }
    // Ctrl is put back up whatever the last case left, so the Enter below is the plain one. That
    // key returned 1 in the loop, so the 0 comes from the missing viewer control alone.
    Ctrl(false);
    m_host.control = false;
    EXPECT_EQ(keys.TranslateKey(WM_KEYDOWN, VK_RETURN, 0), 0) << "no viewer control";
}

TEST_F(AcceleratorTest, ProgramKeys)
{
    // The archive flag is what holds back Ctrl+N and Ctrl+P: their clicks are logged but no
    // command follows, although a photo is selected.
    m_host.program.shownFolderIsArchive = true;
    m_host.program.firstSelectedIsPhoto = true;
    CExplorerMenuSet set(&m_host);
    set.SetMode(0);
    // The table comes from the menu set once mode 0 is chosen, so this also covers the set's own
    // wiring of table and menu, which KeyTables does by hand.
    CBaseAccelerator& keys = *set.GetAccelerator();
    // Return value and effect are separate columns here. F8 and Ctrl+Q log the same two lines, yet
    // F8 returns 1 and Ctrl+Q returns 0; Ctrl+C returns 1 and logs nothing.
    const KeyCase cases[] = {
        { "Esc leaves the key to the window", WM_KEYDOWN, VK_ESCAPE, false, 0,
            { "raise " + std::to_string(kThumbMaximize) + " 0" } },
        { "Ctrl+N in an archive: the click only", WM_KEYDOWN, 'N', true, 1, { "click 10 0" } },
        { "Ctrl+P in an archive: the click only", WM_KEYDOWN, 'P', true, 1, { "click 10 3" } },
        { "F8 opens the settings", WM_KEYDOWN, VK_F8, false, 1,
            { "click 10 5", "raise " + std::to_string(kAppEnvironment) } },
        { "Ctrl+Q too, unconsumed", WM_KEYDOWN, 'Q', true, 0,
            { "click 10 5", "raise " + std::to_string(kAppEnvironment) } },
        { "Ctrl+H opens the help, unconsumed", WM_KEYDOWN, 'H', true, 0, { "help" } },
        { "Ctrl+C reaches the program menu, which ignores it", WM_KEYDOWN, 'C', true, 1, {} },
        { "F2 is not the program's", WM_KEYDOWN, VK_F2, false, 0, {} },
    };
    for (const KeyCase& c : cases)
        ExpectKey(keys, c);
    // This table was never given a menu through SetOwnerMember, so it has nowhere to send F5 and
    // leaves the key unconsumed.
    CMainAccelerator alone;
    EXPECT_EQ(alone.TranslateKey(WM_KEYDOWN, VK_F5, 0), 0) << "no target";
}

// Builds the host's log line for a raised command: R(kCopyFiles, "1") gives "raise", the command
// number and "1", parted by spaces. Without arguments there is no trailing space, which matters
// because the lines are compared exactly.
std::string R(int command, const std::string& args = "")
{
    return "raise " + std::to_string(command) + (args.empty() ? "" : " " + args);
}

// Every row of the four key tables with nothing grayed: the click first, then what the row
// dispatches or raises, and whether the key is consumed.
TEST_F(AcceleratorTest, EveryKeyOfEachTableDoesItsRow)
{
    m_host.AllowEverything();
    KeyTables t(&m_host);
    constexpr UINT kDown = WM_KEYDOWN;
    // Alt is never pressed in these tests; the system key message alone tells the table that it
    // was held. That is why Alt+Enter and plain Enter differ only in the message column.
    constexpr UINT kSys = WM_SYSKEYDOWN;
    struct Row {
        CBaseAccelerator* keys;
        KeyCase key;
    };
    // The list and program rows that log a click log it before the command, while the tree's F2,
    // F5, Delete and Ctrl+N raise first and click afterwards. An empty log with result 1 is a key
    // that is swallowed without effect, as with the program's Ctrl+A; with result 0 the table does
    // not know the key. The cloud rows have no clicks at all.
    const Row cases[] = {
        { &t.programKeys, { "program F5", kDown, VK_F5, false, 1, { "click 10 6" } } },
        { &t.programKeys, { "program F1", kDown, VK_F1, false, 1, { "help" } } },
        { &t.programKeys, { "program Ctrl+N", kDown, 'N', true, 1, { "click 10 0", R(kMakeNewFolder) } } },
        { &t.programKeys, { "program Ctrl+P", kDown, 'P', true, 1, { "click 10 3", R(kPhotoPrint) } } },
        { &t.programKeys, { "program Ctrl+A", kDown, 'A', true, 1, {} } },
        { &t.programKeys, { "program Ctrl+D", kDown, 'D', true, 1, {} } },
        { &t.programKeys, { "program Ctrl+X", kDown, 'X', true, 1, {} } },
        { &t.programKeys, { "program Ctrl+V", kDown, 'V', true, 1, {} } },
        { &t.programKeys, { "program Alt+F4 without an owner", kSys, VK_F4, false, 1, {} } },
        { &t.programKeys, { "program F4 without Alt", kDown, VK_F4, false, 0, {} } },
        { &t.programKeys, { "program Alt+F5", kSys, VK_F5, false, 0, {} } },
        { &t.programKeys, { "program N without Ctrl", kDown, 'N', false, 0, {} } },
        { &t.treeKeys, { "tree F2", kDown, VK_F2, false, 1, { R(kRename), "click 3 3" } } },
        { &t.treeKeys, { "tree F5", kDown, VK_F5, false, 1, { R(kAppRefreshView), "click 3 2" } } },
        { &t.treeKeys, { "tree Delete", kDown, VK_DELETE, false, 1, { R(kDeleteContent), "click 3 4" } } },
        { &t.treeKeys, { "tree Ctrl+N", kDown, 'N', true, 1, { R(kMakeNewFolder), "click 3 0" } } },
        { &t.treeKeys, { "tree Ctrl+4", kDown, '4', true, 1, { R(kSlideShow) } } },
        { &t.treeKeys, { "tree Ctrl+X", kDown, 'X', true, 1, { R(kCopyFiles, "1") } } },
        { &t.treeKeys, { "tree Ctrl+C", kDown, 'C', true, 1, { R(kCopyFiles, "0") } } },
        { &t.treeKeys, { "tree Ctrl+V", kDown, 'V', true, 1, { R(kPasteFiles) } } },
        { &t.treeKeys, { "tree Alt+Enter", kSys, VK_RETURN, false, 1, { R(kShowFullScreenImageView) } } },
        { &t.treeKeys, { "tree Enter", kDown, VK_RETURN, false, 0, {} } },
        { &t.treeKeys, { "tree Ctrl+3", kDown, '3', true, 0, {} } },
        { &t.listKeys, { "list F2", kDown, VK_F2, false, 1, { "click 10 7", R(kRename) } } },
        { &t.listKeys, { "list Delete", kDown, VK_DELETE, false, 1, { "click 10 9", R(kDeleteContent) } } },
        { &t.listKeys, { "list F5", kDown, VK_F5, false, 1, { R(kAppRefreshView) } } },
        { &t.listKeys, { "list Ctrl+4", kDown, '4', true, 1, { "click 10 14", "in place 32819" } } },
        { &t.listKeys, { "list Ctrl+3", kDown, '3', true, 1, { "click 10 12", "in place 32776" } } },
        { &t.listKeys, { "list Ctrl+C", kDown, 'C', true, 1, { R(kCopyFiles, "0") } } },
        { &t.listKeys, { "list Ctrl+X", kDown, 'X', true, 1, { R(kCopyFiles, "1") } } },
        { &t.listKeys, { "list Ctrl+A", kDown, 'A', true, 1, { R(kSelectAll) } } },
        { &t.listKeys, { "list Ctrl+V", kDown, 'V', true, 1, { R(kPasteFiles) } } },
        { &t.listKeys, { "list Ctrl+S", kDown, 'S', true, 1, { "click 10 2", R(kAppSaveAs) } } },
        { &t.listKeys, { "list Ctrl+R", kDown, 'R', true, 1, { "click 10 15", R(kRotateImage, "0") } } },
        { &t.listKeys, { "list Ctrl+L", kDown, 'L', true, 1, { "click 10 16", R(kRotateImage, "1") } } },
        { &t.listKeys, { "list Ctrl+G", kDown, 'G', true, 1, { "click 10 1", R(kAppCreateWPaper) } } },
        { &t.listKeys, { "list Ctrl+I", kDown, 'I', true, 1, { "click 10 4", R(kShowInfoDir) } } },
        { &t.listKeys, { "list Alt+Enter", kSys, VK_RETURN, false, 1, { "click 10 13", "in place 32818" } } },
        { &t.listKeys, { "list Alt+Delete", kSys, VK_DELETE, false, 0, {} } },
        { &t.listKeys, { "list Ctrl+N", kDown, 'N', true, 0, {} } },
        { &t.cloudKeys, { "cloud F5", kDown, VK_F5, false, 1, { R(kAppRefreshView) } } },
        { &t.cloudKeys, { "cloud Ctrl+1", kDown, '1', true, 1, { R(kAddBasket, "list") } } },
        { &t.cloudKeys, { "cloud Ctrl+4, grayed", kDown, '4', true, 1, {} } },
        { &t.cloudKeys, { "cloud Ctrl+3", kDown, '3', true, 1, { "in place 32776" } } },
        { &t.cloudKeys, { "cloud Ctrl+A", kDown, 'A', true, 1, { R(kSelectAll) } } },
        { &t.cloudKeys, { "cloud Ctrl+I", kDown, 'I', true, 1, { R(kShowInfoDir) } } },
        { &t.cloudKeys, { "cloud Alt+Enter", kSys, VK_RETURN, false, 1, { "in place 32818" } } },
        { &t.cloudKeys, { "cloud Ctrl+C", kDown, 'C', true, 0, {} } },
        { &t.cloudKeys, { "cloud Alt+C", kSys, 'C', false, 0, {} } },
    };
    // All rows share one host and one set of tables; ExpectKey clears the log and sets Ctrl for
    // each, so the rows do not depend on their order.
    for (const Row& row : cases)
        ExpectKey(*row.keys, row.key);
}

// The log is left uncleared between the keys on purpose of the later check: F2 must add nothing,
// so after Enter the log holds exactly one line. In the ordinary list the same Enter logs "click
// 10 10" ahead of the raise.
TEST_F(AcceleratorTest, CloudListKeysSendNoClicks)
{
    m_host.selectionClass = 2;
    CStoviaImageListMenu cloud(&m_host);
    CStoviaListAccelerator keys;
    SetOwnerMember(keys, &cloud);
    EXPECT_EQ(keys.TranslateKey(WM_KEYDOWN, VK_F2, 0), 1);
    EXPECT_TRUE(m_host.log.empty()) << "renaming is grayed in the cloud list";
    EXPECT_EQ(keys.TranslateKey(WM_KEYDOWN, VK_RETURN, 0), 1);
    EXPECT_EQ(m_host.log, Log { "raise " + std::to_string(kOpenSelectedContent) });
    EXPECT_EQ(keys.TranslateKey(WM_KEYDOWN, VK_DELETE, 0), 0) << "Delete is not a cloud list key";
}

} // namespace

namespace {

// F11, the desktop's full-screen key, does in the list and the tree what Alt+Enter does.
TEST_F(AcceleratorTest, F11IsFullScreenAsAltEnter)
{
    m_host.list.hasFirstSelected = true;
    CImageListMenu list(&m_host);
    CImageListAccelerator listKeys;
    SetOwnerMember(listKeys, &list);
    CFolderTreeMenu tree(&m_host);
    CFolderTreeAccelerator treeKeys;
    SetOwnerMember(treeKeys, &tree);
    CStoviaListAccelerator cloudKeys;
    // The cloud table is tied to the ordinary list menu here, the same object the list keys use.
    SetOwnerMember(cloudKeys, &list);
    for (CBaseAccelerator* keys : { static_cast<CBaseAccelerator*>(&listKeys), static_cast<CBaseAccelerator*>(&treeKeys),
             static_cast<CBaseAccelerator*>(&cloudKeys) }) {
        // Records what Alt+Enter does, then requires F11 to do the same, so the test holds
        // whatever that command logs. Alt+Enter comes as a system key message and F11 as an
        // ordinary key down. The log is copied before it is cleared for the second key.
        m_host.log.clear();
        EXPECT_EQ(keys->TranslateKey(WM_SYSKEYDOWN, VK_RETURN, 0), 1);
        const Log altEnter = m_host.log;
        m_host.log.clear();
        EXPECT_EQ(keys->TranslateKey(WM_KEYDOWN, VK_F11, 0), 1);
        EXPECT_EQ(m_host.log, altEnter);
    }
}

} // namespace

} // namespace viewer
