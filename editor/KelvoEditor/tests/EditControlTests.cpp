/*
 * Drives the edit window's command control by id and checks what each command hands on. The
 * fixture replaces the control's outside services with recorders, so a command's effect shows up
 * as entries in lists instead of message boxes, printing or started programs. Where a command
 * takes its photos from depends on process-wide state in UIInterfaceMgr: the current area, the
 * basket window and the edit window's parts. Tests that change this state put it back through a
 * local guard object. The last tests check which photos the save-as dialog would list, from the
 * edit set and the open photos.
 */
#include "common/controls/CRTTI.h"
#include "CImageEditWnd.h"
#include "EditorTestSupport.h"
#include "MVC/Control/Facade/EditControl.h"
#include "PhotoFixtures.h"
#include "UIInterfaceMgr.h"
#include "WindowPump.h"
#include "imaging/GdiplusCodecs.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "common/files/AppFolders.h"
#include "suitelists/CZPClipboardUtil.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <filesystem>
#include <sys/stat.h>

using namespace common;

using namespace suitelists;

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a real edit window and a set of recording services. A test that needs another
// service replaces it in m_services before it builds its CEditControl.
class EditControlTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        RECT rect { 0, 0, 800, 600 };
        ASSERT_NE(m_edit.Create(nullptr, rect, u"edit", WS_POPUP), nullptr);
        // Text and caption are kept as one string, text first, so a test can check how a message
        // begins. IDOK stands for the user's answer.
        m_services.ask = [this](HWND, const std::u16string& text, const std::u16string& caption, UINT) {
            m_asked.push_back(text + u"|" + caption);
            return IDOK;
        };
        // The photos are read inside the callback because a temporary file handed to print or
        // wallpaper is deleted once the command is done; afterwards there would be nothing to
        // open.
        m_services.print = [this](const std::vector<std::u16string>& photos, HWND) {
            for (const auto& photo : photos)
                m_handed.push_back(Describe(photo));
        };
        m_services.wallpaper = [this](const std::u16string& photo, HWND) { m_handed.push_back(Describe(photo)); };
        // Program and arguments go into one flat list: a start with one argument adds two entries,
        // a start with none adds one. A path split into several arguments would show as extra
        // entries.
        m_services.start = [this](const std::u16string& program, const std::vector<std::u16string>& arguments) {
            m_started.push_back(program);
            m_started.insert(m_started.end(), arguments.begin(), arguments.end());
            return true;
        };
    }
    void TearDown() override
    {
        // The window goes first and the messages it leaves behind are pumped while the rest of the
        // fixture still stands.
        m_edit.DestroyWindow();
        glimmora::test::PumpAndPaint();
        // The handler is process-wide and the tests' handlers capture local variables by
        // reference, so one left installed would write to a dead list when a later test sends a
        // command.
        UIInterfaceMgr::SetListCommandHandler({});
        EditorTest::TearDown();
    }
    // What a dialog was handed: the file's name and the pixel at (1, 1) read back from it.
    std::string Describe(const std::u16string& photo)
    {
        std::unique_ptr<CSurface> read = CreateSurfaceFromFile(photo);
        // A file that can't be read is recorded as pixel 0 and still gets its entry, so m_pixels
        // and m_files stay in step with m_handed.
        const uint32_t pixel = read ? *read->GetPixel(1, 1) : 0;
        m_pixels.push_back(pixel);
        m_files.push_back(fs::path(photo));
        return fs::path(photo).filename().string();
    }
    // Writes a 32 by 24 JPEG into its own folder and loads it into the window. The load is checked
    // with EXPECT, since googletest's ASSERT macros can't be used in a function that returns a
    // value.
    std::u16string OpenPhoto()
    {
        const fs::path path = tempDir() / "photos" / "shown.jpg";
        fs::create_directories(path.parent_path());
        WriteJpeg(path, 32, 24, 1);
        EXPECT_TRUE(m_edit.LoadPhoto(path.u16string()));
        return path.u16string();
    }

    // Must stay above m_facade, which is built with this window's address and has to be destroyed
    // before it.
    CImageEditWnd m_edit;
    CEditActionFacade m_facade { &m_edit, nullptr };
    EditControlServices m_services;
    std::vector<std::u16string> m_asked;
    std::vector<std::string> m_handed;
    std::vector<uint32_t> m_pixels;
    std::vector<fs::path> m_files;
    std::vector<std::u16string> m_started;
};

TEST_F(EditControlTest, OnlyTheFifteenIdsAreCommandsAndListCommandsGoToTheLists)
{
    CEditControl control(m_facade, &m_edit, nullptr, "", m_services);
    // 0, 16 and -1 lie just outside or below the range 1 to 15; a result of 0 means the id is no
    // command. A known id gives 1 even when it finds nothing to do.
    EXPECT_EQ(control.Handle(0, 0), 0);
    EXPECT_EQ(control.Handle(16, 0), 0);
    EXPECT_EQ(control.Handle(-1, 0), 0);
    EXPECT_EQ(control.Handle(kCmdRemoveSelectedImage, 0), 1);
    EXPECT_EQ(control.Handle(kCmdShowEditedImage, 1), 1) << "no lists: recognised, nothing done";
    std::vector<std::pair<int, int>> listed;
    UIInterfaceMgr::SetListCommandHandler([&listed](int id, int argument) {
        listed.push_back({ id, argument });
        return 1;
    });
    // Only id 15 is sent with the argument 1, so the pair { 15, 1 } below shows that the argument
    // travels with the id. Ids 7, 12 and 14 are answered with 1 but leave no pair.
    for (int id : { 1, 2, 6, 7, 12, 13, 14, 15 })
        EXPECT_EQ(control.Handle(id, id == 15 ? 1 : 0), 1);
    // Recognised as well, but it must not reach the lists: the expected pairs all come from the
    // loop above.
    control.Handle(kCmdRemoveSelectedImage, 0);
    // Copying to a folder or to the clipboard and showing the file manager are the control's own.
    EXPECT_EQ(listed, (std::vector<std::pair<int, int>> { { 1, 0 }, { 2, 0 }, { 6, 0 }, { 13, 0 }, { 15, 1 } }));
    EXPECT_TRUE(m_asked.empty());
    EXPECT_TRUE(m_started.empty());
}

TEST_F(EditControlTest, TemporaryPhotosGetTheFirstFreeNameInAPrivateFolderThatGoesWithTheControl)
{
    // Declared outside the inner block so that the folder's path outlives the control, whose
    // destructor is what removes the folder.
    std::string kept;
    {
        CEditControl control(m_facade, &m_edit, nullptr, "", m_services);
        const std::u16string first = control.MakeTempImagePath(u"jpeg");
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(fs::path(first).filename(), "zpbl0000.jpeg");
        kept = control.TempFolder();
        struct stat folder {};
        ASSERT_EQ(::stat(kept.c_str(), &folder), 0);
        // Read, write and search for the owner and nothing for group or others, whatever the file
        // type bits say.
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        // The first call left its file on the disk, so 0000 is taken and the search moves on to
        // 0001.
        EXPECT_EQ(fs::path(control.MakeTempImagePath(u"jpeg")).filename(), "zpbl0001.jpeg");
        // With the first file gone, only zpbl0001.jpeg is left. The number is looked up together
        // with the extension: the png gets 0000, and the jpeg after it gets 0000 too, although
        // zpbl0000.png has that number.
        fs::remove(first);
        EXPECT_EQ(fs::path(control.MakeTempImagePath(u"png")).filename(), "zpbl0000.png");
        EXPECT_EQ(fs::path(control.MakeTempImagePath(u"jpeg")).filename(), "zpbl0000.jpeg");
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST_F(EditControlTest, PrintAndWallpaperGetTheShownCanvasAsAJpegThatIsGoneAfterwards)
{
    imaging::RegisterGdiplusCodecs(); // as the program does at start-up
    CEditControl control(m_facade, &m_edit, nullptr, "", m_services);
    // No photo is open yet, so neither command has a canvas to write out, and just one of them
    // tells the user.
    control.Handle(kCmdPrint, 0);
    control.Handle(kCmdCreateWallPaper, 0);
    ASSERT_EQ(m_asked.size(), 1u) << "no photo: print says so, the wallpaper says nothing";
    // Just the first three characters are compared, which leaves the rest of the message free to
    // change.
    EXPECT_EQ(m_asked[0].substr(0, 3), u"선택한");
    EXPECT_TRUE(m_handed.empty());

    OpenPhoto();
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    // Taken after the inversion, so the pixel differs from the one in the JPEG on the disk. A
    // command that handed on the photo's own file instead of the canvas would fail the comparison
    // below.
    const uint32_t shown = *m_edit.GetWorkspace()->GetFirstLayerSurface()->GetPixel(1, 1);
    control.Handle(kCmdPrint, 0);
    control.Handle(kCmdCreateWallPaper, 0);
    // The same name twice: the print's file was already deleted when the wallpaper asked for a
    // free one. Had it stayed, the second would be zpbl0001.jpeg.
    EXPECT_EQ(m_handed, (std::vector<std::string> { "zpbl0000.jpeg", "zpbl0000.jpeg" }));
    ASSERT_EQ(m_pixels.size(), 2u);
    // Compared with a tolerance because JPEG is lossy and the written pixel need not match the
    // canvas exactly.
    for (uint32_t pixel : m_pixels)
        EXPECT_TRUE(Near(pixel, shown)) << std::hex << pixel << " " << shown;
    for (const fs::path& file : m_files)
        EXPECT_FALSE(fs::exists(file));
    // Still the one message from the run without a photo.
    EXPECT_EQ(m_asked.size(), 1u);
}

TEST_F(EditControlTest, TheViewerStartsFromTheSuiteFolderWithTheShownPhotoAsOneArgument)
{
    CEditControl control(m_facade, &m_edit, nullptr, "/opt/suite", m_services);
    // Without an open photo the viewer still starts, with no argument; that is the first of the
    // three entries expected below.
    control.Handle(kCmdShowViewer, 0);
    const std::u16string photo = OpenPhoto();
    control.Handle(kCmdShowViewer, 0);
    EXPECT_EQ(m_started, (std::vector<std::u16string> { u"/opt/suite/KelvoViewer", u"/opt/suite/KelvoViewer", photo }));
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST_F(EditControlTest, ASaveCommitsTheOpenPanelFirst)
{
    // Both callbacks append to this one list, so it shows their order and not just that both ran.
    // Asking first would put the question before the open panel's changes were in the photo.
    std::vector<std::string> order;
    m_services.commitPanel = [&order] { order.push_back("commit"); };
    m_services.ask = [&order](HWND, const std::u16string&, const std::u16string&, UINT) {
        order.push_back("ask");
        return IDNO;
    };
    // The applied filter leaves an unsaved edit, which gives the save something to ask about.
    OpenPhoto();
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    // The fixture's m_facade was built without services, so this test needs a facade of its own
    // that carries the recording ask.
    CEditActionFacade facade(&m_edit, nullptr, SaveServices { {}, m_services.ask, {}, {} });
    CEditControl control(facade, &m_edit, nullptr, "", m_services);
    control.Handle(kCmdSave, 0);
    EXPECT_EQ(order, (std::vector<std::string> { "commit", "ask" }));
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// The control is one of the suite's controls: its class record and its handler in the
// command center, reached by a broadcast with the argument word after the id.
TEST_F(EditControlTest, TheControlIsASuiteControlAndABroadcastReachesItsHandler)
{
    CEditControl control(m_facade, &m_edit, nullptr, "", m_services);
    // The class record is walked from the control up to its root; the null base after the third
    // name proves that the chain ends there.
    const CRTTI* record = control.GetClass();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetName(), "CEditControl");
    ASSERT_NE(record->GetBase(), nullptr);
    EXPECT_STREQ(record->GetBase()->GetName(), "CZPControlBase");
    ASSERT_NE(record->GetBase()->GetBase(), nullptr);
    EXPECT_STREQ(record->GetBase()->GetBase()->GetName(), "IZPControlBase");
    EXPECT_EQ(record->GetBase()->GetBase()->GetBase(), nullptr);

    std::vector<std::pair<int, int>> listed;
    UIInterfaceMgr::SetListCommandHandler([&](int id, int argument) {
        listed.push_back({ id, argument });
        return 1;
    });
    // Init is what registers the handler, so a broadcast before it is lost without an error and is
    // not delivered later.
    ControlBaseBroadcast(&control, kCmdShowEditedImage, 1);
    EXPECT_TRUE(listed.empty()) << "no handler before Init";
    control.Init();
    ControlBaseBroadcast(&control, kCmdShowEditedImage, 1);
    // Sent without an argument word, which arrives at the handler as 0.
    ControlBaseBroadcast(&control, kCmdRemoveAllThumb);
    EXPECT_EQ(listed, (std::vector<std::pair<int, int>> { { kCmdShowEditedImage, 1 }, { kCmdRemoveAllThumb, 0 } }));
    // Every edit command is one-way: nothing is ever kept for undo or redo.
    // (The three saves are left out: without a photo they open their dialogs.)
    for (int id = kCmdRemoveSelectedThumb; id <= kCmdShowEditedImage; ++id)
        if (id != kCmdCopyAndSaveImage && id != kCmdSave && id != kCmdSaveAs)
            ControlBaseBroadcast(&control, id, 0);
    EXPECT_EQ(control.GetCommandCenter().UndoCount(), 0u);
    EXPECT_EQ(control.GetCommandCenter().RedoCount(), 0u);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// A thumbnail list whose selection is whatever a test puts in paths. Selected paths are appended
// to the caller's vector, which is not cleared first. Selecting does nothing, and index and
// modified queries report nothing.
class SelectedPhotos : public IBaseThumbList {
public:
    void GetSelectedPaths(std::vector<std::u16string>& out) override { out.insert(out.end(), paths.begin(), paths.end()); }
    void GetSelectedIndexes(std::vector<int>&) override { }
    int SelectIndexes(const std::vector<int>&, int) override { return 0; }
    int SelectPaths(const std::vector<std::u16string>&, int) override { return 0; }
    int GetSelectedCount() override { return int(paths.size()); }
    int GetSelectedModifiedCount() override { return 0; }
    int GetModifiedCloudCount() override { return 0; }
    std::vector<std::u16string> paths;
};

// A basket without a window, there only to supply a selection. The list it returns is its own
// member, so the pointer is good just as long as the basket lives.
class PlainBasket : public IBasketWindow {
public:
    HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
    HWND GetHwnd() const override { return nullptr; }
    IBaseThumbList* GetBaseThumbList() override { return &list; }
    IEditThumbList* GetEditThumbList() override { return nullptr; }
    SelectedPhotos list;
};

TEST_F(EditControlTest, TheBasketsSelectionIsCopiedToAChosenFolderAndShownInTheFileManager)
{
    const fs::path from = tempDir() / "basket";
    const fs::path to = tempDir() / "chosen";
    fs::create_directories(from);
    fs::create_directories(to);
    WriteJpeg(from / "a.jpg", 8, 8, 1);
    WriteJpeg(from / "b.jpg", 8, 8, 1);
    PlainBasket basket;
    basket.list.paths = { (from / "a.jpg").u16string(), (from / "b.jpg").u16string() };
    UIInterfaceMgr::SetBasketWindow(&basket);
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kBasketWindowId);
    // UIInterfaceMgr keeps a pointer to the local basket, so it must be taken back on every way
    // out, a failed ASSERT included. Being declared after the basket, this guard is destroyed
    // before it.
    struct Restore {
        ~Restore()
        {
            UIInterfaceMgr::SetBasketWindow(nullptr);
            UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId);
        }
    } restore;
    // Captured by reference, so the test can change the answer between commands. The empty string
    // stands for a folder dialog that was cancelled.
    std::u16string chosen;
    int asked = 0;
    std::vector<std::u16string> shown;
    m_services.chooseFolder = [&](HWND) {
        ++asked;
        return chosen;
    };
    m_services.showInFolder = [&](const std::u16string& path) { shown.push_back(path); };
    CEditControl control(m_facade, &m_edit, nullptr, "", m_services);

    control.Handle(kCmdCopyTarget, 0);
    EXPECT_EQ(asked, 1);
    // The dialog was shown once, but an empty answer must stop the copy before it writes anything.
    EXPECT_TRUE(fs::is_empty(to)) << "no folder chosen";
    chosen = to.u16string();
    control.Handle(kCmdCopyTarget, 0);
    EXPECT_TRUE(fs::exists(to / "a.jpg"));
    EXPECT_TRUE(fs::exists(to / "b.jpg"));
    EXPECT_TRUE(fs::exists(from / "a.jpg")) << "copied, not moved";

    control.Handle(kCmdOpenExplorer, 0);
    // Two photos are selected, yet one path is shown: the first of the selection.
    EXPECT_EQ(shown, std::vector<std::u16string> { (from / "a.jpg").u16string() });
    fs::remove(from / "a.jpg");
    control.Handle(kCmdOpenExplorer, 0);
    EXPECT_EQ(shown.size(), 1u) << "a file that is gone is not shown";

    // In the photo-edit window the basket's selection is not the one to copy.
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId);
    control.Handle(kCmdCopyTarget, 0);
    // The count stays at the 2 from the basket runs: in this area the command stops before it
    // opens the folder dialog.
    EXPECT_EQ(asked, 2);
}

TEST_F(EditControlTest, CommandFourteenPutsTheBasketsSelectionOnTheClipboardAsACopy)
{
    const fs::path from = tempDir() / "basket";
    fs::create_directories(from);
    // None of these files is created. The clipboard holds paths only, so the command has no need
    // of the files themselves.
    const std::u16string a = (from / "a.jpg").u16string(), b = (from / "b.jpg").u16string(),
                         older = (from / "older.jpg").u16string();
    PlainBasket basket;
    UIInterfaceMgr::SetBasketWindow(&basket);
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kBasketWindowId);
    struct Restore {
        ~Restore()
        {
            // The clipboard is shared state as well, so the test's paths must not be left on it
            // for the next one.
            CZPClipboardUtil::Clear(nullptr);
            UIInterfaceMgr::SetBasketWindow(nullptr);
            UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId);
        }
    } restore;
    CEditControl control(m_facade, &m_edit, nullptr, "", m_services);
    const auto clipboard = [] {
        std::vector<std::u16string> files;
        CZPClipboardUtil::GetFiles(nullptr, files);
        return files;
    };
    // A cut left on the clipboard by someone else.
    CZPClipboardUtil::SetFiles({ older }, true);
    // The later checks depend on this starting point: if the clipboard did not hold a move now,
    // finding a copy afterwards would not show that the command had replaced the effect.
    ASSERT_EQ(CZPClipboardUtil::GetDropEffect(nullptr), CZPClipboardUtil::kEffectMove);

    EXPECT_EQ(control.Handle(kCmdCopyFiles, 0), 1);
    EXPECT_EQ(clipboard(), std::vector<std::u16string> { older }) << "nothing selected: the clipboard is kept";

    basket.list.paths = { a, b };
    EXPECT_EQ(control.Handle(kCmdCopyFiles, 0), 1);
    EXPECT_EQ(clipboard(), (std::vector<std::u16string> { a, b }));
    // The file list and the drop effect are separate clipboard data. Replacing just the list would
    // leave the old move in force, and a paste would then take the user's photos out of their
    // folder.
    EXPECT_EQ(CZPClipboardUtil::GetDropEffect(nullptr), CZPClipboardUtil::kEffectCopy) << "never a cut";

    // In the photo-edit window the basket's selection is not the one to copy.
    CZPClipboardUtil::SetFiles({ older }, true);
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId);
    EXPECT_EQ(control.Handle(kCmdCopyFiles, 0), 1);
    EXPECT_EQ(clipboard(), std::vector<std::u16string> { older });
    // Both the older file and its move effect survive, so the command did not touch the clipboard
    // at all.
    EXPECT_EQ(CZPClipboardUtil::GetDropEffect(nullptr), CZPClipboardUtil::kEffectMove);
}

// Behind the basket, print, wallpaper and the viewer take the basket's selection as the files
// they are: nothing is copied and nothing of the user's is deleted.
TEST_F(EditControlTest, BehindTheBasketPrintWallpaperAndViewerTakeTheSelectedPhotos)
{
    // Codecs are registered and a photo is open, so the canvas could be written out as a JPEG. The
    // empty results below therefore come from the choice of source and not from a canvas that
    // can't be saved.
    imaging::RegisterGdiplusCodecs();
    const fs::path from = tempDir() / "basket";
    fs::create_directories(from);
    WriteJpeg(from / "a.jpg", 8, 8, 1);
    WriteJpeg(from / "b.jpg", 8, 8, 1);
    const std::u16string a = (from / "a.jpg").u16string(), b = (from / "b.jpg").u16string();
    OpenPhoto(); // a shown canvas that must not stand in for the basket's selection
    PlainBasket basket;
    UIInterfaceMgr::SetBasketWindow(&basket);
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kBasketWindowId);
    struct Restore {
        ~Restore()
        {
            UIInterfaceMgr::SetBasketWindow(nullptr);
            UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId);
        }
    } restore;
    CEditControl control(m_facade, &m_edit, nullptr, "/opt/suite", m_services);

    // Nothing selected: print says so, the wallpaper does nothing, the viewer starts alone.
    control.Handle(kCmdPrint, 0);
    control.Handle(kCmdCreateWallPaper, 0);
    control.Handle(kCmdShowViewer, 0);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].substr(0, 3), u"선택한");
    EXPECT_TRUE(m_handed.empty());
    EXPECT_EQ(m_started, std::vector<std::u16string> { u"/opt/suite/KelvoViewer" });

    // The empty path in the middle must be dropped without cutting the list short. Print then gets
    // a.jpg and b.jpg, and the wallpaper and the viewer get the first photo alone.
    basket.list.paths = { a, u"", b };
    m_started.clear();
    control.Handle(kCmdPrint, 0);
    control.Handle(kCmdCreateWallPaper, 0);
    control.Handle(kCmdShowViewer, 0);
    // The first two names come from the one print command, the third from the wallpaper.
    EXPECT_EQ(m_handed, (std::vector<std::string> { "a.jpg", "b.jpg", "a.jpg" }));
    EXPECT_EQ(m_started, (std::vector<std::u16string> { u"/opt/suite/KelvoViewer", a }));
    EXPECT_TRUE(fs::exists(from / "a.jpg"));
    EXPECT_TRUE(fs::exists(from / "b.jpg"));
    // The temporary folder is made on first need, so an empty path proves that no temporary name
    // was ever asked for.
    EXPECT_TRUE(control.TempFolder().empty()) << "no temporary copy was made";
    EXPECT_EQ(m_asked.size(), 1u);

    // A first selected photo that is gone from the disk makes no wallpaper.
    fs::remove(from / "a.jpg");
    // Print is not repeated here, so a single entry after this would have to come from the
    // wallpaper. It must not move on to b.jpg, which is still there and selected.
    m_handed.clear();
    control.Handle(kCmdCreateWallPaper, 0);
    EXPECT_TRUE(m_handed.empty());
}

// With the basket's area in front but no basket window, there is no selection to hand on: the
// viewer does not start, print says nothing is selected, and the shown canvas is not used.
TEST_F(EditControlTest, BehindTheBasketAreaWithoutABasketNothingIsStartedOrHandedOn)
{
    imaging::RegisterGdiplusCodecs();
    OpenPhoto();
    // The area and the basket pointer are set independently, so the area can name a basket that
    // does not exist. Commands must test the pointer and not rely on the area.
    UIInterfaceMgr::SetBasketWindow(nullptr);
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kBasketWindowId);
    struct Restore {
        ~Restore() { UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId); }
    } restore;
    CEditControl control(m_facade, &m_edit, nullptr, "/opt/suite", m_services);
    // This differs from an empty selection in an existing basket, where the viewer starts without
    // a photo.
    control.Handle(kCmdShowViewer, 0);
    control.Handle(kCmdCreateWallPaper, 0);
    control.Handle(kCmdPrint, 0);
    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(m_handed.empty());
    // Exactly one message for three commands: the one from print.
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].substr(0, 3), u"선택한");
    EXPECT_TRUE(control.TempFolder().empty()) << "the canvas was not copied";
}

// In collage mode the canvas is no file: the viewer gets the collage list's first selected photo,
// and nothing starts without one.
TEST_F(EditControlTest, InCollageModeTheViewerGetsTheCollageListsFirstSelectedPhoto)
{
    // Reporting collage mode is all this tool does; the control reads the mode through the edit
    // window's registered parts.
    struct CollageTool : IEditToolWnd {
        void SetCollageMode(int) override { }
        int GetToolMode() override { return kCollageMode; }
        void OpenCollage(const std::vector<std::u16string>&) override { }
    } tool;
    struct CollageList : IImageBoxList {
        HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
        HWND GetHwnd() const override { return nullptr; }
        void Relayout() override { }
        std::vector<std::u16string> GetPaths() const override { return selected.paths; }
        IBaseThumbList* GetBaseThumbList() override { return &selected; }
        IToolThumbList* GetToolThumbList() override { return nullptr; }
        SelectedPhotos selected;
    } list;
    // An open photo makes the test strict: outside collage mode the viewer would be given this
    // one.
    OpenPhoto();
    UIInterfaceMgr::EditWindowParts parts;
    parts.editToolWnd = &tool;
    parts.layoutList = &list;
    UIInterfaceMgr::SetEditWindowParts(parts);
    // The registered parts point to the local tool and list, so they are cleared before those two
    // are destroyed.
    struct Restore {
        ~Restore() { UIInterfaceMgr::ClearEditWindowParts(); }
    } restore;
    CEditControl control(m_facade, &m_edit, nullptr, "/opt/suite", m_services);
    control.Handle(kCmdShowViewer, 0);
    EXPECT_TRUE(m_started.empty()) << "nothing selected in the collage list";
    // The viewer gets the first path as it stands, although neither name was created by this test.
    list.selected.paths = { u"/photos/one.jpg", u"/photos/two.jpg" };
    control.Handle(kCmdShowViewer, 0);
    EXPECT_EQ(m_started, (std::vector<std::u16string> { u"/opt/suite/KelvoViewer", u"/photos/one.jpg" }));
}

// The save-as dialog's photos when it was handed none: the edit set's edited photos in its
// order (only the cloud drive's when asked), else the shown photo or the basket's selection.
TEST_F(EditControlTest, TheSaveAsDialogListsTheEditedPhotosOrThoseOfTheWindowInFront)
{
    const std::u16string shown = OpenPhoto();
    const std::u16string cloud = GetUserDataFolder() + u"/Stovia/kim/Org/a.jpg";
    // The folder's name begins with the cloud folder's name. A plain prefix comparison would count
    // this photo as a cloud photo, so the match has to include the folder separator.
    const std::u16string beside = GetUserDataFolder() + u"/Stovia2/d.jpg";
    const std::u16string local = MakeFile("b.jpg"), plain = MakeFile("c.jpg");
    editorlists::CThumbListSyncMgr* sync = editorlists::CThumbListSyncMgr::GetInstance();
    sync->SetNotice([] { });
    // Each photo is added alone at index 0 and pushes the earlier ones back, which gives the order
    // plain, local, beside, cloud. The expected lists follow this order and not the order of the
    // edits.
    for (const std::u16string& path : { cloud, beside, local, plain })
        sync->AddFiles({ path }, 0);
    // The plain photo is left unmarked, so it must be missing from each list of edited photos
    // although it is in the set.
    for (const std::u16string& path : { cloud, beside, local })
        sync->SetState(path, editorlists::kStateModified);
    PlainBasket basket;
    basket.list.paths = { plain, local };
    UIInterfaceMgr::SetBasketWindow(&basket);
    struct Restore {
        ~Restore()
        {
            UIInterfaceMgr::SetBasketWindow(nullptr);
            UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId);
            editorlists::CThumbListSyncMgr::DestroyInstance();
        }
    } restore;

    constexpr int edit = UIInterfaceMgr::kEditWindowId, behind = UIInterfaceMgr::kBasketWindowId;
    // When all is set, the area makes no difference and cloudOnly filters the edit set. When it is
    // not set, the area decides between the shown photo and the basket, and cloudOnly has no
    // effect: the shown photo is listed although it is not in the cloud folder.
    struct Case {
        int area;
        bool all, cloudOnly;
        std::vector<std::u16string> photos;
    };
    for (const Case& c : {
             Case { edit, true, false, { local, beside, cloud } },
             Case { edit, true, true, { cloud } },
             Case { behind, true, false, { local, beside, cloud } },
             Case { edit, false, false, { shown } },
             Case { edit, false, true, { shown } },
             Case { behind, false, false, { plain, local } },
         }) {
        UIInterfaceMgr::SetCurrentAreaId(c.area);
        EXPECT_EQ(CEditActionFacade::SaveAsDialogPhotos(&m_edit, c.all, c.cloudOnly), c.photos)
            << c.area << c.all << c.cloudOnly;
    }
    UIInterfaceMgr::SetCurrentAreaId(edit);
    // Without a window there is no shown photo to fall back on.
    EXPECT_TRUE(CEditActionFacade::SaveAsDialogPhotos(nullptr, false, false).empty());
    // Taking the mark off drops the photo from the list at once. The null window is no obstacle
    // here, since the marked photos come from the edit set.
    sync->SetState(local, editorlists::kStateNormal);
    EXPECT_EQ(CEditActionFacade::SaveAsDialogPhotos(nullptr, true, false), (std::vector<std::u16string> { beside, cloud }));
    UIInterfaceMgr::SetBasketWindow(nullptr);
    UIInterfaceMgr::SetCurrentAreaId(behind);
    // The open window does not step in for the missing basket.
    EXPECT_TRUE(CEditActionFacade::SaveAsDialogPhotos(&m_edit, false, false).empty()) << "no basket";
}

// The save-all list takes the open photos with unsaved edits as well, where the edit set has no
// mark for them: an undo behind a save, a photo opened outside the set. Each is listed once.
TEST_F(EditControlTest, TheSaveAllListTakesEveryOpenPhotoWithUnsavedEdits)
{
    const std::u16string shown = OpenPhoto();
    editorlists::CThumbListSyncMgr* sync = editorlists::CThumbListSyncMgr::GetInstance();
    sync->SetNotice([] { });
    sync->AddFiles({ shown }, 0);
    struct Restore {
        ~Restore() { editorlists::CThumbListSyncMgr::DestroyInstance(); }
    } restore;
    // A fresh list for each call, since the same question is asked again after every step of the
    // edit history.
    const auto listed = [this](bool cloudOnly) { return CEditActionFacade::SaveAsDialogPhotos(&m_edit, true, cloudOnly); };
    EXPECT_TRUE(listed(false).empty());

    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    ASSERT_EQ(sync->GetState(shown), editorlists::kStateModified);
    // The photo qualifies twice, by its mark in the set and by its unsaved edit in the window, and
    // the two sources must be merged without a duplicate.
    EXPECT_EQ(listed(false), std::vector<std::u16string> { shown }) << "marked and open: once";
    m_edit.MarkSaved();
    EXPECT_TRUE(listed(false).empty()) << "saved";
    // The canvas now differs from the saved file again, but the set's state stays normal. Only the
    // open photo's own history still knows of the difference.
    m_edit.Undo();
    ASSERT_EQ(sync->GetState(shown), editorlists::kStateNormal) << "the set lost the edit";
    EXPECT_EQ(listed(false), std::vector<std::u16string> { shown });
    EXPECT_TRUE(listed(true).empty()) << "not a cloud photo";
    ASSERT_NE(CEditActionFacade::EditedBitmap(&m_edit, shown), nullptr) << "the dialog has its picture";

    const fs::path outside = tempDir() / "photos" / "outside.jpg";
    WriteJpeg(outside, 20, 10, 1);
    // The first photo stays open behind this one with its unsaved state, so it remains in the
    // list. Merely opening the second adds nothing.
    ASSERT_TRUE(m_edit.LoadPhoto(outside.u16string()));
    EXPECT_EQ(listed(false), std::vector<std::u16string> { shown }) << "opened, not edited";
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    // The new photo was never added to the edit set, so it can come only from the open photos.
    EXPECT_EQ(listed(false), (std::vector<std::u16string> { shown, outside.u16string() }));
    // Redo works on the photo now shown, which has no undone step. The step undone in the first
    // photo must stay as it is.
    m_edit.Redo();
    EXPECT_EQ(listed(false), (std::vector<std::u16string> { shown, outside.u16string() })) << "nothing to redo";
    // Going back to an open photo must keep its edit history; a fresh load from the disk would
    // leave nothing for the Redo below. That Redo brings it to the state that was marked saved, so
    // it leaves the list and the other photo stays.
    ASSERT_TRUE(m_edit.LoadPhoto(shown));
    m_edit.Redo();
    EXPECT_EQ(listed(false), std::vector<std::u16string> { outside.u16string() }) << "back at its saved state";
}

} // namespace
} // namespace editor::test
