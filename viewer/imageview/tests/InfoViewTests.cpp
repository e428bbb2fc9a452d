/*
 * Drives a live CItemInfoView panel with real image files, folders and archives written to a
 * temporary directory, and checks its mode, text, scrolling and pixels. The fixture installs the
 * codecs, settings, an image and string package and an owner window, and its helpers write photos,
 * load the directory and create the view. A test writes its files first and loads the folder
 * afterwards, then reports a shown photo, a selection or a folder through the view's event
 * interface and reads the result back from the view. The fixture's directory, content manager and
 * last content found are shared by those helpers, while the favourites store and the text source
 * are set outside the fixture and must be cleared after each test.
 */
#include "ExifFiles.h"
#include "ZipWriter.h"
#include "OverlayFixture.h"

#include "core/app/CViewerApplication.h"
#include "core/app/UiTextTable.h"
#include "core/app/ViewerStartup.h"
#include "common/photo/ExifSummary.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "gdiplus.h"
#include "imageview/info/CItemInfoView.h"
#include "imaging/GdiplusCodecs.h"
#include "winutf.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/time.h>

namespace viewer {

using namespace common;

using namespace content;

using namespace imageviewtest;
using glimmora::test::WriteExif;

namespace {

// An in-memory favourites store that lets a test see what the panel wrote. Tests create it on
// their own stack and register its address, so it has to be unregistered before another test runs.
class Favorites : public FavoriteMarkStore {
public:
    // Checks with count() first because operator[] would insert a row for an unknown path. The
    // star test expects exactly one row after one click, so a mere read must not add any. An
    // unmarked path reads as 0.
    int GetImportant(const std::u16string& path) override { return rows.count(path) ? rows[path] : 0; }
    void SetImportant(const std::u16string& path, int important) override { rows[path] = important; }
    std::map<std::u16string, int> rows;
};

class InfoView : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        imaging::RegisterGdiplusCodecs();
        LoadFormatSettings();
        // The package supplies the images and labels the expectations are written against. The
        // star images are plain 0x707070 and 0xFFC000, the same values the frame test looks for as
        // the unmarked and marked star, and a title such as "5개 항목 선택" is the number 5 followed by
        // the INFOVIEW_SELECTED_ITEM text.
        OpenPackage({ { "/Assets/Images/Main/NaviLayer/btn_Left_close_01.png", 14, 14,
                          { 0xFF808890, 0xFFFFFFFF, 0xFF000000, 0xFF404040 } },
                        { "/Assets/Images/Main/NaviLayer/btn_inforight_star_01.png", 17, 17,
                            { 0xFF707070, 0xFF707070, 0xFF707070, 0xFF707070 } },
                        { "/Assets/Images/Main/NaviLayer/btn_inforight_star_02.png", 17, 17,
                            { 0xFFFFC000, 0xFFFFC000, 0xFFFFC000, 0xFFFFC000 } } },
            { { "INFOVIEW_SIZE", "크기" }, { "INFOVIEW_TOTAL_PREFIX", "전체" }, { "INFOVIEW_TOTAL_POSTFIX", "개" },
                { "INFOVIEW_SELECTED_ITEM", "개 항목 선택" }, { "INFOVIEW_PATH", "경로" }, { "INFOVIEW_TAG", "태그" },
                { "INFOVIEW_MEMO", "메모" }, { "INFOVIEW_EXIF", "촬영 정보" },
                { "INFOVIEW_EXIF_EMPTY", "촬영 정보가 없습니다." }, { "INFOVIEW_TAG_EMPTY", "태그가 없습니다." },
                { "INFOVIEW_MEMO_EMPTY", "메모가 없습니다." }, { "INFOVIEW_CAMERA", "카메라" },
                { "INFOVIEW_EXPOSURETIME", "노출 시간" }, { "INFOVIEW_ISOSPEED", "ISO 감도" },
                { "INFOVIEW_FOCALLENGTH", "초점 거리" }, { "INFOVIEW_FNUMBER", "조리개" } });
        // Labels are looked up by id in the package opened above, at the moment the text table
        // asks for them. The id arrives as a view and is copied into a string for GetString.
        UiTextTable::SetTextSource(
            [](std::u16string_view id) { return XamlUi::ZipManager::GetInstance()->GetString(std::u16string(id)); });
        m_dir = tempDir() / "photos";
        std::filesystem::create_directories(m_dir);
        m_owner = MakeHostWindow(100, 100, 300, 600);
    }
    // Clears the store and the text source set during the test, then destroys the owner window,
    // all before the application instance and the base fixture go. The store may be a local of the
    // test body that has just ended, so its pointer must not carry over into the next test.
    void TearDown() override
    {
        SetFavoriteStore(nullptr);
        UiTextTable::SetTextSource(nullptr);
        DestroyWindow(m_owner);
        CViewerApplication::DestroyInstance();
        WidgetTest::TearDown();
    }
    // Writes an undrawn 40x30 image under m_dir and returns its path. The encoder is chosen by the
    // mime argument and not by the file extension, so a PNG needs both the name and the type. The
    // name may contain a subdirectory, as in "one/only.jpg", which the caller has to create
    // beforehand.
    std::filesystem::path Photo(const std::string& name, const WCHAR* mime = u"image/jpeg")
    {
        const auto path = m_dir / name;
        Gdiplus::Bitmap bitmap(40, 30, Gdiplus::PixelFormat24bppRGB);
        CLSID encoder {};
        GetEncoderClsid(mime, &encoder);
        bitmap.Save(path.u16string().c_str(), &encoder);
        return path;
    }
    // Creates and loads a folder for the current m_dir. Files are written before this call so that
    // the load can find them. The holder may be empty when no folder could be created, which is
    // why some tests assert on it.
    ContentManager::FolderHolder OpenDir()
    {
        auto folder = ContentManager::FolderHolder::Adopt(m_contents.CreateFolderForPath(m_dir.u16string().c_str()));
        int32_t hidden = 0;
        if (folder)
            folder->Load(hidden);
        return folder;
    }
    // Returns a raw pointer whose reference is kept in m_held. The next call replaces that
    // reference, so a caller should finish with one result before asking for another, or rely on
    // the folder it came from staying alive.
    IZPContentBase* Find(const ContentManager::FolderHolder& folder, const char16_t* name)
    {
        m_held = folder->FindByNameRef(name);
        return m_held.Get();
    }
    // Creates the view as a child of the owner, 240 pixels wide and as high as asked. The pixel
    // and scroll tests depend on these sizes: with a height of 300 the last column is x = 239 and
    // the last row is y = 299. It returns void because a failing ASSERT macro returns from the
    // function it stands in, which here ends the helper and not the calling test.
    void Make(CItemInfoView& view, int height = 560)
    {
        RECT r { 10, 10, 250, 10 + height };
        ASSERT_NE(view.Create(m_owner, &r, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL),
            nullptr);
    }
    // Builds the description that a photo page hands to the panel. The default size equals the
    // bitmap Photo() writes; passing 0 by 0 stands for a page that has no decoded picture yet.
    InfoShownPhoto Shown(IZPContentBase* content, int w = 40, int h = 30)
    {
        InfoShownPhoto photo;
        photo.content = content;
        photo.width = w;
        photo.height = h;
        return photo;
    }

    // Where Photo() writes and OpenDir() reads. A test may point it at another directory, and both
    // helpers then follow.
    std::filesystem::path m_dir;
    HWND m_owner { nullptr };
    ContentManager m_contents;
    // Declared after m_contents, so it is destroyed first and its reference is released while the
    // content manager still exists.
    ContentRefPtr<IZPContentBase> m_held;
};

TEST_F(InfoView, AShownPhotoListsItsSizesPathTagMemoAndExif)
{
    const auto path = Photo("여름.jpg");
    // The fractions are chosen so that they must be reduced or converted before display: 10/2500
    // becomes 1/250, 28/10 becomes 2.8 and 350/10 becomes 35.00 mm. The ISO value 40000 lies above
    // 32767, so reading it as a signed 16-bit number would show a negative speed.
    WriteExif(path,
        { { "Exif.Image.Make", "Kelvo" }, { "Exif.Image.Model", "K-7" }, { "Exif.Photo.ExposureTime", "10/2500" },
            { "Exif.Photo.FNumber", "28/10" }, { "Exif.Photo.FocalLength", "350/10" },
            { "Exif.Photo.ISOSpeedRatings", "40000" }, { "Exif.Image.XPKeywords", XpBytes(u"바다") },
            { "Exif.Image.XPComment", XpBytes(u"여름 여행") } });
    auto folder = OpenDir();
    ASSERT_TRUE(folder);
    IZPContentBase* content = Find(folder, u"여름.jpg");
    ASSERT_NE(content, nullptr);
    CItemInfoView view;
    Make(view);
    const InfoShownPhoto photo = Shown(content);
    view.GetEvent()->OnChangeImageViewLayer(&photo);
    EXPECT_EQ(view.GetMode(), CItemInfoView::kModePhoto);
    EXPECT_EQ(view.Title(), u"여름.jpg");
    // Only the first 11 characters are compared, because the file size that follows depends on
    // what the encoder wrote.
    EXPECT_EQ(view.SizeLine().substr(0, 11), u"40x30 / 크기 ");
    EXPECT_EQ(view.IsExifRead(), 1);
    EXPECT_EQ(view.Camera(), u"Kelvo K-7");
    EXPECT_EQ(view.ExposureTime(), u"1/250");
    EXPECT_EQ(view.FNumber(), u"2.8");
    EXPECT_EQ(view.FocalLength(), u"35.00 mm");
    EXPECT_EQ(view.IsoSpeed(), u"40000");
    EXPECT_EQ(view.Tag(), u"바다");
    EXPECT_EQ(view.Memo(), u"여름 여행");
    EXPECT_TRUE(IsWindowVisible(view.PathEdit()));
    char16_t shown[512] {};
    GetWindowTextW(view.PathEdit(), shown, 512);
    // Shown with the system's separators, whatever the content joined it with.
    EXPECT_EQ(std::u16string(shown), path.u16string());
    // Pending painting has to be carried out before the surface is read, otherwise the pixel check
    // below would not see the panel as drawn.
    user::test::PaintPending();
    Screenshot(m_owner, "info-photo");
    // The panel colour under the title's right end, the label colour somewhere on the left.
    EXPECT_EQ(Rgb(user::test::SurfacePixel(view.m_hWnd, 200, 5)), 0x343741u);
    view.DestroyWindow();
}

// A photo deeper than 520 characters of path shows its whole path and its EXIF, read from it.
TEST_F(InfoView, ADeepPhotoShowsItsWholePathAndItsExif)
{
    std::filesystem::path deep = m_dir;
    // Six nested names of 100 characters, from "aaa..." to "fff...", add 606 characters with their
    // separators. The length comes from depth because a single file name is limited to far fewer
    // characters.
    for (int i = 0; i < 6; ++i)
        deep /= std::string(100, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    // Redirects the helpers, so the photo is written into the deepest directory and the folder is
    // opened there too.
    m_dir = deep;
    const auto path = Photo("깊은.jpg");
    ASSERT_GT(path.u16string().size(), 600u);
    WriteExif(path, { { "Exif.Image.Make", "Kelvo" }, { "Exif.Image.Model", "K-7" } });
    auto folder = OpenDir();
    ASSERT_TRUE(folder);
    IZPContentBase* content = Find(folder, u"깊은.jpg");
    ASSERT_NE(content, nullptr);
    CItemInfoView view;
    Make(view);
    const InfoShownPhoto photo = Shown(content);
    view.GetEvent()->OnChangeImageViewLayer(&photo);
    EXPECT_EQ(view.Camera(), u"Kelvo K-7");
    std::u16string shown(1024, u'\0');
    // The buffer of 1024 is larger than the path, and the returned length trims the unused zeros.
    // Without the trim the comparison would fail on the trailing characters.
    shown.resize(static_cast<size_t>(GetWindowTextW(view.PathEdit(), shown.data(), int(shown.size()))));
    EXPECT_EQ(shown, path.u16string());
    view.DestroyWindow();
}

// Shows a PNG and then a JPEG in the same view and compares the content heights. The PNG has no
// EXIF read and gives the lower height; the JPEG, with nothing but an exposure time, counts as
// read, gets placeholder text for its missing tag and therefore needs more room.
TEST_F(InfoView, FilesWithoutExifShowNoTagMemoOrExifSections)
{
    Photo("plain.png", u"image/png");
    const auto bare = Photo("bare.jpg");
    WriteExif(bare, { { "Exif.Photo.ExposureTime", "10/2500" } });
    auto folder = OpenDir();
    CItemInfoView view;
    Make(view);
    const InfoShownPhoto png = Shown(Find(folder, u"plain.png"));
    view.GetEvent()->OnChangeImageViewLayer(&png);
    EXPECT_EQ(view.IsExifRead(), 0);
    const int pngHeight = view.ContentHeight();
    const InfoShownPhoto jpeg = Shown(Find(folder, u"bare.jpg"));
    view.GetEvent()->OnChangeImageViewLayer(&jpeg);
    EXPECT_EQ(view.IsExifRead(), 1);
    EXPECT_EQ(view.Camera(), u""); // neither make nor model: no camera line
    EXPECT_EQ(view.ExposureTime(), u"1/250");
    EXPECT_EQ(view.Tag(), u"태그가 없습니다.");
    EXPECT_GT(view.ContentHeight(), pngHeight);
    view.DestroyWindow();
}

// Walks one view through several items, one item, the same item again and a folder, so each step
// also checks that nothing is left from the mode before it. In these calls the fourth argument is
// the number of selected items and the last one is their total size in bytes.
TEST_F(InfoView, SelectionsAndFoldersChangeTheTitleAndSizeLine)
{
    Photo("a.jpg");
    Photo("b.jpg");
    std::filesystem::create_directories(m_dir / "sub");
    auto folder = OpenDir();
    CItemInfoView view;
    view.SetModel(&m_contents);
    Make(view);
    IZPContentBase* a = Find(folder, u"a.jpg");
    // With a count of 5 the content passed along does not decide the title: the count does, and
    // the path field is hidden.
    view.GetEvent()->OnSelectContentChanged(folder.Get(), a, 0, 5, 0, 0, 123456);
    EXPECT_EQ(view.GetMode(), CItemInfoView::kModeSeveral);
    EXPECT_EQ(view.Title(), u"5개 항목 선택");
    EXPECT_EQ(view.SizeLine().substr(0, 3), u"크기 ");
    EXPECT_EQ(view.IsDetailsShown(), 0);
    EXPECT_FALSE(IsWindowVisible(view.PathEdit()));

    view.GetEvent()->OnSelectContentChanged(folder.Get(), a, 0, 1, 0, 0, 100);
    EXPECT_EQ(view.GetMode(), CItemInfoView::kModePhoto);
    EXPECT_EQ(view.Title(), u"a.jpg");
    // The photo already shown again: nothing but the star is read.
    view.SetText(CItemInfoView::kTitle, u"kept");
    // The title planted just before is one that no file here could produce. A full refresh would
    // put back "a.jpg", so its survival shows that the repeated selection took the short path.
    view.GetEvent()->OnSelectContentChanged(folder.Get(), a, 0, 1, 0, 0, 100);
    EXPECT_EQ(view.Title(), u"kept");

    view.GetEvent()->OnFolderChanged(folder.Get());
    EXPECT_EQ(view.GetMode(), CItemInfoView::kModeFolder);
    // The three items are a.jpg, b.jpg and the directory "sub", so subfolders count towards the
    // total.
    EXPECT_EQ(view.SizeLine().substr(0, 7), u"전체 3개 /");
    EXPECT_TRUE(IsWindowVisible(view.PathEdit()));
    user::test::PaintPending();
    Screenshot(m_owner, "info-folder");
    view.DestroyWindow();
}

// A folder of no or one item keeps the folder's totals line (only more than one selected item
// makes the several-items title), and two selected items are several.
TEST_F(InfoView, FoldersOfNoneOrOneItemKeepTheTotalsLine)
{
    std::filesystem::create_directories(m_dir / "none");
    std::filesystem::create_directories(m_dir / "one");
    Photo("one/only.jpg");
    Photo("a.jpg");
    CItemInfoView view;
    Make(view);
    struct Case {
        const char* name;
        const char* folder;
        std::u16string totals;
    };
    const Case cases[] = { { "empty folder", "none", u"전체 0개 / 크기 " }, { "one photo", "one", u"전체 1개 / 크기 " } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike OpenDir(), this does not load the folder. The expected totals of 0 and 1
        // therefore have to come out without the test having called Load.
        auto folder = ContentManager::FolderHolder::Adopt(
            m_contents.CreateFolderForPath((m_dir / c.folder).u16string().c_str()));
        ASSERT_TRUE(folder);
        view.GetEvent()->OnFolderChanged(folder.Get());
        EXPECT_EQ(view.GetMode(), CItemInfoView::kModeFolder);
        EXPECT_EQ(view.Title(), win32::FromUtf8(c.folder));
        EXPECT_EQ(view.SizeLine().substr(0, c.totals.size()), c.totals);
        EXPECT_EQ(view.IsDetailsShown(), 1);
    }
    auto folder = OpenDir();
    // Two is the smallest count that gives the several-items title. The given 2048 bytes make the
    // whole size line predictable, "2 KB", so it is compared in full here.
    view.GetEvent()->OnSelectContentChanged(folder.Get(), Find(folder, u"a.jpg"), 0, 2, 0, 0, 2048);
    EXPECT_EQ(view.GetMode(), CItemInfoView::kModeSeveral);
    EXPECT_EQ(view.Title(), u"2개 항목 선택");
    EXPECT_EQ(view.SizeLine(), u"크기 2 KB");
    view.DestroyWindow();
}

// A selected archive of one photo shows only its size; of two, the totals line as any folder.
TEST_F(InfoView, ASelectedArchiveOfOnePhotoShowsOnlyItsSize)
{
    // The entries are one-letter texts and not real images, so the archive's count here rests on
    // what it lists and not on decoding a picture.
    ziptest::WriteZip(m_dir / "one.zip", { { "a.jpg", "a" } });
    ziptest::WriteZip(m_dir / "two.zip", { { "a.jpg", "a" }, { "b.jpg", "b" } });
    auto folder = OpenDir();
    CItemInfoView view;
    view.SetModel(&m_contents);
    Make(view);
    struct Case {
        const char16_t* name;
        std::u16string line;
    };
    const Case cases[] = { { u"one.zip", u"크기 " }, { u"two.zip", u"전체 2개 / 크기 " } };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.name));
        IZPContentBase* archive = Find(folder, c.name);
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->GetKind(), kKindArchive);
        // A single selected archive puts the view in folder mode, not photo mode. The size passed
        // is 0, and only the start of the line is compared.
        view.GetEvent()->OnSelectContentChanged(folder.Get(), archive, 0, 1, 0, 0, 0);
        EXPECT_EQ(view.GetMode(), CItemInfoView::kModeFolder);
        EXPECT_EQ(view.SizeLine().substr(0, c.line.size()), c.line) << win32::ToUtf8(view.SizeLine());
        // The prefix check alone would accept a total further along the line for one.zip. This
        // compares the presence of the total's label anywhere in the line with what the case
        // expects.
        EXPECT_EQ(view.SizeLine().find(u"전체") == std::u16string::npos, c.line.find(u"전체") == std::u16string::npos);
    }
    view.DestroyWindow();
}

// Starts with a view of 120 pixels, shorter than its content, scrolls to the end and then enlarges
// the view twice. The scroll position must never leave content that would fit out of reach, so it
// has to shrink as the view grows.
TEST_F(InfoView, ScrollingStaysWithinTheContentWhenTheViewGrows)
{
    const auto path = Photo("long.jpg");
    WriteExif(path,
        { { "Exif.Image.Make", "Kelvo" }, { "Exif.Photo.ExposureTime", "1/60" }, { "Exif.Photo.FNumber", "4/1" } });
    auto folder = OpenDir();
    CItemInfoView view;
    Make(view, 120);
    const InfoShownPhoto photo = Shown(Find(folder, u"long.jpg"));
    view.GetEvent()->OnChangeImageViewLayer(&photo);
    const int height = view.ContentHeight();
    ASSERT_GT(height, 120);
    view.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    // The furthest position is the content height less the view height of 120, written here as
    // height - 121 + 1. Content of 200 pixels would give 80, and one line up would then give 60.
    EXPECT_EQ(view.GetScrollPos(), height - 121 + 1);
    view.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(view.GetScrollPos(), height - 121 + 1 - 20);
    // At 10 pixels less than the content, at most 10 pixels can be scrolled away, so the earlier
    // position has to be pulled back. Once the view is taller than the content, the only valid
    // position is 0.
    view.SetWindowPos(nullptr, 0, 0, 240, height - 10, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_LE(view.GetScrollPos(), 10);
    view.SetWindowPos(nullptr, 0, 0, 240, height + 50, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(view.GetScrollPos(), 0);
    view.DestroyWindow();
}

TEST_F(InfoView, TheStarTogglesOnlyWithFavouriteRecordsAndCloseAsksTheOwner)
{
    Photo("star.jpg");
    auto folder = OpenDir();
    CItemInfoView view;
    Make(view);
    const InfoShownPhoto photo = Shown(Find(folder, u"star.jpg"));
    view.GetEvent()->OnChangeImageViewLayer(&photo);
    const RECT star = view.StarRect();
    ASSERT_FALSE(IsRectEmpty(&star));
    // Three pixels inside the corner, so that the click lands on the star. The rectangle is taken
    // from the view after the photo is shown.
    const LPARAM at = MAKELPARAM(star.left + 3, star.top + 3);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    view.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(view.IsFavorite(), 0); // no records: nothing to keep it in

    Favorites favorites;
    SetFavoriteStore(&favorites);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    view.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(view.IsFavorite(), 1);
    // One click adds one row with the value 1. The earlier click without a store must leave
    // nothing behind that is written later.
    ASSERT_EQ(favorites.rows.size(), 1u);
    EXPECT_EQ(favorites.rows.begin()->second, 1);
    // The star is already marked, so a toggle on the button press alone would turn it off.
    // Releasing 20 pixels to the right of it must cancel the click and leave the mark at 1.
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(star.right + 20, star.top)); // released off the star
    EXPECT_EQ(view.IsFavorite(), 1);

    // The close command does not need to destroy the view itself: the test looks for exactly one
    // kMsgClose in the owner's messages and destroys the window on its own afterwards.
    view.SendMessage(WM_COMMAND, CItemInfoView::kCloseId, 0);
    const auto seen = Drain(m_owner, CItemInfoView::kMsgClose, CItemInfoView::kMsgClose);
    EXPECT_EQ(seen.size(), 1u);
    view.DestroyWindow();
}

// The panel by its pixels: a black left column; the outline colour along the top and the right
// edge; a black bottom row only while the bottom outline is asked for; the panel inside; a
// groove of two rows under the title; the star grey until the photo is marked, then gold.
TEST_F(InfoView, ThePanelIsDrawnWithItsFrameGrooveAndStar)
{
    Photo("frame.jpg");
    auto folder = OpenDir();
    CItemInfoView view;
    Make(view, 300);
    const InfoShownPhoto photo = Shown(Find(folder, u"frame.jpg"));
    view.GetEvent()->OnChangeImageViewLayer(&photo);
    view.Invalidate();
    user::test::PaintPending();
    const auto at = [&](int x, int y) { return Rgb(user::test::SurfacePixel(view.m_hWnd, x, y)); };
    constexpr uint32_t kBlack = 0x000000, kOutline = 0x3A3D47, kPanel = 0x343741, kGroove = 0x21232A;
    constexpr uint32_t kStarOff = 0x707070, kStarOn = 0xFFC000;
    struct Probe {
        const char* what;
        POINT at;
        uint32_t colour;
    };
    // Positions are in client coordinates of a 240x300 view. Probes sit on both sides of an edge
    // where its exact place matters: the groove takes rows 32 and 33, with panel at 31 and 34. The
    // star starts at (14, 10) and is 17 pixels in each direction, so its last pixel is 14 + 16 =
    // 30 across and 10 + 16 = 26 down.
    const Probe probes[] = {
        { "left column", { 0, 150 }, kBlack },
        { "outline beside it", { 1, 150 }, kOutline },
        { "top row", { 120, 0 }, kOutline },
        { "right column", { 239, 150 }, kOutline },
        { "panel inside the right column", { 238, 150 }, kPanel },
        { "bottom row with the bottom outline", { 120, 299 }, kBlack },
        { "above the groove", { 200, 31 }, kPanel },
        { "groove", { 200, 32 }, kGroove },
        { "groove's light row", { 200, 33 }, kOutline },
        { "below the groove", { 200, 34 }, kPanel },
        { "star's top-left pixel", { 14, 10 }, kStarOff },
        { "star's bottom-right pixel", { 30, 26 }, kStarOff },
        { "left of the star", { 13, 18 }, kPanel },
        { "above the star", { 20, 9 }, kPanel },
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(at(p.at.x, p.at.y), p.colour) << std::hex << at(p.at.x, p.at.y);
    }
    Screenshot(m_owner, "info-frame");

    view.SetBottomOutline(0);
    Favorites favorites;
    SetFavoriteStore(&favorites);
    // The point (20, 15) lies inside the star, which spans 14 to 30 across and 10 to 26 down. The
    // store is registered first, since without one the click would not mark anything.
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 15));
    ASSERT_EQ(view.IsFavorite(), 1);
    view.Invalidate();
    user::test::PaintPending();
    EXPECT_EQ(at(120, 299), kPanel) << "without the bottom outline the panel reaches the bottom";
    EXPECT_EQ(at(14, 10), kStarOn);
    EXPECT_EQ(at(30, 26), kStarOn);
    EXPECT_EQ(at(20, 27), kPanel) << "the star is 17 pixels high";
    view.DestroyWindow();
}

// The date shown for a photo is when it was taken: the first of DateTimeOriginal,
// DateTimeDigitized and DateTime that holds a real date; else the file's own time.
TEST_F(InfoView, APhotoShowsItsShootingDateElseItsFileTime)
{
    constexpr time_t kFileTime = 1700000000;
    tm local {};
    // The expected text is built from local time, so the test gives the same result in every time
    // zone.
    localtime_r(&kFileTime, &local);
    char fileText[64];
    std::snprintf(fileText, sizeof fileText, "%04d.%02d.%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Widens the text character by character, which is enough because it holds only ASCII digits
    // and punctuation.
    const std::u16string fileDate(fileText, fileText + std::strlen(fileText));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> exif;
        std::u16string date;
    };
    // The cases cover the order of preference, an all-zero date that passes the choice on to the
    // next field, and the limits of a valid date. A year of 1970 is accepted while 1969 and month
    // 13 are refused, and with no other field to turn to these end at the file time.
    const Case cases[] = {
        { "original", { { "Exif.Photo.DateTimeOriginal", "2019:07:14 09:05:33" },
                          { "Exif.Photo.DateTimeDigitized", "2020:01:01 00:00:00" },
                          { "Exif.Image.DateTime", "2021:02:02 02:02:02" } },
            u"2019.07.14 09:05:33" },
        { "zero original", { { "Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00" },
                               { "Exif.Photo.DateTimeDigitized", "2020:01:31 23:59:58" } },
            u"2020.01.31 23:59:58" },
        { "only datetime", { { "Exif.Image.DateTime", "1970:12:01 10:00:00" } }, u"1970.12.01 10:00:00" },
        { "month 13", { { "Exif.Photo.DateTimeOriginal", "2012:13:01 10:00:00" } }, fileDate },
        { "year 1969", { { "Exif.Photo.DateTimeOriginal", "1969:12:31 10:00:00" } }, fileDate },
        { "no date", { { "Exif.Image.Make", "Kelvo" } }, fileDate },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto path = Photo("shot" + std::to_string(i) + ".jpg");
        WriteExif(path, cases[i].exif);
        // Set after WriteExif, because writing the metadata changes the file's modification time.
        // Both the access and the modification time get the fixed value.
        const timeval times[2] { { kFileTime, 0 }, { kFileTime, 0 } };
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
    auto folder = OpenDir();
    ASSERT_TRUE(folder);
    CItemInfoView view;
    view.SetModel(&m_contents);
    Make(view);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The index is turned into a single digit, so this naming matches the files written above
        // only for up to ten cases.
        const std::u16string name = u"shot" + std::u16string(1, char16_t(u'0' + i)) + u".jpg";
        IZPContentBase* content = Find(folder, name.c_str());
        ASSERT_NE(content, nullptr);
        // As the photo windows show it and as the list selects it.
        const InfoShownPhoto photo = Shown(content);
        view.GetEvent()->OnChangeImageViewLayer(&photo);
        EXPECT_EQ(view.Date(), cases[i].date);
        // Showing the folder in between makes the view forget the photo. Selecting the photo it
        // already shows would skip the reading, and the second date check would only see the text
        // left by the first.
        view.GetEvent()->OnFolderChanged(folder.Get());
        view.GetEvent()->OnSelectContentChanged(folder.Get(), content, int(i), 1, 0, 0, 100);
        EXPECT_EQ(view.Date(), cases[i].date);
    }
    // Several photos and folders keep the file time.
    view.GetEvent()->OnSelectContentChanged(folder.Get(), Find(folder, u"shot0.jpg"), 0, 3, 0, 0, 300);
    EXPECT_EQ(view.Date(), fileDate);
    user::test::PaintPending();
    Screenshot(m_owner, "info-several");
    view.DestroyWindow();
}

// A page that has not decoded its picture yet (back from full screen) knows no pixel size: the
// size its content recorded is shown instead of "0x0"; a page's own size wins.
TEST_F(InfoView, APhotoNotDecodedYetShowsTheSizeItsContentRecorded)
{
    Photo("later.jpg");
    auto folder = OpenDir();
    IZPContentBase* content = Find(folder, u"later.jpg");
    // The recorded size is set through CZPPhotoContent, so the general content pointer is cast,
    // and the assertion stops the test if the file was not loaded as a photo.
    auto* photo = dynamic_cast<CZPPhotoContent*>(content);
    ASSERT_NE(photo, nullptr);
    CItemInfoView view;
    Make(view);
    const InfoShownPhoto undecoded = Shown(content, 0, 0);
    view.GetEvent()->OnChangeImageViewLayer(&undecoded);
    EXPECT_EQ(view.SizeLine().substr(0, 4), u"0x0 ") << "nothing recorded yet";
    int32_t width = 1600, height = 1200, bits = 24;
    photo->SetImageInfo(width, height, bits, 1);
    // The same description, still 0 by 0, is sent again, so the new size can only come from the
    // content. The last step then sends 40 by 30 while 1600 by 1200 remains recorded, to show
    // which of the two is preferred.
    view.GetEvent()->OnChangeImageViewLayer(&undecoded);
    EXPECT_EQ(view.SizeLine().substr(0, 10), u"1600x1200 ");
    const InfoShownPhoto decoded = Shown(content, 40, 30);
    view.GetEvent()->OnChangeImageViewLayer(&decoded);
    EXPECT_EQ(view.SizeLine().substr(0, 6), u"40x30 ");
    view.DestroyWindow();
}

} // namespace

} // namespace viewer
