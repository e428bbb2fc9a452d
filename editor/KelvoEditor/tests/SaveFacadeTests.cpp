#include "EditorTestSupport.h"
#include "IImageEditWindow.h"
#include "MVC/Control/Facade/EditActionFacade.h"
#include "PhotoFixtures.h"
#include "Effect/Filter/FilterEffects.h"
#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "winuser.h"
#include "workspace/CWorkspace.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// The photo-edit window as the facade sees it: one canvas.
class OneCanvasWindow : public IEditedPhotos {
public:
    bool LoadPhoto(const std::u16string& path) { return m_canvas.LoadFile(path); }
    CWorkspace* GetWorkspace() override { return m_canvas.GetFirstLayerSurface() ? &m_canvas : nullptr; }
    CWorkspace* FindWorkspace(const std::u16string& path) override
    {
        return m_canvas.IsSameFile(path) ? &m_canvas : nullptr;
    }
    bool IsModified() const override { return Position() != m_saved; }
    void MarkSaved() override { m_saved = Position(); }
    int Position() const { return const_cast<CWorkspace&>(m_canvas).GetHistoryManager()->GetPosition(); }

    CWorkspace m_canvas;
    int m_saved { 0 };
};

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
        WriteJpeg(m_photo, 64, 32, 6);
        fs::permissions(m_photo, fs::perms(0640));
        m_original = glimmora::test::ReadFile(m_photo);
        ASSERT_TRUE(m_window.LoadPhoto(m_photo.u16string()));
        m_services.ask = [this](HWND, const std::u16string& text, const std::u16string&, UINT) {
            m_asked.push_back(text);
            return m_answer;
        };
    }

    void Invert()
    {
        const bool record = true, redraw = true;
        CWorkspace& canvas = m_window.m_canvas;
        canvas.PushHistory(std::make_shared<CInvertEffect>(&canvas, EffectItemFactory::GetInstance().Create(212)),
            &record, &redraw);
        ASSERT_TRUE(m_window.IsModified());
    }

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
    ASSERT_EQ(saved->GetWidth(), 32);
    ASSERT_EQ(saved->GetHeight(), 64);
    for (POINT p : { POINT { 0, 0 }, POINT { 31, 0 }, POINT { 0, 63 }, POINT { 31, 63 }, POINT { 16, 32 } })
        EXPECT_TRUE(Near(*saved->GetPixel(p.x, p.y), *shown->GetPixel(p.x, p.y))) << p.x << "," << p.y;
    EXPECT_EQ(glimmora::test::ReadExif(m_photo, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(glimmora::test::ReadExif(m_photo, "Exif.Image.Make"), "Kelvo");
    EXPECT_EQ(fs::status(m_photo).permissions() & fs::perms::all, fs::perms(0640));

    // Only the photo stays in its folder; the trash has the photo as it was.
    EXPECT_EQ(Names(m_folder), std::set<std::string> { "turned.jpg" });
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "turned.jpg_origin_temp00.jpg"), m_original);
}

TEST_F(SaveFacadeTest, ABackupNeverReplacesAFileOfItsName)
{
    glimmora::test::WriteFile(m_folder / "turned.jpg_origin_temp00.jpg", "someone else's");
    Invert();
    EXPECT_EQ(Facade().Save(), SaveResult::Saved);
    EXPECT_EQ(glimmora::test::ReadFile(m_folder / "turned.jpg_origin_temp00.jpg"), "someone else's");
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "turned.jpg_origin_temp01.jpg"), m_original);
}

TEST_F(SaveFacadeTest, AFailedWriteLeavesThePhotoKeepsTheBackupAndTellsTheUser)
{
    int encoded = 0;
    m_services.encode = [&](const CSurface&, int, int, int, std::vector<uint8_t>&) {
        ++encoded;
        return false;
    };
    Invert();
    EXPECT_EQ(Facade().Save(), SaveResult::EncodeFailed);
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
    for (int i = 0; i < 100; ++i)
        glimmora::test::WriteFile(m_folder / ("turned.jpg_origin_temp" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg"), "x");
    int encoded = 0;
    m_services.encode = [&](const CSurface&, int, int, int, std::vector<uint8_t>&) { return ++encoded, false; };
    Invert();
    EXPECT_EQ(Facade().Save(), SaveResult::BackupFailed);
    EXPECT_EQ(encoded, 0);
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), m_original);
    EXPECT_EQ(glimmora::test::ReadFile(m_folder / "turned.jpg_origin_temp99.jpg"), "x");
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[1], kBackupFailedText);
}

TEST_F(SaveFacadeTest, APhotoThatIsNoLongerAPictureIsNotWrittenOver)
{
    Invert();
    glimmora::test::WriteFile(m_photo, "not a picture any more");
    int encoded = 0;
    m_services.encode = [&](const CSurface&, int, int, int, std::vector<uint8_t>&) { return ++encoded, true; };
    EXPECT_EQ(Facade().Save(), SaveResult::NoFileInfo);
    EXPECT_EQ(encoded, 0);
    EXPECT_EQ(glimmora::test::ReadFile(m_photo), "not a picture any more");
    EXPECT_EQ(Names(m_folder), std::set<std::string> { "turned.jpg" });
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[1], kSaveFailedText);
    EXPECT_TRUE(m_window.IsModified());
}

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
    CEditActionFacade facade(&m_window, nullptr, m_services);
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
    EXPECT_FALSE(facade.IsSaving());
}

// "edt.sab": every run of Save that has a main window counts once, whatever it then finds;
// Save As and a run without a main window count nothing.
TEST_F(SaveFacadeTest, EachSaveRunWithAMainWindowCountsTheSaveCommand)
{
    const HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    std::vector<std::pair<int, int>> clicks;
    m_services.sendClick = [&](int kind, int index) { clicks.emplace_back(kind, index); };
    const std::vector<std::pair<int, int>> once { { 15, 7 } };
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
    Invert();
    EXPECT_EQ(CEditActionFacade(&m_window, owner, m_services).SaveAsTo((m_folder / "as.png").u16string(), FILE_PNG),
        SaveResult::Saved);
    EXPECT_TRUE(clicks.empty()) << "Save As is not the save command";
    DestroyWindow(owner);
}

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

TEST(SaveFacadeNamesTest, BackupNamesAndFormatsOfNames)
{
    EXPECT_EQ(CEditActionFacade::BackupName(u"/a/b.png", 0), u"/a/b.png_origin_temp00.png");
    EXPECT_EQ(CEditActionFacade::BackupName(u"/a/b.png", 99), u"/a/b.png_origin_temp99.png");
    EXPECT_EQ(CEditActionFacade::BackupName(u"/a.d/b", 7), u"/a.d/b_origin_temp07.jpg");
    struct Case {
        const char16_t* name;
        int format;
    };
    const Case cases[] = { { u"a.JPG", FILE_JPEG }, { u"a.jfif", FILE_JPEG }, { u"a.png", FILE_PNG },
        { u"a.rle", FILE_BMP }, { u"a.gif", FILE_GIF }, { u"a.TIFF", FILE_TIF }, { u"a.psd", 0 }, { u"a", 0 },
        { u"a.png/b", 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(CEditActionFacade::FormatOfName(c.name), c.format);
    struct Filter {
        const char16_t* extension;
        int index;
    };
    const Filter filters[] = { { u".jpeg", 1 }, { u".png", 2 }, { u".dib", 3 }, { u".gif", 4 }, { u".tiff", 5 },
        { u".psd", 1 }, { u"", 1 } };
    for (const Filter& f : filters)
        EXPECT_EQ(CEditActionFacade::FilterIndexOfExtension(f.extension), f.index);
    const int formats[] = { FILE_JPEG, FILE_JPEG, FILE_PNG, FILE_BMP, FILE_GIF, FILE_TIF, FILE_JPEG };
    for (int index = 0; index <= 6; ++index)
        EXPECT_EQ(CEditActionFacade::FormatOfFilterIndex(index), formats[index]) << index;
    EXPECT_EQ(CEditActionFacade::GetSaveQuality(FILE_JPEG_411), 2);
    EXPECT_EQ(CEditActionFacade::GetSaveQuality(FILE_PNG), 0);
}

} // namespace
} // namespace editor::test
