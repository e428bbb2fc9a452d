// The switching between the browser, the image view, full screen and the slideshow, driven
// through the control over windows that record what they are asked.

#include "core/app/CViewerApplication.h"
#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "FakeWindows.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"

#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace viewer;

using namespace content;

namespace {

using namespace viewertest;

// Posted with the photo's index in wParam, so a test finds it in the message queue and not among
// the calls the fake content records.
constexpr UINT kShowIndexMessage = 7813;
// Its lParam carries a pointer to a heap string that whoever takes the message has to delete.
constexpr UINT kOpenArchiveMessage = 7814;

// Runs the real application, view, control and content manager on a temporary directory, with fake
// windows and a fake browser in front of them. A test puts a window in front with BrowserShows or
// ImageViewShows, calls one action of the control, and then reads the front window type, the calls
// the fakes recorded and any message left in the queue.
class ControlSwitchingTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LoadFormatTable(HKEY_CURRENT_USER, u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Format", TRUE);
        m_app = CViewerApplication::GetInstance();
        ASSERT_EQ(m_app->Initialize(), 1);
        m_view = m_app->GetViewerView();
        m_control = m_app->GetViewerControl();
        // photos: the folder "sub" (with a photo), then a.jpg, b.jpg, c.jpg; bare: only a folder.
        for (const char* name :
            { "photos/a.jpg", "photos/b.jpg", "photos/c.jpg", "photos/sub/s.jpg", "bare/inner/x.txt" })
            Make(name);
        // The photos' folder is the content manager's current one.
        m_bare = Open("bare");
        // Opened after "bare" so that this folder ends up as the current one.
        m_photos = Open("photos");
        // Folders sort before photos: sub is 0, a.jpg 1, b.jpg 2 and c.jpg 3. The index numbers in
        // the tests below rest on this order.
        ASSERT_EQ(m_photos->IndexOfName(u"sub"), 0);
        ASSERT_EQ(m_photos->IndexOfName(u"b.jpg"), 2);
        ShowWindow(m_view->GetMainFrameHwnd(), SW_SHOW);
    }
    void TearDown() override
    {
        // The fixture lets go of its folders before the application is terminated and destroyed,
        // so none of them is held past the model it came from.
        m_browser.list.folder = nullptr;
        m_browser.treeFolder = nullptr;
        m_photos = nullptr;
        m_bare = nullptr;
        m_app->Terminate();
        CViewerApplication::DestroyInstance();
        ViewerTest::TearDown();
    }
    // Opens a folder under the temporary directory and makes sure it is read and sorted, since
    // indexes mean nothing before that. A folder already loaded is left as it is. A failed open is
    // reported and gives back null.
    ContentRefPtr<CZPFolder> Open(const char* name)
    {
        auto folder = m_app->GetViewerModel()->GetContentManager().OpenFolder(W(tempDir() / name).c_str(), 0, 1);
        EXPECT_TRUE(folder);
        if (folder && !folder->IsLoaded()) {
            int32_t hidden = 0;
            folder->Load(hidden);
            folder->Sort(0, 1);
        }
        return folder;
    }
    // The browser in front showing `folder` with `focus` focused (-1 none).
    void BrowserShows(CZPFolder* folder, int focus)
    {
        // Asking with 1 makes the window if needed, so the entry in m_factories.windows exists
        // when the next line joins the fake browser to it.
        m_view->GetViewerWnd(kWndBrowser, 1);
        m_factories.windows[kWndBrowser]->browser = &m_browser;
        ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
        m_browser.list.folder = folder;
        m_browser.list.focus = focus;
    }
    // The image view in front with its content over the photos, at `index`.
    void ImageViewShows(int index)
    {
        // The browser is shown first so that the image view lies over it and the control has a
        // browser to go back to.
        m_view->GetViewerWnd(kWndBrowser, 1);
        m_factories.windows[kWndBrowser]->browser = &m_browser;
        ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
        m_browser.list.folder = m_photos;
        ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
        Content(kWndImageView).firstFolder = m_photos.Get();
        // The selected index and the strip's index are separate values that the control reads in
        // different cases. They start out equal here; tests that need to tell them apart change
        // one afterwards.
        Content(kWndImageView).selected = index;
        m_factories.windows[kWndImageView]->strip = index;
    }
    // The window of this type must have been made already, because the entry is null until then.
    FakeContent& Content(int type) { return m_factories.windows[type]->content; }
    FakeViewerWnd& Wnd(int type) { return *m_factories.windows[type]; }
    bool FrameShown() const { return IsWindowVisible(m_view->GetMainFrameHwnd()); }
    // The index posted to the image view with 7813, -1 when none is waiting.
    int PostedShowIndex()
    {
        MSG msg;
        // The message number is given as both ends of the filter, so other messages stay queued.
        // PM_REMOVE takes the message out, which keeps one case's index from being read by the
        // next.
        if (!PeekMessageW(&msg, Wnd(kWndImageView).m_hWnd, kShowIndexMessage, kShowIndexMessage, PM_REMOVE))
            return -1;
        return static_cast<int>(msg.wParam);
    }

    // Finds the fake windows by type through plain pointers; the windows themselves belong to the
    // view.
    FakeFactories m_factories;
    FakeBrowser m_browser;
    CViewerApplication* m_app { nullptr };
    CViewerView* m_view { nullptr };
    CViewerControl* m_control { nullptr };
    ContentRefPtr<CZPFolder> m_photos;
    ContentRefPtr<CZPFolder> m_bare;
};

TEST_F(ControlSwitchingTest, WhatTheBrowserWouldOpen)
{
    struct Case {
        const char* name;
        const char* folder;
        int focus;
        // An index of 0 or more is a photo, -1 means there is nothing to open, and -2 means that a
        // folder has the focus.
        int photoIndex;
        // Does not care whether the item is a photo: "bare" gives 0 for its inner folder, while
        // photoIndex is -1 there. Only a missing folder gives -1.
        int focusedOrFirst;
    };
    const Case cases[] = {
        { "no focus: the first photo", "photos", -1, 1, 0 },
        { "a focused photo", "photos", 2, 2, 2 },
        { "the last photo", "photos", 3, 3, 3 },
        { "a focused folder", "photos", 0, -2, 0 },
        { "a folder without photos", "bare", -1, -1, 0 },
        { "no folder", nullptr, -1, -1, -1 },
    };
    BrowserShows(nullptr, -1);
    CViewerWndBase* browser = m_view->GetViewerWnd(kWndBrowser, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_browser.list.folder = c.folder == nullptr ? nullptr : std::string(c.folder) == "photos" ? m_photos : m_bare;
        m_browser.list.focus = c.focus;
        EXPECT_EQ(m_control->GetPhotoIndexToOpen(browser), c.photoIndex);
        EXPECT_EQ(m_control->GetFocusedIndexOrFirst(browser), c.focusedOrFirst);
    }
    // No browser window counts as nothing to open.
    EXPECT_EQ(m_control->GetPhotoIndexToOpen(nullptr), -1);
}

TEST_F(ControlSwitchingTest, FullScreenFromTheBrowserShowsItsPhotoAndLeavingComesBackToIt)
{
    struct Case {
        const char* name;
        int focus;
        int shown;
    };
    // A focused folder is not entered: index 1 is a.jpg in photos, the folder the list shows. The
    // slideshow differs, as it plays the focused folder itself.
    const Case cases[] = {
        { "the focused photo", 2, 2 },
        { "without focus the first photo", -1, 1 },
        { "with a folder focused the folder's first photo", 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserShows(m_photos.Get(), c.focus);
        m_browser.requests.clear();
        m_control->ShowFullScreenImageView();
        ASSERT_EQ(m_view->GetCurrentWndType(), kWndFullScreen);
        EXPECT_FALSE(FrameShown());
        EXPECT_EQ(m_view->PeekBackType(), kWndBrowser);
        FakeContent& full = Content(kWndFullScreen);
        EXPECT_EQ(full.shownFolder, m_photos.Get());
        // The folder has to come before the index, because the index is a position in that folder.
        EXPECT_EQ(full.calls, (std::vector<std::string> { "source 0", "folder", "show " + std::to_string(c.shown) }));

        // Leaving shows the browser at the photo full screen showed last.
        full.selected = 3;
        full.firstFolder = m_photos.Get();
        m_control->CloseFullScreenImageView();
        EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
        EXPECT_TRUE(FrameShown());
        // The window is destroyed on leaving, but its fake object stays reachable and keeps its
        // record, so the calls are cleared by hand before the next case.
        EXPECT_FALSE(IsWindow(Wnd(kWndFullScreen).m_hWnd));
        // Index 3 is what full screen had selected at the end, not the index it was opened with.
        EXPECT_EQ(m_browser.requests, (std::vector<std::string> { "photos tree 0 index 3 sent" }));
        full.calls.clear();
    }
}

TEST_F(ControlSwitchingTest, FullScreenIsRefusedWhereTheBrowserHasNothingToShow)
{
    BrowserShows(m_bare.Get(), -1);
    m_control->ShowFullScreenImageView();
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
    EXPECT_TRUE(FrameShown());
    EXPECT_TRUE(IsWindowVisible(Wnd(kWndBrowser).m_hWnd));
    // A full-screen window that cannot be made leaves the browser shown as well.
    m_browser.list.folder = m_photos;
    // With photos in the list there is a photo to show, a.jpg at index 1, so only the failed
    // creation can stop the switch here.
    Wnd(kWndFullScreen).failCreate = true;
    m_control->ShowFullScreenImageView();
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
    EXPECT_TRUE(FrameShown());
    EXPECT_TRUE(IsWindowVisible(Wnd(kWndBrowser).m_hWnd));
}

TEST_F(ControlSwitchingTest, FullScreenFromTheImageViewCarriesThePhotoTheLayersAndTheTiffStrip)
{
    struct Case {
        const char* name;
        int tiffPage;
        int stripIndex;
        std::string shown;
        // A plain photo is shown with 1, a TIFF page with 0.
        int notify;
    };
    const Case cases[] = {
        { "a photo", -1, 2, "show 2", 1 },
        { "page 3 of a TIFF at index 1", 3, 1, "show 1", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageViewShows(2);
        FakeContent& docked = Content(kWndImageView);
        docked.mode = 1;
        // The zoom is recorded in percent, so 2.5 reads as 250, and the last number of each group
        // gives the position 30,40. The fitted layer has no groups and reads as 0,0.
        LayerViewState kept { -6, 2.5, { { 0, 900, 300, 30 }, { 0, 800, 200, 40 } } };
        LayerViewState fitted { -1, 0.5, {} };
        docked.layers = { kept, fitted };
        Wnd(kWndImageView).tiffPage = c.tiffPage;
        // In the TIFF case the strip says 1 while the content has 2 selected. The expected "show
        // 1" proves that the strip's index wins when a page is open.
        Wnd(kWndImageView).strip = c.stripIndex;
        docked.calls.clear();
        m_control->ShowFullScreenImageView();
        ASSERT_EQ(m_view->GetCurrentWndType(), kWndFullScreen);
        FakeContent& full = Content(kWndFullScreen);
        EXPECT_EQ(full.shownFolder, m_photos.Get());
        EXPECT_EQ(full.calls,
            (std::vector<std::string> {
                "source 0", "folder", c.shown, "layer 0 fit -6 zoom 250 at 30,40", "layer 1 fit -1 zoom 50 at 0,0" }));
        EXPECT_EQ(full.lastNotify, c.notify);
        EXPECT_EQ(Wnd(kWndFullScreen).attachedPage, c.tiffPage);

        // Back: the docked view takes the mode, the photo, the layers and the strip again.
        full.firstFolder = m_photos.Get();
        full.mode = 0;
        // On the way back a plain photo is taken from here, so the docked view must show 1 and not
        // the 2 it began with. In the TIFF case the strip gives the index, which is 1 as well.
        full.left = 1;
        full.layers = { LayerViewState { -6, 3, { { 0, 0, 0, 7 }, { 0, 0, 0, 9 } } } };
        Wnd(kWndFullScreen).tiffPage = c.tiffPage;
        Wnd(kWndFullScreen).strip = c.stripIndex;
        // Cleared so that the page 3 checked below can only have been attached on the way back.
        Wnd(kWndImageView).attachedPage = -1;
        docked.calls.clear();
        m_control->CloseFullScreenImageView();
        EXPECT_EQ(m_view->GetCurrentWndType(), kWndImageView);
        EXPECT_TRUE(FrameShown());
        // The mode comes first and the layers last, after the photo they apply to. Only one layer
        // was set on the full screen side, so one layer call is expected.
        EXPECT_EQ(docked.calls,
            (std::vector<std::string> { "mode 0", "source 0", "folder", c.tiffPage >= 0 ? c.shown : "show 1",
                "layer 0 fit -6 zoom 300 at 7,9" }));
        EXPECT_EQ(Wnd(kWndImageView).attachedPage, c.tiffPage);
        full.calls.clear();
        // Puts the shared fake back to having no photo of its own to return, as the next case uses
        // the same object.
        full.left = -100;
        full.layers.clear();
    }
}

TEST_F(ControlSwitchingTest, OnlyTheKeptZoomOfTheMainLayerTravelsInTheModeOfOnePhoto)
{
    ImageViewShows(1);
    Content(kWndImageView).mode = 0;
    // The second layer has its own zoom of 2 and would appear as a "layer 1" call if it were
    // carried over. In mode 0 it must not be, unlike the two layers of mode 1 in the test above.
    Content(kWndImageView).layers = { LayerViewState { 1, 1, {} }, LayerViewState { -6, 2, {} } };
    m_control->ShowFullScreenImageView();
    EXPECT_EQ(Content(kWndFullScreen).calls,
        (std::vector<std::string> { "source 0", "folder", "show 1", "layer 0 fit 1 zoom 100 at 0,0" }));
}

TEST_F(ControlSwitchingTest, TheListShowsTheFolderAndPhotoThePhotoWindowShowed)
{
    ImageViewShows(2);
    m_browser.splitter = 300;
    // Set apart from the selected index 2, so the request below shows which of the two the list
    // follows.
    m_factories.windows[kWndImageView]->strip = 3;
    m_control->ListView();
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
    // The splitter position read from the browser has to be set again once the list is back in
    // front.
    EXPECT_EQ(m_browser.splitterSet, std::vector<int> { 300 });
    EXPECT_EQ(m_browser.requests, (std::vector<std::string> { "photos tree 0 index 3 sent" }));
    // The browser existed before the image view here, so this is not the first list and no login
    // is due.
    EXPECT_EQ(m_factories.frame->autoLogins, 0);

    // A collection list selects the photo the image view showed instead.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    m_browser.requests.clear();
    // With this style the list gets no folder request. It is told to select and focus the index of
    // the content, 2, although the strip still says 3.
    m_browser.style = 32938;
    m_control->ListView();
    EXPECT_TRUE(m_browser.requests.empty());
    EXPECT_EQ(m_browser.list.calls, (std::vector<std::string> { "select 2", "focus 2" }));
}

TEST_F(ControlSwitchingTest, TheFirstListAfterAPhotoPostsItsRequestAndTheAutomaticLogin)
{
    // Started on a photo: the image view exists before the browser.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    Content(kWndImageView).firstFolder = m_photos.Get();
    m_factories.windows[kWndImageView]->strip = 2;
    m_factories.frame->autoLogins = 0;
    // The browser is made by the action: its list is joined as it is made.
    SetViewerWndFactory([this](int type, CViewerView& view) -> std::unique_ptr<CViewerWndBase> {
        // ListView makes and shows the browser in one call, so joining the fake afterwards, as
        // BrowserShows does, would be too late. This factory must also fill in the windows table,
        // or Content and Wnd would not find the new window.
        auto window = std::make_unique<FakeViewerWnd>(&view, type);
        if (type == kWndBrowser)
            window->browser = &m_browser;
        m_factories.windows[type] = window.get();
        return window;
    });
    m_control->ListView();
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
    // A browser made by this very call gets its request posted; one that already existed gets it
    // sent, as in the other tests.
    EXPECT_EQ(m_browser.requests, (std::vector<std::string> { "photos tree 0 index 2 posted" }));
    EXPECT_EQ(m_factories.frame->autoLogins, 1);
}

TEST_F(ControlSwitchingTest, ImageViewWithoutAPathOpensWhatTheBrowserPoints)
{
    struct Case {
        const char* name;
        bool bare;
        int focus;
        int front;
        int posted;
    };
    const Case cases[] = {
        { "the focused photo", false, 3, kWndImageView, 3 },
        { "without focus the first photo", false, -1, kWndImageView, 1 },
        { "nothing to open keeps the browser", true, -1, kWndBrowser, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserShows(c.bare ? m_bare.Get() : m_photos.Get(), c.focus);
        // An empty path means that the browser's focus decides what to open.
        m_control->ImageView(u"");
        EXPECT_EQ(m_view->GetCurrentWndType(), c.front);
        if (c.front == kWndImageView) {
            EXPECT_EQ(Content(kWndImageView).shownFolder, m_photos.Get());
        }
        // With a null window PeekMessageW would take messages of any window of the thread, so a
        // missing handle counts as nothing posted.
        EXPECT_EQ(Wnd(kWndImageView).m_hWnd ? PostedShowIndex() : -1, c.posted);
    }
    // With the image view in front the browser's folder is not handed over again.
    ImageViewShows(2);
    Content(kWndImageView).calls.clear();
    // Emptied so that a folder handed over again would show up as a non-null pointer.
    Content(kWndImageView).shownFolder = nullptr;
    m_control->ImageView(u"");
    EXPECT_EQ(Content(kWndImageView).shownFolder, nullptr);
    EXPECT_EQ(PostedShowIndex(), -1);
}

TEST_F(ControlSwitchingTest, APathOpensItsOwnPhotoAndAFolderPathGoesToTheList)
{
    // Only a hidden photo and a visible one after it: the hidden one is found only when the
    // folder is read with hidden files.
    Make("hide/.h.jpg");
    Make("hide/z.jpg");
    // A twin of "hide" for the open command. The case with the hidden photo has already read
    // "hide" with its hidden files, so that folder could no longer show that the open command
    // leaves them out.
    Make("text/.h.jpg");
    Make("text/z.jpg");
    struct Case {
        const char* name;
        bool zipCommand;
        std::u16string text;
        int front;
        int posted;
    };
    const std::u16string dir = W(tempDir());
    // Since sub takes index 0, b.jpg is 2 and c.jpg is 3. Quoted text ends at the closing quote,
    // so -x is dropped. The open command cuts unquoted text at the blank, so "c.jpg more" opens
    // c.jpg.
    const Case cases[] = {
        { "a photo of a folder the browser does not show", false, dir + u"/photos/b.jpg", kWndImageView, 2 },
        { "quoted with more words", false, u"\"" + dir + u"/photos/c.jpg\" -x", kWndImageView, 3 },
        { "a hidden photo", false, dir + u"/hide/.h.jpg", kWndImageView, 0 },
        { "a folder", false, dir + u"/photos/sub", kWndBrowser, -1 },
        { "a name the folder lacks", false, dir + u"/photos/none.jpg", kWndBrowser, -1 },
        { "the open command: the part before a blank", true, dir + u"/photos/c.jpg more", kWndImageView, 3 },
        { "the open command reads no hidden files", true, dir + u"/text/.h.jpg", kWndBrowser, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The browser shows a folder without photos, so any photo that opens must come from the
        // path.
        BrowserShows(m_bare.Get(), -1);
        if (c.zipCommand)
            m_control->ZipImageView(c.text);
        else
            m_control->ImageView(c.text);
        EXPECT_EQ(m_view->GetCurrentWndType(), c.front);
        EXPECT_EQ(PostedShowIndex(), c.posted);
    }
}

TEST_F(ControlSwitchingTest, AnArchivePathTravelsWhole)
{
    std::string deep = "archives";
    // Grows the relative path past 300 characters, well beyond the 260 of MAX_PATH, so a fixed
    // buffer of that size would cut the path short.
    while (deep.size() < 300)
        deep += "/a-long-folder-name-for-the-archive";
    const auto zip = tempDir() / deep / "photos.zip";
    std::filesystem::create_directories(zip.parent_path());
    ziptest::WriteZip(zip, { { "a.jpg", "x" } });
    BrowserShows(m_photos.Get(), -1);
    m_control->ImageView(W(zip));
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndImageView);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, Wnd(kWndImageView).m_hWnd, kOpenArchiveMessage, kOpenArchiveMessage, PM_REMOVE));
    // The message hands over ownership of the string. Taking it out of the queue means no window
    // will receive it, so the test has to delete it.
    std::unique_ptr<std::u16string> path(reinterpret_cast<std::u16string*>(msg.lParam));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, W(zip));
    EXPECT_GT(path->size(), 300u);
}

TEST_F(ControlSwitchingTest, TheSlideshowFromTheBrowserPlaysAFocusedFolderFromItsFirstPhoto)
{
    struct Case {
        const char* name;
        int focus;
        bool sub;
        std::vector<std::string> calls;
    };
    // For a focused folder the content is given a folder twice and ends with sub, whose only photo
    // s.jpg is at index 0. A focused photo needs only the list's folder.
    const Case cases[] = {
        { "a focused folder", 0, true, { "folder", "folder", "show 0" } },
        { "a focused photo", 2, false, { "folder", "show 2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserShows(m_photos.Get(), c.focus);
        m_control->SlideShow();
        ASSERT_EQ(m_view->GetCurrentWndType(), kWndSlideShow);
        EXPECT_FALSE(FrameShown());
        FakeContent& show = Content(kWndSlideShow);
        EXPECT_EQ(show.calls, c.calls);
        ASSERT_NE(show.shownFolder, nullptr);
        EXPECT_EQ(std::u16string(show.shownFolder->GetName()), c.sub ? u"sub" : u"photos");

        // Closing comes back to the browser at the photo the show was at, in the folder shown.
        show.firstFolder = m_photos.Get();
        show.selected = 3;
        m_browser.requests.clear();
        m_control->SlideClose();
        EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
        EXPECT_TRUE(FrameShown());
        EXPECT_EQ(m_browser.requests, (std::vector<std::string> { "photos tree 0 index 3 sent" }));
        show.calls.clear();
        show.firstFolder = nullptr;
    }
}

TEST_F(ControlSwitchingTest, TheSlideshowFromTheImageViewStartsAtItsPhotoAndReturnsThere)
{
    // Nothing is selected in the image view; the show then starts at index 0 and does not pass -1
    // on.
    ImageViewShows(-1);
    m_control->SlideShow();
    ASSERT_EQ(m_view->GetCurrentWndType(), kWndSlideShow);
    EXPECT_EQ(Content(kWndSlideShow).calls, (std::vector<std::string> { "folder", "show 0" }));
    Content(kWndSlideShow).selected = 2;
    Content(kWndImageView).calls.clear();
    m_control->SlideClose();
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndImageView);
    // Only the photo is set on return. The image view still has its folder, so no "folder" call is
    // expected.
    EXPECT_EQ(Content(kWndImageView).calls, std::vector<std::string> { "show 2" });
}

TEST_F(ControlSwitchingTest, DeletingTheLastPhotoShownGoesBackToTheList)
{
    struct Case {
        const char* name;
        const char* folder;
        int window;
        int front;
    };
    const Case cases[] = {
        { "the last photo in the image view", "solo1", kWndImageView, kWndBrowser },
        { "one of two in the image view", "pair", kWndImageView, kWndImageView },
        { "the last photo in full screen", "solo2", kWndFullScreen, kWndBrowser },
    };
    Make("solo1/only.jpg");
    // A subfolder stays behind after the deletion, which shows that photos are counted and not
    // items.
    Make("solo1/notes/x.txt");
    Make("pair/a.jpg");
    Make("pair/b.jpg");
    Make("solo2/only.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentRefPtr<CZPFolder> folder = Open(c.folder);
        ImageViewShows(0);
        if (c.window == kWndFullScreen) {
            // Entered from the image view, yet the case expects the browser afterwards, because
            // the image view would have no photo left to show either.
            m_control->ShowFullScreenImageView();
            ASSERT_EQ(m_view->GetCurrentWndType(), kWndFullScreen);
        }
        FakeContent& content = Content(c.window);
        content.firstFolder = folder.Get();
        // Photos sort after folders, so the last item is a photo even in solo1, where notes takes
        // index 0.
        auto photo = folder->GetAt(folder->GetCount() - 1);
        ASSERT_TRUE(photo);
        content.current = photo.Get();
        m_control->DeleteContent();
        // The fake drops the photo and the folder before the local references to them end with
        // this pass.
        content.current = nullptr;
        content.firstFolder = nullptr;
        EXPECT_EQ(m_view->GetCurrentWndType(), c.front);
        EXPECT_TRUE(FrameShown());
    }
}

TEST_F(ControlSwitchingTest, LeavingFullScreenForTheListRequestsTheFolderShownThere)
{
    ImageViewShows(1);
    m_control->ShowFullScreenImageView();
    ASSERT_EQ(m_view->GetCurrentWndType(), kWndFullScreen);
    Content(kWndFullScreen).firstFolder = m_photos.Get();
    Content(kWndFullScreen).selected = 2;
    m_control->CloseFullScreenShowListView();
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
    EXPECT_TRUE(FrameShown());
    EXPECT_EQ(m_browser.requests, (std::vector<std::string> { "photos tree 0 index 2 sent" }));
    // The image view that full screen was opened from must be gone from the stack as well, or a
    // later step back would lead to it.
    EXPECT_EQ(m_view->BackStack(), std::deque<int> { kWndNone });
}

// A folder chosen in the list (not the one it shows) is played from its own first photo, read
// first when it was not; a folder without a photo, or no browser in front, changes nothing.
TEST_F(ControlSwitchingTest, AFolderChosenInTheListIsShownFromItsFirstPhoto)
{
    // Puts a folder before x.jpg, so the first photo of inner is at index 1 and a plain 0 would be
    // wrong.
    Make("nested/inner/deeper/y.jpg");
    Make("nested/inner/x.jpg");
    ContentRefPtr<CZPFolder> nested = Open("nested");
    // Gives null for a null parent and for an item that is not a folder; the assertions below
    // catch both.
    auto Child = [](CZPFolder* parent, const char16_t* name) {
        auto item = parent ? parent->GetAt(parent->IndexOfName(name)) : ContentRefPtr<IZPContentBase>();
        return ContentRefPtr<CZPFolder>(item ? dynamic_cast<CZPFolder*>(item.Get()) : nullptr);
    };
    ContentRefPtr<CZPFolder> inner = Child(nested.Get(), u"inner");
    // Holds only a text file, so it is a valid folder with nothing to play.
    ContentRefPtr<CZPFolder> empty = Child(m_bare.Get(), u"inner");
    ASSERT_TRUE(inner);
    ASSERT_TRUE(empty);
    // The action has to read the folder itself before it can find a photo. Only the first case
    // proves this, as inner is loaded from then on.
    ASSERT_FALSE(inner->IsLoaded()) << "the list has not read it";

    enum Entry { Image, Full, Slide };
    struct Case {
        const char* name;
        Entry entry;
        int window;
        std::vector<std::string> calls;
    };
    // Full screen and the slideshow are shown the photo directly. The image view gets only the
    // folder here, and its index follows as a posted message.
    const Case cases[] = {
        { "the image view", Image, kWndImageView, { "cancel 0", "folder" } },
        { "full screen", Full, kWndFullScreen, { "source 0", "folder", "show 1" } },
        { "the slideshow", Slide, kWndSlideShow, { "folder", "show 1" } },
    };
    auto Run = [this](Entry entry, CZPFolder* folder) {
        if (entry == Image)
            m_control->ImageViewFolder(folder);
        else if (entry == Full)
            m_control->ShowFullScreenFolder(folder);
        else
            m_control->SlideShowFolder(folder);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A photo is focused in the list, so an action that fell back on the browser's focus would
        // open photos and be noticed.
        BrowserShows(m_photos.Get(), 2);
        // Nothing to play, or nothing named: the browser stays.
        for (CZPFolder* none : { empty.Get(), static_cast<CZPFolder*>(nullptr) }) {
            Run(c.entry, none);
            EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
            EXPECT_TRUE(FrameShown());
            EXPECT_TRUE(IsWindowVisible(Wnd(kWndBrowser).m_hWnd));
        }
        // On its first use the window has not been made and there is no content to clear.
        if (m_factories.windows[c.window])
            Content(c.window).calls.clear();
        Run(c.entry, inner.Get());
        ASSERT_EQ(m_view->GetCurrentWndType(), c.window);
        FakeContent& shown = Content(c.window);
        EXPECT_EQ(shown.shownFolder, inner.Get()) << "the chosen folder, not the list's";
        EXPECT_EQ(shown.calls, c.calls);
        // The first photo comes after the folder inside it.
        if (c.entry == Image) {
            EXPECT_EQ(PostedShowIndex(), 1);
        } else {
            EXPECT_FALSE(FrameShown());
            EXPECT_EQ(m_view->PeekBackType(), kWndBrowser);
        }

        // Leaving comes back to the list as it was: it shows another folder.
        m_browser.requests.clear();
        shown.firstFolder = inner.Get();
        shown.selected = 1;
        if (c.entry == Image)
            m_control->ListView();
        else if (c.entry == Full)
            m_control->CloseFullScreenImageView();
        else
            m_control->SlideClose();
        EXPECT_EQ(m_view->GetCurrentWndType(), kWndBrowser);
        EXPECT_TRUE(FrameShown());
        shown.calls.clear();
        shown.firstFolder = nullptr;
        // The closing check after the loop relies on this being null for the image view.
        shown.shownFolder = nullptr;
    }

    // From the image view there is no list to choose from.
    ImageViewShows(2);
    Content(kWndImageView).calls.clear();
    // All three actions need the browser in front. With the image view there they must return
    // without changing the window or handing over a folder, though inner does have a photo.
    m_control->SlideShowFolder(inner.Get());
    m_control->ShowFullScreenFolder(inner.Get());
    m_control->ImageViewFolder(inner.Get());
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndImageView);
    EXPECT_EQ(Content(kWndImageView).shownFolder, nullptr);
}

} // namespace
