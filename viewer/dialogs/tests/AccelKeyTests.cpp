#include "MenuTestSupport.h"

#include "dialogs/menus/BrowserMenus.h"
#include "dialogs/menus/MenuIds.h"
#include "dialogs/menus/ViewerAccelerators.h"

#include "core/commands/ViewerCommandIds.h"
#include "usertest.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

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
        Ctrl(false);
        DestroyWindow(m_focus);
    }

    // The key goes through the queue as a real one does: the keys read Ctrl as it was when
    // their own message was taken from it.
    static void Ctrl(bool down)
    {
        user::test::Key(VK_CONTROL, down);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    RecordingMenuHost m_host;
    HWND m_focus { nullptr };
};

TEST_F(AcceleratorTest, OnlyMappedKeysAreConsumed)
{
    CImageListMenu list(&m_host);
    CImageListAccelerator listKeys;
    SetOwnerMember(listKeys, &list);
    CFolderTreeMenu tree(&m_host);
    CFolderTreeAccelerator treeKeys;
    SetOwnerMember(treeKeys, &tree);
    for (CBaseAccelerator* keys :
        { static_cast<CBaseAccelerator*>(&listKeys), static_cast<CBaseAccelerator*>(&treeKeys) }) {
        EXPECT_EQ(keys->TranslateKey(WM_KEYDOWN, 'Z', 0), 0);
        EXPECT_EQ(keys->TranslateKey(WM_KEYDOWN, VK_LEFT, 0), 0) << "arrows stay with the list";
        EXPECT_EQ(keys->TranslateKey(WM_KEYDOWN, 'C', 0), 0) << "C without Ctrl";
        EXPECT_EQ(keys->TranslateKey(WM_KEYUP, VK_F2, 0), 0);
    }
    EXPECT_TRUE(m_host.log.empty());
}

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
    Ctrl(false);
    m_host.control = false;
    EXPECT_EQ(keys.TranslateKey(WM_KEYDOWN, VK_RETURN, 0), 0) << "no viewer control";
}

TEST_F(AcceleratorTest, ProgramKeys)
{
    m_host.program.shownFolderIsArchive = true;
    m_host.program.firstSelectedIsPhoto = true;
    CExplorerMenuSet set(&m_host);
    set.SetMode(0);
    CBaseAccelerator& keys = *set.GetAccelerator();
    struct Case {
        const char* name;
        UINT message;
        int key;
        bool ctrl;
        int result;
        Log expected;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.log.clear();
        Ctrl(c.ctrl);
        EXPECT_EQ(keys.TranslateKey(c.message, c.key, 0), c.result);
        EXPECT_EQ(m_host.log, c.expected);
    }
    CMainAccelerator alone;
    EXPECT_EQ(alone.TranslateKey(WM_KEYDOWN, VK_F5, 0), 0) << "no target";
}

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
    SetOwnerMember(cloudKeys, &list);
    for (CBaseAccelerator* keys : { static_cast<CBaseAccelerator*>(&listKeys), static_cast<CBaseAccelerator*>(&treeKeys),
             static_cast<CBaseAccelerator*>(&cloudKeys) }) {
        m_host.log.clear();
        EXPECT_EQ(keys->TranslateKey(WM_SYSKEYDOWN, VK_RETURN, 0), 1);
        const Log altEnter = m_host.log;
        m_host.log.clear();
        EXPECT_EQ(keys->TranslateKey(WM_KEYDOWN, VK_F11, 0), 1);
        EXPECT_EQ(m_host.log, altEnter);
    }
}

} // namespace
