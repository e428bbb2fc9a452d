/*
 * Exercises the editor's undo history from the canvas down to the image files behind it. A pushed
 * function changes the picture and adds a step, and a record of the resulting picture is added
 * beside it; undo, redo and rollback move both lists and show a record's image. As the opened
 * photo has a record too, there is one record more than there are steps. Most tests paint each
 * step in a colour of its own, so one pixel tells which record is showing. Others remove files or
 * hold back writes to check that failures leave canvas and lists as they were.
 */
#include "EditorCoreFixture.h"
#include "LogCapture.h"

#include "Action/EditActions.h"
#include "Effect/CBaseEffectFunction.h"
#include "Effect/CEffectItem.h"
#include "ObjectManager/CHistoryMemento.h"
#include "ObjectManager/CWorkspaceList.h"

#include "ltkrn.h"
#include "winutf.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <unistd.h>

namespace editor::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOriginal = 0xFF000000u;

// Fills the picture with one colour, so the colour tells which step the canvas shows.
class FillEffect : public CStateEffectFunction {
public:
    FillEffect(CWorkspace* workspace, uint32_t colour)
        : CStateEffectFunction(workspace, u"Fill Effect")
        , m_colour(colour)
    {
    }
    // Each run is counted, which lets a test tell a redo that applies the function again from one
    // that just shows the stored picture.
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress&) override
    {
        ++runs;
        for (int y = 0; y < image.height; ++y)
            std::fill_n(image.Row(y), image.width, m_colour);
        return LT_SUCCESS;
    }

    int runs { 0 };

private:
    uint32_t m_colour;
};

// The step number sits in the low bits under a full alpha, so step 0 would give the same colour as
// the opened photo. Tests therefore number their steps from 1.
uint32_t Colour(int step)
{
    return 0xFF000000u | uint32_t(step);
}

// Keeps the last state the canvas reported and adds up failed restores. The count starts at -1, a
// value no real history has, so a listener that was never called does not look like one told of an
// empty history.
class RestoreWatch : public IWorkspaceListener {
public:
    void OnHistoryRestoreFailed() override { ++failures; }
    void OnHistoryChanged(int c, bool u, bool r) override
    {
        count = c, canUndo = u, canRedo = r;
    }
    int failures { 0 };
    int count { -1 };
    bool canUndo { false };
    bool canRedo { false };
};

class HistoryTest : public EditorCoreTest {
protected:
    void SetUp() override
    {
        m_canvas = OpenCanvas(MakeFilled(4, 3, kOriginal));
        ASSERT_TRUE(m_canvas);
        m_canvas->AddListener(&m_watch);
    }
    // Goes the same way as a real edit. With record false it is a preview: the picture changes but
    // no step is added. The returned pointer lets tests compare the exact object with what the
    // history holds.
    ObjectManager::FunctionPtr Apply(int step, bool record = true)
    {
        const bool redraw = true;
        auto function = std::make_shared<FillEffect>(m_canvas.get(), Colour(step));
        m_canvas->PushHistory(function, &record, &redraw);
        return function;
    }
    // The colour of each record's image, in the record history's order.
    std::vector<uint32_t> RecordColours()
    {
        std::vector<uint32_t> colours;
        for (const HistoryPtr& record : History().GetRecordHistory().Snapshot()) {
            auto* memento = dynamic_cast<CHistoryMemento*>(record.get());
            std::unique_ptr<CSurface> image = memento ? memento->LoadImage() : nullptr;
            // A record that has no readable image becomes 0. That value has no alpha, so it cannot
            // be mistaken for a step colour or for the photo.
            colours.push_back(image ? *image->GetPixel(0, 0) : 0u);
        }
        return colours;
    }
    ObjectManager::CHistoryAllManager& History() { return *m_canvas->GetHistoryManager(); }
    // Checks both lists and the visible pixel together, since the two lists have to move in step.
    // For a history in order, records is one more than functionsDone: after three pushes it is 3
    // and 4.
    void ExpectState(int functionsDone, int functionsUndone, int records, int recordsUndone, uint32_t shown)
    {
        auto& f = History().GetFunctionHistory();
        auto& r = History().GetRecordHistory();
        EXPECT_EQ(f.GetPosition(), functionsDone);
        EXPECT_EQ(int(f.Snapshot().size()) - functionsDone, functionsUndone);
        EXPECT_EQ(r.GetUndoCount(), records);
        EXPECT_EQ(r.GetRedoCount(), recordsUndone);
        EXPECT_EQ(PixelOf(*m_canvas, 0, 0), shown);
    }

    std::unique_ptr<CWorkspace> m_canvas;
    RestoreWatch m_watch;
};

TEST_F(HistoryTest, ScenarioTable)
{
    // Each row starts from the state the previous one left, so rows cannot be moved or removed
    // alone. Rollback to 0 and revert show the same picture but differ in the lists: rollback
    // leaves three steps to redo, revert leaves none.
    enum Op { Push, Undo, Redo, Rollback, Revert, ManagerUndo };
    struct Step {
        const char* name;
        Op op;
        int arg;
        int functionsDone, functionsUndone, records, recordsUndone;
        uint32_t shown;
    } steps[] = {
        { "push 1", Push, 1, 1, 0, 2, 0, Colour(1) },
        { "push 2", Push, 2, 2, 0, 3, 0, Colour(2) },
        { "push 3", Push, 3, 3, 0, 4, 0, Colour(3) },
        { "undo", Undo, 0, 2, 1, 3, 1, Colour(2) },
        { "undo again", Undo, 0, 1, 2, 2, 2, Colour(1) },
        { "redo", Redo, 0, 2, 1, 3, 1, Colour(2) },
        { "rollback to the original", Rollback, 0, 0, 3, 1, 3, kOriginal },
        { "rollback to the end", Rollback, 3, 3, 0, 4, 0, Colour(3) },
        { "rollback out of range", Rollback, -1, 3, 0, 4, 0, Colour(3) },
        { "undo before a new push", Undo, 0, 2, 1, 3, 1, Colour(2) },
        { "a push empties both redo lists", Push, 4, 3, 0, 4, 0, Colour(4) },
        { "a preview is no step", Push, -5, 3, 0, 4, 0, Colour(5) },
        { "revert to the original", Revert, 0, 0, 0, 1, 0, kOriginal },
        { "undo with nothing to undo", ManagerUndo, 0, 0, 0, 1, 0, kOriginal },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const bool record = true, redraw = true;
        switch (s.op) {
        // The sign of the argument carries the kind of push: -5 paints colour 5 as a preview, and
        // the counts stay at 3 and 4.
        case Push: Apply(std::abs(s.arg), s.arg > 0); break;
        case Undo: {
            CHistoryUndoAction undo;
            m_canvas->RunAction(undo, &record, &redraw);
            break;
        }
        case Redo: {
            CHistoryRedoAction redo;
            m_canvas->RunAction(redo, &record, &redraw);
            break;
        }
        case Rollback: History().Rollback(s.arg); break;
        // Goes to the manager directly, since its result is what matters here: with no step left,
        // Undo returns false and the lists and the picture stay put.
        case ManagerUndo: EXPECT_FALSE(History().Undo(true)); break;
        case Revert: {
            COriginalRecoveryAction revert;
            m_canvas->RunAction(revert, &record, &redraw);
            break;
        }
        }
        ExpectState(s.functionsDone, s.functionsUndone, s.records, s.recordsUndone, s.shown);
    }
    EXPECT_EQ(m_watch.count, 0);
    EXPECT_FALSE(m_watch.canUndo);
    EXPECT_FALSE(m_watch.canRedo);
}

// Writes down every notification, naming records by their place in the record history.
class Recorder : public ObjectManager::IHistoryAllManagerListener {
public:
    // Holds the records themselves and not just their numbers, so they stay alive as long as the
    // recorder does. A record pushed after the list was taken would be written down as unknown.
    explicit Recorder(std::vector<HistoryPtr> records)
        : m_records(std::move(records))
    {
    }
    bool OnHistoryChanged(const HistoryPtr& record) override
    {
        // Records are matched by identity, so two with equal pictures still get different numbers.
        // A null record has its own word, because a refused rollback tells listeners about a null
        // record.
        const auto at = std::find(m_records.begin(), m_records.end(), record);
        events.push_back(!record ? "record none"
                : at == m_records.end() ? "record unknown"
                                        : "record " + std::to_string(at - m_records.begin()));
        return true;
    }
    void OnHistoryStateChanged(int count, bool canUndo, bool canRedo) override
    {
        events.push_back("state " + std::to_string(count) + " " + std::to_string(canUndo) + " " + std::to_string(canRedo));
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;

private:
    std::vector<HistoryPtr> m_records;
};

TEST_F(HistoryTest, ListenersAreToldTheCurrentRecordAndTheState)
{
    Recorder recorder({});
    History().AddListener(&recorder);
    Apply(1);
    // A push reports the state alone: one step, undo possible, redo not. No record is named, which
    // is why the recorder can start with an empty list.
    EXPECT_EQ(recorder.Take(), std::vector<std::string> { "state 1 1 0" });
    Apply(2);
    Apply(3);
    // Records are named by their place from here on.
    History().RemoveListener(&recorder);
    // Taken after three steps, the list holds the photo at 0 and the steps' pictures at 1 to 3.
    // The first recorder is removed before this one is added, so each event is written down once.
    Recorder named(History().GetRecordHistory().Snapshot());
    History().AddListener(&named);
    using Events = std::vector<std::string>;
    // The rows build on each other. Undo and redo that succeed tell the record and then the state,
    // a rollback tells the record only, and a redo with nothing to do tells the state only. The
    // count in the state stays at 3 because undone steps are counted too.
    struct Case {
        const char* name;
        std::function<void()> run;
        Events events;
        uint32_t shown;
    } cases[] = {
        { "undo", [&] { EXPECT_TRUE(History().Undo(true)); }, { "record 2", "state 3 1 1" }, Colour(2) },
        { "undo again", [&] { EXPECT_TRUE(History().Undo(true)); }, { "record 1", "state 3 1 1" }, Colour(1) },
        { "redo", [&] { EXPECT_TRUE(History().Redo(false)); }, { "record 2", "state 3 1 1" }, Colour(2) },
        { "rollback to the photo", [&] { EXPECT_NE(History().Rollback(0), nullptr); }, { "record 0" }, kOriginal },
        { "rollback to the end", [&] { EXPECT_NE(History().Rollback(3), nullptr); }, { "record 3" }, Colour(3) },
        { "rollback below the range", [&] { EXPECT_EQ(History().Rollback(-1), nullptr); }, { "record none" },
            Colour(3) },
        { "undo before a rollback past the end", [&] { EXPECT_TRUE(History().Undo(true)); },
            { "record 2", "state 3 1 1" }, Colour(2) },
        // Past the last record nothing moves, although a redo entry waits.
        { "rollback past the last record", [&] { EXPECT_EQ(History().Rollback(4), nullptr); }, { "record none" },
            Colour(2) },
        { "redo", [&] { EXPECT_TRUE(History().Redo(false)); }, { "record 3", "state 3 1 0" }, Colour(3) },
        { "redo with nothing to redo", [&] { EXPECT_FALSE(History().Redo(true)); }, { "state 3 1 0" }, Colour(3) },
    };
    // The capture has to begin before the cases run, since the messages checked afterwards come
    // from the rollbacks to -1 and 4. Both lists log each of these, so there are four messages to
    // find.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_EQ(named.Take(), c.events);
        EXPECT_EQ(PixelOf(*m_canvas, 0, 0), c.shown);
    }
    // Each history logs an index out of its range.
    EXPECT_TRUE(log.Has(u"인덱스가 효과 히스토리 목록 보다 작거나 큽니다. 혹은 효과 히스토리 목록이 없습니다. index : -1"));
    EXPECT_TRUE(log.Has(u"인덱스가 히스토리 목록 보다 작거나 큽니다. index : -1"));
    EXPECT_TRUE(log.Has(u"인덱스가 히스토리 목록 보다 작거나 큽니다. index : 4"));
    EXPECT_TRUE(log.Has(u"인덱스가 효과 히스토리 목록 보다 작거나 큽니다. 혹은 효과 히스토리 목록이 없습니다. index : 4"));
    ExpectState(3, 0, 4, 0, Colour(3));

    // A listener added twice hears everything twice; removing it takes both entries.
    History().AddListener(&named);
    History().Undo(true);
    // One notification goes to both entries before the next one starts, so the two record events
    // come first and the two state events after them.
    EXPECT_EQ(named.Take(), (Events { "record 2", "record 2", "state 3 1 1", "state 3 1 1" }));
    History().RemoveListener(&named);
    History().Undo(true);
    EXPECT_TRUE(named.Take().empty());
}

TEST_F(HistoryTest, UndoAfterOnlyPreviewsMovesNothing)
{
    Recorder recorder({});
    History().AddListener(&recorder);
    auto preview = Apply(1, false);
    EXPECT_EQ(recorder.Take(), std::vector<std::string> { "state 0 0 0" });
    // A preview is remembered as the last added function although it is in no list. The undo that
    // finds nothing leaves it there, unlike an undo that moves, which forgets it.
    EXPECT_EQ(History().GetFunctionHistory().GetCurrent(), preview);
    EXPECT_FALSE(History().Undo(true));
    EXPECT_EQ(recorder.Take(), std::vector<std::string> { "state 0 0 0" });
    EXPECT_EQ(History().GetFunctionHistory().GetCurrent(), preview);
    // A rollback with no step at all tells the state only.
    EXPECT_EQ(History().Rollback(0), nullptr);
    EXPECT_EQ(recorder.Take(), std::vector<std::string> { "state 0 0 0" });
    EXPECT_EQ(PixelOf(*m_canvas, 0, 0), Colour(1));
}

TEST_F(HistoryTest, ListsKeepTheAppliedOrderAndTheLastAddedFunction)
{
    auto& functions = History().GetFunctionHistory();
    auto& records = History().GetRecordHistory();
    const ObjectManager::FunctionPtr f1 = Apply(1), f2 = Apply(2), f3 = Apply(3);
    EXPECT_EQ(functions.GetCurrent(), f3);
    History().Undo(true);
    EXPECT_EQ(functions.GetCurrent(), nullptr); // undo forgets it
    History().Undo(true);
    using Functions = std::vector<ObjectManager::FunctionPtr>;
    // The snapshot lists steps in the order they were applied, undone ones included, so its order
    // does not depend on the position. After two undos the position is 1: f1 is the next to undo
    // and f2 the next to redo.
    EXPECT_EQ(functions.Snapshot(), (Functions { f1, f2, f3 }));
    EXPECT_EQ(History().GetFunctionSnapshot(), (Functions { f1, f2, f3 }));
    EXPECT_EQ(RecordColours(), (std::vector<uint32_t> { kOriginal, Colour(1), Colour(2), Colour(3) }));
    EXPECT_EQ(functions.GetNewestUndo(), f1);
    EXPECT_EQ(functions.GetNewestRedo(), f2);
    EXPECT_EQ(records.GetCurrent(), records.Snapshot()[1]);
    // The photo's record counts as well, so the record position is 2 where the function position
    // is 1, and the current record is the one at index 1.
    EXPECT_EQ(records.GetPosition(), 2);

    // A preview becomes the last added function and keeps both redo lists.
    const ObjectManager::FunctionPtr preview = Apply(9, false);
    EXPECT_EQ(functions.GetCurrent(), preview);
    ExpectState(1, 2, 2, 2, Colour(9));
    // Forgetting the last added function does not take a step away: the three steps are still in
    // the list.
    functions.ClearCurrent();
    EXPECT_EQ(functions.GetCurrent(), nullptr);
    EXPECT_EQ(functions.GetCount(), 3);

    // A rollback that moves forgets the last added function; one that stays keeps it.
    functions.SetCurrent(preview);
    History().Rollback(1);
    EXPECT_EQ(functions.GetCurrent(), preview);
    History().Rollback(2);
    EXPECT_EQ(functions.GetCurrent(), nullptr);
    // Redo forgets it too; redo with apply runs the function again, without apply it does not.
    auto* third = static_cast<FillEffect*>(f3.get());
    const int runs = third->runs;
    functions.SetCurrent(preview);
    EXPECT_TRUE(History().Redo(false));
    EXPECT_EQ(functions.GetCurrent(), nullptr);
    EXPECT_EQ(third->runs, runs);
    // Goes back once more so that the same step can be redone, this time with apply set. The undo
    // at the end of this block returns to position 2, on which the counts further down rely.
    History().Undo(false);
    EXPECT_TRUE(History().Redo(true));
    EXPECT_EQ(third->runs, runs + 1);
    EXPECT_EQ(functions.GetCount(), 3);
    History().Undo(true);

    // An empty record is no record.
    History().AddHistory(nullptr);
    // Three records are to be expected here: the photo and steps 1 and 2. The null that was added
    // did not become a fourth.
    EXPECT_EQ(records.GetUndoCount(), 3);

    // Clearing keeps the positions; a reset starts them again.
    History().ClearAll();
    EXPECT_EQ(functions.GetCount(), 0);
    EXPECT_EQ(records.GetUndoCount() + records.GetRedoCount(), 0);
    // After the clear the lists are empty while the positions still say 2 and 3. Code that uses a
    // position as an index must not assume that the list reaches that far.
    EXPECT_EQ(History().GetPosition(), 2);
    EXPECT_EQ(records.GetPosition(), 3);
    EXPECT_EQ(records.GetCurrent(), nullptr);
    History().Reset();
    EXPECT_EQ(History().GetPosition(), 0);
    EXPECT_EQ(records.GetPosition(), 0);
}

TEST_F(HistoryTest, RevertKeepsTheFirstRecordAndNoFunction)
{
    Apply(1);
    Apply(2);
    Apply(3);
    History().Undo(true);
    auto& records = History().GetRecordHistory();
    const HistoryPtr first = records.GetFirst();
    Recorder recorder({});
    History().AddListener(&recorder);
    History().RevertToOriginal();
    // The revert tells listeners nothing, so whoever calls it directly has to pass on the new
    // state.
    EXPECT_TRUE(recorder.events.empty());
    History().RemoveListener(&recorder);
    EXPECT_EQ(records.GetUndoCount(), 1);
    EXPECT_EQ(records.GetRedoCount(), 0);
    EXPECT_EQ(records.GetPosition(), 1);
    EXPECT_EQ(records.GetCurrent(), first);
    EXPECT_EQ(History().GetCount(), 0);
    EXPECT_EQ(History().GetPosition(), 0);
    // The manager only moves the lists: the action puts the picture back.
    EXPECT_EQ(PixelOf(*m_canvas, 0, 0), Colour(2));
    // Calling it again on a list that is already down to its first record changes nothing and
    // returns that record. An empty list has no first record, hence the null below.
    EXPECT_EQ(records.RevertToFirst(), first);
    records.Clear();
    EXPECT_EQ(records.RevertToFirst(), nullptr);
    EXPECT_EQ(records.GetUndoCount(), 0);
}

TEST_F(HistoryTest, AnotherPhotoInTheCanvasStartsAFreshHistory)
{
    Apply(1);
    Apply(2);
    // The photo that comes in is recorded as the new original, which is why one record remains
    // while the step count and position go back to 0. The next step then counts from 1 again.
    ASSERT_TRUE(m_canvas->OpenImage(u"/photos/b.jpg", MakeFilled(2, 2, Colour(7))));
    EXPECT_EQ(History().GetPosition(), 0);
    EXPECT_EQ(History().GetCount(), 0);
    EXPECT_EQ(History().GetRecordHistory().GetUndoCount(), 1);
    EXPECT_EQ(History().GetRecordHistory().GetPosition(), 1);
    Apply(3);
    EXPECT_EQ(History().GetPosition(), 1);
    EXPECT_EQ(History().GetAppliedCount(), 1);
}

TEST_F(HistoryTest, AnUnreadableRecordStopsRedoAndRollbackToo)
{
    Apply(1);
    Apply(2);
    Apply(3);
    History().Undo(true);
    History().Undo(true);
    // After two undos the canvas shows record 1, so record 2 is the picture that the redo needs.
    // Its file is deleted while the record stays in the list.
    auto* second = dynamic_cast<CHistoryMemento*>(History().GetRecordHistory().Snapshot()[2].get());
    ASSERT_TRUE(second);
    ASSERT_TRUE(fs::remove(fs::path(win32::ToUtf8(second->GetPath()))));
    EXPECT_FALSE(History().Redo(false));
    EXPECT_EQ(m_watch.failures, 1);
    // The failed redo must leave both positions where they were. If the lists moved before the
    // image was read, they would say step 2 while the canvas still showed step 1.
    ExpectState(1, 2, 2, 2, Colour(1));
    EXPECT_EQ(History().Rollback(2), nullptr);
    EXPECT_EQ(m_watch.failures, 2);
    ExpectState(1, 2, 2, 2, Colour(1));
    // Another record still comes back.
    EXPECT_NE(History().Rollback(3), nullptr);
    ExpectState(3, 0, 4, 0, Colour(3));
}
TEST_F(HistoryTest, TheBoundDropsOldStepsButNeverTheOriginal)
{
    const int depth = History().GetDepth();
    ASSERT_EQ(depth, 300);
    EXPECT_EQ(History().GetFunctionHistory().GetCapacity(), depth);
    // One push more than the bound, 301 in all, so exactly one step has to go.
    for (int i = 1; i <= depth + 1; ++i)
        Apply(i);
    auto& records = History().GetRecordHistory();
    EXPECT_EQ(History().GetFunctionHistory().GetCount(), depth);
    // There are still 301 records: the photo and the pictures of steps 2 to 301. The record
    // dropped is the second oldest, because rollback to 0 has to find the photo however many steps
    // were made.
    EXPECT_EQ(records.GetUndoCount(), depth + 1);
    auto* first = dynamic_cast<CHistoryMemento*>(records.GetFirst().get());
    ASSERT_TRUE(first);
    std::unique_ptr<CSurface> original = first->LoadImage();
    ASSERT_TRUE(original);
    EXPECT_EQ(*original->GetPixel(0, 0), kOriginal);
    // Step 1 was dropped: the oldest step left is step 2.
    auto* second = dynamic_cast<CHistoryMemento*>(records.Snapshot()[1].get());
    ASSERT_TRUE(second);
    EXPECT_EQ(*second->LoadImage()->GetPixel(0, 0), Colour(2));
    // The position goes on counting past the dropped step; the list's own count does not.
    EXPECT_EQ(History().GetPosition(), depth + 1);
    // Position and applied count drift apart by the number of dropped steps: 301 against 300 here,
    // and 300 against 299 after one undo. Code that indexes the list has to use the right one of
    // the two.
    EXPECT_EQ(History().GetAppliedCount(), depth);
    History().Undo(true);
    EXPECT_EQ(History().GetPosition(), depth);
    EXPECT_EQ(History().GetAppliedCount(), depth - 1);
    EXPECT_EQ(PixelOf(*m_canvas, 0, 0), Colour(depth));
    History().Rollback(0);
    EXPECT_EQ(PixelOf(*m_canvas, 0, 0), kOriginal);
}

TEST_F(HistoryTest, AnUnreadableRecordLeavesCanvasAndHistoryAsTheyWere)
{
    Apply(1);
    Apply(2);
    // Undoing step 2 shows the picture left by step 1, which is record 1, so that is the file to
    // take away.
    auto* afterFirst = dynamic_cast<CHistoryMemento*>(History().GetRecordHistory().Snapshot()[1].get());
    ASSERT_TRUE(afterFirst);
    ASSERT_TRUE(fs::remove(fs::path(win32::ToUtf8(afterFirst->GetPath()))));
    const bool record = true, redraw = true;
    CHistoryUndoAction undo;
    m_canvas->RunAction(undo, &record, &redraw);
    EXPECT_EQ(m_watch.failures, 1);
    ExpectState(2, 0, 3, 0, Colour(2));
    ASSERT_NE(m_canvas->GetFirstLayerSurface(), nullptr);
    EXPECT_EQ(m_canvas->GetFirstLayerSurface()->GetWidth(), 4);

    // A reset whose record is gone changes nothing either.
    Apply(7, false);
    auto* newest = dynamic_cast<CHistoryMemento*>(History().GetRecordHistory().GetNewest().get());
    ASSERT_TRUE(fs::remove(fs::path(win32::ToUtf8(newest->GetPath()))));
    CEffectResetAction reset;
    m_canvas->RunAction(reset, &record, &redraw);
    EXPECT_EQ(PixelOf(*m_canvas, 0, 0), Colour(7));
    EXPECT_EQ(m_watch.failures, 2);
}

TEST_F(HistoryTest, RecordFilesAreNumberedInAPrivateFolderAndRemovedWithTheirRecord)
{
    Apply(1);
    auto records = History().GetRecordHistory().Snapshot();
    ASSERT_EQ(records.size(), 2u);
    auto* a = dynamic_cast<CHistoryMemento*>(records[0].get());
    auto* b = dynamic_cast<CHistoryMemento*>(records[1].get());
    const fs::path pa = win32::ToUtf8(a->GetPath()), pb = win32::ToUtf8(b->GetPath());
    EXPECT_NE(pa, pb);
    EXPECT_EQ(pa.parent_path(), pb.parent_path());
    EXPECT_EQ(pa.parent_path().parent_path(), m_env.dataHome() / "Velora" / "Glimmora" / "HistoryImageFile");
    // The file names are plain numbers that go up by one for each record. The folder above them is
    // readable and writable by its owner alone.
    EXPECT_EQ(std::stoull(pb.filename().string()), std::stoull(pa.filename().string()) + 1);
    EXPECT_EQ(fs::status(pa.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(b->GetName(), pb.filename().string());
    // The snapshot shares ownership of the records, and a file goes away with its record. Without
    // this line the dropped record would live on here and its file would still exist. The paths
    // were copied before, so a and b are not needed any more.
    records.clear();
    const bool record = true, redraw = true;
    CHistoryUndoAction undo;
    m_canvas->RunAction(undo, &record, &redraw);
    // The undo alone keeps the undone record for a redo. It is the next push that drops it, and
    // its file with it, while the photo's file stays.
    Apply(2); // drops the undone step and its record
    EXPECT_FALSE(fs::exists(pb));
    EXPECT_TRUE(fs::exists(pa));
}

// A history file writer that holds writes off the test's thread until they are let go, or fails
// them; writes on the test's thread go straight to the file.
struct HeldWriter {
    static inline std::thread::id caller;
    static inline std::shared_future<void> gate;
    static inline std::atomic<bool> fail { false };
    static inline std::atomic<int> onCaller { 0 };
    static inline std::atomic<int> elsewhere { 0 };
    // The writer is installed as a plain function, so its state has to be static. Calls are told
    // apart by thread: one on the thread that built the holder is counted and written at once, any
    // other is counted and then waits at the gate.
    static bool Write(const std::string& path, const CSurface& image)
    {
        if (std::this_thread::get_id() == caller) {
            ++onCaller;
            return CHistoryImageFile::WriteBmp(path, image);
        }
        ++elsewhere;
        // A safety net only: the test lets the write go.
        if (gate.valid())
            gate.wait_for(std::chrono::minutes(2));
        // A failing write returns false and leaves no file. The flag is read after the wait, and
        // it does not concern writes on the test's own thread, which have returned above.
        return !fail && CHistoryImageFile::WriteBmp(path, image);
    }
    // Has to be built on the test's thread, because that thread becomes the caller, and before the
    // photo is opened, or the first write would miss it. The state is set before the writer is
    // installed, so no write can meet old values.
    HeldWriter(std::shared_future<void> held, bool failing)
    {
        caller = std::this_thread::get_id();
        gate = std::move(held);
        fail = failing;
        onCaller = 0;
        elsewhere = 0;
        CHistoryImageFile::SetBmpWriter(&Write);
    }
    ~HeldWriter() { CHistoryImageFile::SetBmpWriter(nullptr); }
};

// The history owns the record, so the pointer is good only while the canvas lives and still has
// its first record. It is null when that record is of another kind.
CHistoryMemento* FirstRecord(CWorkspace& canvas)
{
    return dynamic_cast<CHistoryMemento*>(canvas.GetHistoryManager()->GetRecordHistory().GetFirst().get());
}

// The opened photo's record is written off the opening thread from a copy: the photo opens and
// a step runs while the file is not yet written, and going back finds the opened picture.
TEST_F(EditorCoreTest, TheOpenedPhotosRecordIsWrittenOffTheOpeningThread)
{
    std::promise<void> letGo;
    HeldWriter writer(letGo.get_future().share(), false);
    std::unique_ptr<CWorkspace> canvas = OpenCanvas(MakeFilled(4, 3, kOriginal));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(HeldWriter::onCaller, 0) << "the opening thread wrote the record";
    CHistoryMemento* first = FirstRecord(*canvas);
    ASSERT_TRUE(first);
    const bool record = true, redraw = true;
    canvas->PushHistory(std::make_shared<FillEffect>(canvas.get(), Colour(1)), &record, &redraw);
    EXPECT_EQ(HeldWriter::onCaller, 1) << "a step's record is written where it runs";
    ASSERT_EQ(PixelOf(*canvas, 0, 0), Colour(1));
    // The gate is still closed, so there is no finished file to read. The picture can only come
    // from the memory the record keeps until then.
    canvas->GetHistoryManager()->Rollback(0);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), kOriginal) << "the picture was kept until the file is whole";

    letGo.set_value();
    // Asking for the path waits until the background write is over, so it has to come after the
    // gate is opened. It is copied here because the record is gone once the canvas is reset.
    const fs::path file = win32::ToUtf8(first->GetPath());
    EXPECT_EQ(HeldWriter::elsewhere, 1);
    std::unique_ptr<CSurface> written = CHistoryImageFile::ReadBmp(file.string());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->GetWidth(), 4);
    EXPECT_EQ(written->GetHeight(), 3);
    EXPECT_EQ(*written->GetPixel(3, 2), kOriginal);
    // The canvas already shows record 0, so it first moves to step 1. The way back then has to
    // load the picture again, this time from the file.
    canvas->GetHistoryManager()->Rollback(1);
    canvas->GetHistoryManager()->Rollback(0);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), kOriginal) << "read back from the file";
    canvas.reset();
    EXPECT_FALSE(fs::exists(file)) << "removed with its record";
}

// Opening copies nothing: record 0 holds the opened photo's very pixels. An edit replaces the
// layer without touching them, and going back restores every pixel, from memory while the
// file is held and from the file once it is whole.
TEST_F(EditorCoreTest, TheOpenedPhotosRecordSharesItsPixelsUntilAnEditReplacesThem)
{
    std::promise<void> letGo;
    HeldWriter writer(letGo.get_future().share(), false);
    std::unique_ptr<CSurface> photo = MakeGradient(7, 5);
    // The copy is made before the photo is handed over, since afterwards the canvas owns it. It
    // gives the later checks something to compare with that does not share memory with the record.
    const std::unique_ptr<CSurface> expected = photo->Clone();
    // Used as an address only, to see whether the layer holds the same block of memory; equal
    // colours could not tell a shared picture from a copy.
    const uint8_t* opened = photo->GetBits();
    std::unique_ptr<CWorkspace> canvas = OpenCanvas(std::move(photo));
    ASSERT_TRUE(canvas);
    CHistoryMemento* first = FirstRecord(*canvas);
    ASSERT_TRUE(first);
    const CSurface* shown = canvas->GetFirstLayerSurface();
    EXPECT_EQ(shown->GetBits(), opened) << "the layer took the decoded pixels";
    EXPECT_TRUE(first->KeepsPixelsOf(*shown)) << "record 0 made a copy";

    const bool record = true, redraw = true;
    canvas->PushHistory(std::make_shared<FillEffect>(canvas.get(), Colour(1)), &record, &redraw);
    ASSERT_EQ(PixelOf(*canvas, 6, 4), Colour(1));
    EXPECT_NE(canvas->GetFirstLayerSurface()->GetBits(), opened);
    std::unique_ptr<CSurface> kept = first->LoadImage();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(SamePixels(*kept, *expected)) << "the edit changed the shared pixels";
    canvas->GetHistoryManager()->Rollback(0);
    EXPECT_TRUE(SamePixels(*canvas->GetFirstLayerSurface(), *expected));

    letGo.set_value();
    first->GetPath(); // waits for the file
    // Once the file is whole the record gives up its share of the pixels, so the loads that follow
    // have to come from disk.
    EXPECT_FALSE(first->KeepsPixelsOf(*canvas->GetFirstLayerSurface())) << "memory let go once written";
    canvas->GetHistoryManager()->Rollback(1);
    canvas->GetHistoryManager()->Rollback(0);
    EXPECT_TRUE(SamePixels(*canvas->GetFirstLayerSurface(), *expected)) << "read back from the file";
    // The canvas is at record 0 here, so this step replaces the one that could be redone, and the
    // undo has to fetch record 0 from the file once more.
    canvas->PushHistory(std::make_shared<FillEffect>(canvas.get(), Colour(2)), &record, &redraw);
    CHistoryUndoAction undo;
    canvas->RunAction(undo, &record, &redraw);
    EXPECT_TRUE(SamePixels(*canvas->GetFirstLayerSurface(), *expected)) << "undo after a new step";
}

// When the opened photo's record cannot be written, the record keeps its picture for good.
TEST_F(EditorCoreTest, AnOpenedPhotosRecordThatCannotBeWrittenIsKept)
{
    // An empty future means there is no gate, so the background write fails at once. The step
    // pushed later is still recorded, because its write runs on the test's own thread.
    HeldWriter writer({}, true);
    std::unique_ptr<CWorkspace> canvas = OpenCanvas(MakeFilled(2, 2, kOriginal));
    ASSERT_TRUE(canvas);
    CHistoryMemento* first = FirstRecord(*canvas);
    ASSERT_TRUE(first);
    EXPECT_FALSE(fs::exists(fs::path(win32::ToUtf8(first->GetPath()))));
    // One attempt is made and not repeated; from then on the record relies on its picture in
    // memory.
    EXPECT_EQ(HeldWriter::elsewhere, 1);
    const bool record = true, redraw = true;
    canvas->PushHistory(std::make_shared<FillEffect>(canvas.get(), Colour(2)), &record, &redraw);
    // Two rounds show that loading the kept picture does not use it up, as it would if the record
    // gave its picture away the first time.
    for (int round = 0; round < 2; ++round) {
        canvas->GetHistoryManager()->Rollback(1);
        ASSERT_EQ(PixelOf(*canvas, 0, 0), Colour(2));
        canvas->GetHistoryManager()->Rollback(0);
        EXPECT_EQ(PixelOf(*canvas, 0, 0), kOriginal) << round;
    }
    // A later write of the same record goes to a file and replaces the kept picture.
    ASSERT_TRUE(first->SetImage(*MakeFilled(1, 1, Colour(5))));
    std::unique_ptr<CSurface> image = first->LoadImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(*image->GetPixel(0, 0), Colour(5));
    EXPECT_TRUE(fs::exists(fs::path(win32::ToUtf8(first->GetPath()))));
}

// A record written in the background again gives up the file it had.
TEST_F(EditorCoreTest, AnImageWrittenInTheBackgroundReplacesTheRecordsFile)
{
    CHistoryMemento memento;
    ASSERT_TRUE(memento.SetImage(*MakeFilled(2, 2, Colour(1))));
    const fs::path before = win32::ToUtf8(memento.GetPath());
    ASSERT_TRUE(memento.SetImageInBackground(MakeFilled(3, 1, Colour(2))));
    const fs::path after = win32::ToUtf8(memento.GetPath());
    EXPECT_NE(after, before);
    // The record owns one file at a time: the new picture went to a new number, and the old file
    // is removed by the time the path can be read.
    EXPECT_FALSE(fs::exists(before));
    std::unique_ptr<CSurface> written = CHistoryImageFile::ReadBmp(after.string());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written->GetPixel(2, 0), Colour(2));
    // A null or empty picture is refused before anything is given up, so the record still has its
    // earlier file afterwards.
    EXPECT_FALSE(memento.SetImageInBackground(nullptr));
    EXPECT_FALSE(memento.SetImageInBackground(std::make_unique<CSurface>())) << "an empty picture";
    EXPECT_EQ(win32::ToUtf8(memento.GetPath()), after.string()) << "a refused write keeps the file";
}

TEST_F(EditorCoreTest, NothingIsWrittenWithoutADataFolder)
{
    setenv("LOCALAPPDATA", "", 1);
    // Comes after the variable is changed, so that a folder settled on earlier is not used again.
    glimmora::detail::ResetUserDataFolderForTests();
    CWorkspace canvas;
    // The opening itself fails, because a canvas without a record of its photo would have nothing
    // to go back to.
    EXPECT_FALSE(canvas.OpenImage(u"/photos/a.jpg", MakeFilled(2, 2, kOriginal)));
    CHistoryMemento memento;
    EXPECT_FALSE(memento.SetImage(*MakeFilled(2, 2, kOriginal)));
    EXPECT_TRUE(memento.GetPath().empty());
    unsetenv("LOCALAPPDATA");
    EXPECT_FALSE(fs::exists(m_env.dataHome() / "Velora"));
}

TEST_F(HistoryTest, AStepWhoseImageCannotBeWrittenIsNoStep)
{
    // The history folder turns into a file: no record can be written from now on.
    const fs::path folder = m_env.dataHome() / "Velora" / "Glimmora" / "HistoryImageFile";
    fs::remove_all(folder);
    // A file of the same name now stands where the folder was, so no record file can be created
    // below it. The photo's record is already in the list and the canvas has its own pixels, so
    // one record and the photo's colour are still to be expected.
    glimmora::test::WriteFile(folder, "not a folder");
    Apply(1);
    // The step is refused as a whole: it is not listed, and the canvas does not keep its colour
    // either.
    ExpectState(0, 0, 1, 0, kOriginal);
    EXPECT_FALSE(History().CanUndo());
}

TEST_F(HistoryTest, UndoPutsBackTheStatesTheFunctionCaptured)
{
    auto* first = dynamic_cast<CHistoryMemento*>(History().GetRecordHistory().GetFirst().get());
    ASSERT_TRUE(first);
    Apply(1); // captures record 0 with no property
    // Changes the record after the step has captured its state. The undo puts the captured state
    // back, so the property added here has to be gone afterwards.
    first->AddProperty(std::make_shared<CEffectItem>());
    const bool record = true, redraw = true;
    CHistoryUndoAction undo;
    m_canvas->RunAction(undo, &record, &redraw);
    EXPECT_TRUE(first->GetProperties().empty());
    EXPECT_FALSE(CHistoryImageFile::WriteBmp((m_env.tempDir() / "empty.bmp").string(), CSurface()));
}

TEST(HistoryStateTest, SnapshotsCarryImageAndPropertiesButNotTheName)
{
    CBitmapHistory plain;
    EXPECT_FALSE(plain.IsValid());
    IHistoryState fresh;
    EXPECT_EQ(fresh.m_name, "IHistoryState");

    CHistoryMemento memento;
    EXPECT_TRUE(memento.IsValid());
    EXPECT_EQ(memento.GetName(), "");
    auto property = std::make_shared<CEffectItem>();
    memento.AddProperty(property);
    memento.SetName("before");
    // The snapshot holds the name and the single property of this moment. The changes below are
    // made to the record, not to the snapshot, so restoring can be seen to bring back one and not
    // the other.
    auto state = memento.CreateState();
    EXPECT_EQ(state->m_name, "before");
    memento.SetName("after");
    memento.AddProperty(std::make_shared<CEffectItem>());
    memento.RestoreState(state);
    EXPECT_EQ(memento.GetName(), "after");
    ASSERT_EQ(memento.GetProperties().size(), 1u);
    // The same object comes back: a snapshot shares the items with the record and does not copy
    // them. A change inside an item therefore shows in both.
    EXPECT_EQ(memento.GetProperties()[0], property);
    // A snapshot of another kind is left alone, both ways.
    memento.AddProperty(property);
    memento.RestoreState(std::make_shared<IHistoryState>());
    EXPECT_EQ(memento.GetProperties().size(), 2u);
    auto foreign = std::make_shared<IHistoryState>();
    foreign->m_name = "foreign";
    memento.SaveState(foreign);
    EXPECT_EQ(foreign->m_name, "foreign");
    // The record's own override copies image and properties, never the name.
    memento.SaveState(state);
    EXPECT_EQ(state->m_name, "before");
    EXPECT_EQ(std::static_pointer_cast<CHistoryMementoState>(state)->m_properties.size(), 2u);

    // A plain record's snapshot carries the name, and gives it back.
    plain.SetName("first");
    auto named = plain.CreateState();
    EXPECT_EQ(named->m_name, "first");
    EXPECT_EQ(std::dynamic_pointer_cast<CHistoryMementoState>(named), nullptr);
    plain.SetName("second");
    plain.RestoreState(named);
    EXPECT_EQ(plain.GetName(), "first");
}

TEST_F(EditorCoreTest, SnapshotsCarryTheImageHandle)
{
    CHistoryMemento memento;
    ASSERT_TRUE(memento.SetImage(*MakeFilled(2, 2, kOriginal)));
    const uint64_t handle = memento.GetImageHandle();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(memento.GetName(), std::to_string(handle));
    auto state = std::dynamic_pointer_cast<CHistoryMementoState>(memento.CreateState());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->m_image, handle);
    EXPECT_EQ(state->m_name, memento.GetName());
    // A second image gives a new handle and file; the snapshot brings the first handle back.
    const fs::path first = win32::ToUtf8(memento.GetPath());
    ASSERT_TRUE(memento.SetImage(*MakeFilled(3, 1, Colour(2))));
    EXPECT_NE(memento.GetImageHandle(), handle);
    // Setting a second image removes the first one's file at once, although a snapshot still names
    // its handle.
    EXPECT_FALSE(fs::exists(first));
    memento.RestoreState(state);
    EXPECT_EQ(memento.GetImageHandle(), handle);
    // The restore put back the number only. The picture that loads is still the second one, 3
    // pixels wide, so a handle must not be taken as proof of which image the record will give.
    std::unique_ptr<CSurface> image = memento.LoadImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 3);
}

TEST_F(EditorCoreTest, HistoryImagesRoundTripAndDamagedFilesAreRefused)
{
    // Every alpha and colour survives; a view with a stride of its parent is written row by row.
    auto image = MakeGradient(5, 4);
    *image->GetPixel(1, 1) = 0x00000000u;
    *image->GetPixel(2, 1) = 0x80FF8040u;
    const std::string whole = (tempDir() / "whole.bmp").string();
    ASSERT_TRUE(CHistoryImageFile::WriteBmp(whole, *image));
    std::unique_ptr<CSurface> back = CHistoryImageFile::ReadBmp(whole);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePixels(*back, *image));
    std::unique_ptr<CSurface> view = image->SubView({ 1, 1, 4, 3 });
    ASSERT_TRUE(view);
    // The view has to keep its parent's longer rows, or the test would prove nothing: a writer
    // that copied the pixels as one block would then give the right file too.
    ASSERT_NE(view->GetStride(), view->GetWidth() * 4);
    const std::string part = (tempDir() / "part.bmp").string();
    ASSERT_TRUE(CHistoryImageFile::WriteBmp(part, *view));
    back = CHistoryImageFile::ReadBmp(part);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePixels(*back, *view));

    // A file with rows bottom-up (a positive height) is read the right way round.
    const std::string bytes = glimmora::test::ReadFile(whole);
    std::string bottomUp = bytes;
    const int32_t height = 4;
    std::memcpy(bottomUp.data() + 22, &height, 4);
    // The header takes 54 bytes and a row 5 × 4 = 20. Row 0 of the new file is taken from row 3,
    // at 54 + 60 = 114, and so on, which reverses the rows to match the positive height just set.
    for (int y = 0; y < 4; ++y)
        bottomUp.replace(54 + size_t(y) * 20, 20, bytes, 54 + size_t(3 - y) * 20, 20);
    glimmora::test::WriteFile(tempDir() / "up.bmp", bottomUp);
    back = CHistoryImageFile::ReadBmp((tempDir() / "up.bmp").string());
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePixels(*back, *image));

    // Each case starts from a good file and replaces as many bytes as the value has, so the size
    // stays the same and one field alone is wrong.
    auto patched = [&](size_t offset, const std::string& value) {
        std::string b = bytes;
        b.replace(offset, value.size(), value);
        return b;
    };
    // Copies the number as it lies in memory, so it gives the byte order of the file format on
    // little-endian machines.
    auto le32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // Some values aim at the arithmetic. The lowest height is -2147483648, which has no positive
    // counterpart in 32 bits, and the huge width overflows 32 bits when multiplied by 4 bytes. The
    // two-byte value for the bit count is given with its length, as its second byte is zero and
    // would otherwise end the string.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "not a bitmap", patched(0, "XM") },
        { "header cut", bytes.substr(0, 40) },
        { "pixels cut", bytes.substr(0, bytes.size() - 1) },
        { "24 bits", patched(28, std::string("\x18\x00", 2)) },
        { "compressed", patched(30, le32(3)) },
        { "pixels elsewhere", patched(10, le32(60)) },
        { "other info header", patched(14, le32(108)) },
        { "no width", patched(18, le32(0)) },
        { "negative width", patched(18, le32(uint32_t(-5))) },
        { "no height", patched(22, le32(0)) },
        { "lowest height", patched(22, le32(0x80000000u)) },
        { "too many pixels", patched(18, le32(0x7FFFFFFF)) },
        { "empty", std::string() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = tempDir() / "bad.bmp";
        glimmora::test::WriteFile(file, c.bytes);
        EXPECT_EQ(CHistoryImageFile::ReadBmp(file.string()), nullptr);
    }
    EXPECT_EQ(CHistoryImageFile::ReadBmp((tempDir() / "missing.bmp").string()), nullptr);
    // The writer does not create folders; a path through one that does not exist is a plain
    // failure.
    EXPECT_FALSE(CHistoryImageFile::WriteBmp((tempDir() / "no" / "folder.bmp").string(), *image));
}

TEST(ObjectListTest, AddRemoveContains)
{
    ObjectManager::CObjectList<std::shared_ptr<int>> list;
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    EXPECT_TRUE(list.Add(a));
    EXPECT_FALSE(list.Add(a));
    EXPECT_TRUE(list.Add(b));
    EXPECT_EQ(list.Size(), 2u);
    // Items are compared as pointers: this one holds an equal number but is another object, so
    // nothing is removed.
    EXPECT_FALSE(list.Remove(std::make_shared<int>(1)));
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Contains(a));
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0], b);
    // Removing from the middle keeps the order; a copy holds the same items and members.
    auto c = std::make_shared<int>(3), d = std::make_shared<int>(4);
    list.Add(c);
    list.Add(d);
    EXPECT_TRUE(list.Remove(c));
    EXPECT_EQ(list.Items(), (std::vector<std::shared_ptr<int>> { b, d }));
    ObjectManager::CObjectList<std::shared_ptr<int>> copy = list;
    EXPECT_TRUE(copy.Contains(d));
    EXPECT_FALSE(copy.Add(d));
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_FALSE(list.Contains(b));
    // Adding after a clear has to work, which it would not if the list still remembered b as a
    // member. The copy keeps its two items, so the lists share no storage.
    EXPECT_TRUE(list.Add(b));
    EXPECT_EQ(copy.Size(), 2u);
}

TEST_F(EditorCoreTest, WorkspaceListFindsByPath)
{
    CWorkspaceList list;
    auto a = std::shared_ptr<CWorkspace>(OpenCanvas(MakeFilled(2, 2, 0xFF000000), u"/p/A.jpg"));
    auto b = std::shared_ptr<CWorkspace>(OpenCanvas(MakeFilled(2, 2, 0xFF000000), u"/p/b.jpg"));
    list.Add(a);
    list.Add(b);
    // Paths are matched without regard to case, so the canvas opened as A.jpg is found under
    // another spelling.
    EXPECT_EQ(list.FindByPath(u"/p/a.JPG"), a.get());
    EXPECT_EQ(list.IndexOf(b.get()), 1);
    // Removing by a path that is not in the list still returns true, unlike removal by index or by
    // pointer, which return false. The result therefore does not tell whether a canvas was
    // removed.
    EXPECT_TRUE(list.RemoveByPath(u"/p/none.jpg"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_FALSE(list.RemoveAt(2));
    EXPECT_TRUE(list.RemoveAt(0));
    // The test still owns the canvas, so its pointer can be looked up after the list has let it
    // go.
    EXPECT_FALSE(list.Contains(a.get()));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.Remove(a.get()));
    EXPECT_EQ(list.IndexOf(a.get()), -1);
    EXPECT_EQ(list.FindByPath(u"/p/a.jpg"), nullptr);
    list.Add(a);
    EXPECT_TRUE(list.RemoveByPath(u"/p/B.jpg"));
    EXPECT_EQ(list.At(0), a);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST_F(EditorCoreTest, FoldersLeftByEndedProcessesAreRemoved)
{
    const fs::path parent = m_env.dataHome() / "Velora" / "Glimmora" / "HistoryImageFile";
    // The number before the dot is a process id. This one is far above the largest id Linux gives
    // out, 4194304, so no running process can have it.
    const fs::path ended = parent / "999999999.abcdef";
    // The parent process is certain to be running and is not the test itself, so its folder stands
    // for another editor still at work.
    const fs::path running = parent / (std::to_string(getppid()) + ".abcdef");
    // Without a number in front of the dot the folder cannot be tied to a process, so it has to be
    // left alone.
    const fs::path other = parent / "keep.me";
    for (const fs::path& p : { ended, running, other })
        glimmora::test::WriteFile(p / "1", "x");
    CHistoryMemento memento;
    // Nothing calls the cleanup by name: it has happened by the time a first record has been
    // written to the history folder.
    ASSERT_TRUE(memento.SetImage(*MakeFilled(2, 2, 0xFF000000)));
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
}

} // namespace
} // namespace editor::test
