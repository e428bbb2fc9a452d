// Dragging photos out of the lists, the basket's right-click menu and renaming a basket photo.

#include "lists/basket/CEditThumbList.h"
#include "lists/basket/ThumbListMenu.h"
#include "lists/framework/CThumbList.h"

#include "EditCommandIds.h"
#include "PhotoFiles.h"
#include "TempEnv.h"
#include "UIInterfaceMgr.h"
#include "WindowPump.h"
#include "common/files/AppFolders.h"
#include "ole2.h"
#include "oleidl.h"
#include "suitelists/DragOut.h"
#include "userdropfiles.h"
#include "winuserdlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace common;

using namespace suitelists;

using namespace editorlists;
using glimmora::test::PumpAndPaint;

namespace {

// What the OLE loop was given; the receiver "takes" `answer`.
struct LoopSeen {
    int calls { 0 };
    DWORD okEffects { 0 };
    std::vector<std::u16string> files;
};

void WatchLoop(LoopSeen& seen, DWORD answer)
{
    suitelists::SetDragLoopForTests([&seen, answer](IDataObject* data, DWORD ok) -> DWORD {
        ++seen.calls;
        seen.okEffects = ok;
        // Asks for the format a drop target would ask for: one CF_HDROP list in global memory. If
        // the data object does not offer it, `files` stays empty and the comparison in the test
        // fails.
        FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        STGMEDIUM medium {};
        if (data->GetData(&format, &medium) == S_OK) {
            seen.files = user::ReadDropFiles(medium.hGlobal);
            // A successful GetData hands the medium to the caller, so it is released here once the
            // names are copied out.
            ReleaseStgMedium(&medium);
        }
        // A receiver can only take an effect that was offered: an answer of copy and move, masked
        // with an offer of copy, comes back as copy.
        return answer & ok;
    });
}

// Takes the hook away on every way out of the test, so no later drag calls a lambda whose `seen`
// is gone.
struct DragLoopReset {
    ~DragLoopReset() { suitelists::SetDragLoopForTests(nullptr); }
};

TEST(DragOutTest, TheFilesGoAsOneDropListAndOnlyCopyIsOffered)
{
    DragLoopReset reset;
    LoopSeen seen;
    WatchLoop(seen, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EXPECT_EQ(DragOutEffects(false), DROPEFFECT_COPY);
    EXPECT_EQ(DragOutEffects(true), DROPEFFECT_NONE);

    // The empty path between the two real ones must be dropped, not passed on as a blank entry.
    // The Hangul and the apostrophe check that names arrive unaltered.
    const DWORD taken = suitelists::DragFilesOut(
        { u"/사진/it's.jpg", u"", u"/b.png" }, DragOutEffects(false), nullptr, suitelists::kDragHotSpot);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.okEffects, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(seen.files, (std::vector<std::u16string> { u"/사진/it's.jpg", u"/b.png" }));
    EXPECT_EQ(taken, static_cast<DWORD>(DROPEFFECT_COPY)); // a receiver cannot move what is offered as copy

    // Nothing to drag: no drag at all.
    EXPECT_EQ(suitelists::DragFilesOut({ u"" }, DROPEFFECT_COPY, nullptr, {}), static_cast<DWORD>(DROPEFFECT_NONE));
    // The count is still 1 from the first drag, which shows the loop was not entered for a list
    // holding only an empty path.
    EXPECT_EQ(seen.calls, 1);
}

TEST(ThumbListMenuTest, ItemsGreyingAndCommands)
{
    std::vector<UINT> ids;
    for (const ThumbMenuItem& item : ThumbListMenuItems())
        ids.push_back(item.id);
    // The whole vector is compared, so the order and the places of the entries with id 0 count as
    // well as the ids.
    EXPECT_EQ(ids, (std::vector<UINT> { 32776, 0, 32785, 32786, 32820, 32787, 32940, 32788, 0, 32815, 0, 32791 }));

    // Each flag is turned on alone against the first row, where nothing is greyed. By the command
    // table below, the second value greys copying files, copying the target, the wallpaper and the
    // explorer, the third greys only 32940, and a first value of 2 greys only Save As.
    struct Case {
        ThumbMenuState state;
        std::set<UINT> greyed;
    };
    const Case cases[] = {
        { { 1, false, false }, {} },
        { { 1, false, true }, { 32940 } },
        { { 2, false, false }, { 32787 } },
        { { 1, true, false }, { 32785, 32786, 32788, 32791 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbListMenuGreyed(c.state), c.greyed);

    EXPECT_EQ(ThumbListMenuCommand(32776), editor::kCmdShowEdit);
    EXPECT_EQ(ThumbListMenuCommand(32815), editor::kCmdRemoveSelectedThumb);
    EXPECT_EQ(ThumbListMenuCommand(32791), editor::kCmdOpenExplorer);
    EXPECT_EQ(ThumbListMenuCommand(32785), editor::kCmdCopyFiles);
    EXPECT_EQ(ThumbListMenuCommand(32786), editor::kCmdCopyTarget);
    EXPECT_EQ(ThumbListMenuCommand(32820), editor::kCmdSave);
    EXPECT_EQ(ThumbListMenuCommand(32787), editor::kCmdSaveAs);
    EXPECT_EQ(ThumbListMenuCommand(32940), editor::kCmdCopyAndSaveImage);
    EXPECT_EQ(ThumbListMenuCommand(32788), editor::kCmdCreateWallPaper);
    EXPECT_EQ(ThumbListMenuCommand(32777), 0); // the delayed rename's command runs nothing
}

} // namespace
