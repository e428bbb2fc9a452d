/*
 * Checks the table that ties numeric command ids to a class name, an action and argument kinds,
 * and the handler that runs its rows on a viewer control. The table tests walk the rows or look up
 * single ids without a control. The handler tests build a control, call Init on it and then pass
 * ids to a handler directly or through ControlBaseBroadcast. A recording handler in the control's
 * command center shows which commands come by and in what order.
 */
#include "core/commands/CViewerCommandHandler.h"
#include "core/control/CViewerControl.h"
#include "common/controls/CommandArgs.h"
#include "common/controls/ICommandHandler.h"
#include "core/commands/ViewerCommandTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace viewer;

using namespace common;

namespace {

// Records every command the control's command center hands out.
class RecordingHandler : public ICommandHandler {
public:
    BOOL Handle(int id, const CommandArgs& args) override
    {
        ids.push_back(id);
        // The fallback of -99 keeps a missing argument apart from a real 0 or 1 in the record.
        words.push_back({ args.Get<int>(0, -99), args.Get<int>(1, -99) });
        return TRUE;
    }
    std::vector<int> ids;
    std::vector<std::pair<int, int>> words;
};

TEST(ViewerCommandTable, RowsRunFromOneToNinetyTwoWithoutEight)
{
    const auto table = ViewerCommandTable();
    // Ids 1 to 92 without 8 make 91 rows.
    ASSERT_EQ(table.size(), 91u);
    int expected = 1;
    std::set<std::string> classes;
    for (const auto& row : table) {
        // After row 7 the counter stands at 8 and moves on to 9 before the comparison, so the gap
        // is accepted only at this one place.
        if (expected == kNoCommand8)
            ++expected;
        EXPECT_EQ(row.id, expected) << row.className;
        ++expected;
        // insert reports false for a name already in the set, which catches two rows with the same
        // class.
        EXPECT_TRUE(classes.insert(row.className).second) << "twice: " << row.className;
        ASSERT_NE(row.run, nullptr);
        EXPECT_LE(row.argCount, 4u);
        // Class names carry one of the command prefixes.
        const std::string name = row.className;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_TRUE(name.rfind("CCmd", 0) == 0 || name.rfind("CAppCmd", 0) == 0 || name.rfind("CAppCommand", 0) == 0)
            << name;
    }
    // The increment after row 92 leaves 93; another value means the walk ended early or late.
    EXPECT_EQ(expected, 93);
    EXPECT_EQ(FindViewerCommand(8), nullptr);
}

TEST(ViewerCommandTable, RowsNameTheirClassActionAndArguments)
{
    struct Case {
        int id;
        const char* className;
        const char* action; // null: no action
        size_t argCount;
        // Compared only when argCount is not 0; in rows without arguments Word is just a filler.
        ArgKind first;
    };
    // Ids 73 and 74 share one action, as do 90 and 91, so only class names have to be unique, not
    // actions.
    const Case cases[] = {
        { 1, "CAppCmdLogin", "CViewerControl::Login", 0, ArgKind::Word },
        { 7, "CAppCmdSendDefaultMail", "CViewerControl::SendDefaultMail", 0, ArgKind::Word },
        { 9, "CAppCommandCreateWPaper", "CViewerControl::CreateWPaper", 0, ArgKind::Word },
        { 19, "CCmdListView", "CViewerControl::ListView", 0, ArgKind::Word },
        { 56, "CCmdSortExplorerList", "CViewerControl::SortExplorerList", 2, ArgKind::Word },
        { 59, "CCmdImageView", "CViewerControl::ImageView", 1, ArgKind::Text },
        { 61, "CCmdGoAddresPath", "CViewerControl::GoAddresPath", 1, ArgKind::Text },
        { 64, "CCmdPopupMenuSendMode", "CViewerControl::PopupMenuSendMode", 3, ArgKind::Window },
        { 68, "CCmdSetSelectImageViewLayer", "CViewerControl::SetSelectImageViewLayer", 1, ArgKind::Object },
        { 73, "CCmdStartSlideShowNow", "CViewerControl::StartSlideShowNow", 1, ArgKind::Word },
        { 74, "CCmdSetSlideShow", "CViewerControl::StartSlideShowNow", 1, ArgKind::Word },
        { 75, "CCmdSetZoom", "CViewerControl::SetZoom", 3, ArgKind::Word },
        { 80, "CCmdSetViewNavigation", nullptr, 1, ArgKind::Word },
        { 88, "CCmdSaveAsImage", "CViewerControl::SaveAsImage", 2, ArgKind::Word },
        { 90, "CCmdOpenEditor", "CViewerControl::OpenEditor", 2, ArgKind::Word },
        { 91, "CCmdOpenLayout", "CViewerControl::OpenEditor", 2, ArgKind::Word },
        { 92, "CCmdAddBasket", "CViewerControl::AddBasket", 1, ArgKind::Window },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ViewerCommandInfo* row = FindViewerCommand(c.id);
        // Stops the test here, because the checks below read through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->className, c.className);
        if (c.action) {
            EXPECT_STREQ(row->actionName, c.action);
        } else {
            EXPECT_EQ(row->actionName, nullptr);
        }
        EXPECT_EQ(row->argCount, c.argCount);
        if (c.argCount) {
            EXPECT_EQ(row->argKinds[0], c.first);
        }
    }
}

TEST(ViewerCommandHandler, UnknownIdsDoNothingAndAnswerZero)
{
    CViewerControl control;
    control.Init();
    // The gap at 8, the neighbours of both ends of the range, and a negative id.
    for (int id : { 8, 0, 93, -1 }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ControlBaseBroadcast(&control, id), TRUE); // the sender learns nothing
        CViewerCommandHandler handler(&control);
        EXPECT_EQ(handler.Handle(id, CommandArgs {}), FALSE);
    }
}

TEST(ViewerCommandHandler, KnownIdsRunOnceAndNeverReachTheStacks)
{
    CViewerControl control;
    control.Init();
    CViewerCommandHandler handler(&control);
    // Without a view or model every action ends at its first look-up.
    for (const auto& row : ViewerCommandTable()) {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(handler.Handle(row.id, CommandArgs {}), TRUE);
    }
    // Running a command must not leave an undo or redo entry, even after every row has run once.
    EXPECT_EQ(control.GetCommandCenter().UndoCount(), 0u);
    EXPECT_EQ(control.GetCommandCenter().RedoCount(), 0u);
}

TEST(ViewerCommandHandler, SaveAsRunsSaveAsImageWithSizeModeOneInsideTheSameCall)
{
    CViewerControl control;
    control.Init();
    RecordingHandler recorder;
    // The recorder sees the broadcast commands beside the control's own handling of them, so the
    // order of its records shows the nesting: the inner save comes first.
    control.GetCommandCenter().AddHandler(&recorder);
    ControlBaseBroadcast(&control, kAppSaveAs);
    // The inner command reaches every handler before the outer call goes on to the recorder.
    ASSERT_EQ(recorder.ids.size(), 2u);
    EXPECT_EQ(recorder.ids[0], kSaveAsImage);
    // Both words are filled in by the save-as action, as the broadcast itself carries no
    // arguments.
    EXPECT_EQ(recorder.words[0], std::make_pair(1, 1));
    EXPECT_EQ(recorder.ids[1], kAppSaveAs);
}

} // namespace
