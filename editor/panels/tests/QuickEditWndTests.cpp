/*
 * Opens the real drop-down windows for making and applying quick edits and works them with window
 * messages. Each window asks callbacks for its history, store or canvas, so a test can take one
 * away by changing a fixture member. A message box is replaced by a recorder that gives a prepared
 * answer. What a window does is read from its rows and buttons, the store, the commands sent to
 * the side bar, where 503 reports a closing, and the statistics sent. The last test creates the
 * same windows, and the history one, through the side bar's pop-up interface.
 */
#include "QuickEditWnds.h"

#include "Effect/CBaseEffectFunction.h"
#include "Effect/CMacroCommandFunction.h"
#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "ObjectManager/CQuickEditMgr.h"
#include "PanelFixture.h"
#include "SideBarPopups.h"
#include "SkinFont.h"
#include "commctrl.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace skin;

namespace editor::panels::test {

namespace {

using ObjectManager::CHistoryAllManager;
using ObjectManager::CQuickEditMgr;
using ObjectManager::FunctionPtr;

// A recorded step of effect `id`, its property and name as the factory makes them (no canvas).
class RecordedEffect : public CStateEffectFunction {
public:
    explicit RecordedEffect(int id)
        : CStateEffectFunction(nullptr, std::shared_ptr<CEffectItem>(EffectItemFactory::GetInstance().Create(id)),
              EffectItemFactory::GetInstance().GetEffectName(id))
    {
    }
    // Returns a fresh history record and leaves the canvas alone, so the step works with a null
    // workspace.
    HistoryPtr Execute(CWorkspace*, const bool*, const bool*) override { return std::make_shared<CBitmapHistory>(); }
};

FunctionPtr RecordedStep(int id) { return std::make_shared<RecordedEffect>(id); }

// A step with a property but no effect of its own, as a colour adjustment inside a combined step.
class ColourAdjustment : public CStateEffectFunction {
public:
    explicit ColourAdjustment(int id)
        : CStateEffectFunction(nullptr, std::shared_ptr<CEffectItem>(EffectItemFactory::GetInstance().Create(id)), u"")
    {
    }
    HistoryPtr Execute(CWorkspace*, const bool*, const bool*) override { return std::make_shared<CBitmapHistory>(); }
};

// A colour change as the history records it: one combined step of its adjustments.
class ColourChange : public CMacroCommandFunction {
public:
    // Starts without adjustments. A test fills in the group item's id and name and adds the
    // adjustments with AddEffect.
    ColourChange()
        : CMacroCommandFunction(nullptr)
    {
    }
    HistoryPtr Execute(CWorkspace*, const bool*, const bool*) override { return std::make_shared<CBitmapHistory>(); }
};

// A step that cannot be replayed (no property, not combined), such as a sticker.
class Unreplayable : public CBaseEffectFunction {
public:
    Unreplayable()
        : CBaseEffectFunction(nullptr, u"스티커")
    {
    }
    HistoryPtr Execute(CWorkspace*, const bool*, const bool*) override { return std::make_shared<CBitmapHistory>(); }
};

// Copies the factory's property into a plain value, which is the form the store's item lists take.
// It carries what the factory filled in and not just an id.
CEffectItem StoredItem(int id)
{
    CEffectItem item;
    EffectItemFactory::GetInstance().Create(id)->CopyTo(item);
    return item;
}

// One call of the replaced message box. The tests compare its wording and its buttons and icon
// with what the user should be asked.
struct AskedBox {
    std::u16string text;
    std::u16string caption;
    UINT type;
    bool modal; // the window's modal flag while the box was up
};

// Shared by the tests of both quick edit windows: a new store for each test, and the means to
// answer message boxes and to click in a list.
class QuickEditDropDownTest : public DropDownTest {
protected:
    void SetUp() override
    {
        DropDownTest::SetUp();
        m_store = std::make_unique<CQuickEditMgr>(u"");
    }
    // A message box that records itself and answers `m_answer`.
    template <typename W>
    void AnswerBoxes(W& wnd)
    {
        // The lambda reads m_answer when the box is asked for, so a test can change the answer
        // between two clicks. It keeps a reference to the window, which therefore has to live as
        // long as the callback.
        wnd.SetMessageBox([this, &wnd](HWND, const std::u16string& text, const std::u16string& caption, UINT type) {
            m_boxes.push_back({ text, caption, type, wnd.IsModal() });
            return m_answer;
        });
    }
    // Takes client coordinates of the list. Only the button press is sent, since the lists are
    // expected to act on it without waiting for the release.
    void Click(HWND list, int x, int y)
    {
        ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Pump();
    }

    std::unique_ptr<CQuickEditMgr> m_store;
    // When false, the store callback gives a null pointer while m_store itself stays, so a test
    // can still look into it afterwards.
    bool m_hasStore { true };
    std::vector<AskedBox> m_boxes;
    int m_answer { IDYES };
};

class QuickEditMakeWndTest : public QuickEditDropDownTest {
protected:
    void SetUp() override
    {
        QuickEditDropDownTest::SetUp();
        ASSERT_TRUE(m_wnd.Create(m_anchor));
        m_wnd.SetNotifyWindow(m_sideBar);
        // The history and the store are handed over as functions, not pointers. The window asks
        // again when it needs them, so clearing m_hasHistory or m_hasStore takes effect on a
        // window that already exists.
        m_wnd.SetHistorySource([this] { return m_hasHistory ? &m_history : nullptr; });
        m_wnd.SetStoreSource([this] { return m_hasStore ? m_store.get() : nullptr; });
        AnswerBoxes(m_wnd);
        Pump();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp has failed, and then there may be no
        // window to destroy.
        if (m_wnd.m_hWnd)
            m_wnd.DestroyWindow();
        QuickEditDropDownTest::TearDown();
    }
    void Add(const FunctionPtr& step)
    {
        // AddFunction takes its flags by address, so they need named variables.
        const bool record = true;
        const bool redraw = false;
        m_history.AddFunction(step, &record, &redraw);
    }
    void SetName(const char16_t* name)
    {
        ::SetWindowTextW(m_wnd.GetNameEdit(), name);
        // Sends the change notice itself, so the window checks the new name and updates the save
        // button whatever the field sends on its own.
        m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CQuickEditMakeWnd::kNameId, EN_CHANGE),
            reinterpret_cast<LPARAM>(m_wnd.GetNameEdit()));
    }
    void Save()
    {
        // The command goes straight to the window and not through the button, so it arrives even
        // while the button is disabled. The tests for refused names rely on that.
        m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CQuickEditMakeWnd::kSaveId, BN_CLICKED),
            reinterpret_cast<LPARAM>(m_wnd.GetSaveButton().m_hWnd));
        Pump();
    }
    bool SaveEnabled() { return m_wnd.GetSaveButton().IsWindowEnabled() != FALSE; }
    // Rows are 27 pixels high, so row 2 is clicked at y 59. The scroll offset is not taken into
    // account: in a scrolled list the click lands on whichever row is at that height.
    void ClickRow(int row) { Click(m_wnd.GetList().m_hWnd, 60, row * 27 + 5); }

    // Declared before m_wnd, so it is destroyed after the window whose callback hands out its
    // address.
    CHistoryAllManager m_history;
    bool m_hasHistory { true };
    CQuickEditMakeWnd m_wnd;
};

TEST_F(QuickEditMakeWndTest, ProposesTheFirstFreeNameSelectedInTheField)
{
    Add(RecordedStep(211));
    const CQuickEditMgr::ItemList one { StoredItem(211) };
    struct Case {
        std::vector<const char16_t*> stored;
        const char16_t* proposed;
    } cases[] {
        { {}, u"빠른편집 1" },
        { { u"빠른편집 1", u"빠른편집 2" }, u"빠른편집 3" },
        { { u"빠른편집 2" }, u"빠른편집 1" },
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store, or the names of the case before would count as
        // taken.
        m_store->Clear();
        for (const char16_t* name : c.stored)
            m_store->Add(name, one);
        ::SetWindowTextW(m_wnd.GetNameEdit(), u"");
        m_wnd.Show();
        Pump();
        EXPECT_EQ(m_wnd.GetName(), c.proposed);
        // Both values start out wrong, so the checks below fail if the field does not answer. For
        // a six-character name the expected selection is 0 to 6.
        DWORD from = 1;
        DWORD to = 0;
        ::SendMessageW(m_wnd.GetNameEdit(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, std::u16string(c.proposed).size()) << "the whole name selected";
        EXPECT_EQ(::GetFocus(), m_wnd.GetNameEdit());
        EXPECT_TRUE(SaveEnabled());
        m_wnd.Hide();
    }
    // Without a store the field keeps what it had.
    m_hasStore = false;
    ::SetWindowTextW(m_wnd.GetNameEdit(), u"내 편집");
    m_wnd.Show();
    EXPECT_EQ(m_wnd.GetName(), u"내 편집");

    // The window hangs under its anchor button: right edges in line, one pixel of space between
    // them, and 260 pixels high.
    RECT placed {};
    m_wnd.GetWindowRect(&placed);
    RECT anchor {};
    ::GetWindowRect(m_anchor, &anchor);
    EXPECT_EQ(placed.right, anchor.right);
    EXPECT_EQ(placed.top, anchor.bottom + 1);
    EXPECT_EQ(placed.bottom - placed.top, 260);
}

// The middle step has no effect to replay and gets effect id 0. Saving takes a name that is not
// blank and at least one checked row with an effect, so the middle row's mark alone never enables
// the button.
TEST_F(QuickEditMakeWndTest, SaveNeedsANamedCheckedStepThatCanBeReplayed)
{
    Add(RecordedStep(211));
    Add(std::make_shared<Unreplayable>());
    Add(RecordedStep(212));
    m_wnd.Show();
    Pump();
    const auto& rows = m_wnd.GetList().GetRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].effectId, 211);
    EXPECT_EQ(rows[1].effectId, 0);
    EXPECT_EQ(rows[2].index, 2);
    EXPECT_TRUE(SaveEnabled());

    // A row that cannot be replayed keeps its mark, says why in its tip, and the host hears of it.
    ClickRow(1);
    EXPECT_TRUE(m_wnd.GetList().GetRows()[1].checked);
    EXPECT_EQ(CQuickEditMakeList::TipOf(rows[1]), u"적목제거, 스티커, 도형은 빠른편집으로\n만들 수 없습니다.");
    EXPECT_EQ(CQuickEditMakeList::TipOf(rows[0]), rows[0].subText);
    // One tool for each of the three rows, so a row's tip can differ from its neighbour's.
    EXPECT_EQ(::SendMessageW(m_wnd.GetList().GetTooltip(), TTM_GETTOOLCOUNT, 0, 0), 3);

    ClickRow(0);
    EXPECT_FALSE(m_wnd.GetList().GetRows()[0].checked);
    EXPECT_TRUE(SaveEnabled()) << "the third step is still checked";
    ClickRow(2);
    EXPECT_FALSE(SaveEnabled()) << "only the unreplayable step is left checked";
    ClickRow(2);
    EXPECT_TRUE(SaveEnabled());
    SetName(u"  \t ");
    EXPECT_FALSE(SaveEnabled());
    SetName(u" a");
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(QuickEditMakeWndTest, AnEmptyOrTakenNameIsRefusedAndTheWindowStaysWithTheNameSelected)
{
    Add(RecordedStep(211));
    // The stored item is 210 while the history holds 211, so an overwritten entry would show up in
    // the last check.
    m_store->Add(u"흑백", { StoredItem(210) });
    m_wnd.Show();
    Pump();
    struct Case {
        const char16_t* name;
        const char16_t* text;
    } cases[] {
        { u"", u"빠른편집 이름을 입력하세요." },
        { u"흑백", u"동일한 이름이 존재합니다.\n다른 이름을 입력 한 후 다시 시도해 주세요." },
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        ::SetWindowTextW(m_wnd.GetNameEdit(), c.name);
        // The text was set without a change notice and the command bypasses the button, so the
        // refusal comes from the save itself and not from a disabled button.
        Save();
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, c.text);
        EXPECT_EQ(m_boxes[0].caption, u"빠른편집 만들기");
        EXPECT_EQ(m_boxes[0].type, UINT(MB_ICONERROR));
        EXPECT_TRUE(m_boxes[0].modal) << "the box keeps the window open";
        EXPECT_FALSE(m_wnd.IsModal());
        EXPECT_TRUE(m_wnd.IsShown());
        EXPECT_EQ(::GetFocus(), m_wnd.GetNameEdit());
    }
    // No command means no closing was reported to the side bar in either case.
    EXPECT_TRUE(m_commands.empty());
    EXPECT_EQ(m_store->GetAll().size(), 1u);
    EXPECT_EQ(m_store->GetAll().at(u"흑백")[0].GetId(), 210) << "never overwritten";
}

TEST_F(QuickEditMakeWndTest, SaveStoresTheCheckedStepsAndAColourChangeAsOneItemWithItsAdjustments)
{
    Add(RecordedStep(211));
    auto colour = std::make_shared<ColourChange>();
    // The group item's id and name are what the combined step is stored under. The two adjustments
    // become its children and get no rows of their own, so the list has three rows.
    colour->GetGroupItem().SetId(101);
    colour->GetGroupItem().SetName(u"색상 및 노출");
    colour->AddEffect(std::make_shared<ColourAdjustment>(103));
    colour->AddEffect(std::make_shared<ColourAdjustment>(105));
    Add(colour);
    Add(RecordedStep(212));
    m_wnd.Show();
    Pump();
    // Unchecks the third step, 212, which leaves 211 and the colour change to be stored.
    ClickRow(2);
    SetName(u"따뜻하게");
    Save();
    EXPECT_FALSE(m_wnd.IsShown());
    EXPECT_EQ(m_commands, std::vector<WPARAM> { 503 });
    // Saving is counted with 8 under group 20, where cancelling is counted with 9.
    EXPECT_EQ(m_stats.sent, (Stats { { 20, 8 } }));
    ASSERT_EQ(m_store->GetAll().count(u"따뜻하게"), 1u);
    const CQuickEditMgr::ItemList& items = m_store->GetAll().at(u"따뜻하게");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].GetId(), 211);
    EXPECT_EQ(items[1].GetId(), 101);
    EXPECT_EQ(items[1].GetName(), u"색상 및 노출");
    ASSERT_EQ(items[1].GetChildren().size(), 2u);
    EXPECT_EQ(items[1].GetChildren()[0].GetId(), 103);
    EXPECT_EQ(items[1].GetChildren()[1].GetId(), 105);
}

// Esc, the cancel button and the loss of focus each hide the window and send 503 once. Only cancel
// sends a statistic.
TEST_F(QuickEditMakeWndTest, ClosingWaysAndAMessageBoxThatHoldsItOpen)
{
    Add(RecordedStep(211));
    struct Case {
        const char* name;
        std::function<void(CQuickEditMakeWnd&)> close;
        Stats stats;
    };
    const Case cases[] = {
        { "Esc", [](CQuickEditMakeWnd& w) { w.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); }, {} },
        { "cancel",
            [](CQuickEditMakeWnd& w) {
                w.SendMessage(WM_COMMAND, MAKEWPARAM(354, BN_CLICKED), reinterpret_cast<LPARAM>(w.GetCancelButton().m_hWnd));
            },
            { { 20, 9 } } },
        { "focus gone",
            [this](CQuickEditMakeWnd& w) {
                ::SetFocus(Host());
                // The timer message is sent by hand after the focus has moved, so the focus check
                // runs at once and the test need not wait.
                w.SendMessage(WM_TIMER, dropdown::kFocusTimer, 0);
            },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_commands.clear();
        m_stats.sent.clear();
        m_wnd.Show();
        Pump();
        c.close(m_wnd);
        Pump();
        EXPECT_FALSE(m_wnd.IsShown());
        EXPECT_EQ(m_commands, std::vector<WPARAM> { 503 });
        EXPECT_EQ(m_stats.sent, c.stats);
    }
    EXPECT_TRUE(m_store->GetAll().empty()) << "nothing saved on the way out";

    // The focus check while a refusal is up: the window stays.
    m_commands.clear();
    m_wnd.Show();
    // This box takes the focus away and runs the focus check while it is still open. The window
    // has to stay because it counts as modal during that time; otherwise it would close beneath
    // its own message.
    m_wnd.SetMessageBox([this](HWND, const std::u16string&, const std::u16string&, UINT) {
        ::SetFocus(Host());
        m_wnd.SendMessage(WM_TIMER, dropdown::kFocusTimer, 0);
        return IDOK;
    });
    ::SetWindowTextW(m_wnd.GetNameEdit(), u"");
    Save();
    EXPECT_TRUE(m_wnd.IsShown());
    EXPECT_TRUE(m_commands.empty());
}

// The row comes from the first showing. When the history is gone, a new showing leaves the rows as
// they are, and Save closes the window without an entry in the store, because there are no steps
// to collect from.
TEST_F(QuickEditMakeWndTest, WithoutAHistoryTheRowsStayAndSaveStoresNothing)
{
    Add(RecordedStep(211));
    m_wnd.Show();
    m_wnd.Hide();
    m_hasHistory = false;
    m_wnd.Show();
    EXPECT_EQ(m_wnd.GetList().GetRows().size(), 1u);
    SetName(u"혼자");
    Save();
    EXPECT_FALSE(m_wnd.IsShown());
    EXPECT_TRUE(m_store->GetAll().empty());
}

TEST_F(QuickEditMakeWndTest, ManyStepsScrollInTheListsFrame)
{
    for (int i = 0; i < 10; ++i)
        Add(RecordedStep(i % 2 ? 211 : 212));
    m_wnd.Show();
    Pump();
    CQuickEditMakeList& list = m_wnd.GetList();
    ASSERT_NE(m_wnd.GetScrollFrame().m_hWnd, nullptr);
    EXPECT_TRUE(m_wnd.GetScrollFrame().IsWindowVisible());
    RECT client {};
    list.GetClientRect(&client);
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_ALL };
    ASSERT_TRUE(GetScrollInfo(list.m_hWnd, SB_VERT, &info));
    // The range counts pixels and its end is inclusive: ten rows of 27 make 270, so the last
    // position is 269. With the client height as the page, the furthest offset is 270 less that
    // height.
    EXPECT_EQ(info.nMax, 10 * 27 - 1);
    EXPECT_EQ(int(info.nPage), client.bottom);
    const int last = 10 * 27 - client.bottom;
    // The codes run one after another, each from the offset the one before left. The first line up
    // stays at 0 and the second line down stays at the end, so both limits are tested. A page
    // moves by the client height but not past the end.
    struct Case {
        WORD code;
        int expected;
    } cases[] { { SB_LINEUP, 0 }, { SB_LINEDOWN, 27 }, { SB_PAGEDOWN, std::min(last, 27 + int(client.bottom)) },
        { SB_BOTTOM, last }, { SB_LINEDOWN, last }, { SB_TOP, 0 } };
    for (const Case& c : cases) {
        list.SendMessage(WM_VSCROLL, c.code, 0);
        EXPECT_EQ(list.GetScrollOffset(), c.expected) << c.code;
        // The scroll bar's own position is read again as well, since it has to move with the
        // list's offset.
        GetScrollInfo(list.m_hWnd, SB_VERT, &info);
        EXPECT_EQ(info.nPos, c.expected) << c.code;
    }
    // While the thumb is dragged, the high word of the parameter carries its position, here 40.
    list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0);
    EXPECT_EQ(list.GetScrollOffset(), 40);
    // The rows follow the offset: a click 5 pixels down now lands on row 1 (40 + 5 = 45).
    ClickRow(0);
    EXPECT_FALSE(list.GetRows()[1].checked);
    EXPECT_TRUE(list.GetRows()[0].checked);
}

TEST_F(QuickEditMakeWndTest, PaintsTheBorderBothDoubleLinesAndPlacesItsControls)
{
    Add(RecordedStep(211));
    m_wnd.Show();
    Pump();
    const HWND w = m_wnd.m_hWnd;
    // Gives a control's rectangle in the window's own coordinates, which the numbers below are
    // based on.
    const auto placed = [&](HWND child) {
        RECT r {};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // The save and cancel buttons (40 wide each, 22 high, 3 apart) centred in the inner width
    // of 230, their bottom 8 above the inner bottom (259).
    const RECT save = placed(m_wnd.GetSaveButton().m_hWnd);
    const RECT cancel = placed(m_wnd.GetCancelButton().m_hWnd);
    EXPECT_EQ(save.left, 74);
    EXPECT_EQ(save.right, 114);
    EXPECT_EQ(cancel.left, 117);
    EXPECT_EQ(save.top, 229);
    EXPECT_EQ(cancel.bottom, 251);
    // The name field: 15 right of the 30-wide title, 10 from the right, from 193 to 23 above the
    // buttons' top (259 - 22 - 23 = 214).
    const RECT name = placed(m_wnd.GetNameEdit());
    EXPECT_EQ(name.left, 1 + 30 + 15);
    EXPECT_EQ(name.right, 231 - 10);
    EXPECT_EQ(name.top, 193);
    EXPECT_EQ(name.bottom, 214);
    CSkinFont panelFont;
    // Compares font handles, so it holds only if Acquire gives the same handle for the same face,
    // size and weight.
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(m_wnd.GetNameEdit(), WM_GETFONT, 0, 0)),
        panelFont.Acquire(8, FW_NORMAL, 0))
        << "the side bar's 8-point face";

    // The first and the last pixel of the 232 by 260 window both belong to the border.
    EXPECT_EQ(Pixel(w, 0, 0) & 0xFFFFFF, 0x777777u);
    EXPECT_EQ(Pixel(w, 231, 259) & 0xFFFFFF, 0x777777u);
    EXPECT_EQ(Pixel(w, 5, 186) & 0xFFFFFF, 0xB8B8B8u);
    EXPECT_EQ(Pixel(w, 5, 187) & 0xFFFFFF, 0xF9F9F9u);
    // The lower double line: one below 259 - 22 - 18.
    EXPECT_EQ(Pixel(w, 5, 220) & 0xFFFFFF, 0xB8B8B8u);
    EXPECT_EQ(Pixel(w, 5, 221) & 0xFFFFFF, 0xF9F9F9u);
    EXPECT_EQ(Pixel(w, 5, 222) & 0xFFFFFF, 0xF3F3F3u);
    EXPECT_NE(Pixel(w, 11 + 15, 197 + 8) & 0xFFFFFF, 0xF3F3F3u) << "the title at (11, 197)";
    EXPECT_EQ(Pixel(w, 5, 197 + 8) & 0xFFFFFF, 0xF3F3F3u);

    // The checked row's box is filled with its mark, the unchecked one's stays white inside.
    const HWND list = m_wnd.GetList().m_hWnd;
    // Looks 3 pixels inside the check box on all sides, so its frame is not counted, and counts
    // what is not white.
    const auto inkIn = [&](int row) {
        const RECT box = m_wnd.GetList().CheckRect(row);
        int dark = 0;
        for (int y = box.top + 3; y < box.bottom - 3; ++y)
            for (int x = box.left + 3; x < box.right - 3; ++x)
                dark += (Pixel(list, x, y) & 0xFFFFFF) != 0xFFFFFF;
        return dark;
    };
    EXPECT_GT(inkIn(0), 4);
    ClickRow(0);
    Pump();
    EXPECT_EQ(inkIn(0), 0);
}

class QuickEditWndTest : public QuickEditDropDownTest {
protected:
    void SetUp() override
    {
        QuickEditDropDownTest::SetUp();
        ASSERT_TRUE(m_wnd.Create(m_anchor));
        m_wnd.SetNotifyWindow(m_sideBar);
        m_wnd.SetStoreSource([this] { return m_hasStore ? m_store.get() : nullptr; });
        // m_canvas is null until a test creates a workspace, so by default the window has nothing
        // to replay on.
        m_wnd.SetWorkspaceSource([this] { return m_canvas.get(); });
        AnswerBoxes(m_wnd);
        Pump();
    }
    void TearDown() override
    {
        if (m_wnd.m_hWnd)
            m_wnd.DestroyWindow();
        QuickEditDropDownTest::TearDown();
    }
    // The names in the order the rows are shown, which lets one comparison cover both content and
    // order.
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        for (const auto& row : m_wnd.GetList().GetRows())
            names.push_back(row.name);
        return names;
    }
    // Clicks the middle of a box inside a row, such as the information or the delete box.
    void ClickIn(const RECT& box) { Click(m_wnd.GetList().m_hWnd, (box.left + box.right) / 2, (box.top + box.bottom) / 2); }
    void ClickRow(int row) { Click(m_wnd.GetList().m_hWnd, 30, row * 27 + 5); }
    // Sent to the window directly, so it also arrives while the OK button is disabled. The tests
    // use this to press OK with nothing selected.
    void Ok()
    {
        m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(349, BN_CLICKED), reinterpret_cast<LPARAM>(m_wnd.GetOkButton().m_hWnd));
        Pump();
    }
    bool OkEnabled() { return m_wnd.GetOkButton().IsWindowEnabled() != FALSE; }

    // Declared before m_wnd, so the window is destroyed first and the workspace its callback
    // returns is still there until then.
    std::unique_ptr<CWorkspace> m_canvas;
    CQuickEditWnd m_wnd;
};

// The names are added in the opposite order to the one expected, so the list must follow the names
// and not the order of adding.
TEST_F(QuickEditWndTest, ListsTheStoredQuickEditsByNameAndOkFollowsTheSelection)
{
    m_store->Add(u"나", { StoredItem(211) });
    m_store->Add(u"가", { StoredItem(212) });
    m_wnd.Show();
    Pump();
    EXPECT_EQ(Names(), (std::vector<std::u16string> { u"가", u"나" }));
    EXPECT_EQ(m_wnd.GetList().GetRows()[1].index, 1);
    EXPECT_TRUE(m_wnd.GetList().IsWindowVisible());
    EXPECT_FALSE(OkEnabled());
    ClickRow(1);
    EXPECT_TRUE(OkEnabled());
    // Showing again while open neither refills nor clears the choice.
    m_store->Add(u"다", { StoredItem(211) });
    m_wnd.Show();
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_TRUE(OkEnabled());
    // With two rows of 27 the list content ends at 54, and this click lands at 59.
    Click(m_wnd.GetList().m_hWnd, 30, 2 * 27 + 5);
    EXPECT_FALSE(OkEnabled()) << "a click below the rows selects nothing";

    // The information box: statistic 1 and the quick edit's description as the tip.
    m_stats.sent.clear();
    ClickIn(m_wnd.GetList().InfoBox(0));
    EXPECT_EQ(m_stats.sent, (Stats { { 20, 1 } }));
    EXPECT_EQ(m_wnd.GetList().GetTipText(), m_store->Describe(u"가"));
    EXPECT_FALSE(m_wnd.GetList().GetTipText().empty());
    // A click on the row away from its boxes takes the tip's area away again.
    ClickRow(0);
    EXPECT_TRUE(IsRectEmpty(&static_cast<const RECT&>(m_wnd.GetList().GetTipRect())) != FALSE);
    EXPECT_TRUE(m_wnd.IsShown());
}

TEST_F(QuickEditWndTest, DeletingAsksFirstAndTheLastOneLeavesTheHint)
{
    m_store->Add(u"가", { StoredItem(212) });
    m_store->Add(u"나", { StoredItem(211) });
    m_wnd.Show();
    Pump();
    const HWND w = m_wnd.m_hWnd;
    const RECT hint = m_wnd.HintRect();
    ASSERT_FALSE(IsRectEmpty(&hint));
    // Counts the pixels in the hint's rectangle that differ from the window's background. That is
    // 0 before the hint is uncovered and more than 0 once its text is drawn.
    const auto hintInk = [&] {
        int drawn = 0;
        for (int x = hint.left; x < hint.right; ++x)
            for (int y = hint.top; y < hint.bottom; ++y)
                drawn += (Pixel(w, x, y) & 0xFFFFFF) != 0xF3F3F3u;
        return drawn;
    };
    EXPECT_EQ(hintInk(), 0) << "the list covers the hint";

    // Answering no leaves both the rows and the store as they were, though the question was asked.
    m_answer = IDNO;
    ClickIn(m_wnd.GetList().DeleteBox(0));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, u"선택하신 빠른편집을 삭제하시겠습니까?");
    EXPECT_EQ(m_boxes[0].caption, u"빠른편집 삭제");
    EXPECT_EQ(m_boxes[0].type, UINT(MB_ICONQUESTION | MB_YESNO));
    EXPECT_TRUE(m_boxes[0].modal);
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_EQ(m_store->GetAll().size(), 2u);

    m_answer = IDYES;
    // Cleared after the refused attempt, so the check covers just the deletion that goes through.
    m_stats.sent.clear();
    // The second row goes first, so the check on the names shows that the clicked row is removed
    // and not simply the top one.
    ClickIn(m_wnd.GetList().DeleteBox(1));
    EXPECT_EQ(m_stats.sent, (Stats { { 20, 2 } }));
    EXPECT_EQ(Names(), std::vector<std::u16string> { u"가" });
    EXPECT_FALSE(m_store->Exists(u"나"));
    ClickIn(m_wnd.GetList().DeleteBox(0));
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(m_store->GetAll().empty());
    EXPECT_FALSE(m_wnd.GetList().IsWindowVisible());
    EXPECT_FALSE(m_wnd.GetScrollFrame().IsWindowVisible()) << "the frame goes with the last row";
    EXPECT_FALSE(OkEnabled());
    // Hiding the list uncovers the hint, and the window needs its messages handled to paint it
    // before the pixels are read.
    Pump();
    EXPECT_GT(hintInk(), 0) << "the hint shows";
    EXPECT_TRUE(m_wnd.IsShown());
    EXPECT_TRUE(m_commands.empty());
}

// Row 1 is chosen first, then the delete box of row 0 is clicked. The press moves the choice to
// row 0 even when the answer is no. After a yes the choice is gone with its row and does not pass
// to the row that moves up, so OK is disabled.
TEST_F(QuickEditWndTest, AClickOnADeleteBoxChoosesThatRowSoNothingIsLeftChosen)
{
    m_store->Add(u"가", { StoredItem(212) });
    m_store->Add(u"나", { StoredItem(211) });
    m_wnd.Show();
    Pump();
    ClickRow(1);
    EXPECT_TRUE(OkEnabled());
    m_answer = IDNO;
    ClickIn(m_wnd.GetList().DeleteBox(0));
    EXPECT_EQ(m_wnd.GetList().GetFirstSelected(), 0) << "kept, and chosen by the click";
    EXPECT_TRUE(OkEnabled());
    m_answer = IDYES;
    ClickIn(m_wnd.GetList().DeleteBox(0));
    EXPECT_EQ(Names(), std::vector<std::u16string> { u"나" });
    EXPECT_EQ(m_wnd.GetList().GetFirstSelected(), -1);
    EXPECT_FALSE(OkEnabled());
    // Rows that are not there are not removed.
    m_wnd.GetList().RemoveRow(-1);
    // One row is left, at index 0, so 1 is just past the end.
    m_wnd.GetList().RemoveRow(1);
    EXPECT_EQ(Names(), std::vector<std::u16string> { u"나" });
}

TEST_F(QuickEditWndTest, OkReplaysEachStoredStepAsAHistoryStep)
{
    auto surface = std::make_unique<CSurface>(6, 4);
    surface->Fill(0xFF808080);
    m_canvas = std::make_unique<CWorkspace>();
    ASSERT_TRUE(m_canvas->OpenImage(u"/photos/a.jpg", std::move(surface)));
    // The list is sorted by name, which puts this one with three steps in row 0 and the next with
    // one step in row 1.
    m_store->Add(u"셋", { StoredItem(212), StoredItem(211), StoredItem(212) });
    m_store->Add(u"하나", { StoredItem(212) });
    m_wnd.Show();
    Pump();
    ClickRow(0);
    Ok();
    EXPECT_FALSE(m_wnd.IsShown());
    EXPECT_EQ(m_commands, std::vector<WPARAM> { 503 });
    EXPECT_EQ(m_stats.sent, (Stats { { 20, 3 } }));
    // Three stored items give three separate entries in the history, not one combined step.
    EXPECT_EQ(m_canvas->GetFunctionHistory()->GetCount(), 3);

    // Nothing selected, or no canvas: nothing replayed, the window still closes.
    m_wnd.Show();
    // Showing the window again has cleared the earlier choice, so this OK has nothing to replay.
    Ok();
    EXPECT_EQ(m_canvas->GetFunctionHistory()->GetCount(), 3);
    m_wnd.Show();
    ClickRow(1);
    // Moving the workspace out makes the callback return null, while kept holds it alive so that
    // its history can still be counted.
    auto kept = std::move(m_canvas);
    Ok();
    EXPECT_FALSE(m_wnd.IsShown());
    EXPECT_EQ(kept->GetFunctionHistory()->GetCount(), 3);

    // Cancel and Esc close with 503; cancel sends statistic 4.
    m_commands.clear();
    m_stats.sent.clear();
    m_wnd.Show();
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(354, BN_CLICKED), reinterpret_cast<LPARAM>(m_wnd.GetCancelButton().m_hWnd));
    m_wnd.Show();
    m_wnd.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_EQ(m_commands, (std::vector<WPARAM> { 503, 503 }));
    EXPECT_EQ(m_stats.sent, (Stats { { 20, 4 } }));
}

// A missing store is treated like an empty one: no rows and OK disabled. An OK command still
// closes the window and is reported to the side bar.
TEST_F(QuickEditWndTest, WithoutAStoreTheListIsEmptyAndDeleteDoesNothing)
{
    m_hasStore = false;
    m_wnd.Show();
    Pump();
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(m_wnd.GetList().IsWindowVisible());
    EXPECT_FALSE(OkEnabled());
    Ok();
    EXPECT_EQ(m_commands, std::vector<WPARAM> { 503 });
}

using SideBarPopupTest = QuickEditDropDownTest;

TEST_F(SideBarPopupTest, EachKindIsItsDropDownOverTheEditedPhoto)
{
    struct Case {
        int kind;
        const char16_t* windowClass;
    } cases[] {
        { ISideBarPopup::kQuickEdit, u"KelvoEditorQuickEditDropDown" },
        { ISideBarPopup::kHistory, u"KelvoEditorHistoryDropDown" },
        { ISideBarPopup::kQuickEditMaker, u"KelvoEditorQuickEditMakeDropDown" },
    };
    CHistoryAllManager history;
    const bool record = true;
    const bool redraw = false;
    history.AddFunction(RecordedStep(211), &record, &redraw);
    // The pop-ups find the history through the edited photo's window, so it is set before one is
    // created.
    m_window.history = &history;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<ISideBarPopup> popup = MakeSideBarPopup(c.kind);
        ASSERT_TRUE(popup);
        ASSERT_TRUE(popup->Create(m_anchor, m_sideBar));
        WCHAR name[64] {};
        ::GetClassNameW(popup->GetHwnd(), name, 64);
        EXPECT_EQ(std::u16string(name), c.windowClass);
        // The anchor is a child window, and Windows makes its top-level window the owner of a
        // pop-up created from it. That is why the host is expected here and not the anchor.
        EXPECT_EQ(::GetWindow(popup->GetHwnd(), GW_OWNER), Host()) << "owned through the button's window";
        popup->Show(true);
        Pump();
        EXPECT_TRUE(::IsWindowVisible(popup->GetHwnd()));
        popup->Show(false);
        EXPECT_FALSE(::IsWindowVisible(popup->GetHwnd()));
        // Cleared after the hiding above, so the one command expected can only come from Esc. The
        // popup is already hidden at that point and still reports the closing.
        m_commands.clear();
        ::SendMessageW(popup->GetHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        Pump();
        EXPECT_EQ(m_commands, std::vector<WPARAM> { 503 }) << "the side bar hears it closing";
    }
    // A number that is none of the kinds gives no popup, so a caller has to be ready for null.
    EXPECT_EQ(MakeSideBarPopup(3), nullptr);

    // The history and the make window read the edited photo's history: with one step their
    // make and save buttons are enabled, without a photo they are not.
    for (int kind : { ISideBarPopup::kHistory, ISideBarPopup::kQuickEditMaker }) {
        for (bool withPhoto : { true, false }) {
            // The last digit tells the two cases apart in a failure message: 1 with a photo and 0
            // without.
            SCOPED_TRACE(kind * 10 + withPhoto);
            m_window.history = withPhoto ? &history : nullptr;
            auto popup = MakeSideBarPopup(kind);
            ASSERT_TRUE(popup->Create(m_anchor, m_sideBar));
            popup->Show(true);
            EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(popup->GetHwnd(), 349)) != FALSE, withPhoto);
        }
    }
    // The history is a local variable of this test, while m_window belongs to the fixture and
    // outlives it, so the pointer is taken back before the history goes.
    m_window.history = nullptr;
}

} // namespace
} // namespace editor::panels::test
