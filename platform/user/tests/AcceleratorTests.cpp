/*
 * Checks that key presses become WM_COMMAND messages through an accelerator table, and that tables
 * can be copied, destroyed and loaded by resource name. The fixture makes a foreground window and
 * a table from kTable. Chord simulates the keys, then RunLoop drains the queue through
 * TranslateAcceleratorW and returns the commands the window recorded. Chord has to come first,
 * because RunLoop stops as soon as the queue is empty.
 */
#include "UserFixture.h"

using namespace usertest;

namespace {

// Order matters: the copying test reads entry 1 by position.
constexpr ACCEL kTable[] = {
    { FVIRTKEY | FCONTROL, 'S', 32820 }, { FVIRTKEY | FCONTROL | FSHIFT, 'S', 32787 }, { FVIRTKEY | FALT, 'C', 32786 },
    { FVIRTKEY, VK_F1, 32803 }, { FVIRTKEY, VK_RETURN, 32776 }, { 0, 'a', 40001 }, // a character entry
};

class Accelerators : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetForegroundWindow(owner);
        Pump();
        table = CreateAcceleratorTableW(const_cast<LPACCEL>(kTable), static_cast<int>(std::size(kTable)));
        ASSERT_NE(table, nullptr);
        rec.Clear();
    }
    void TearDown() override
    {
        DestroyAcceleratorTable(table);
        UserTest::TearDown();
    }
    // Runs the queue as a program's loop with the table would; returns the commands sent.
    std::vector<WPARAM> RunLoop(HACCEL accel)
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A translated message must go no further, or the window would also get the plain key.
            // An unmatched 'A' key falls through to TranslateMessage, which queues a WM_CHAR 'a'
            // that a later pass matches against the character entry.
            if (TranslateAcceleratorW(owner, accel, &m))
                continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        std::vector<WPARAM> out;
        for (auto& l : rec.Of(WM_COMMAND))
            out.push_back(l.wParam);
        // Without this the next case would see these commands again.
        rec.Clear();
        return out;
    }

    HWND owner { nullptr };
    HACCEL table { nullptr };
};

void Chord(std::initializer_list<int> held, int key)
{
    for (int vk : held)
        user::test::Key(vk, true);
    // The held keys are still down here and are released only afterwards, so none leaks into the
    // next chord.
    user::test::Key(key, true);
    user::test::Key(key, false);
    for (int vk : held)
        user::test::Key(vk, false);
}

} // namespace

TEST_F(Accelerators, KeyCombinationsBecomeCommandsFromAnAccelerator)
{
    struct Case {
        std::initializer_list<int> held;
        int key;
        std::vector<WPARAM> commands;
    };
    // The high word 1 marks a command as coming from an accelerator, so command 32820 arrives as
    // 65536 + 32820 = 98356.
    const Case cases[] = {
        { { VK_CONTROL }, 'S', { MAKEWPARAM(32820, 1) } }, { { VK_CONTROL, VK_SHIFT }, 'S', { MAKEWPARAM(32787, 1) } },
        { { VK_MENU }, 'C', { MAKEWPARAM(32786, 1) } }, { {}, VK_F1, { MAKEWPARAM(32803, 1) } },
        { { VK_SHIFT }, VK_F1, {} }, // modifiers must match exactly
        { { VK_CONTROL, VK_SHIFT }, 'P', {} }, { {}, 'S', {} },
        { {}, 'A', { MAKEWPARAM(40001, 1) } }, // the character 'a' that TranslateMessage makes
        { { VK_SHIFT }, 'A', {} }, // 'A' is another character
    };
    for (const auto& c : cases) {
        Chord(c.held, c.key);
        EXPECT_EQ(RunLoop(table), c.commands) << "key " << c.key << " with " << c.held.size() << " held";
    }
}

TEST_F(Accelerators, TablesCopyDestroyAndLoadByName)
{
    // A null buffer asks for the entry count, here 6; the next call has room for 3 and gets just
    // the first three.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), static_cast<int>(std::size(kTable)));
    ACCEL copy[3] {};
    ASSERT_EQ(CopyAcceleratorTableW(table, copy, 3), 3);
    EXPECT_EQ(copy[1].fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ(copy[1].key, 'S');
    EXPECT_EQ(copy[1].cmd, 32787);

    HACCEL other = CreateAcceleratorTableW(copy, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, table);
    EXPECT_TRUE(DestroyAcceleratorTable(other));
    EXPECT_FALSE(DestroyAcceleratorTable(other));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACCEL_HANDLE);
    MSG m { owner, WM_KEYDOWN, VK_F1, 0, 0, {} };
    EXPECT_EQ(TranslateAcceleratorW(owner, other, &m), 0);
    EXPECT_EQ(CreateAcceleratorTableW(copy, 0), nullptr);

    user::RegisterAcceleratorResource(MAKEINTRESOURCEW(128), kTable);
    HACCEL loaded = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(128));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(CopyAcceleratorTableW(loaded, nullptr, 0), static_cast<int>(std::size(kTable)));
    Chord({ VK_CONTROL }, 'S');
    EXPECT_EQ(RunLoop(loaded), std::vector<WPARAM> { MAKEWPARAM(32820, 1) });
    DestroyAcceleratorTable(loaded);
    // Nothing here registers 129, so loading it yields null.
    EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(129)), nullptr);
}
