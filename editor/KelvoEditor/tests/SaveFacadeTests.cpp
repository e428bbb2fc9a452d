/*
 * Runs the save paths of CEditActionFacade on real files in a temporary folder and checks the
 * bytes, pixels, tags, folder contents and trash left behind. SaveFacadeTest loads a turned JPEG
 * into a one-canvas window, Invert makes an edit, and stubs in SaveServices stand in for the
 * question box, the encoder and the file dialog. Together the tests pin the order of a plain save:
 * question, file check, backup, encoding, and on success the backup's move to the trash.
 * CloudSaveAsTest adds a fake drive and runs the save-as writer over the facade's services, from
 * the thumbnail path it is given to the upload reports. Stubs have to be set in m_services before
 * a facade is built from it.
 */
#include "EditorTestSupport.h"
#include "IImageEditWindow.h"
#include "MVC/Control/Facade/EditActionFacade.h"
#include "PhotoFixtures.h"
#include "Effect/Filter/FilterEffects.h"
#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "common/files/AppFolders.h"
#include "lists/basket/UploadProgressRelay.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "online/OnlineModule.h"
#include "shell/EditorLogin.h"
#include "suite/saveas/CSaveAsFileSendListener.h"
#include "tools/collage/DriveCloudPhotos.h"
#include "winerror.h"
#include "winuser.h"
#include "workspace/CWorkspace.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>

using namespace suite;

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// The photo-edit window as the facade sees it: one canvas.
class OneCanvasWindow : public IEditedPhotos {
public:
    bool LoadPhoto(const std::u16string& path) { return m_canvas.LoadFile(path); }
    // Null until a picture is loaded, so a window without one reports no workspace instead of an
    // empty canvas.
    CWorkspace* GetWorkspace() override { return m_canvas.GetFirstLayerSurface() ? &m_canvas : nullptr; }
    // The canvas is handed out just for the file it was loaded from; null means that the photo is
    // not open here, which is the case the cloud tests use for a photo that is passed over.
    CWorkspace* FindWorkspace(const std::u16string& path) override
    {
        return m_canvas.IsSameFile(path) ? &m_canvas : nullptr;
    }
    // Modified means that the history stands somewhere else than at the last save. Starting from
    // 0, an edit moves the position away from m_saved, and returning to the saved position makes
    // the window unmodified again.
    bool IsModified() const override { return Position() != m_saved; }
    void MarkSaved() override { m_saved = Position(); }
    // A save reported under another name than the canvas's own source has no effect here, so
    // writing a copy cannot clear the edit state of the photo.
    void MarkFileSaved(const std::u16string& file) override
    {
        if (m_canvas.GetSourcePath() == file)
            MarkSaved();
    }
    // The history manager is reached through a non-const getter, while IsModified has to be const;
    // the cast bridges the two and just reads the position.
    int Position() const { return const_cast<CWorkspace&>(m_canvas).GetHistoryManager()->GetPosition(); }

    CWorkspace m_canvas;
    int m_saved { 0 };
};

// Lists the bare names directly inside the folder, without descending. A set makes comparisons
// independent of the directory's order, so one equality check finds both missing files and
// leftovers such as a backup.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class SaveFacadeTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_folder = tempDir() / "photos";
        fs::create_directories(m_folder);
        m_photo = m_folder / "turned.jpg";
        // Stored as 64 by 32 with orientation 6, a quarter turn, so the picture is shown as 32 by
        // 64. The difference between the two sizes lets the tests tell upright pixels from the
        // stored ones.
        WriteJpeg(m_photo, 64, 32, 6);
        // Set explicitly so that the save test can see whether the rewritten photo keeps the mode
        // of the old one.
        fs::permissions(m_photo, fs::perms(0640));
        // Taken before any save; the tests compare it byte for byte with the photo, the backup and
        // the file in the trash.
        m_original = glimmora::test::ReadFile(m_photo);
        ASSERT_TRUE(m_window.LoadPhoto(m_photo.u16string()));
        // Stands in for the message box. It records both the save question and the failure
        // messages, so the size of m_asked tells how often the user was addressed. m_answer is
        // read at the time of the call, which lets a test change its reply later.
        m_services.ask = [this](HWND, const std::u16string& text, const std::u16string&, UINT) {
            m_asked.push_back(text);
            return m_answer;
        };
    }

    // Makes one undoable edit, which moves the history away from the saved position. A test that
    // has already saved calls it again to get a modified window. The ASSERT inside ends just this
    // helper, not the calling test.
    void Invert()
    {
        const bool record = true, redraw = true;
        CWorkspace& canvas = m_window.m_canvas;
        canvas.PushHistory(std::make_shared<CInvertEffect>(&canvas, EffectItemFactory::GetInstance().Create(212)),
            &record, &redraw);
        ASSERT_TRUE(m_window.IsModified());
    }

    // Builds a new facade from the present m_services on each call, so a stub set beforehand takes
    // effect. The main window is null, which also keeps these saves from being counted as clicks.
    CEditActionFacade Facade() { return CEditActionFacade(&m_window, nullptr, m_services); }
    fs::path Trash() const { return m_env.dataHome() / "Trash" / "files"; }

    fs::path m_folder;
    fs::path m_photo;
    std::string m_original;
    OneCanvasWindow m_window;
    SaveServices m_services;
    std::vector<std::u16string> m_asked;
    int m_answer { IDYES };
};

// The full successful path: one question, the photo rewritten from the canvas, the window marked
// saved and the backup moved out of the folder. Success itself shows no message, hence exactly one
// entry in m_asked.
TEST_F(SaveFacadeTest, SavingOverWritesTheCanvasUprightWithItsTagsAndTrashesTheOldPhoto)
{
    Invert();
    EXPECT_EQ(Facade().Save(), SaveResult::Saved);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0], kSaveQuestion);
    EXPECT_FALSE(m_window.IsModified());

    std::unique_ptr<CSurface> saved = CreateSurfaceFromFile(m_photo.u16string());
    ASSERT_NE(saved, nullptr);
    const CSurface* shown = m_window.m_canvas.GetFirstLayerSurface();
    // The turned size: 64 by 32 with a quarter turn becomes 32 by 64, so the pixels themselves
    // were written upright.
    ASSERT_EQ(saved->GetWidth(), 32);
    ASSERT_EQ(saved->GetHeight(), 64);
    // The four corners and the middle of a 32 by 64 picture. A wrong turn or a mirrored write
    // would put other parts of the picture at the corners. Near allows for the loss that JPEG
    // encoding brings.
    for (POINT p : { POINT { 0, 0 }, POINT { 31, 0 }, POINT { 0, 63 }, POINT { 31, 63 }, POINT { 16, 32 } })
        EXPECT_TRUE(Near(*saved->GetPixel(p.x, p.y), *shown->GetPixel(p.x, p.y))) << p.x << "," << p.y;
    // With upright pixels the tag has to say 1; a kept 6 would make a viewer turn the picture a
    // second time. The other tags must survive the rewrite, which the maker's name stands for.
    EXPECT_EQ(glimmora::test::ReadExif(m_photo, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(glimmora::test::ReadExif(m_photo, "Exif.Image.Make"), "Kelvo");
    EXPECT_EQ(fs::status(m_photo).permissions() & fs::perms::all, fs::perms(0640));

    // Only the photo stays in its folder; the trash has the photo as it was.
    EXPECT_EQ(Names(m_folder), std::set<std::string> { "turned.jpg" });
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "turned.jpg_origin_temp00.jpg"), m_original);
}

// Number 00 is already taken in the photo's folder, so the backup has to move on to 01. The
// foreign file keeps its content and stays in place, and the trash receives the photo under the 01
// name.
TEST_F(SaveFacadeTest, ABackupNeverReplacesAFileOfItsName)
{
    glimmora::test::WriteFile(m_folder / "turned.jpg_origin_temp00.jpg", "someone else's");
    Invert();
    EXPECT_EQ(Facade().Save(), SaveResult::Saved);
    EXPECT_EQ(glimmora::test::ReadFile(m_folder / "turned.jpg_origin_temp00.jpg"), "someone else's");
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "turned.jpg_origin_temp01.jpg"), m_original);
}

// The encoder fails after the backup was made. The backup then stays beside the photo and does not
// go to the trash, since that step belongs to a successful save; the Trash folder is not even
// created. The second entry in m_asked is the failure message, and the window stays modified so
// the edit can be saved again.
TEST_F(SaveFacadeTest, AFailedWriteLeavesThePhotoKeepsTheBackupAndTellsTheUser)
{
    int encoded = 0;
    m_services.encode = [&](const CSurface&, int, int, int, std::vector<uint8_t>&) {
        ++encoded;
        return false;
    };
    Invert();
    EXPECT_EQ(Facade().Save(), SaveResult::EncodeFailed);
    // Asked once: a failed encoding is not tried again.
    EXPECT_EQ(encoded, 1);
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), m_original);
    EXPECT_EQ(glimmora::test::ReadFile(m_folder / "turned.jpg_origin_temp00.jpg"), m_original);
    EXPECT_EQ(Names(m_folder), (std::set<std::string> { "turned.jpg", "turned.jpg_origin_temp00.jpg" }));
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[1], kSaveFailedText);
    EXPECT_TRUE(m_window.IsModified());
    EXPECT_FALSE(fs::exists(Trash()));
}

TEST_F(SaveFacadeTest, WithoutABackupNothingIsWritten)
{
    // Occupies all hundred backup names, 00 to 99. Numbers below ten get a leading zero to match
    // the two-digit pattern: 7 gives temp07, 42 gives temp42.
    for (int i = 0; i < 100; ++i)
        glimmora::test::WriteFile(m_folder / ("turned.jpg_origin_temp" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg"), "x");
    int encoded = 0;
    // The comma counts the call first and then returns false. The count must stay 0, because the
    // save has to stop before encoding when no backup could be made.
    m_services.encode = [&](const CSurface&, int, int, int, std::vector<uint8_t>&) { return ++encoded, false; };
    Invert();
    EXPECT_EQ(Facade().Save(), SaveResult::BackupFailed);
    EXPECT_EQ(encoded, 0);
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), m_original);
    EXPECT_EQ(glimmora::test::ReadFile(m_folder / "turned.jpg_origin_temp99.jpg"), "x");
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[1], kBackupFailedText);
}

// The canvas still holds the picture loaded in SetUp, but the file on disk has since been replaced
// by text. The file check fails before the backup step, so the folder ends up without a backup and
// the text is left as it is.
TEST_F(SaveFacadeTest, APhotoThatIsNoLongerAPictureIsNotWrittenOver)
{
    Invert();
    glimmora::test::WriteFile(m_photo, "not a picture any more");
    int encoded = 0;
    // Reports success on purpose: if the save did get this far, a failing encoder could not be
    // what stopped it.
    m_services.encode = [&](const CSurface&, int, int, int, std::vector<uint8_t>&) { return ++encoded, true; };
    EXPECT_EQ(Facade().Save(), SaveResult::NoFileInfo);
    EXPECT_EQ(encoded, 0);
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), "not a picture any more");
    EXPECT_EQ(Names(m_folder), std::set<std::string> { "turned.jpg" });
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[1], kSaveFailedText);
    EXPECT_TRUE(m_window.IsModified());
}

// Two early exits. Without an edit the question is not even asked; with an edit and the answer No
// the save ends before the backup, so the folder still holds just the photo.
TEST_F(SaveFacadeTest, NothingHappensUnlessThereIsAnEditAndTheUserAgrees)
{
    EXPECT_EQ(Facade().Save(), SaveResult::NothingToSave);
    EXPECT_TRUE(m_asked.empty());
    Invert();
    m_answer = IDNO;
    EXPECT_EQ(Facade().Save(), SaveResult::Declined);
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), m_original);
    EXPECT_EQ(Names(m_folder), std::set<std::string> { "turned.jpg" });
}

TEST_F(SaveFacadeTest, ASaveAskedForWhileOneRunsIsRefused)
{
    Invert();
    // Built first and given its final services by assignment below, because the encoder stub
    // captures this object by reference. The nested calls therefore reach the very facade whose
    // Save is running, not a second one.
    CEditActionFacade facade(&m_window, nullptr, m_services);
    // Both start as Saved, a value the checks reject, so the test also fails if the encoder is
    // never reached.
    SaveResult inner = SaveResult::Saved;
    SaveResult innerAs = SaveResult::Saved;
    SaveServices services = m_services;
    services.encode = [&](const CSurface&, int, int, int, std::vector<uint8_t>&) {
        inner = facade.Save();
        innerAs = facade.SaveAsTo((m_folder / "other.png").u16string(), FILE_PNG);
        return false;
    };
    facade = CEditActionFacade(&m_window, nullptr, services);
    facade.Save();
    EXPECT_EQ(inner, SaveResult::Busy);
    EXPECT_EQ(innerAs, SaveResult::Busy);
    // The running state has to be cleared when a save fails too; otherwise later saves on this
    // facade would be refused as busy.
    EXPECT_FALSE(facade.IsSaving());
}

// "edt.sab": every run of Save that has a main window counts once, whatever it then finds;
// Save As and a run without a main window count nothing.
TEST_F(SaveFacadeTest, EachSaveRunWithAMainWindowCountsTheSaveCommand)
{
    // A real window, since the main window handle is what decides whether a run is counted.
    const HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    std::vector<std::pair<int, int>> clicks;
    m_services.sendClick = [&](int kind, int index) { clicks.emplace_back(kind, index); };
    const std::vector<std::pair<int, int>> once { { 15, 7 } };
    // Clears the list, runs one save with the given main window and returns what that run alone
    // reported. Both calls with nothing edited have to come before Invert, and the declined run
    // before the saved one, because a successful save uses up the edit.
    auto Counted = [&](SaveResult expected, HWND main) {
        clicks.clear();
        EXPECT_EQ(CEditActionFacade(&m_window, main, m_services).Save(), expected);
        return clicks;
    };
    EXPECT_EQ(Counted(SaveResult::NothingToSave, owner), once) << "nothing edited";
    EXPECT_EQ(Counted(SaveResult::NothingToSave, nullptr), (std::vector<std::pair<int, int>> {})) << "no main window";
    Invert();
    m_answer = IDNO;
    EXPECT_EQ(Counted(SaveResult::Declined, owner), once) << "declined";
    m_answer = IDYES;
    EXPECT_EQ(Counted(SaveResult::Saved, owner), once) << "saved";

    clicks.clear();
    // The save just before left the window unmodified, so a new edit is made for the Save As run.
    Invert();
    EXPECT_EQ(CEditActionFacade(&m_window, owner, m_services).SaveAsTo((m_folder / "as.png").u16string(), FILE_PNG),
        SaveResult::Saved);
    EXPECT_TRUE(clicks.empty()) << "Save As is not the save command";
    DestroyWindow(owner);
}

// The format argument decides what is written, not the extension: odd.png written with FILE_JPEG
// must be read back as a JPEG. The sizes are those of the upright canvas in each format.
TEST_F(SaveFacadeTest, SaveAsWritesTheChosenFormatWhateverTheName)
{
    struct Case {
        const char* name;
        const char* file;
        int format;
        int family; // what the file then holds
    };
    const Case cases[] = {
        { "png", "copy.png", FILE_PNG, FILE_PNG },
        { "bmp", "copy.bmp", FILE_BMP, FILE_BMP },
        { "jpeg under a png name", "odd.png", FILE_JPEG, FILE_JPEG },
    };
    Invert();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = m_folder / c.file;
        EXPECT_EQ(Facade().SaveAsTo(target.u16string(), c.format), SaveResult::Saved);
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfo(target.u16string().c_str(), &info, 0, nullptr), LT_SUCCESS);
        // The library reports JPEG files under several sub-formats, so they are folded into
        // FILE_JPEG before comparing; other formats are compared as they are.
        EXPECT_EQ(LtIsJpegFormat(info.Format) ? FILE_JPEG : info.Format, c.family);
        EXPECT_EQ(info.Width, 32);
        EXPECT_EQ(info.Height, 64);
    }
    // A JPEG copy keeps the tags, upright.
    const fs::path jpeg = m_folder / "copy.jpg";
    EXPECT_EQ(Facade().SaveAsTo(jpeg.u16string(), FILE_JPEG), SaveResult::Saved);
    EXPECT_EQ(glimmora::test::ReadExif(jpeg, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(glimmora::test::ReadExif(jpeg, "Exif.Image.Make"), "Kelvo");
    // Through the dialog: the chosen name and format; a cancelled dialog writes nothing.
    std::u16string offered;
    // Plays the file dialog: it is offered the photo's own path, fills in target and format, and
    // returns true for a confirmed choice. Returning false, as the later stub does, means
    // cancelled and has to give Declined.
    m_services.chooseTarget = [&](const std::u16string& source, std::u16string& target, int& format, HWND) {
        offered = source;
        target = (m_folder / "chosen.gif").u16string();
        format = FILE_GIF;
        return true;
    };
    EXPECT_EQ(Facade().SaveAs(), SaveResult::Saved);
    EXPECT_EQ(offered, m_photo.u16string());
    LTFILEINFO gif;
    ASSERT_EQ(LtFileInfo((m_folder / "chosen.gif").u16string().c_str(), &gif, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(gif.Format, FILE_GIF);
    m_services.chooseTarget = [](const std::u16string&, std::u16string&, int&, HWND) { return false; };
    EXPECT_EQ(Facade().SaveAs(), SaveResult::Declined);
    // Another name leaves the photo and its edit state alone.
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), m_original);
    EXPECT_TRUE(m_window.IsModified());
}

// What the edit set hears.
struct StateHeard : editorlists::IThumbListSyncListener {
    // Registration lasts as long as the object. The manager is a shared singleton that outlives a
    // test, so the destructor must take the listener out again or the manager would keep a pointer
    // to a dead object. Declaring it after Invert limits the record to what the save announces.
    StateHeard() { editorlists::CThumbListSyncMgr::GetInstance()->AddListener(this); }
    ~StateHeard() override { editorlists::CThumbListSyncMgr::GetInstance()->RemoveListener(this); }
    void OnStateChanged(const std::u16string& path, int state) override { states.emplace_back(path, state); }
    std::vector<std::pair<std::u16string, int>> states;
};

// SaveSurfaceInPlace does the same rewrite, backup and trash step as Save, but without asking or
// telling the user anything. In return the edit set hears exactly one change, the photo's path
// with state 0.
TEST_F(SaveFacadeTest, ACanvasIsWrittenBackInPlaceUprightWithItsTagsAndTheEditSetIsTold)
{
    Invert();
    StateHeard heard;
    EXPECT_EQ(Facade().SaveSurfaceInPlace(m_window.m_canvas), SaveResult::Saved);
    EXPECT_TRUE(m_asked.empty()) << "no question, no message";
    EXPECT_FALSE(m_window.IsModified());
    std::unique_ptr<CSurface> saved = CreateSurfaceFromFile(m_photo.u16string());
    ASSERT_NE(saved, nullptr);
    const CSurface* shown = m_window.m_canvas.GetFirstLayerSurface();
    ASSERT_EQ(saved->GetWidth(), 32);
    ASSERT_EQ(saved->GetHeight(), 64);
    for (POINT p : { POINT { 0, 0 }, POINT { 31, 63 }, POINT { 16, 32 } })
        EXPECT_TRUE(Near(*saved->GetPixel(p.x, p.y), *shown->GetPixel(p.x, p.y))) << p.x << "," << p.y;
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(m_photo.u16string().c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_TRUE(LtIsJpegFormat(info.Format)) << "its own format";
    EXPECT_EQ(glimmora::test::ReadExif(m_photo, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(glimmora::test::ReadExif(m_photo, "Exif.Image.Make"), "Kelvo");
    EXPECT_EQ(Names(m_folder), std::set<std::string> { "turned.jpg" });
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "turned.jpg_origin_temp00.jpg"), m_original);
    EXPECT_EQ(heard.states, (std::vector<std::pair<std::u16string, int>> { { m_photo.u16string(), 0 } }));
}

// Unlike Save, a failed write-back shows no message; the caller learns of it from the result
// alone. The edit set must hear nothing, as a state change would present the photo as saved.
TEST_F(SaveFacadeTest, AFailedWriteBackKeepsThePhotoAndTellsNobodyItWasSaved)
{
    m_services.encode = [](const CSurface&, int, int, int, std::vector<uint8_t>&) { return false; };
    Invert();
    StateHeard heard;
    EXPECT_EQ(Facade().SaveSurfaceInPlace(m_window.m_canvas), SaveResult::EncodeFailed);
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), m_original);
    EXPECT_TRUE(m_window.IsModified());
    EXPECT_TRUE(heard.states.empty());
    EXPECT_TRUE(m_asked.empty());
}

// The encoder asks for a second write-back on the same facade while the first is running. The
// inner call gets Busy, and the outer one still ends with its own result, EncodeFailed, and clears
// the running state.
TEST_F(SaveFacadeTest, AWriteBackAskedForWhileASaveRunsIsRefusedAndAnEmptyCanvasWritesNothing)
{
    Invert();
    CEditActionFacade facade(&m_window, nullptr, m_services);
    SaveResult inner = SaveResult::Saved;
    SaveServices services = m_services;
    services.encode = [&](const CSurface&, int, int, int, std::vector<uint8_t>&) {
        inner = facade.SaveSurfaceInPlace(m_window.m_canvas);
        return false;
    };
    facade = CEditActionFacade(&m_window, nullptr, services);
    EXPECT_EQ(facade.SaveSurfaceInPlace(m_window.m_canvas), SaveResult::EncodeFailed);
    EXPECT_EQ(inner, SaveResult::Busy);
    EXPECT_FALSE(facade.IsSaving());
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), m_original);

    // A canvas without a picture has nothing to write: the edit set hears nothing.
    StateHeard heard;
    // A workspace that was not given a file has no layer surface, so there is neither a picture
    // nor a path to write.
    CWorkspace empty;
    EXPECT_EQ(Facade().SaveSurfaceInPlace(empty), SaveResult::NothingToSave);
    EXPECT_TRUE(heard.states.empty());
    EXPECT_TRUE(m_window.IsModified());
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), m_original);
}

// A drive as the save-as run reaches it: the mirror's two branches under the cloud cache, and
// uploads kept until the test reports on them.
struct SaveDrive : online::ICloudDrive {
    online::DriveSignIn SignIn(const std::u16string&, const std::string&) override { return {}; }
    void SignOut() override { }
    bool IsOpen() override { return open; }
    // An empty root stands for a drive that maps nothing. With mapsWhileClosed the root is still
    // given after signing out, which separates being able to name a file from being open.
    std::u16string DriveRoot() override { return open || mapsWhileClosed ? thumbs : std::u16string(); }
    bool SyncFolder(const std::u16string&, std::vector<online::DriveEntry>&) override { return false; }
    std::u16string ToDisplayPath(const std::u16string& path) override { return path; }
    bool IsInCacheFolder(const std::u16string& path) override { return editor::IsInCloudCache(path); }
    void Deliver(unsigned, uintptr_t) override { }
    bool EventPossible() override { return false; }
    // Swaps the thumbnail root for the full-size root and keeps the rest: with roots /T and /F,
    // /T/trip/a.jpg becomes /F/trip/a.jpg. The added slash keeps a neighbour such as /Tx/a.jpg
    // from matching. An empty string means there is no full-size file.
    std::u16string FullSizePath(const std::u16string& path) override
    {
        return (open || mapsWhileClosed) && path.starts_with(thumbs + u"/") ? fulls + path.substr(thumbs.size())
                                                                              : std::u16string();
    }
    bool DownloadFullSize(const std::u16string&, online::IDriveDownloadListener*) override { return false; }
    void ForgetDownloadListener(online::IDriveDownloadListener*) override { }
    // Records the call even when the drive is closed, so an upload that should not have been tried
    // shows up in the list. The listener is kept because the test itself plays the transfer and
    // reports on it later.
    bool UploadFullSize(const std::u16string& path, std::shared_ptr<online::IDriveUploadProgress> listener) override
    {
        uploads.push_back(path);
        listeners.push_back(std::move(listener));
        return open;
    }
    void RefreshFullSize(const std::u16string& path) override { refreshed.push_back(path); }

    bool open { true };
    bool mapsWhileClosed { false }; // a signed-out drive that still names its mirror's files
    std::u16string thumbs, fulls;
    std::vector<std::u16string> uploads, refreshed;
    std::vector<std::shared_ptr<online::IDriveUploadProgress>> listeners;
};

class CloudSaveAsTest : public SaveFacadeTest {
protected:
    // Builds the two mirror branches with the same photo in each, then loads the full-size file
    // into the window in place of the base fixture's photo. The requests name the thumbnail, while
    // the canvas belongs to the full-size path, so the run has to map one to the other.
    void SetUp() override
    {
        SaveFacadeTest::SetUp();
        const std::u16string mirror = common::GetUserDataFolder() + u"Stovia/kim";
        m_drive.thumbs = mirror + u"/Thumb/Stovia";
        m_drive.fulls = mirror + u"/Org/Stovia";
        m_thumb = m_drive.thumbs + u"/trip/turned.jpg";
        m_full = m_drive.fulls + u"/trip/turned.jpg";
        // Plain text instead of a picture: the saves have to leave it alone, and any write to it
        // would be seen at once.
        glimmora::test::WriteFile(fs::path(m_thumb), "thumbnail");
        fs::create_directories(fs::path(m_full).parent_path());
        WriteJpeg(fs::path(m_full), 64, 32, 6);
        m_fullBytes = glimmora::test::ReadFile(fs::path(m_full));
        ASSERT_TRUE(m_window.LoadPhoto(m_full));
        // The getter returns a member of this fixture, so TearDown has to take it back before the
        // fixture is destroyed.
        tools::SetEditorCloudDrive([this] { return &m_drive; });
        m_panel = CreateWindowExW(0, u"Static", u"panel", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
        editorlists::UploadProgressRelay::Instance().SetTarget(m_panel);
    }
    void TearDown() override
    {
        // The relay is shared between tests; it has to let go of the panel before the window is
        // destroyed, or later reports would go to a dead handle.
        editorlists::UploadProgressRelay::Instance().SetTarget(nullptr);
        DestroyWindow(m_panel);
        tools::SetEditorCloudDrive(nullptr);
        SaveFacadeTest::TearDown();
    }
    saveas::Result SaveAll() { return SaveAllOf(&m_window); }
    // Runs the save-as writer on the thumbnail alone. photos is the editor window to search for an
    // open canvas and may be null; m_services is read on each call, so a test can change a stub
    // between two runs.
    saveas::Result SaveAllOf(IEditedPhotos* photos)
    {
        saveas::Request request;
        request.photos = { m_thumb };
        request.formatIndex = 1; // PNG: a cloud photo keeps its own format whatever is chosen
        request.duplicates = saveas::Duplicates::Overwrite;
        return saveas::Writer(CEditActionFacade::SaveAsServices(photos, m_listener, m_services)).SaveAll(request);
    }

    SaveDrive m_drive;
    std::u16string m_thumb, m_full;
    std::string m_fullBytes;
    HWND m_panel { nullptr };
    std::shared_ptr<CSaveAsFileSendListener> m_listener { std::make_shared<CSaveAsFileSendListener>() };
};

// Follows one photo from the request through writing and upload to the reports. The result lists
// the upload under the full-size path, whereas failures in the other tests are listed under the
// requested thumbnail path.
TEST_F(CloudSaveAsTest, ASavedDrivePhotoIsWrittenOverItsFullSizeFileUploadedAndItsEndRefreshesIt)
{
    Invert();
    const saveas::Result result = SaveAll();
    EXPECT_EQ(result.code, saveas::kSaved);
    EXPECT_EQ(result.cloud, 1);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(result.uploaded, std::vector<std::u16string> { m_full });
    EXPECT_EQ(m_drive.uploads, std::vector<std::u16string> { m_full });
    EXPECT_FALSE(m_window.IsModified());

    // The full-size file holds the canvas, upright, in its own format with its tags.
    std::unique_ptr<CSurface> saved = CreateSurfaceFromFile(m_full);
    ASSERT_NE(saved, nullptr);
    const CSurface* shown = m_window.m_canvas.GetFirstLayerSurface();
    ASSERT_EQ(saved->GetWidth(), 32);
    ASSERT_EQ(saved->GetHeight(), 64);
    for (POINT p : { POINT { 0, 0 }, POINT { 31, 63 }, POINT { 16, 32 } })
        EXPECT_TRUE(Near(*saved->GetPixel(p.x, p.y), *shown->GetPixel(p.x, p.y))) << p.x << "," << p.y;
    EXPECT_EQ(glimmora::test::ReadExif(fs::path(m_full), "Exif.Image.Orientation"), "1");
    EXPECT_EQ(glimmora::test::ReadExif(fs::path(m_full), "Exif.Image.Make"), "Kelvo");
    EXPECT_EQ(Names(fs::path(m_drive.fulls) / "trip"), std::set<std::string> { "turned.jpg" });
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(m_thumb)), "thumbnail");
    EXPECT_FALSE(fs::exists(fs::path(m_drive.thumbs) / "trip" / "turned.png")) << "not converted";

    // The drive's reports: each to the basket's panel, the end also to the dialog's listener.
    ASSERT_EQ(m_drive.listeners.size(), 1u);
    online::IDriveUploadProgress& upload = *m_drive.listeners[0];
    // State 0 is progress: it neither counts as an end for the dialog's listener nor refreshes the
    // file. State 2 does both.
    upload.OnUploadProgress(0, m_full, 900, 300);
    EXPECT_EQ(m_listener->EndsHeard(), 0);
    EXPECT_TRUE(m_drive.refreshed.empty());
    upload.OnUploadProgress(2, m_full, 900, 900);
    EXPECT_EQ(m_listener->EndsHeard(), 1);
    // A timeout of 0 just polls, so the event must already be signalled by the time the report
    // call returns.
    EXPECT_EQ(WaitForSingleObject(m_listener->UploadEvent(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(m_drive.refreshed, std::vector<std::u16string> { m_full });
    // An end the transfer did not report is a stop to the panel.
    upload.OnUploadProgress(-1, m_full, 900, 0);
    EXPECT_EQ(m_listener->EndsHeard(), 2);

    MSG message {};
    // The same message as lower and upper bound picks out the wake-up message and ignores whatever
    // else the window has received.
    EXPECT_TRUE(PeekMessageW(&message, m_panel, editorlists::UploadProgressRelay::kReportsWaitingMessage,
        editorlists::UploadProgressRelay::kReportsWaitingMessage, PM_REMOVE))
        << "the panel is woken";
    const std::vector<editorlists::UploadProgressRelay::Report> reports = editorlists::UploadProgressRelay::Instance().Take();
    ASSERT_EQ(reports.size(), 3u);
    // The expected reports in the order they were sent. States 0 and 2 are passed on unchanged and
    // -1 arrives as 1; the total is 900 in all three, so just the sent amounts differ.
    const int states[] = { 0, 2, 1 };
    const int64_t sent[] = { 300, 900, 0 };
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].state, states[i]) << i;
        EXPECT_EQ(reports[i].path, m_full) << i;
        EXPECT_EQ(reports[i].total, 900) << i;
        EXPECT_EQ(reports[i].sent, sent[i]) << i;
    }
}

// Two failures on the same edit: first a closed drive, then an open drive with a failing encoder.
// The first run must leave the window modified, or the second would have no unsaved edit to keep.
// Both list the thumbnail as failed.
TEST_F(CloudSaveAsTest, WithTheDriveClosedOrAFailedWriteNothingIsUploadedOrClaimed)
{
    Invert();
    m_drive.open = false;
    saveas::Result result = SaveAll();
    EXPECT_EQ(result.cloud, 0);
    EXPECT_EQ(result.failed, std::vector<std::u16string> { m_thumb });
    EXPECT_TRUE(m_drive.uploads.empty());
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(m_full)), m_fullBytes) << "the cache is left alone";
    EXPECT_TRUE(m_window.IsModified());

    m_drive.open = true;
    m_services.encode = [](const CSurface&, int, int, int, std::vector<uint8_t>&) { return false; };
    result = SaveAll();
    EXPECT_EQ(result.failed, std::vector<std::u16string> { m_thumb });
    EXPECT_TRUE(result.uploaded.empty());
    EXPECT_TRUE(m_drive.uploads.empty()) << "the older copy never goes up";
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(m_full)), m_fullBytes);
    EXPECT_TRUE(m_window.IsModified());
    EXPECT_TRUE(editorlists::UploadProgressRelay::Instance().Take().empty());
}

// A signed-out drive may still name the files of its mirror: the cache is left alone all the same.
TEST_F(CloudSaveAsTest, ADriveThatIsSignedOutGetsNothingWrittenIntoItsCacheEvenWhenItNamesTheFile)
{
    Invert();
    m_drive.open = false;
    // FullSizePath now returns the real file although the drive is closed. In the test before, the
    // closed drive gave no path at all, so a missing path alone could have stopped the write
    // there; here it cannot.
    m_drive.mapsWhileClosed = true;
    const saveas::Result result = SaveAll();
    EXPECT_EQ(result.cloud, 0);
    EXPECT_EQ(result.failed, std::vector<std::u16string> { m_thumb });
    EXPECT_TRUE(result.uploaded.empty());
    EXPECT_TRUE(m_drive.uploads.empty());
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(m_full)), m_fullBytes);
    EXPECT_TRUE(m_window.IsModified());
}

// A drive photo the editor does not have open has no canvas to write: it is passed over, not
// failed, and neither its file nor the drive is touched.
TEST_F(CloudSaveAsTest, ADrivePhotoThatIsNotOpenInTheEditorIsPassedOver)
{
    // This window has the local photo open, so its FindWorkspace returns null for the drive photo.
    // The request is then counted as skipped, and the failed list stays empty.
    OneCanvasWindow other;
    ASSERT_TRUE(other.LoadPhoto(m_photo.u16string()));
    const saveas::Result result = SaveAllOf(&other);
    EXPECT_EQ(result.cloud, 0);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_TRUE(result.uploaded.empty());
    EXPECT_TRUE(m_drive.uploads.empty());
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(m_full)), m_fullBytes);

    // Nor without a window at all.
    const saveas::Result none = SaveAllOf(nullptr);
    EXPECT_EQ(none.skipped, 1);
    EXPECT_TRUE(none.failed.empty());
    EXPECT_TRUE(m_drive.uploads.empty());
}

// Checks the naming rules without a window or files. A backup name is the whole path, the marker
// with a two-digit number, and the extension repeated. A path without an extension gets .jpg, and
// the dot in the folder a.d does not count as one.
TEST(SaveFacadeNamesTest, BackupNamesAndFormatsOfNames)
{
    EXPECT_EQ(CEditActionFacade::BackupName(u"/a/b.png", 0), u"/a/b.png_origin_temp00.png");
    EXPECT_EQ(CEditActionFacade::BackupName(u"/a/b.png", 99), u"/a/b.png_origin_temp99.png");
    EXPECT_EQ(CEditActionFacade::BackupName(u"/a.d/b", 7), u"/a.d/b_origin_temp07.jpg");
    struct Case {
        const char16_t* name;
        int format;
    };
    // The extension is matched regardless of case and taken from the last part of the path, so
    // a.png/b has none. An unknown or missing extension gives 0.
    const Case cases[] = { { u"a.JPG", FILE_JPEG }, { u"a.jfif", FILE_JPEG }, { u"a.png", FILE_PNG },
        { u"a.rle", FILE_BMP }, { u"a.gif", FILE_GIF }, { u"a.TIFF", FILE_TIF }, { u"a.psd", 0 }, { u"a", 0 },
        { u"a.png/b", 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(CEditActionFacade::FormatOfName(c.name), c.format);
    struct Filter {
        const char16_t* extension;
        int index;
    };
    // The dialog needs a valid filter, so unknown and empty extensions fall back to 1, the JPEG
    // entry, where FormatOfName would give 0.
    const Filter filters[] = { { u".jpeg", 1 }, { u".png", 2 }, { u".dib", 3 }, { u".gif", 4 }, { u".tiff", 5 },
        { u".psd", 1 }, { u"", 1 } };
    for (const Filter& f : filters)
        EXPECT_EQ(CEditActionFacade::FilterIndexOfExtension(f.extension), f.index);
    // Indexes 1 to 5 are the same order as the filters above; 0 and 6 lie just outside the range
    // on either side and fall back to JPEG.
    const int formats[] = { FILE_JPEG, FILE_JPEG, FILE_PNG, FILE_BMP, FILE_GIF, FILE_TIF, FILE_JPEG };
    for (int index = 0; index <= 6; ++index)
        EXPECT_EQ(CEditActionFacade::FormatOfFilterIndex(index), formats[index]) << index;
    EXPECT_EQ(CEditActionFacade::GetSaveQuality(FILE_JPEG_411), 2);
    EXPECT_EQ(CEditActionFacade::GetSaveQuality(FILE_PNG), 0);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// Covers a source that has no tags to carry over: both the write-back and the JPEG copy must
// succeed and must not gain any.
TEST_F(SaveFacadeTest, APhotoWithoutTagsIsWrittenBackAndCopiedAsJpegWithoutTags)
{
    const fs::path plain = m_folder / "plain.jpg";
    LTBITMAP bitmap;
    ASSERT_TRUE(MakeGradient(40, 20)->CopyToLeadBitmap(&bitmap));
    ASSERT_EQ(LtSaveFile(plain.u16string().c_str(), &bitmap, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    // Checks the starting point: the file as written by the library has no maker's tag, otherwise
    // the same check at the end would prove nothing.
    ASSERT_EQ(glimmora::test::ReadExif(plain, "Exif.Image.Make"), "<none>");
    OneCanvasWindow window;
    ASSERT_TRUE(window.LoadPhoto(plain.u16string()));
    CEditActionFacade facade(&window, nullptr, m_services);

    // The photo is rewritten first, so the copy below is made from a source that has already gone
    // through one save.
    EXPECT_EQ(facade.SaveSurfaceInPlace(window.m_canvas), SaveResult::Saved);
    const fs::path copy = m_folder / "plain copy.jpg";
    EXPECT_EQ(facade.SaveAsTo(copy.u16string(), FILE_JPEG), SaveResult::Saved);
    for (const fs::path& written : { plain, copy }) {
        SCOPED_TRACE(written.filename().string());
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfo(written.u16string().c_str(), &info, 0, nullptr), LT_SUCCESS);
        EXPECT_TRUE(LtIsJpegFormat(info.Format));
        // Without an orientation tag nothing is turned, so 40 by 20 stays 40 by 20, unlike the
        // fixture's photo whose sides change places.
        EXPECT_EQ(info.Width, 40);
        EXPECT_EQ(info.Height, 20);
        EXPECT_EQ(glimmora::test::ReadExif(written, "Exif.Image.Make"), "<none>");
    }
}

} // namespace
} // namespace editor::test
