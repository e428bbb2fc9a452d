/*
 * Exercises the command system of the controls: broadcasting to handlers, typed argument lists,
 * the undo and redo stacks, and the class records. A broadcast on a control goes through its
 * command center to each registered handler, which looks up arguments by position and type. The
 * stacks own the commands pushed onto them, whereas handlers remain the property of whoever
 * registered them. The helper classes make this visible by logging what they receive and by
 * counting how often commands run and are deleted.
 */
#include "common/controls/CRTTI.h"
#include "common/controls/CVCommand.h"
#include "common/controls/CZPControlBase.h"
#include "common/controls/CommandArgs.h"
#include "common/controls/CommandStack.h"
#include "common/controls/ICommandHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace common;

namespace {

class TestControl : public CZPControlBase {
public:
    static const CRTTI s_class;
    const CRTTI* GetClass() const override { return &s_class; }
    void Init() override { }
    void Exit() override { }
};
// The record carries its own name, which need not match the C++ class, and points to the base
// record. GetBase and IsKindOf follow that link.
const CRTTI TestControl::s_class { "CEditControl", &CZPControlBase::s_class };

// Records what it was sent, reading the arguments from the start as a handler does.
struct RecordingHandler : ICommandHandler {
    std::string name;
    // Shared by several handlers, so one list shows the order between them. It is not owned and
    // must outlive the handler.
    std::vector<std::string>* log;
    RecordingHandler(std::string n, std::vector<std::string>* l)
        : name(std::move(n))
        , log(l)
    {
    }
    BOOL Handle(int id, const CommandArgs& args) override
    {
        std::string entry = name + ":" + std::to_string(id) + ":" + std::to_string(args.Count());
        // Arguments that are missing or of another type are left out of the entry. For id 37 with
        // (7, u"a.jpg", 2.5) the entry is "first:37:3:7:a.jpg": the 2.5 shows only in the count.
        if (const int* first = args.Find<int>(0))
            entry += ":" + std::to_string(*first);
        // Find returns a pointer to the stored argument, here itself a pointer, hence the double
        // dereference. Each character is narrowed to char, which suits ASCII paths only.
        if (const char16_t* const* path = args.Find<const char16_t*>(1))
            entry += ":" + std::string(*path, *path + std::char_traits<char16_t>::length(*path));
        log->push_back(entry);
        return TRUE;
    }
};

// Kept outside the commands, so that deletions can still be counted once the objects are gone.
struct Counters {
    int done = 0;
    int deleted = 0;
};

class CountingCommand : public CVCommand {
public:
    explicit CountingCommand(Counters& c)
        : m_counters(c)
    {
    }
    ~CountingCommand() override { ++m_counters.deleted; }
    BOOL Init(const CommandArgs& args) override
    {
        // Without an int in first place the command refuses to start. That is how the factory
        // handler below gets a command that is made but never run.
        const int* step = args.Find<int>(0);
        if (!step)
            return FALSE;
        m_step = *step;
        return TRUE;
    }
    BOOL Do() override
    {
        m_counters.done += m_step;
        return TRUE;
    }
    BOOL Undo() override
    {
        m_counters.done -= m_step;
        return TRUE;
    }

private:
    // A reference, so the counters must be declared before, and outlive, every command or stack
    // that uses them.
    Counters& m_counters;
    // Commands pushed onto a stack without Init keep a step of 1.
    int m_step { 1 };
};

// A program's handler: one command per send, made, initialised, run and deleted.
struct CommandFactoryHandler : ICommandHandler {
    static constexpr int kCount = 100;
    Counters& counters;
    explicit CommandFactoryHandler(Counters& c)
        : counters(c)
    {
    }
    BOOL Handle(int id, const CommandArgs& args) override
    {
        if (id != kCount)
            return FALSE;
        // The unique_ptr deletes the command on every way out, whether Init refuses it or Do has
        // run.
        std::unique_ptr<CVCommand> command = std::make_unique<CountingCommand>(counters);
        if (!command->Init(args))
            return FALSE;
        return command->Do();
    }
};

TEST(ControlBase, BroadcastWithoutHandlersReturnsOne)
{
    TestControl control;
    EXPECT_EQ(ControlBaseBroadcast(&control, 5, 1, 2, 3), TRUE);
    // With nobody to ask the answer is TRUE, and a null control is accepted in the same way.
    EXPECT_EQ(ControlBaseBroadcast(nullptr, 5), TRUE);
}

TEST(ControlBase, EveryHandlerGetsTheWholeArgumentListInRegistrationOrder)
{
    std::vector<std::string> log;
    RecordingHandler first("first", &log), second("second", &log);
    TestControl control;
    control.GetCommandCenter().AddHandler(&first);
    // A null handler is ignored: the expected log holds entries of the two real ones only.
    control.GetCommandCenter().AddHandler(nullptr);
    control.GetCommandCenter().AddHandler(&second);

    EXPECT_EQ(ControlBaseBroadcast(&control, 37, 7, u"a.jpg", 2.5), TRUE);
    EXPECT_EQ(ControlBaseBroadcast(&control, 38), TRUE);
    const std::vector<std::string> expected { "first:37:3:7:a.jpg", "second:37:3:7:a.jpg", "first:38:0",
        "second:38:0" };
    EXPECT_EQ(log, expected);

    // A prepared list goes through as it is, not wrapped in another list.
    log.clear();
    const CommandArgs prepared = CommandArgs::Of(9);
    ControlBaseBroadcast(&control, 39, prepared);
    // If the list were wrapped, the count would still be 1, but the first argument would not be an
    // int and the 9 would be missing.
    EXPECT_EQ(log, (std::vector<std::string> { "first:39:1:9", "second:39:1:9" }));
}

TEST(ControlBase, HandlerAddedDuringASendWaitsForTheNextOne)
{
    std::vector<std::string> log;
    RecordingHandler late("late", &log);
    struct Registrar : ICommandHandler {
        CommandStack* center;
        ICommandHandler* toAdd;
        BOOL Handle(int, const CommandArgs&) override
        {
            // exchange clears toAdd while handing it over, so the second send does not register
            // the same handler again.
            if (toAdd)
                center->AddHandler(std::exchange(toAdd, nullptr));
            return TRUE;
        }
    };
    TestControl control;
    Registrar registrar;
    registrar.center = &control.GetCommandCenter();
    registrar.toAdd = &late;
    control.GetCommandCenter().AddHandler(&registrar);
    control.GetCommandCenter().BroadcastArgs(1);
    // The new handler was registered while id 1 was being sent and must not receive it; its first
    // entry is for id 2.
    EXPECT_TRUE(log.empty());
    control.GetCommandCenter().BroadcastArgs(2);
    EXPECT_EQ(log, std::vector<std::string> { "late:2:0" });
}

TEST(CommandArgs, WrongTypesAndMissingArgumentsGiveNothing)
{
    // Types must match exactly: 3u is stored as unsigned, and nothing is converted on reading. A
    // mismatch or a position past the end yields null from Find and the given fallback from Get.
    const CommandArgs args = CommandArgs::Of(7, 3u, u"x");
    EXPECT_EQ(args.Get<int>(0), 7);
    EXPECT_EQ(args.Get<long>(0, -1), -1) << "an int is not read as a long";
    EXPECT_EQ(args.Get<unsigned>(1), 3u);
    EXPECT_EQ(args.Find<int>(3), nullptr);
    EXPECT_EQ(args.Get<int>(9, 42), 42);
}

TEST(ControlBase, ProgramHandlerRunsAndDeletesEachCommand)
{
    Counters counters;
    CommandFactoryHandler handler(counters);
    TestControl control;
    control.GetCommandCenter().AddHandler(&handler);

    // Of the three sends, the first runs and adds 5, the second makes a command that Init refuses,
    // and the third has an unknown id and makes none. That gives 5 done and 2 deleted.
    ControlBaseBroadcast(&control, CommandFactoryHandler::kCount, 5);
    ControlBaseBroadcast(&control, CommandFactoryHandler::kCount, u"not a number");
    ControlBaseBroadcast(&control, 999, 5);
    EXPECT_EQ(counters.done, 5);
    EXPECT_EQ(counters.deleted, 2) << "both commands made were deleted, the one refused by Init included";
    // Running a command from a handler does not record it; it reaches the undo stack only through
    // PushUndo.
    EXPECT_EQ(control.GetCommandCenter().UndoCount(), 0u);
}

TEST(CommandStack, PushUndoClearsTheRedoStackOnlyWhenAsked)
{
    Counters counters;
    CommandStack center;
    // The stack takes over the raw pointer and deletes the command itself.
    center.PushRedo(new CountingCommand(counters));
    center.PushRedo(new CountingCommand(counters));
    center.PushUndo(new CountingCommand(counters), FALSE);
    EXPECT_EQ(center.RedoCount(), 2u);
    EXPECT_EQ(counters.deleted, 0);

    // TRUE stands for a new action after which the old redo steps no longer apply: both are
    // deleted and the undo stack grows to two.
    center.PushUndo(new CountingCommand(counters), TRUE);
    EXPECT_EQ(center.RedoCount(), 0u);
    EXPECT_EQ(counters.deleted, 2);
    EXPECT_EQ(center.UndoCount(), 2u);
}

TEST(CommandStack, PopsTheTopAndHandsItOver)
{
    Counters counters;
    CommandStack center;
    auto* older = new CountingCommand(counters);
    auto* newer = new CountingCommand(counters);
    center.PushUndo(older, FALSE);
    center.PushUndo(newer, FALSE);
    std::unique_ptr<CVCommand> top = center.PopUndo();
    EXPECT_EQ(top.get(), newer);
    // release gives up ownership before the redo stack takes it; without it the command would be
    // deleted twice.
    center.PushRedo(top.release());
    // The returned unique_ptr is a temporary, so the command is deleted once it has been compared.
    // This and the next line account for the 2 deletions checked at the end.
    EXPECT_EQ(center.PopRedo().get(), newer);
    EXPECT_EQ(center.PopUndo().get(), older);
    EXPECT_EQ(center.PopUndo(), nullptr);
    EXPECT_EQ(center.PopRedo(), nullptr);
    EXPECT_EQ(counters.deleted, 2);
}

TEST(CommandStack, ClearDeletesEverythingThenTellsSubscribers)
{
    Counters counters;
    CommandStack center;
    center.PushUndo(new CountingCommand(counters), FALSE);
    center.PushRedo(new CountingCommand(counters));
    // Proves that the callback ran, and just once for both stacks; without the count, the checks
    // inside it could be skipped unnoticed.
    int calls = 0;
    center.SubscribeCleared([&](CommandStack& cleared) {
        ++calls;
        EXPECT_EQ(&cleared, &center);
        EXPECT_EQ(cleared.UndoCount() + cleared.RedoCount(), 0u);
        EXPECT_EQ(counters.deleted, 2);
    });
    center.Clear();
    EXPECT_EQ(calls, 1);
}

TEST(CommandStack, DestructionDeletesCommandsButNotHandlers)
{
    Counters counters;
    std::vector<std::string> log;
    RecordingHandler handler("h", &log);
    {
        // The inner block ends the control's life, and with it that of the stack, before the
        // counters are checked.
        TestControl control;
        control.GetCommandCenter().AddHandler(&handler);
        control.GetCommandCenter().PushUndo(new CountingCommand(counters), FALSE);
        control.GetCommandCenter().PushRedo(new CountingCommand(counters));
    }
    EXPECT_EQ(counters.deleted, 2);
    EXPECT_EQ(handler.Handle(1, CommandArgs()), TRUE) << "the handler is still alive";
}

TEST(CVCommand, RedoIsDoAgainAndDefaultsAreUndoable)
{
    Counters counters;
    CountingCommand command(counters);
    ASSERT_TRUE(command.Init(CommandArgs::Of(3)));
    command.Do();
    command.Undo();
    // CountingCommand does not override Redo, so the inherited one has to call Do: 3 - 3 + 3 = 3.
    command.Redo();
    EXPECT_EQ(counters.done, 3);
    EXPECT_TRUE(command.IsUndoable());
    EXPECT_TRUE(command.IsRecorded());
}

TEST(ControlBase, ClassRecordsChainToTheInterface)
{
    TestControl control;
    const CRTTI* record = control.GetClass();
    std::vector<std::string> chain;
    // The chain ends at the interface record, whose base is null.
    for (; record; record = record->GetBase())
        chain.push_back(record->GetName());
    EXPECT_EQ(chain, (std::vector<std::string> { "CEditControl", "CZPControlBase", "IZPControlBase" }));
    EXPECT_TRUE(control.GetClass()->IsKindOf(IZPControlBase::s_class));
    EXPECT_FALSE(IZPControlBase::s_class.IsKindOf(CZPControlBase::s_class));

    EXPECT_EQ(control.GetView(), nullptr);
    EXPECT_EQ(control.GetModel(), nullptr);
    // Only the address matters here, as a value to recognise. The object is not a view, so nothing
    // may be called through this pointer.
    auto* fakeView = reinterpret_cast<IZPViewBase*>(&control);
    control.SetView(fakeView);
    EXPECT_EQ(control.GetView(), fakeView);
}

} // namespace
