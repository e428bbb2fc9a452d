/*
 * Drives a live CImageEditWnd through loading, previews, history, saving, view modes, zoom, menus
 * and collages, and checks pixels, files, registered interfaces and listener calls. The base
 * fixture makes a window for a test, answers its questions from a field instead of a message box,
 * and records what a listener hears. Photos are small JPEGs written to a temporary folder, so
 * expected sizes and colours can be worked out. A preview runs on a queue: a test waits for it and
 * commits it before reading pixels, or calls ApplyFilter, which does both and records a step. The
 * tool tests put a fake tool kit into the UIInterfaceMgr registry before the window is made. That
 * registry is shared by the whole process, so parts a test puts there must be taken out before
 * they go out of scope.
 */
#include "CImageEditWnd.h"
#include "EditorMenus.h"
#include "EditorTestSupport.h"
#include "MenuHookCheck.h"
#include "Effect/CatalogueProperty.h"
#include "Effect/Composition/GeometryEffects.h"
#include "MVC/Control/Facade/EditActionFacade.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "common/text/AppText.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "PhotoFixtures.h"
#include "UIInterfaceMgr.h"
#include "WindowPump.h"
#include "common/files/AppFolders.h"
#include "ZoomSlider.h"
#include "suite/db/EditorDb.h"
#include "winutf.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace suite;

using namespace common;

using namespace skin;

using namespace content;

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// Turns the different callbacks into strings in one list, so a single comparison checks which ones
// came, with what values, and in what order between them. A callback too many fails a test just as
// a missing one does.
class RecordingListener : public IImageEditWindowListener {
public:
    void OnImageChanging() override { events.push_back("changing"); }
    void OnImageLoaded(const ImageFileInfo& info) override
    {
        events.push_back("loaded " + std::to_string(info.width) + "x" + std::to_string(info.height));
    }
    void OnViewModeChanged(int mode) override { events.push_back("view " + std::to_string(mode)); }
    void OnUndo() override { events.push_back("undo"); }
    void OnRedo() override { events.push_back("redo"); }
    void OnOriginalRestored() override { events.push_back("restored"); }
    std::vector<std::string> events;
};

// Order matters in this fixture: the base is set up first and torn down last, and the window is
// destroyed in TearDown while the listener and the list of questions it refers to still exist.
// Members are destroyed in reverse order, so m_listener is already gone when m_edit's own
// destructor runs.
class EditWindowTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        RECT rect { 0, 0, 900, 700 };
        // A fatal failure here skips the test body, but TearDown still runs, which is one reason
        // it checks the handle before destroying the window.
        ASSERT_NE(m_edit.Create(nullptr, rect, u"edit", WS_POPUP | WS_VISIBLE), nullptr);
        // The answer is read from m_answer when the question is put, not when the hook is
        // installed, so a test can change its mind between two calls. Text and caption are stored
        // as one string, joined by a bar.
        m_edit.SetAsk([this](HWND, const std::u16string& text, const std::u16string& caption, UINT) {
            m_asked.push_back(text + u"|" + caption);
            return m_answer;
        });
        m_edit.AddListener(&m_listener);
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves to check what it leaves behind; the handle is
        // then null and there is nothing to destroy here.
        if (m_edit.m_hWnd)
            m_edit.DestroyWindow();
        // Handles the messages still waiting after the destruction, before the base fixture takes
        // its own things down.
        glimmora::test::PumpAndPaint();
        EditorTest::TearDown();
    }

    // A gradient photo of the size (no EXIF turn).
    std::u16string Photo(const std::string& name, int width, int height)
    {
        // The name alone decides the path, so a second call with the same name gives the same path
        // again. Tests that need two open photos must use two names.
        const fs::path path = tempDir() / "photos" / name;
        fs::create_directories(path.parent_path());
        WriteJpeg(path, width, height, 1);
        return path.u16string();
    }
    // Reads the first layer of the shown photo. Nothing is checked on the way, so a photo must be
    // loaded and shown; that is why tests assert LoadPhoto before they call this.
    uint32_t Pixel(int x, int y) { return *m_edit.GetWorkspace()->GetFirstLayerSurface()->GetPixel(x, y); }
    // Where the shown photo's history stands. A preview does not move it, one applied effect or
    // resize moves it by one, and it belongs to the photo: switching away and back keeps it.
    int Position() { return m_edit.GetHistoryManager()->GetPosition(); }
    // Opens a photo and inverts it as one recorded step; the pixel at (1, 1) before and after.
    std::pair<uint32_t, uint32_t> OpenInverted(const std::string& name)
    {
        // EXPECT rather than ASSERT, because the fatal macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(m_edit.LoadPhoto(Photo(name, 32, 24)));
        const uint32_t original = Pixel(1, 1);
        m_edit.PreviewInvert();
        // No wait is needed between preview and apply: applying takes the queued preview to its
        // end before recording it. The pixel read below is therefore the finished one.
        m_edit.ApplyFilter();
        return { original, Pixel(1, 1) };
    }

    CImageEditWnd m_edit;
    RecordingListener m_listener;
    std::vector<std::u16string> m_asked;
    int m_answer { IDYES };
};

TEST_F(EditWindowTest, TheWindowRegistersItsPartsWhileItExists)
{
    EXPECT_EQ(UIInterfaceMgr::GetImageEditWindow(), &m_edit);
    EXPECT_EQ(UIInterfaceMgr::GetImageHistory(), static_cast<IImageHistory*>(&m_edit));
    EXPECT_EQ(UIInterfaceMgr::GetCutUiToWorkspace(), &m_edit.CutController());
    EXPECT_EQ(UIInterfaceMgr::GetCanvasSizeListener(), &m_edit.TopBar());
    // The registry holds plain pointers, so the window has to take its parts out while it is being
    // destroyed; otherwise later callers would reach a window that is gone.
    m_edit.DestroyWindow();
    EXPECT_EQ(UIInterfaceMgr::GetImageEditWindow(), nullptr);
    EXPECT_EQ(UIInterfaceMgr::GetCanvasSizeListener(), nullptr);
    EXPECT_EQ(UIInterfaceMgr::GetLayout(), nullptr);
}

TEST_F(EditWindowTest, LoadingTellsTheListenersAroundTheSwitchAndAMissingFileTellsNothing)
{
    // The missing file is found out before the switch is announced. If "changing" were sent first,
    // listeners would have left the old photo for one that does not come.
    EXPECT_FALSE(m_edit.LoadPhoto((tempDir() / "none.jpg").u16string()));
    EXPECT_TRUE(m_listener.events.empty());
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("a.jpg", 40, 30)));
    EXPECT_EQ(m_listener.events, (std::vector<std::string> { "changing", "loaded 40x30" }));
    EXPECT_EQ(m_edit.GetPhotoPath(), (tempDir() / "photos" / "a.jpg").u16string());
}

// A file that is no photo, or whose picture cannot be decoded, leaves the shown photo as it was
// and tells the listeners nothing.
TEST_F(EditWindowTest, APhotoThatCannotBeOpenedLeavesTheShownOne)
{
    const std::u16string shown = Photo("shown.jpg", 40, 30);
    ASSERT_TRUE(m_edit.LoadPhoto(shown));
    // Drops the events of the successful load, so that anything found in the list below comes from
    // the failed ones.
    m_listener.events.clear();
    const fs::path text = tempDir() / "photos" / "text.jpg";
    std::ofstream(text) << "no picture here";
    // A JPEG cut after its header: its size is known, its pixels are not there.
    const fs::path cut = tempDir() / "photos" / "cut.jpg";
    WriteJpeg(cut, 400, 300, 1);
    fs::resize_file(cut, 700);
    for (const fs::path& file : { text, cut }) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_FALSE(m_edit.LoadPhoto(file.u16string()));
        EXPECT_TRUE(m_listener.events.empty());
        EXPECT_EQ(m_edit.GetPhotoPath(), shown);
        ASSERT_NE(m_edit.GetWorkspace(), nullptr);
        EXPECT_EQ(m_edit.GetWorkspace()->GetImageSize().cx, 40);
        // The failed file must not leave an entry among the open photos either; otherwise a later
        // switch to it would find a workspace without a picture.
        EXPECT_EQ(m_edit.FindWorkspace(file.u16string()), nullptr);
    }
}

// The photo is 1024 x 768, a ratio of 4 to 3. With widthFromHeight false the height follows from
// the width, 300 * 768 / 1024 = 225; with true the width follows from the height, 600 * 1024 / 768
// = 800. The other argument is passed as 0 and does not count.
TEST_F(EditWindowTest, KeepAspectUsesTheShownPhotosRatioAndTruncates)
{
    EXPECT_EQ(m_edit.KeepAspect(300, 7, false).cy, 7) << "no canvas: unchanged";
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("wide.jpg", 1024, 768)));
    struct Case {
        int width, height;
        bool widthFromHeight;
        LONG cx, cy;
    } const cases[] = {
        { 300, 0, false, 300, 225 },
        { 0, 600, true, 800, 600 },
        { 301, 0, false, 301, 225 }, // 225.75 truncated
        { 0, 1, true, 1, 1 }, // 1.33 truncated
        { 0, 0, false, 0, 0 },
    };
    for (const Case& c : cases) {
        const SIZE size = m_edit.KeepAspect(c.width, c.height, c.widthFromHeight);
        EXPECT_EQ(size.cx, c.cx) << c.width << "," << c.height;
        EXPECT_EQ(size.cy, c.cy) << c.width << "," << c.height;
    }
}

TEST(CutControllerTest, ScaleCutSizeTruncatesAndStoresBothSizes)
{
    struct Case {
        int width, height, percent;
        LONG cx, cy;
    } const cases[] = {
        { 1000, 750, 70, 700, 525 },
        { 333, 101, 70, 233, 70 },
        { 1000, 601, 50, 500, 300 },
        { 1000, 750, 100, 1000, 750 },
    };
    for (const Case& c : cases) {
        CCutProperty property;
        const SIZE size = CCutUiToWorkspaceControler::ScaleCutSize(property, c.width, c.height, c.percent);
        EXPECT_EQ(size.cx, c.cx);
        EXPECT_EQ(size.cy, c.cy);
        EXPECT_EQ(property.GetCropWidth(), c.cx);
        EXPECT_EQ(property.GetCropHeight(), c.cy);
        EXPECT_EQ(property.GetImageWidth(), c.width);
        EXPECT_EQ(property.GetImageHeight(), c.height);
    }
    // A width of 0 gives an empty size and writes nothing to the property: the crop width set
    // beforehand stays 9, and the image height stays 0 although 750 was passed.
    CCutProperty untouched;
    untouched.SetCropWidth(9);
    const SIZE none = CCutUiToWorkspaceControler::ScaleCutSize(untouched, 0, 750, 70);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
    EXPECT_EQ(untouched.GetCropWidth(), 9);
    EXPECT_EQ(untouched.GetImageHeight(), 0);
}

// Stands in for the window that carries out the crop panel's wishes. It notes the value found in
// the property at the moment of the call, so a call made before the new value is stored would show
// the old number.
class RecordingCutEvents : public ICutUiToWorkspaceEvent {
public:
    void SetCropPercent(CCutProperty&, int percent) override { calls.push_back("percent " + std::to_string(percent)); }
    void SetCropRatio(CCutProperty& p) override { calls.push_back("ratio " + std::to_string(p.GetRatioPreset())); }
    void SetCropSize(CCutProperty&) override { calls.push_back("size"); }
    void SetCropWidth(CCutProperty& p) override { calls.push_back("width " + std::to_string(p.GetCropWidth())); }
    void SetCropHeight(CCutProperty& p) override { calls.push_back("height " + std::to_string(p.GetCropHeight())); }
    void ApplyCrop(CCutProperty&) override { calls.push_back("apply"); }
    std::vector<std::string> calls;
};

// The controller stores a size and compares later ones with it. SetCropSize stores 120 x 80
// without a call to the target, so width 120 and height 80 are no news, while 121 and 79 are
// passed on. Ratio, percent and apply go through here. Without the comparison the panel and the
// window could keep answering each other.
TEST(CutControllerTest, UnchangedSizesAndCanvasSizesDoNotReachTheWindow)
{
    CCutUiToWorkspaceControler controller;
    controller.SetCropWidth(10); // no target yet: nothing stored
    EXPECT_EQ(controller.Property().GetCropWidth(), 0);
    RecordingCutEvents events;
    controller.SetTarget(&events);
    controller.SetCropSize(120, 80);
    controller.SetCropWidth(120);
    controller.SetCropHeight(80);
    controller.SetCropWidth(121);
    controller.SetCropHeight(79);
    controller.SetCropRatio(605);
    controller.SetCropPercent(70);
    controller.ApplyCrop();
    EXPECT_EQ(events.calls,
        (std::vector<std::string> { "width 121", "height 79", "ratio 605", "percent 70", "apply" }));
}

// A size that arrives before a panel has registered is dropped, not kept for later: 5 x 6 is
// missing from the list after SetTarget, and 7 x 8 is the first size the panel hears of.
TEST(CutControllerTest, TheCropFramesSizeReachesThePanelOnceItRegistered)
{
    struct Panel : IWorkspaceToCutUi {
        void ShowCropSize(int w, int h) override { shown.push_back({ w, h }); }
        std::vector<std::pair<int, int>> shown;
    } panel;
    CWorkspaceToCutUiControler controller;
    controller.OnCropSizeChanged(5, 6);
    controller.SetTarget(&panel);
    controller.OnCropSizeChanged(7, 8);
    EXPECT_EQ(panel.shown, (std::vector<std::pair<int, int>> { { 7, 8 } }));
}

// The slider's lower half covers 10 to 100 percent and its upper half 100 to 400, so a position is
// worth about 2 percent below the middle and 6 above it: 51 gives 106. Values outside are clamped
// at both ends. The two directions are not exact inverses: zoom 100 gives position 49, but
// position 49 gives zoom 98.
TEST(ZoomSliderTest, PositionsAndZoomsMapBothWays)
{
    const std::pair<int, int> toPosition[] = { { 5, 0 }, { 10, 0 }, { 11, 0 }, { 12, 1 }, { 100, 49 }, { 101, 50 },
        { 106, 50 }, { 107, 51 }, { 394, 98 }, { 395, 98 }, { 400, 100 }, { 900, 100 } };
    for (auto [zoom, position] : toPosition)
        EXPECT_EQ(ZoomToSliderPos(zoom), position) << zoom;
    const std::pair<int, int> toZoom[] = { { -3, 10 }, { 0, 10 }, { 1, 11 }, { 49, 98 }, { 50, 100 }, { 51, 106 },
        { 100, 400 }, { 101, 400 } };
    for (auto [position, zoom] : toZoom)
        EXPECT_EQ(SliderPosToZoom(position), zoom) << position;
}

TEST_F(EditWindowTest, AResizeFromAnyPresetRecordsItsSize)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("resize.jpg", 32, 24)));
    // The resize panel's presets run from 602 (free) to 616; each records the size it shows.
    const struct {
        uint32_t preset;
        SIZE size;
    } cases[] = { { 602, { 16, 12 } }, { 605, { 8, 6 } }, { 616, { 20, 15 } } };
    // Starts from wherever opening left the history and expects exactly one more step for each
    // resize, so a resize recorded twice or not at all fails in the row that caused it.
    int steps = Position();
    for (const auto& c : cases) {
        m_edit.ResizeTo(c.size, c.preset);
        EXPECT_EQ(m_edit.GetImageSize().cx, c.size.cx) << c.preset;
        EXPECT_EQ(m_edit.GetImageSize().cy, c.size.cy) << c.preset;
        EXPECT_EQ(Position(), ++steps) << c.preset;
        // The top toolbar shows the size the resize gave.
        const std::u16string shown = m_edit.TopBar().InfoText(1);
        // The top bar's text holds an arrow and the new size, for the first row " -> 16 x ".
        // Including the " x " keeps a width of 8 from matching one that merely begins with 8.
        EXPECT_NE(shown.find(u" -> " + win32::FromUtf8(std::to_string(c.size.cx)) + u" x "), std::u16string::npos) << c.preset;
    }
    // Back to the original: the read-out goes.
    m_answer = IDYES;
    m_edit.RestoreOriginal();
    EXPECT_EQ(m_edit.TopBar().InfoText(1).find(u" -> "), std::u16string::npos);
}

// Goes through the two ways a preview can end. In both the canvas shows the effect before it is
// decided; cancelling brings back the exact pixel and leaves the history where it was, applying
// moves the history by one and marks the photo as modified.
TEST_F(EditWindowTest, PreviewsAreShownUnrecordedThenAppliedAsOneStepOrCancelled)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("p.jpg", 32, 24)));
    const uint32_t original = Pixel(3, 4);
    const int opened = Position();

    m_edit.PreviewInvert();
    // The effect is calculated on the queue and its result reaches the canvas when it is
    // committed. Leaving out either call would let the next line read the old pixel.
    m_edit.Queue().WaitIdle();
    m_edit.CommitFinishedPreviews();
    // Inverting flips the three colour bytes, for example 0x123456 to 0xEDCBA9. The top byte is
    // masked out on both sides, so the comparison does not depend on it.
    EXPECT_EQ(Pixel(3, 4) & 0xFFFFFF, ~original & 0xFFFFFF);
    EXPECT_EQ(Position(), opened);
    m_edit.CancelFilter();
    EXPECT_EQ(Pixel(3, 4), original);
    EXPECT_EQ(Position(), opened);

    m_edit.PreviewInvert();
    // Applied at once, without waiting or committing first, so this also covers ApplyFilter
    // catching up with a preview that may still be running.
    m_edit.ApplyFilter();
    EXPECT_EQ(Pixel(3, 4) & 0xFFFFFF, ~original & 0xFFFFFF);
    EXPECT_EQ(Position(), opened + 1);
    EXPECT_TRUE(m_edit.IsModified());
}

// Every preview handler queues its own effect with the panel's value; a value out of the
// property's range, or an id that is no camera preset, queues nothing.
TEST_F(EditWindowTest, EachPreviewHandlerQueuesItsEffectWithItsValue)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("handlers.jpg", 32, 24)));
    // One row is one call of a handler and what must be queued after it. A value of 0 means the
    // value is not compared, as for noise and zoom blur, where just the id is checked.
    struct Row {
        const char* name;
        std::function<void()> preview;
        int id; // 0: nothing queued
        int64_t value; // checked for range properties
    };
    // The last three rows are the refusals. 212 and 229 lie directly outside the camera presets
    // 213 to 228, so they catch a bound that is off by one, and 212 would otherwise start the
    // invert effect through the wrong handler.
    const Row rows[] = {
        { "sharpen", [this] { m_edit.PreviewSharpen(30); }, 107, 30 },
        { "pencil sketch", [this] { m_edit.PreviewPencilSketch(40); }, 201, 40 },
        { "mosaic", [this] { m_edit.PreviewMosaic(5); }, 202, 5 },
        { "noise", [this] { m_edit.PreviewNoise(10); }, 203, 0 },
        { "warm", [this] { m_edit.PreviewWarm(20); }, 204, 20 },
        { "soft focus", [this] { m_edit.PreviewSoftFocus(12); }, 205, 12 },
        { "emphasis", [this] { m_edit.PreviewEmphasis(44); }, 206, 44 },
        { "zoom blur", [this] { m_edit.PreviewZoomBlur(30); }, 207, 0 },
        { "poster", [this] { m_edit.PreviewPoster(50); }, 208, 50 },
        { "lomo", [this] { m_edit.PreviewLomo(60); }, 209, 60 },
        { "grey", [this] { m_edit.PreviewGreyScale(-30); }, 210, -30 },
        { "sepia", [this] { m_edit.PreviewSepia(); }, 211, 0 },
        { "invert", [this] { m_edit.PreviewInvert(); }, 212, 0 },
        { "first camera preset", [this] { m_edit.PreviewCameraPreset(213); }, 213, 0 },
        { "camera preset 220", [this] { m_edit.PreviewCameraPreset(220); }, 220, 0 },
        { "last camera preset", [this] { m_edit.PreviewCameraPreset(228); }, 228, 0 },
        { "invert as a preset", [this] { m_edit.PreviewCameraPreset(212); }, 0, 0 },
        { "after the presets", [this] { m_edit.PreviewCameraPreset(229); }, 0, 0 },
        { "mosaic out of range", [this] { m_edit.PreviewMosaic(21); }, 0, 0 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.preview();
        // Waits and commits again until a commit reports that nothing more was finished. The check
        // below then sees the settled state and not a preview still on its way.
        do
            m_edit.Queue().WaitIdle();
        while (m_edit.CommitFinishedPreviews());
        const ObjectManager::FunctionPtr current = m_edit.GetWorkspace()->GetFunctionHistory()->GetCurrent();
        // A refused preview leaves no current function. That can be told apart from a leftover
        // because each row that did queue something ends with CancelFilter, which clears the
        // current function for the next row.
        if (!r.id) {
            EXPECT_EQ(current, nullptr);
            continue;
        }
        ASSERT_NE(current, nullptr);
        ASSERT_NE(current->GetProperty(), nullptr);
        EXPECT_EQ(current->GetProperty()->GetId(), r.id);
        // Effects without a value have a property of another type, for which the cast gives null
        // and the comparison is skipped.
        if (auto* range = dynamic_cast<CRangeProperty*>(current->GetProperty()); range && r.value)
            EXPECT_EQ(range->GetValue(), r.value);
        m_edit.CancelFilter();
    }
}

// Nine sharpening previews with the values 10 to 90 are followed by an invert before any of them
// is waited for. The result must be the plain inversion of the opened photo, so no sharpening was
// mixed in, and a single undo must lead back to the start, so just one step was recorded.
TEST_F(EditWindowTest, OfABurstOfPreviewsTheLastIsWhatApplyRecords)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("burst.jpg", 64, 48)));
    const uint32_t original = Pixel(10, 10);
    for (int value = 1; value <= 9; ++value)
        m_edit.PreviewSharpen(value * 10);
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, ~original & 0xFFFFFF);
    m_edit.Undo();
    EXPECT_EQ(Pixel(10, 10), original);
}

TEST_F(EditWindowTest, HistoryButtonsTellTheListenersAfterTheirActionRan)
{
    const auto [original, inverted] = OpenInverted("h.jpg");
    m_listener.events.clear();

    // Reads the canvas from inside the callback. Had the listeners been told before the action,
    // the list would hold the two colours the other way round.
    struct Seen : IImageEditWindowListener {
        CImageEditWnd* edit;
        std::vector<uint32_t> pixels;
        void OnUndo() override { pixels.push_back(*edit->GetWorkspace()->GetFirstLayerSurface()->GetPixel(1, 1)); }
        void OnRedo() override { pixels.push_back(*edit->GetWorkspace()->GetFirstLayerSurface()->GetPixel(1, 1)); }
    } seen;
    seen.edit = &m_edit;
    m_edit.AddListener(&seen);
    m_edit.Undo();
    m_edit.Redo();
    EXPECT_EQ(seen.pixels, (std::vector<uint32_t> { original, inverted }));
    EXPECT_EQ(m_listener.events, (std::vector<std::string> { "undo", "redo" }));
    // The window keeps a plain pointer and lives until TearDown, while this listener ends with the
    // test body. It has to be removed before the window has another undo or redo to tell.
    m_edit.RemoveListener(&seen);

    // No keeps the photo, and tells no listener it was restored (the panels would reset over
    // the edited photo).
    m_answer = IDNO;
    m_edit.RestoreOriginal();
    EXPECT_EQ(Pixel(1, 1), inverted);
    // The question must have been put once, also when the answer is no. Asserted, because the next
    // line reads the first entry.
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0], u"원본 복구 시 편집 내용이 모두 초기화됩니다.\n원본으로 복구하시겠습니까?|편집 끝내기");
    EXPECT_EQ(m_listener.events, (std::vector<std::string> { "undo", "redo" }));
    m_answer = IDYES;
    m_edit.RestoreOriginal();
    EXPECT_EQ(Pixel(1, 1), original);
    EXPECT_EQ(m_listener.events, (std::vector<std::string> { "undo", "redo", "restored" }));
}

TEST_F(EditWindowTest, AFrameWithoutPiecesCancelsThePreview)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("f.jpg", 32, 24)));
    const uint32_t original = Pixel(2, 2);
    m_edit.PreviewInvert();
    m_edit.Queue().WaitIdle();
    m_edit.CommitFinishedPreviews();
    // Makes sure the preview really was on the canvas. Without this the last check would also pass
    // if no preview had ever been shown.
    ASSERT_NE(Pixel(2, 2), original);
    // Asking for this frame takes the running inversion off again, with no call to CancelFilter,
    // and leaves no effect of its own on the canvas.
    m_edit.PreviewFrame({ 405, u"" });
    EXPECT_EQ(Pixel(2, 2), original);
}

// The return value says whether the key was used, so the caller can pass on the rest. Z with the
// first flag undoes, Y with it redoes, and Z with both flags redoes as well. Z with neither flag
// is left alone, which keeps plain typing working, and so is a key with no meaning here.
TEST_F(EditWindowTest, KeysGoToTheHistoryAndOtherKeysAreLeft)
{
    const auto [original, inverted] = OpenInverted("k.jpg");
    EXPECT_TRUE(m_edit.OnEditKeyDown('Z', true, false));
    EXPECT_EQ(Pixel(1, 1), original);
    EXPECT_TRUE(m_edit.OnEditKeyDown('Y', true, false));
    EXPECT_EQ(Pixel(1, 1), inverted);
    // Undoes once more so that the next call has something to redo; otherwise the inverted pixel
    // would prove nothing.
    EXPECT_TRUE(m_edit.OnEditKeyDown('Z', true, false));
    EXPECT_TRUE(m_edit.OnEditKeyDown('Z', true, true));
    EXPECT_EQ(Pixel(1, 1), inverted);
    EXPECT_FALSE(m_edit.OnEditKeyDown('Z', false, false));
    EXPECT_FALSE(m_edit.OnEditKeyDown('Q', true, false));
}

TEST_F(EditWindowTest, ClosingTheShownPhotoLeavesNoCanvasAndZoomDoesNothing)
{
    const std::u16string a = Photo("a.jpg", 32, 24), b = Photo("b.jpg", 20, 10);
    ASSERT_TRUE(m_edit.LoadPhoto(a));
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    ASSERT_TRUE(m_edit.LoadPhoto(b));
    ASSERT_TRUE(m_edit.LoadPhoto(a));
    EXPECT_EQ(Position(), 1) << "the edit of a survives switching";
    // The list may name photos that are not open; such a path is passed over. Closing the shown
    // photo does not bring up another one: b stays open but hidden, and the window is left without
    // a canvas.
    m_edit.ClosePhotos({ a, (tempDir() / "never-open.jpg").u16string() });
    EXPECT_EQ(m_edit.GetWorkspace(), nullptr);
    EXPECT_EQ(m_edit.GetPhotoPath(), u"");
    // With no canvas these calls must return without touching one. There is nothing to compare
    // afterwards; getting past them is the check.
    m_edit.ZoomIn();
    m_edit.SetZoom(50);
    EXPECT_EQ(m_edit.FindWorkspace(a), nullptr);
    EXPECT_NE(m_edit.FindWorkspace(b), nullptr);
}

// Only the shown photo holds pixels; one switched back to shows the step its history stands
// at (an undone step stays undone, an unapplied preview is gone).
TEST_F(EditWindowTest, APhotoSwitchedAwayHoldsNoPixelsAndComesBackAsItsHistoryLeftIt)
{
    const std::u16string b = Photo("b.jpg", 20, 10);
    const auto [original, inverted] = OpenInverted("a.jpg");
    const std::u16string a = m_edit.GetPhotoPath();
    m_edit.Undo();
    ASSERT_TRUE(m_edit.LoadPhoto(b));
    CWorkspace* hidden = m_edit.FindWorkspace(a);
    ASSERT_NE(hidden, nullptr);
    // The workspace of a hidden photo stays, with its history, but its layers and working layer
    // are released. Code that works on a photo from FindWorkspace must therefore expect it to have
    // no pixels.
    EXPECT_TRUE(hidden->GetLayers().empty());
    EXPECT_FALSE(hidden->HasWorkingLayer());
    EXPECT_EQ(m_edit.GetWorkspace()->GetLayers().size(), 1u);

    ASSERT_TRUE(m_edit.LoadPhoto(a));
    EXPECT_TRUE(m_edit.FindWorkspace(b)->GetLayers().empty());
    ASSERT_EQ(m_edit.GetWorkspace()->GetLayers().size(), 1u);
    // The photo was switched away with its step undone, so the picture rebuilt from the history is
    // the original and not the latest step.
    EXPECT_EQ(Pixel(1, 1), original);
    EXPECT_EQ(m_edit.GetWorkspace()->GetImageSize().cx, 32);
    // The undone step has survived the switch as well and can still be redone.
    m_edit.Redo();
    EXPECT_EQ(Pixel(1, 1), inverted);

    m_edit.PreviewInvert();
    m_edit.Queue().WaitIdle();
    m_edit.CommitFinishedPreviews();
    // Inverting twice gives the first colour again, ~~x = x, so a preview over the inverted photo
    // looks like the original. That makes the three states easy to tell apart after the next
    // switch.
    ASSERT_EQ(Pixel(1, 1), original) << "the preview inverts the inverted photo";
    ASSERT_TRUE(m_edit.LoadPhoto(b));
    ASSERT_TRUE(m_edit.LoadPhoto(a));
    // The preview was not recorded, so coming back shows the recorded step, the inverted picture,
    // and the history still stands at 1.
    EXPECT_EQ(Pixel(1, 1), inverted);
    EXPECT_EQ(Position(), 1);
}

// The photo basket's selection as the save facade reads it.
struct BasketSelection : IBaseThumbList {
    std::vector<std::u16string> paths;
    // Set by hand and not worked out from the paths: a test gives the number of edited photos the
    // basket would report, and must keep it in step with the photos it edited.
    int modified { 0 };
    // Adds to the caller's list without clearing it first.
    void GetSelectedPaths(std::vector<std::u16string>& out) override { out.insert(out.end(), paths.begin(), paths.end()); }
    void GetSelectedIndexes(std::vector<int>&) override { }
    int SelectIndexes(const std::vector<int>&, int) override { return 0; }
    int SelectPaths(const std::vector<std::u16string>&, int) override { return 0; }
    int GetSelectedCount() override { return int(paths.size()); }
    int GetSelectedModifiedCount() override { return modified; }
    int GetModifiedCloudCount() override { return 0; }
};

// Behind the photo basket, Save writes every selected photo with unsaved edits, shown or not,
// with its edits; an unedited one keeps its file.
TEST_F(EditWindowTest, BehindTheBasketSaveWritesEverySelectedEditedPhotoWithItsEdits)
{
    const auto [aBefore, aInverted] = OpenInverted("a.jpg");
    const std::u16string a = m_edit.GetPhotoPath();
    const auto [bBefore, bInverted] = OpenInverted("b.jpg");
    const std::u16string b = m_edit.GetPhotoPath();
    const std::u16string c = Photo("c.jpg", 16, 8);
    ASSERT_TRUE(m_edit.LoadPhoto(c));
    const std::string cBytes = glimmora::test::ReadFile(fs::path(c));
    // Photo a must be hidden and without pixels before the save, so that saving it is forced to
    // rebuild the picture from its history.
    ASSERT_TRUE(m_edit.FindWorkspace(a)->GetLayers().empty());

    std::vector<std::u16string> asked;
    SaveServices services;
    // Takes the place of the message box. One question for the whole selection is expected, and
    // its text carries the number from the basket, here 2.
    services.ask = [&](HWND, const std::u16string& text, const std::u16string&, UINT) {
        asked.push_back(text);
        return IDYES;
    };
    BasketSelection basket;
    // The unedited photo stands between the two edited ones, so skipping it must not end the run
    // before b is reached.
    basket.paths = { a, c, b };
    basket.modified = 2;
    CEditActionFacade facade(&m_edit, nullptr, services);
    EXPECT_EQ(facade.SaveEdited(basket), SaveResult::Saved);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], u"편집중인 사진이 2장 있습니다.\r\n편집 내용을 원본 사진에 저장하시겠습니까?");
    for (const auto& [path, inverted] : { std::pair { a, aInverted }, std::pair { b, bInverted } }) {
        std::unique_ptr<CSurface> saved = CreateSurfaceFromFile(path);
        ASSERT_NE(saved, nullptr);
        // JPEG is a lossy format, so the saved file read back can differ slightly from the pixel
        // on the canvas. The colours are compared with a tolerance, not for equality.
        EXPECT_TRUE(Near(*saved->GetPixel(1, 1), inverted)) << win32::ToUtf8(path);
    }
    // Compared byte for byte: even writing the same picture again would encode it anew, and the
    // unedited photo's file must stay as it was.
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(c)), cBytes);
    EXPECT_FALSE(m_edit.IsModified());
    // Saving has to load the hidden photo's picture for a moment. It must be released afterwards,
    // and the shown photo must still be c, as checked next.
    EXPECT_TRUE(m_edit.FindWorkspace(a)->GetLayers().empty()) << "the hidden photo gave its pixels back";
    EXPECT_EQ(m_edit.GetPhotoPath(), c);

    // Nothing edited among the selection: no question, nothing written.
    basket.modified = 0;
    EXPECT_EQ(facade.SaveEdited(basket), SaveResult::NothingToSave);
    EXPECT_EQ(asked.size(), 1u);

    // With its main window, a run behind the basket counts the save command, edits or not.
    std::vector<std::pair<int, int>> clicks;
    services.sendClick = [&](int kind, int index) { clicks.emplace_back(kind, index); };
    // A new facade, this time with the window's handle and the click recorder set just above. The
    // click is expected although nothing was left to save.
    EXPECT_EQ(CEditActionFacade(&m_edit, m_edit.m_hWnd, services).SaveEdited(basket), SaveResult::NothingToSave);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>> { { 15, 7 } }));
}

TEST_F(EditWindowTest, OneSelectedEditedPhotoIsAskedAboutAsOneAndAFailedWriteIsToldOnce)
{
    OpenInverted("a.jpg");
    const std::u16string a = m_edit.GetPhotoPath();
    const std::string original = glimmora::test::ReadFile(fs::path(a));
    std::vector<std::u16string> asked;
    int answer = IDNO;
    SaveServices services;
    services.ask = [&](HWND, const std::u16string& text, const std::u16string&, UINT) {
        asked.push_back(text);
        return answer;
    };
    // An encoder that fails makes the save go wrong after the question and before anything is
    // written, so the file on disk can be compared with its old bytes.
    services.encode = [](const CSurface&, int, int, int, std::vector<uint8_t>&) { return false; };
    BasketSelection basket;
    basket.paths = { a };
    basket.modified = 1;
    CEditActionFacade facade(&m_edit, nullptr, services);
    EXPECT_EQ(facade.SaveEdited(basket), SaveResult::Declined);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], kSaveQuestion);
    answer = IDYES;
    EXPECT_EQ(facade.SaveEdited(basket), SaveResult::EncodeFailed);
    // Three entries in all: the question answered with no, the question answered with yes, and
    // then one message about the failure. A failure told twice would make it four.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], kSaveFailedText);
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(a)), original);
    // A failed save must not mark the edit as saved; the user can then try again or save under
    // another name.
    EXPECT_TRUE(m_edit.IsModified());
}

TEST_F(EditWindowTest, ASavedPhotoShowsItsNewFileSize)
{
    const std::u16string path = Photo("grow.jpg", 32, 24);
    ASSERT_TRUE(m_edit.LoadPhoto(path));
    const std::u16string before = m_edit.TopBar().InfoText(0);
    // Grows the 32 x 24 photo to 640 x 480, so the saved file has another size than the one the
    // top bar showed when the photo was opened.
    m_edit.ResizeTo({ 640, 480 }, 602);
    SaveServices services;
    services.ask = [](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; };
    CEditActionFacade facade(&m_edit, nullptr, services);
    ASSERT_EQ(facade.Save(), SaveResult::Saved);
    const uint64_t bytes = fs::file_size(fs::path(path));
    ASSERT_GT(bytes, 2048u);
    EXPECT_NE(m_edit.TopBar().InfoText(0), before);
    // The expected text is built from the size of the file on disk after the save, so a toolbar
    // that kept the old size, or one that estimated the new one, would fail.
    EXPECT_EQ(m_edit.TopBar().InfoText(0), u"grow.jpg (" + FormatFileSizeText(bytes, TRUE) + u")");
}

// The save-as dialog writes an open photo's edits, also of a photo not shown.
TEST_F(EditWindowTest, TheSaveAsDialogGetsTheEditedPictureOfAnOpenPhoto)
{
    const auto [before, inverted] = OpenInverted("a.jpg");
    const std::u16string a = m_edit.GetPhotoPath();
    const std::u16string b = Photo("b.jpg", 20, 10);
    ASSERT_TRUE(m_edit.LoadPhoto(b));
    std::shared_ptr<CZPLeadBitmap> edited = CEditActionFacade::EditedBitmap(&m_edit, a);
    ASSERT_NE(edited, nullptr);
    ASSERT_EQ(edited->GetWidth(), 32);
    COLORREF colour = 0;
    ASSERT_TRUE(edited->GetDisplayPixel(1, 1, &colour));
    // The canvas pixel holds red in bits 16 to 23 and blue in the lowest byte, while a COLORREF
    // has red lowest. The bytes are therefore taken out one by one: 0x112233 on the canvas must
    // come back as 0x332211. No file lies between the two, so they are compared exactly.
    EXPECT_EQ(colour, RGB((inverted >> 16) & 0xFF, (inverted >> 8) & 0xFF, inverted & 0xFF));
    EXPECT_EQ(CEditActionFacade::EditedBitmap(&m_edit, b), nullptr) << "unedited: its file is its picture";
    // Save while the unedited photo is shown writes nothing and asks nothing, though another
    // photo has edits.
    std::vector<std::u16string> asked;
    SaveServices services;
    services.ask = [&asked](HWND, const std::u16string& text, const std::u16string&, UINT) {
        asked.push_back(text);
        return IDYES;
    };
    const std::string bBytes = glimmora::test::ReadFile(fs::path(b));
    // The two questions differ here: a, which is hidden, has edits, so the window as a whole is
    // modified, while b, which is shown, has none. Save goes by the shown photo.
    EXPECT_TRUE(m_edit.IsModified());
    EXPECT_FALSE(m_edit.IsShownModified());
    EXPECT_EQ(CEditActionFacade(&m_edit, nullptr, services).Save(), SaveResult::NothingToSave);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(b)), bBytes);
    // A photo that is not open and a missing window both give no bitmap, the same answer as for an
    // unedited photo. A caller can treat all of them as "use the file".
    EXPECT_EQ(CEditActionFacade::EditedBitmap(&m_edit, (tempDir() / "none.jpg").u16string()), nullptr);
    EXPECT_EQ(CEditActionFacade::EditedBitmap(nullptr, a), nullptr);
    m_edit.MarkFileSaved(a);
    EXPECT_EQ(CEditActionFacade::EditedBitmap(&m_edit, a), nullptr) << "saved: nothing left to write";
}

// Windows over the photo (the collage's cell bar, a tool's box) are children of the canvas:
// the canvas's own repaint leaves them showing.
TEST_F(EditWindowTest, TheCanvasPaintsAroundItsChildWindows)
{
    // A window class name can be registered once in a process; a second attempt fails. The static
    // keeps the first result, so the test can be repeated in one run.
    static const bool registered = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        // Magenta, 0xFF00FF, reads the same in either byte order, so it can be compared with a
        // shown colour without converting, and it stands out from the photo beneath.
        wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
        wc.lpszClassName = u"CanvasChildTest";
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("under.jpg", 64, 48)));
    HWND canvas = m_edit.Canvas().m_hWnd;
    // With this style the system leaves the children's area out when the parent paints. Without it
    // the canvas would draw the photo over them on its next repaint.
    EXPECT_NE(GetWindowLongW(canvas, GWL_STYLE) & WS_CLIPCHILDREN, 0);
    RECT client {};
    GetClientRect(canvas, &client);
    // Puts the 20 x 20 child in the middle of the canvas, so x + 10, y + 10 is its centre and x +
    // 19, y + 19 its last pixel, while x - 4 lies just outside on its left.
    const int x = client.right / 2 - 10, y = client.bottom / 2 - 10;
    HWND child = CreateWindowExW(0, u"CanvasChildTest", u"", WS_CHILD | WS_VISIBLE, x, y, 20, 20, canvas, nullptr,
        nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    glimmora::test::PumpAndPaint();
    ASSERT_EQ(glimmora::test::ShownColour(canvas, x + 10, y + 10), 0xFF00FFu);
    const uint32_t beside = glimmora::test::ShownColour(canvas, x - 4, y + 10);
    EXPECT_NE(beside, 0xFF00FFu);
    InvalidateRect(canvas, nullptr, TRUE);
    // Makes the canvas paint at once, before this call returns. No messages are pumped after it,
    // so the child's queued painting cannot hide that the canvas has drawn over it.
    UpdateWindow(canvas);
    for (const POINT p : { POINT { x, y }, POINT { x + 10, y + 10 }, POINT { x + 19, y + 19 } })
        EXPECT_EQ(glimmora::test::ShownColour(canvas, p.x, p.y), 0xFF00FFu) << p.x << "," << p.y;
    EXPECT_EQ(glimmora::test::ShownColour(canvas, x - 4, y + 10), beside) << "the photo beside it is painted";
    DestroyWindow(child);
}

// A hidden photo whose history files are gone has no picture to save: nothing is written over
// it (never a blank canvas of its size).
TEST_F(EditWindowTest, AHiddenPhotoWhoseHistoryIsGoneIsNotWrittenOver)
{
    OpenInverted("a.jpg");
    const std::u16string a = m_edit.GetPhotoPath();
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("b.jpg", 20, 10)));
    const std::string original = glimmora::test::ReadFile(fs::path(a));
    std::error_code error;
    // Deletes the files behind the history but leaves the folders. A file that cannot be removed
    // is passed over, because the error goes into the variable and not into an exception.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(GetUserDataFolder()) / "HistoryImageFile", error))
        if (entry.is_regular_file())
            fs::remove(entry.path(), error);
    EXPECT_EQ(CEditActionFacade::EditedBitmap(&m_edit, a), nullptr);
    SaveServices services;
    // Answers yes, so if nothing is written it is for want of a picture and not because the save
    // was declined.
    services.ask = [](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; };
    BasketSelection basket;
    basket.paths = { a };
    basket.modified = 1;
    CEditActionFacade(&m_edit, nullptr, services).SaveEdited(basket);
    // The old bytes must still be there: the photo's size is still known, but a canvas made from
    // the size alone must not replace the user's picture.
    EXPECT_EQ(glimmora::test::ReadFile(fs::path(a)), original);
}

TEST_F(EditWindowTest, ViewModesShowTheOriginalAndTellTheListeners)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("v.jpg", 32, 24)));
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    m_listener.events.clear();
    m_edit.SetViewMode(IImageEditWindow::kViewOriginal);
    ASSERT_NE(m_edit.Canvas().GetWorkspace(), nullptr);
    // The original is shown through a workspace of its own, so switching the view does not touch
    // the edited one or its history.
    EXPECT_NE(m_edit.Canvas().GetWorkspace(), m_edit.GetWorkspace());
    m_edit.SetViewMode(IImageEditWindow::kViewBoth);
    EXPECT_TRUE(m_edit.Canvas().IsComparing());
    m_edit.SetViewMode(IImageEditWindow::kViewEdited);
    EXPECT_EQ(m_edit.Canvas().GetWorkspace(), m_edit.GetWorkspace());
    // The numbers are the mode values the listeners receive: 1 for the original, 2 for both side
    // by side, 0 for the edited photo.
    EXPECT_EQ(m_listener.events, (std::vector<std::string> { "view 1", "view 2", "view 0" }));
    // An edit in view mode 0 keeps the edited canvas shown.
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    EXPECT_FALSE(m_edit.Canvas().IsComparing());
    EXPECT_EQ(m_edit.Canvas().GetWorkspace(), m_edit.GetWorkspace());
}

// The view mode outlives a photo switch: a photo opened side by side shows side by side, with
// the zoom controls off and neither view button pressed.
TEST_F(EditWindowTest, APhotoOpenedSideBySideStaysSideBySide)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("left.jpg", 32, 24)));
    m_edit.SetViewMode(IImageEditWindow::kViewBoth);
    // Asks for 100 % while side by side, so the checks below can tell that this does not press the
    // actual-size button in that view, not even after the next photo is opened.
    m_edit.ZoomActualSize();
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("right.jpg", 20, 40)));
    EXPECT_EQ(m_edit.GetViewMode(), IImageEditWindow::kViewBoth);
    EXPECT_TRUE(m_edit.Canvas().IsComparing());
    CImageEditBottomToolbar& bar = m_edit.BottomBar();
    EXPECT_FALSE(::IsWindowEnabled(bar.Button(CImageEditBottomToolbar::kZoomIn).m_hWnd));
    EXPECT_FALSE(::IsWindowEnabled(bar.Button(CImageEditBottomToolbar::kFit).m_hWnd));
    EXPECT_TRUE(::IsWindowEnabled(bar.Button(CImageEditBottomToolbar::kAddPhotos).m_hWnd));
    EXPECT_EQ(bar.GetZoom(), 0);
    EXPECT_EQ(bar.Button(CImageEditBottomToolbar::kActualSize).GetCheckState(), 0);
    EXPECT_EQ(bar.Button(CImageEditBottomToolbar::kFit).GetCheckState(), 0);
    m_edit.SetViewMode(IImageEditWindow::kViewEdited);
    // Back in the edited view the canvas must hold the photo opened last: 20 pixels wide is
    // right.jpg, while left.jpg has 32.
    EXPECT_EQ(m_edit.Canvas().GetWorkspace()->GetImageSize().cx, 20);
    EXPECT_TRUE(::IsWindowEnabled(bar.Button(CImageEditBottomToolbar::kZoomIn).m_hWnd));
}

// The tool layer as far as the window drives it.
class FakeRedEye : public IRedEyeTool {
public:
    RECT GetRect() const override { return { 0, 0, size.cx, size.cy }; }
    void SetInitialSize(SIZE s) override { size = s; }
    void SetSize(SIZE s) override { size = s; }
    void SetAspectRatio(double) override { }
    void ClearAspectRatio() override { }
    void SetSizeWithRatio(SIZE s, double, bool) override { size = s; }
    SIZE size {};
};

class FakeSigning : public ISigningTool {
public:
    RECT GetRect() const override { return {}; }
};

// Counts photos in place of cells: putting one adds 1, filling adds the length of the list,
// clearing sets 0. There is no upper limit, and removing a photo or clearing one cell does not
// lower the count, so tests that need this must extend it.
class FakeLayout : public ILayoutTool {
public:
    RECT GetRect() const override { return {}; }
    void SetCellLineValue(int) override { }
    void SetCellLineWidth(float) override { }
    void SetCellLineFlag(bool) override { }
    void SetCellLineColor(COLORREF) override { }
    void DrawBackgroundColor(COLORREF) override { }
    void DrawBackgroundSkin(const std::u16string&) override { }
    void ApplyTemplate(const std::u16string&) override { }
    void ClearCells() override { filled = 0; }
    void PutPhoto(const std::u16string&) override { ++filled; }
    void FillCells(const std::vector<std::u16string>& paths) override { filled += int(paths.size()); }
    void RotateSelectedCell(int) override { }
    void SetSelectedCellValue(int) override { }
    void ClearCellAt(POINT) override { }
    void RemovePhoto(const std::u16string&) override { }
    bool IsSelectedCellEmpty() const override { return true; }
    int GetFilledCellCount() const override { return filled; }
    void ExcludeSelectedPhoto() override { }
    void Resize(SIZE) override { }
    int filled { 0 };
};

// Makes the fakes the window asks for and notes the requests. Tools and templates are noted when
// they are made, signature actions when they are run, so an action that is built but not performed
// does not appear in the list.
class FakeKit : public IEditorToolKit {
public:
    class Action : public IWorkspaceAction {
    public:
        // Keeps a reference to the kit, so the action must be run and gone while the kit exists.
        Action(FakeKit& kit, std::string name, std::unique_ptr<IToolShape> tool = {})
            : m_kit(kit), m_name(std::move(name)), m_tool(std::move(tool)) { }
        void PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool*) override
        {
            m_kit.ran.push_back(m_name);
            // The tool moves into the workspace on the first run and the action's pointer is empty
            // afterwards; running it again would note the name but add no second tool.
            if (m_tool)
                workspace->AddToolShape(std::move(m_tool));
        }

    private:
        FakeKit& m_kit;
        std::string m_name;
        std::unique_ptr<IToolShape> m_tool;
    };

    std::unique_ptr<IRedEyeTool> MakeRedEyeTool(CWorkspace&, int radius) override
    {
        auto tool = std::make_unique<FakeRedEye>();
        // The window asks by radius, the tool holds the full width and height: radius 7 becomes 14
        // x 14.
        tool->size = { 2 * radius, 2 * radius };
        return tool;
    }
    std::unique_ptr<ILayoutTool> MakeLayoutTool(
        CWorkspace&, const std::vector<std::u16string>& paths, const std::u16string& templatePath) override
    {
        templates.push_back(templatePath);
        collages.push_back(paths);
        return std::make_unique<FakeLayout>();
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningAddAction(
        int kind, std::shared_ptr<SignatureData>, ISigningTool** added) override
    {
        auto tool = std::make_unique<FakeSigning>();
        *added = tool.get();
        // The raw pointer stored in added stays good, since moving the owner does not move the
        // tool. The tool belongs to the action first and to the workspace once the action has run;
        // if the action were dropped before that, the pointer would be left without its tool.
        return std::make_unique<Action>(*this, "add " + std::to_string(kind), std::move(tool));
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningEditAction(
        int kind, int number, const std::u16string&, std::shared_ptr<SignatureData>) override
    {
        return std::make_unique<Action>(*this, "edit " + std::to_string(kind) + "=" + std::to_string(number));
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningApplyAction(int kind, int placement) override
    {
        return std::make_unique<Action>(*this, "apply " + std::to_string(kind) + "@" + std::to_string(placement));
    }
    std::vector<std::string> ran;
    std::vector<std::u16string> templates;
    std::vector<std::vector<std::u16string>> collages;
};

// The kit is registered before the window is created and taken out after the window is destroyed,
// so the window finds it for its whole life.
class EditWindowToolTest : public EditWindowTest {
protected:
    void SetUp() override
    {
        UIInterfaceMgr::SetToolKit(&m_kit);
        EditWindowTest::SetUp();
    }
    void TearDown() override
    {
        EditWindowTest::TearDown();
        UIInterfaceMgr::SetToolKit(nullptr);
    }
    FakeKit m_kit;
};

TEST_F(EditWindowToolTest, TheRedEyeRadiusMakesTheToolOrSizesIt)
{
    // No photo is open yet, so there is no canvas to put a tool on; the call has to pass without
    // effect.
    m_edit.SetRedEyeRadius(7);
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("r.jpg", 32, 24)));
    CWorkspace* canvas = m_edit.GetWorkspace();
    m_edit.SetRedEyeRadius(7);
    auto* tool = dynamic_cast<FakeRedEye*>(canvas->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->size.cx, 14);
    m_edit.StartRedEyeTool(3);
    // Starting the tool again neither replaces nor resizes it. The pointer taken above therefore
    // stays valid, and the next radius, 9, changes this same tool to 18 x 18.
    EXPECT_EQ(canvas->GetCurrentTool(), tool) << "a red-eye tool is there already";
    m_edit.SetRedEyeRadius(9);
    EXPECT_EQ(tool->size.cx, 18);
    EXPECT_EQ(tool->size.cy, 18);
    m_edit.StopRedEyeTool();
    EXPECT_EQ(canvas->GetToolCount(), 0);
}

TEST_F(EditWindowToolTest, ASecondSignatureChangesTheFirstUntilTheToolsAreCleared)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("s.jpg", 32, 24)));
    m_edit.SetBold(true); // no stamp yet
    m_edit.AddSignature(100, std::make_shared<SignatureData>());
    m_edit.AddSignature(100, std::make_shared<SignatureData>());
    m_edit.SetBold(true);
    m_edit.SetPlacement(4);
    m_edit.CancelSignature();
    m_edit.SetItalic(true);
    m_edit.AddSignature(7, std::make_shared<SignatureData>());
    m_edit.ApplySignature(7, 2);
    // The order tells how the calls were understood. The first SetBold leaves no entry, because no
    // stamp was there; the second AddSignature becomes an edit of the first stamp. After the
    // cancel SetItalic has nothing to change, and the next signature is added as a new one.
    EXPECT_EQ(m_kit.ran,
        (std::vector<std::string> { "add 100", "edit 0=0", "edit 3=1", "edit 8=4", "add 7", "apply 7@2" }));
    // One tool is left: cancelling took the first stamp away, and the stamp of kind 7 came after
    // it.
    EXPECT_EQ(m_edit.GetWorkspace()->GetToolCount(), 1);
}

TEST_F(EditWindowToolTest, ACollageStartsFromTheTemplateWithAsManyCellsAsThereAreSharedTemplates)
{
    // Templates hold two to seven cells: fewer photos take the smallest, more the largest.
    const struct {
        size_t photos;
        const char16_t* folder;
    } cases[] = { { 1, u"2" }, { 2, u"2" }, { 7, u"7" }, { 8, u"7" } };
    // 2 and 7 are the limits themselves, while 1 and 8 lie just outside and must be drawn to the
    // nearest one: 8 photos still open the template in folder 7.
    for (const auto& c : cases) {
        std::vector<std::u16string> paths;
        // Builds the names p0.jpg, p1.jpg and so on from a single digit, which is enough for up to
        // ten photos.
        for (size_t i = 0; i < c.photos; ++i)
            paths.push_back(u"p" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".jpg");
        // The kit keeps its notes from one row to the next, so they are cleared to make the first
        // entry the one for this row.
        m_kit.templates.clear();
        m_edit.OpenCollage(paths);
        ASSERT_EQ(m_kit.templates.size(), 1u) << c.photos;
        EXPECT_EQ(m_kit.templates[0], std::u16string(c.folder) + u"\\layout_0.json") << c.photos;
    }
}

TEST_F(EditWindowToolTest, ACollageIsModifiedOnlyOnceACellHoldsAPhoto)
{
    EXPECT_EQ(m_edit.GetDefaultLayoutSize().cx, 600);
    EXPECT_EQ(m_edit.GetDefaultLayoutSize().cy, 600);
    // Without a collage these answers must still be harmless ones: the selected cell counts as
    // empty and no cell is filled.
    EXPECT_TRUE(m_edit.IsSelectedCellEmpty());
    EXPECT_EQ(m_edit.GetFilledCellCount(), 0);
    m_edit.OpenCollage({});
    EXPECT_EQ(m_edit.GetToolMode(), IEditToolWnd::kCollageMode);
    ASSERT_NE(m_edit.GetWorkspace(), nullptr);
    EXPECT_EQ(m_edit.GetLayoutSize().cx, 600);
    ASSERT_EQ(m_kit.templates.size(), 1u);
    EXPECT_EQ(m_kit.templates[0], u"2\\layout_0.json"); // the fewest cells a template holds
    // An opened collage with empty cells is not worth saving yet, so closing it need not ask.
    // Filling one cell changes that, and clearing the cells changes it back.
    EXPECT_FALSE(m_edit.IsLayoutModified());
    m_edit.PutPhoto(Photo("c.jpg", 16, 16));
    EXPECT_EQ(m_edit.GetFilledCellCount(), 1);
    EXPECT_TRUE(m_edit.IsLayoutModified());
    m_edit.ClearCells();
    EXPECT_FALSE(m_edit.IsLayoutModified());
    m_edit.SetCollageMode(0);
    EXPECT_EQ(m_edit.GetToolMode(), IEditToolWnd::kEditMode);
    EXPECT_EQ(m_edit.GetWorkspace(), nullptr) << "no photo was opened: the collage is not shown for editing";
}

// The photos marked to send become a collage, the one marked last first; photos gone from the
// disk are left out.
TEST_F(EditWindowToolTest, TheSendListOpensAsACollageMarkedLastFirst)
{
    const std::u16string first = Photo("send1.jpg", 16, 16);
    const std::u16string second = Photo("send2.jpg", 16, 16);
    const std::u16string third = Photo("send3.jpg", 16, 16);
    const std::u16string gone = (tempDir() / "photos" / "gone.jpg").u16string();
    {
        // The inner block closes the test's own database object before the window reads the marks.
        EditorDb db;
        ASSERT_TRUE(db.Open());
        for (const std::u16string& path : { first, gone, second, third })
            ASSERT_TRUE(db.AddSendCheck(path));
    }
    m_edit.OpenCollageFromSendList();
    EXPECT_EQ(m_edit.GetToolMode(), IEditToolWnd::kCollageMode);
    ASSERT_EQ(m_kit.collages.size(), 1u);
    // Marked in the order first, gone, second, third. Reversed and without the photo that has no
    // file, this gives third, second, first.
    EXPECT_EQ(m_kit.collages[0], (std::vector<std::u16string> { third, second, first }));
}

TEST_F(EditWindowToolTest, LeavingACollageShowsThePhotoOpenedLast)
{
    const std::u16string first = Photo("first.jpg", 16, 16);
    const std::u16string last = Photo("last.jpg", 24, 16);
    ASSERT_TRUE(m_edit.LoadPhoto(first));
    ASSERT_TRUE(m_edit.LoadPhoto(last));
    m_edit.OpenCollage({});
    // Opens the collage a second time while one is already shown. The photo to come back to must
    // not be replaced by the collage itself.
    m_edit.OpenCollage({});
    EXPECT_EQ(m_edit.GetPhotoPath(), u"");
    // Fills the read-out for a selection, as the collage would. Leaving the collage has to clear
    // it, because the size does not belong to the photo shown next.
    m_edit.TopBar().SetSelectionSize(600, 600);
    m_edit.SetCollageMode(0);
    EXPECT_EQ(m_edit.GetPhotoPath(), last);
    EXPECT_EQ(m_edit.TopBar().InfoText(3), u"") << "no selection left over from the collage";
    ASSERT_NE(m_edit.GetWorkspace(), nullptr);
    EXPECT_EQ(m_edit.GetWorkspace()->GetImageSize().cx, 24);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST_F(EditWindowTest, TheBottomBarShowsTheZoomAndItsControlsFollowTheViewMode)
{
    CImageEditBottomToolbar& bar = m_edit.BottomBar();
    ASSERT_NE(bar.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(bar.Button(CImageEditBottomToolbar::kZoomIn).m_hWnd)) << "no photo";
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("z.jpg", 800, 600)));
    CWorkspace* canvas = m_edit.GetWorkspace();
    EXPECT_EQ(bar.GetZoom(), canvas->GetZoomPercent());
    EXPECT_EQ(bar.Button(CImageEditBottomToolbar::kFit).GetCheckState(), 1);
    EXPECT_TRUE(::IsWindowEnabled(bar.Button(CImageEditBottomToolbar::kZoomIn).m_hWnd));

    // The same message a click on the button sends: the button's id in the low word and 0, the
    // code of a click, in the high word.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kActualSize, 0), 0);
    EXPECT_EQ(canvas->GetZoomPercent(), 100);
    EXPECT_EQ(bar.GetZoom(), 100);
    // 100 % puts the thumb at 49 and not at 50, which is what ZoomToSliderPos gives for 100.
    EXPECT_EQ(bar.Slider().GetPos(), 49);
    EXPECT_EQ(bar.Button(CImageEditBottomToolbar::kActualSize).GetCheckState(), 1);
    EXPECT_EQ(bar.Button(CImageEditBottomToolbar::kFit).GetCheckState(), 0);

    // The slider's position is a zoom: 50 is 100 %, 0 is 10 %.
    m_edit.SendMessage(WM_SKINSLIDER_CHANGED, 0, 0);
    EXPECT_EQ(canvas->GetZoomPercent(), 10);
    EXPECT_EQ(bar.Slider().GetPos(), 0);
    EXPECT_EQ(bar.Slider().GetRangeMax(), 100);
    // Letting go of the thumb comes as a message of its own, with the position in the first
    // parameter; 50 gives 100 % here.
    m_edit.SendMessage(CImageEditWnd::kZoomSliderReleased, 50, 0);
    EXPECT_EQ(canvas->GetZoomPercent(), 100);

    m_edit.SetViewMode(IImageEditWindow::kViewBoth);
    EXPECT_FALSE(::IsWindowEnabled(bar.Button(CImageEditBottomToolbar::kZoomIn).m_hWnd));
    EXPECT_EQ(bar.GetZoom(), 0);
    m_edit.SetViewMode(IImageEditWindow::kViewEdited);
    EXPECT_TRUE(::IsWindowEnabled(bar.Button(CImageEditBottomToolbar::kZoomIn).m_hWnd));
}

// The bottom bar's two view buttons tell how the photo is fitted: fit pressed for the whole
// photo, actual size for 100 %, neither for a width or height fit, a free zoom or the
// side-by-side view.
TEST_F(EditWindowTest, TheViewButtonsFollowTheFitMode)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("fit.jpg", 800, 600)));
    CImageEditBottomToolbar& bar = m_edit.BottomBar();
    // The rows run one after another on the same window, so each also checks that the button
    // pressed by the row before is let go. The side-by-side row comes directly after actual size
    // for that reason.
    const struct {
        const char* name;
        std::function<void()> act;
        int actual, fit;
    } cases[] = {
        { "actual size", [&] { m_edit.ZoomActualSize(); }, 1, 0 },
        { "fit width", [&] { m_edit.ZoomFitWidth(); }, 0, 0 },
        { "fit window", [&] { m_edit.ZoomFitWindow(); }, 0, 1 },
        { "fit height", [&] { m_edit.ZoomFitHeight(); }, 0, 0 },
        { "actual size again", [&] { m_edit.ZoomActualSize(); }, 1, 0 },
        { "zoom in", [&] { m_edit.ZoomIn(); }, 0, 0 },
        { "refit", [&] { m_edit.RefitImage(); }, 0, 1 },
        { "zoom out", [&] { m_edit.ZoomOut(); }, 0, 0 },
        { "actual size before the side-by-side view", [&] { m_edit.ZoomActualSize(); }, 1, 0 },
        { "side by side", [&] { m_edit.SetViewMode(IImageEditWindow::kViewBoth); }, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(bar.Button(CImageEditBottomToolbar::kActualSize).GetCheckState(), c.actual);
        EXPECT_EQ(bar.Button(CImageEditBottomToolbar::kFit).GetCheckState(), c.fit);
    }
    // Refitting is for the edited photo's view only.
    m_edit.SetViewMode(IImageEditWindow::kViewEdited);
    m_edit.ZoomActualSize();
    m_edit.SetViewMode(IImageEditWindow::kViewOriginal);
    // Called while the original is shown, so it must do nothing. Had it refitted the photo, the
    // zoom read below would no longer be the 100 % set before.
    m_edit.RefitImage();
    m_edit.SetViewMode(IImageEditWindow::kViewEdited);
    EXPECT_EQ(m_edit.GetWorkspace()->GetZoomPercent(), 100);
}

// A thumb let go anywhere from 40 to 60 snaps to 50, which is 100 %.
TEST_F(EditWindowTest, TheZoomSliderSnapsTo100PercentAroundItsMiddle)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("snap.jpg", 800, 600)));
    CSkinSliderEx& slider = m_edit.BottomBar().Slider();
    // The slider is 96 pixels wide with 6 at each end: 84 pixels for 0 to 100.
    ASSERT_EQ(slider.UsableWidth(), 84);
    // The value in each row is the distance from the left end * 100 / 84, rounded up: 33 pixels
    // give 39.3, so 40, which snaps to 50 and 100 %. One pixel less gives 38.1, so 39, which is
    // outside the snapping range and stays at 80 %. On the other side 60 still snaps and 61 gives
    // 166 %. The value itself only appears in the failure text.
    const struct {
        int x;
        int value;
        int zoom;
    } cases[] = { { 6 + 25, 30, 64 }, { 6 + 32, 39, 80 }, { 6 + 33, 40, 100 }, { 6 + 42, 50, 100 },
        { 6 + 50, 60, 100 }, { 6 + 51, 61, 166 } };
    for (const auto& c : cases) {
        // Starts each row from the fitted zoom, so a row that expects 100 cannot pass on what the
        // row before it left.
        m_edit.ZoomFitWindow();
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 6));
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, 6));
        // Handles whatever the release left in the message queue before the zoom is read.
        glimmora::test::PumpAndPaint();
        EXPECT_EQ(m_edit.GetWorkspace()->GetZoomPercent(), c.zoom) << "released at " << c.value;
    }
}

// The window's own pixels: a dark line along its top edge above the bars; the rest is its
// children's, and a point the children leave is the main window's.
TEST_F(EditWindowTest, TheWindowDrawsADarkTopLineAndLeavesHitsToItsParent)
{
    m_edit.Invalidate(FALSE);
    glimmora::test::PumpAndPaint();
    // The window is 900 pixels wide, so these are both ends and the middle of the line. The row
    // below must have another colour, which makes the line one pixel high.
    for (int x : { 0, 450, 899 })
        EXPECT_EQ(glimmora::test::ShownColour(m_edit.m_hWnd, x, 0), 0x2A2A2Au) << x;
    EXPECT_NE(glimmora::test::ShownColour(m_edit.m_hWnd, 450, 1), 0x2A2A2Au);
    // The message carries screen coordinates. The window is a borderless popup at 0, 0, so they
    // equal its own. With this answer the system offers the mouse to the window beneath it in the
    // same thread.
    EXPECT_EQ(m_edit.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(450, 0)), LRESULT(HTTRANSPARENT));
}

// The parts of the photo-edit window that open menus are attached to the menu hook while they
// live (a popup they are told of comes back owner-drawn), and each lets go of it in its own
// WM_DESTROY: a child hears its WM_DESTROY after its parent did, and finds the parent detached.
TEST_F(EditWindowTest, ItsMenuWindowsAreSkinnedWhileTheyLiveAndLetGoWhenDestroyed)
{
    glimmora::test::ScopedMenuHook hook;
    ASSERT_NE(m_edit.SideBar(), nullptr);
    struct Case {
        const char* name;
        HWND window;
    };
    // The handles are copied while the windows exist, because the checks after the destruction
    // still need them to ask whether the hook has let go.
    const Case cases[] = {
        { "canvas", m_edit.Canvas().m_hWnd },
        { "top bar", m_edit.TopBar().m_hWnd },
        { "bottom bar", m_edit.BottomBar().m_hWnd },
        { "collage bottom bar", m_edit.LayoutBottomBar().m_hWnd },
        { "side bar", m_edit.SideBar()->m_hWnd },
    };
    std::vector<std::unique_ptr<glimmora::test::DetachProbe>> probes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        EXPECT_TRUE(CSkinMenu_IsAttached(c.window));
        EXPECT_TRUE(glimmora::test::PopupComesBackSkinned(c.window));
        // The probe goes into the part's window as a child, and from there it can see in its own
        // WM_DESTROY whether its parent is still attached.
        probes.push_back(std::make_unique<glimmora::test::DetachProbe>(c.window));
        ASSERT_TRUE(probes.back()->Made());
    }
    // The window itself shows no menu of its own: it is not attached.
    EXPECT_FALSE(CSkinMenu_IsAttached(m_edit.m_hWnd));
    EXPECT_FALSE(glimmora::test::PopupComesBackSkinned(m_edit.m_hWnd));

    m_edit.DestroyWindow();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(probes[i]->Destroyed());
        // Not attached any more at that moment means the part let go in its own WM_DESTROY.
        // Letting go later, such as in a destructor, would leave the child seeing an attached
        // parent.
        EXPECT_FALSE(probes[i]->ParentWasAttached());
        EXPECT_FALSE(CSkinMenu_IsAttached(cases[i].window));
    }
}

namespace {

// Closes the open popup from inside its loop and notes who was told of it.
struct CanvasMenuProbe {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // The message is posted before the menu opens and is delivered by the menu's own message
        // loop, so EndMenu runs while the menu is up and the blocked call can return.
        if (msg != WM_APP)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        EndMenu();
        return 0;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        // The system sends WM_INITMENUPOPUP to the window that owns the menu, just before the menu
        // appears. Its handle therefore tells which window the menu was opened for.
        if (const auto* record = reinterpret_cast<const CWPSTRUCT*>(lParam); record && record->message == WM_INITMENUPOPUP)
            told.push_back(record->hwnd);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    // Static, because a hook procedure is a plain function and is given no pointer to the test's
    // data. The test has to empty it before use.
    static std::vector<HWND> told;
};
std::vector<HWND> CanvasMenuProbe::told;

} // namespace

// The canvas's context menu belongs to the canvas window, the one attached to the hook, so the
// hook skins it.
TEST_F(EditWindowTest, TheCanvasMenuIsTheCanvasWindowsOwn)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("menu.jpg", 40, 30)));
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CanvasMenuProbe::Proc;
    wc.lpszClassName = u"CanvasMenuProbe";
    RegisterClassExW(&wc);
    // Created without WS_VISIBLE: it serves to receive one message and does not show.
    HWND probe = CreateWindowExW(0, u"CanvasMenuProbe", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    CanvasMenuProbe::told.clear();
    // Limited to the current thread, where the canvas and the menu live, so no module handle is
    // needed and other threads are not watched.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &CanvasMenuProbe::Hook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    // Must come before the right click. SendMessage does not return while the menu is open, so
    // nothing after it could close the menu.
    PostMessageW(probe, WM_APP, 0, 0);
    m_edit.Canvas().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    UnhookWindowsHookEx(hook);
    DestroyWindow(probe);
    // Exactly one entry is expected. A menu opened for the main edit window, or for a helper,
    // would show another handle, and the hook attached to the canvas would not skin it.
    EXPECT_EQ(CanvasMenuProbe::told, std::vector<HWND> { m_edit.Canvas().m_hWnd });
}

// Does without the edit window of the other fixture, so the bar finds none registered and has to
// manage alone.
class BottomBarAloneTest : public EditorTest { };

// Without a photo-edit window the view buttons still show what was pressed, and the state a
// window reports presses one of them or neither.
TEST_F(BottomBarAloneTest, TheViewButtonsWorkWithoutAPhotoEditWindow)
{
    ASSERT_EQ(UIInterfaceMgr::GetImageEditWindow(), nullptr);
    CImageEditBottomToolbar bar;
    RECT rect { 0, 0, 700, 34 };
    ASSERT_NE(bar.Create(nullptr, rect, u"bar", WS_POPUP | WS_VISIBLE), nullptr);
    std::vector<std::pair<int, int>> clicks;
    bar.SetClickSender([&clicks](int kind, int index) { clicks.push_back({ kind, index }); });
    // Gives the two check states as actual size first, fit second, so both can be compared in one
    // go.
    const auto pressed = [&bar] {
        return std::pair { bar.Button(CImageEditBottomToolbar::kActualSize).GetCheckState(),
            bar.Button(CImageEditBottomToolbar::kFit).GetCheckState() };
    };
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kFit, 0), 0);
    EXPECT_EQ(pressed(), (std::pair { 0, 1 }));
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kActualSize, 0), 0);
    EXPECT_EQ(pressed(), (std::pair { 1, 0 }));
    // A notification other than a click is no click.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kFit, 1), 0);
    EXPECT_EQ(pressed(), (std::pair { 1, 0 }));
    // Two entries for three messages: fit, then actual size. The one with notification code 1
    // added none, just as it left the buttons alone.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>> { { 22, 5 }, { 22, 4 } }));
    // The zoom buttons without a window only show the balloon.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kZoomIn, 0), 0);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kZoomOut, 0), 0);
    EXPECT_EQ(clicks.size(), 2u);

    // 1 presses actual size, 2 presses fit, and the others tried here, 0, 3 and -1, press neither.
    // 2 comes twice, to check that the button can be pressed again after it was let go.
    const struct {
        int state;
        std::pair<int, int> expected;
    } states[] = { { 1, { 1, 0 } }, { 0, { 0, 0 } }, { 2, { 0, 1 } }, { 3, { 0, 0 } }, { 2, { 0, 1 } }, { -1, { 0, 0 } } };
    for (const auto& c : states) {
        bar.SetZoomButtons(c.state);
        EXPECT_EQ(pressed(), c.expected) << c.state;
    }
    bar.DestroyWindow();
}

TEST(BottomBarTest, TheAddDialogsFilterListsTheReadableTypesButPsdAndTiff)
{
    const std::u16string filter = CImageEditBottomToolbar::OpenFilter();
    std::vector<std::u16string> parts;
    // The filter is a row of strings, each closed by a zero, with one more zero at the end. For
    // "a", "b" the parts start at 0 and 2, and at 4 the loop meets the extra zero and stops.
    for (size_t at = 0; at < filter.size() && filter[at];) {
        const size_t end = filter.find(u'\0', at);
        parts.push_back(filter.substr(at, end - at));
        at = end + 1;
    }
    // Names and patterns take turns, so eight parts are four entries: the even ones are the texts
    // the user sees, the odd ones the patterns.
    ASSERT_EQ(parts.size(), 8u);
    EXPECT_EQ(parts[0], u"지원하는 모든 이미지 파일");
    EXPECT_EQ(parts[1].substr(0, 18), u"*.ani;*.bmp;*.cal;");
    EXPECT_EQ(parts[1].find(u"psd"), std::u16string::npos);
    EXPECT_EQ(parts[1].find(u"tif"), std::u16string::npos);
    EXPECT_NE(parts[1].find(u";*.wmf"), std::u16string::npos);
    EXPECT_EQ(parts[3], u"*.bmp");
    EXPECT_EQ(parts[7], u"*.png");
    // Both zeros must be part of the string itself: one closes the last pattern and the other the
    // list. Without the second the dialog would read on past the end.
    EXPECT_EQ(filter.substr(filter.size() - 2), std::u16string(2, u'\0'));
}

// A photo of the cloud drive's local cache greys what would copy it or set it out, in the
// canvas menu and in the side bar's save menu, and greys the batch button; save as in the
// save menu is greyed while more than one photo is marked.
TEST_F(EditWindowTest, ACloudDrivePhotoAndMarkedPhotosGreyTheMenusItems)
{
    struct Strip : IImageBoxList, IBaseThumbList {
        HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
        HWND GetHwnd() const override { return nullptr; }
        void Relayout() override { }
        std::vector<std::u16string> GetPaths() const override { return {}; }
        IBaseThumbList* GetBaseThumbList() override { return this; }
        IToolThumbList* GetToolThumbList() override { return nullptr; }
        void GetSelectedPaths(std::vector<std::u16string>&) override { }
        void GetSelectedIndexes(std::vector<int>&) override { }
        int SelectIndexes(const std::vector<int>&, int) override { return 0; }
        int SelectPaths(const std::vector<std::u16string>&, int) override { return 0; }
        int GetSelectedCount() override { return marked; }
        int GetSelectedModifiedCount() override { return 0; }
        int GetModifiedCloudCount() override { return 0; }
        int marked { 0 };
    } strip;
    IImageBoxList* const kept = UIInterfaceMgr::EditParts().editToolList;
    UIInterfaceMgr::EditParts().editToolList = &strip;
    // Puts the earlier list back when the test ends, also when an ASSERT returns early. It is
    // declared after the strip, so it runs before the strip is destroyed and the registry is not
    // left pointing at it.
    struct Restore {
        IImageBoxList* list;
        ~Restore() { UIInterfaceMgr::EditParts().editToolList = list; }
    } restore { kept };
    UIInterfaceMgr::NoteCurrentAreaId(UIInterfaceMgr::kEditWindowId);
    CEditToolWnd* side = m_edit.SideBar();
    ASSERT_NE(side, nullptr);
    std::set<UINT> canvasGreyed, saveGreyed;
    // Takes the place of the popup: it keeps the set of greyed items and returns 0, nothing
    // chosen, so no command follows and the test does not wait for a user.
    m_edit.SetMenuChooser([&](std::span<const MenuItem>, const std::set<UINT>& greyed, POINT) {
        canvasGreyed = greyed;
        return 0u;
    });
    side->SetMenuChooser([&](std::span<const MenuItem>, const std::set<UINT>& greyed, POINT) {
        saveGreyed = greyed;
        return 0u;
    });
    // The folder is what makes a photo count as one of the cloud drive. The file in it is an
    // ordinary JPEG like the others.
    const fs::path cache = fs::path(GetUserDataFolder()) / "Stovia" / "thumb";
    fs::create_directories(cache);
    WriteJpeg(cache / "c.jpg", 40, 30, 1);
    struct Case {
        const char* name;
        std::u16string photo;
        int marked;
        std::set<UINT> canvas, save;
        bool batch;
    };
    // Local photos come before and after the cloud one, so the last row checks that the greying
    // and the disabled batch button are taken back. Two marked photos grey save as in the save
    // menu but nothing in the canvas menu.
    const Case cases[] = {
        { "local, one marked", Photo("l.jpg", 40, 30), 1, {}, {}, true },
        { "local, two marked", Photo("l.jpg", 40, 30), 2, {}, { kMenuSaveAs }, true },
        { "cloud", (cache / "c.jpg").u16string(), 1,
            { kMenuSaveCopy, kMenuWorkspaceWallpaper, kMenuWorkspaceExplorer }, { kMenuSaveCopy }, false },
        { "local again", Photo("l.jpg", 40, 30), 0, {}, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two rows use the same photo, which is already shown in the second. Either a
        // successful load or the right photo on show will do.
        ASSERT_TRUE(m_edit.LoadPhoto(c.photo) || m_edit.GetPhotoPath() == c.photo);
        strip.marked = c.marked;
        m_edit.ShowCanvasMenu({ 10, 10 });
        side->SendMessage(WM_COMMAND, MAKEWPARAM(CEditToolWnd::kSaveMenu, 0), 0);
        // The remove item is greyed here for want of a photo strip with removals.
        canvasGreyed.erase(kMenuWorkspaceRemove);
        EXPECT_EQ(canvasGreyed, c.canvas);
        EXPECT_EQ(saveGreyed, c.save);
        EXPECT_EQ(::IsWindowEnabled(m_edit.BottomBar().Button(CImageEditBottomToolbar::kBatch).m_hWnd) != 0, c.batch);
    }
}

TEST_F(EditWindowTest, TheCanvasMenuZoomsAndCopiesHereAndSendsTheRestAsEditCommands)
{
    std::vector<int> sent;
    UIInterfaceMgr::SetEditCommandHandler([&sent](int id, int) {
        sent.push_back(id);
        return 1;
    });
    std::vector<std::pair<int, int>> clicks;
    m_edit.SetClickSender([&clicks](int kind, int index) { clicks.push_back({ kind, index }); });
    // The photo strip: the remove item takes its selected photo out of the basket.
    struct Strip : IImageBoxList, IToolThumbList {
        HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
        HWND GetHwnd() const override { return nullptr; }
        void Relayout() override { }
        std::vector<std::u16string> GetPaths() const override { return {}; }
        IBaseThumbList* GetBaseThumbList() override { return nullptr; }
        IToolThumbList* GetToolThumbList() override { return this; }
        // The three ways of removing all count alike, so the test holds whichever one the window
        // picks, as long as it removes once.
        void RemovePhoto(const std::u16string&) override { ++removals; }
        void RemovePhotos(const std::vector<std::u16string>&) override { ++removals; }
        void RemoveSelectedLater() override { ++removals; }
        int removals { 0 };
    } strip;
    IImageBoxList* const kept = UIInterfaceMgr::EditParts().editToolList;
    UIInterfaceMgr::EditParts().editToolList = &strip;
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("m.jpg", 800, 600)));
    m_edit.OnWorkspaceMenuCommand(kMenuWorkspaceActualSize);
    EXPECT_EQ(m_edit.GetWorkspace()->GetZoomPercent(), 100);
    m_edit.OnWorkspaceMenuCommand(kMenuWorkspaceFit);
    EXPECT_EQ(m_edit.GetWorkspace()->GetFitMode(), CWorkspace::kFitWindow);
    for (UINT command : { kMenuSave, kMenuWorkspaceSaveAs, kMenuSaveCopy, kMenuWorkspaceWallpaper,
             kMenuWorkspaceExplorer, kMenuWorkspaceRemove, kMenuWorkspaceCopy })
        m_edit.OnWorkspaceMenuCommand(command);
    // Not the canvas menu's: no click, no command.
    m_edit.OnWorkspaceMenuCommand(32822);
    // Five of the nine commands are passed on to the handler. The two zooms, the copy and the
    // removal are dealt with without it, so they must not appear here.
    EXPECT_EQ(sent, (std::vector<int> { kCmdSave, kCmdSaveAs, kCmdCopyAndSaveImage, kCmdCreateWallPaper, kCmdOpenExplorer }));
    EXPECT_EQ(strip.removals, 1);
    // Counted in the order sent: actual size 23, fit 24, then save 27, save as 28, save copy 29,
    // wallpaper 26, explorer 31, remove 30 and copy 25. The unknown command 32822 adds no entry.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>> { { 22, 23 }, { 22, 24 }, { 22, 27 }, { 22, 28 }, { 22, 29 },
                          { 22, 26 }, { 22, 31 }, { 22, 30 }, { 22, 25 } }));
    // The strip and the two recorders are locals of this test, so the registry must let go of the
    // strip and the handler before they end.
    UIInterfaceMgr::EditParts().editToolList = kept;
    UIInterfaceMgr::SetEditCommandHandler({});
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// An image-box list that only answers which list it is.
class NamedList : public IImageBoxList {
public:
    explicit NamedList(int tag) : m_tag(tag) { }
    HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
    HWND GetHwnd() const override { return nullptr; }
    void Relayout() override { }
    std::vector<std::u16string> GetPaths() const override { return {}; }
    // The address of the tag serves as an identity: it differs from one list object to the next
    // and can be compared. There is no thumb list behind it, so nobody may call through this
    // pointer.
    IBaseThumbList* GetBaseThumbList() override { return reinterpret_cast<IBaseThumbList*>(&m_tag); }
    IToolThumbList* GetToolThumbList() override { return reinterpret_cast<IToolThumbList*>(&m_tag); }

private:
    int m_tag;
};

// Which list is current depends on two things. Within the edit area the side bar's mode picks the
// edit list or the collage list; with the basket as current area the basket's own list is asked
// for, and there is none here.
TEST_F(EditWindowTest, TheCurrentListIsTheImageBoxsListOfTheSideBarMode)
{
    NamedList edit(0), layout(1);
    UIInterfaceMgr::EditParts().editToolList = &edit;
    UIInterfaceMgr::EditParts().layoutList = &layout;
    EXPECT_EQ(UIInterfaceMgr::GetBaseThumbList(), edit.GetBaseThumbList());
    EXPECT_EQ(UIInterfaceMgr::GetToolThumbList(), edit.GetToolThumbList());
    m_edit.OpenCollage({});
    EXPECT_EQ(UIInterfaceMgr::GetBaseThumbList(), layout.GetBaseThumbList());
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kBasketWindowId);
    EXPECT_EQ(UIInterfaceMgr::GetBaseThumbList(), nullptr) << "no basket window";
    // Sets the area back and empties both slots, since the area outlives the test and the two
    // lists do not.
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId);
    UIInterfaceMgr::EditParts().editToolList = nullptr;
    UIInterfaceMgr::EditParts().layoutList = nullptr;
}

} // namespace
} // namespace editor::test
