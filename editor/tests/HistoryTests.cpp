#include "EditorCoreFixture.h"

#include "Action/EditActions.h"
#include "Effect/CBaseEffectFunction.h"
#include "Effect/CEffectItem.h"
#include "ObjectManager/CHistoryMemento.h"
#include "ObjectManager/CWorkspaceList.h"

#include "ltkrn.h"
#include "winutf.h"

#include <cstdlib>
#include <filesystem>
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
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress&) override
    {
        for (int y = 0; y < image.height; ++y)
            std::fill_n(image.Row(y), image.width, m_colour);
        return LT_SUCCESS;
    }

private:
    uint32_t m_colour;
};

uint32_t Colour(int step)
{
    return 0xFF000000u | uint32_t(step);
}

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
    void Apply(int step, bool record = true)
    {
        const bool redraw = true;
        m_canvas->PushHistory(std::make_shared<FillEffect>(m_canvas.get(), Colour(step)), &record, &redraw);
    }
    ObjectManager::CHistoryAllManager& History() { return *m_canvas->GetHistoryManager(); }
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

TEST_F(HistoryTest, TheBoundDropsOldStepsButNeverTheOriginal)
{
    const int depth = History().GetDepth();
    ASSERT_EQ(depth, 300);
    for (int i = 1; i <= depth + 1; ++i)
        Apply(i);
    auto& records = History().GetRecordHistory();
    EXPECT_EQ(History().GetFunctionHistory().GetCount(), depth);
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
    History().Rollback(0);
    EXPECT_EQ(PixelOf(*m_canvas, 0, 0), kOriginal);
}

TEST_F(HistoryTest, AnUnreadableRecordLeavesCanvasAndHistoryAsTheyWere)
{
    Apply(1);
    Apply(2);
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
    EXPECT_EQ(std::stoull(pb.filename().string()), std::stoull(pa.filename().string()) + 1);
    EXPECT_EQ(fs::status(pa.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(b->GetName(), pb.filename().string());
    records.clear();
    const bool record = true, redraw = true;
    CHistoryUndoAction undo;
    m_canvas->RunAction(undo, &record, &redraw);
    Apply(2); // drops the undone step and its record
    EXPECT_FALSE(fs::exists(pb));
    EXPECT_TRUE(fs::exists(pa));
}

TEST_F(EditorCoreTest, NothingIsWrittenWithoutADataFolder)
{
    setenv("LOCALAPPDATA", "", 1);
    glimmora::detail::ResetUserDataFolderForTests();
    CWorkspace canvas;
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
    glimmora::test::WriteFile(folder, "not a folder");
    Apply(1);
    ExpectState(0, 0, 1, 0, kOriginal);
    EXPECT_FALSE(History().CanUndo());
}

TEST_F(HistoryTest, UndoPutsBackTheStatesTheFunctionCaptured)
{
    auto* first = dynamic_cast<CHistoryMemento*>(History().GetRecordHistory().GetFirst().get());
    ASSERT_TRUE(first);
    Apply(1); // captures record 0 with no property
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
    auto state = memento.CreateState();
    EXPECT_EQ(state->m_name, "before");
    memento.SetName("after");
    memento.AddProperty(std::make_shared<CEffectItem>());
    memento.RestoreState(state);
    EXPECT_EQ(memento.GetName(), "after");
    ASSERT_EQ(memento.GetProperties().size(), 1u);
    EXPECT_EQ(memento.GetProperties()[0], property);
    // A snapshot of another kind is left alone.
    memento.AddProperty(property);
    memento.RestoreState(std::make_shared<IHistoryState>());
    EXPECT_EQ(memento.GetProperties().size(), 2u);
}

TEST(ObjectListTest, AddRemoveContains)
{
    ObjectManager::CObjectList<std::shared_ptr<int>> list;
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    EXPECT_TRUE(list.Add(a));
    EXPECT_FALSE(list.Add(a));
    EXPECT_TRUE(list.Add(b));
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_FALSE(list.Remove(std::make_shared<int>(1)));
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Contains(a));
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0], b);
}

TEST_F(EditorCoreTest, WorkspaceListFindsByPath)
{
    CWorkspaceList list;
    auto a = std::shared_ptr<CWorkspace>(OpenCanvas(MakeFilled(2, 2, 0xFF000000), u"/p/A.jpg"));
    auto b = std::shared_ptr<CWorkspace>(OpenCanvas(MakeFilled(2, 2, 0xFF000000), u"/p/b.jpg"));
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.FindByPath(u"/p/a.JPG"), a.get());
    EXPECT_EQ(list.IndexOf(b.get()), 1);
    EXPECT_TRUE(list.RemoveByPath(u"/p/none.jpg"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_FALSE(list.RemoveAt(2));
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_FALSE(list.Contains(a.get()));
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST_F(EditorCoreTest, FoldersLeftByEndedProcessesAreRemoved)
{
    const fs::path parent = m_env.dataHome() / "Velora" / "Glimmora" / "HistoryImageFile";
    const fs::path ended = parent / "999999999.abcdef";
    const fs::path running = parent / (std::to_string(getppid()) + ".abcdef");
    const fs::path other = parent / "keep.me";
    for (const fs::path& p : { ended, running, other })
        glimmora::test::WriteFile(p / "1", "x");
    CHistoryMemento memento;
    ASSERT_TRUE(memento.SetImage(*MakeFilled(2, 2, 0xFF000000)));
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
}

} // namespace
} // namespace editor::test
