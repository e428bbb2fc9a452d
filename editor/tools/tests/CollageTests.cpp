#include "ToolFixture.h"

#include "Action/ToolShapeActions.h"
#include "Effect/DrawingProperties.h"
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "tools/canvas/CImageShapeTool.h"
#include "tools/canvas/CTextTool.h"
#include "tools/canvas/ToolFactory.h"
#include "tools/canvas/ToolManager.h"
#include "tools/collage/CLayoutCell.h"
#include "tools/collage/CLayoutProperty.h"
#include "tools/collage/CLayoutTool.h"
#include "tools/collage/CloudPhotos.h"
#include "tools/collage/DriveCloudPhotos.h"
#include "tools/collage/LayoutTemplate.h"
#include "DragScript.h"
#include "fileapi.h"
#include "XdndSource.h"
#include "common/dragdrop/CIDataObject.h"
#include "common/dragdrop/CIDropSource.h"
#include "suitelists/DragOut.h"
#include "userdropfiles.h"
#include "usertest.h"
#include "winutf.h"

#include "gdiplus.h"
#include "ole2.h"
#include "usertest_paint.h"
#include "userscreen.h"
#include "wingdi.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <SDL.h>

using namespace common;

using namespace content;

using namespace suitelists;

using namespace cloud;

namespace editor::tools::test {
namespace {

namespace fs = std::filesystem;

struct FakeLayoutList : ILayoutThumbList {
    void SetPhotoUsed(const std::u16string& path, bool used) override { marks[win32::ToUtf8(path)] = used; }
    std::map<std::string, bool> marks;
};

struct FakeCellBar : ICellPropertyBar {
    void ShowCellBar(int mn, int mx, int value) override
    {
        shown = true;
        range = { mn, mx, value };
    }
    void HideCellBar() override { shown = false; }
    bool shown { false };
    std::vector<int> range;
};

struct CollageWindow : FakeEditWindow {
    ILayoutThumbList* GetLayoutThumbList() override { return &list; }
    FakeLayoutList list;
};

// The drive's mirror as folders of the test: "Thumb/x.png" is the thumbnail of "Org/x.png".
// Requests are kept and answered by the test, as the drive's notifier window would later.
struct FakeCloud : ICloudPhotoSource {
    explicit FakeCloud(const fs::path& root)
        : thumbs(win32::FromUtf8((root / "Thumb").string() + "/"))
        , orgs(win32::FromUtf8((root / "Org").string() + "/"))
    {
        fs::create_directories(root / "Thumb");
        fs::create_directories(root / "Org");
    }
    bool IsSignedIn() override { return signedIn; }
    bool IsThumbnail(const std::u16string& path) override { return path.rfind(thumbs, 0) == 0; }
    bool IsFullSize(const std::u16string& path) override { return path.rfind(orgs, 0) == 0; }
    std::u16string FullSizeOf(const std::u16string& path) override
    {
        return IsThumbnail(path) ? orgs + path.substr(thumbs.size()) : std::u16string();
    }
    std::u16string ThumbnailOf(const std::u16string& path) override
    {
        return IsFullSize(path) ? thumbs + path.substr(orgs.size()) : std::u16string();
    }
    bool RequestFullSize(const std::u16string& thumbnail, IFileTransferSendListener* listener) override
    {
        requests.push_back({ FullSizeOf(thumbnail), listener });
        return true;
    }
    void Forget(IFileTransferSendListener* listener) override
    {
        forgotten.push_back(listener);
        for (auto& r : requests)
            if (r.second == listener)
                r.second = nullptr;
    }
    // Tells every listener still there how its download went.
    void Answer(int32_t state, int64_t total, int64_t done)
    {
        auto pending = std::move(requests);
        requests.clear();
        for (auto& [path, listener] : pending)
            if (listener)
                listener->OnTransferProgress(state, path, total, done);
    }
    std::u16string thumbs;
    std::u16string orgs;
    bool signedIn { true };
    std::vector<std::pair<std::u16string, IFileTransferSendListener*>> requests;
    std::vector<IFileTransferSendListener*> forgotten;
};

class CollageTest : public ToolTest {
protected:
    CollageTest()
    {
        SetLayoutTemplateFolder(win32::FromUtf8(GLIMMORA_LAYOUT_TEMPLATES));
        windows.edit = &collage;
        CLayoutCellProperty::Default() = CLayoutCellProperty {};
        CLayoutProperty::GetInstance().SetBackgroundColor(RGB(255, 255, 255));
    }
    ~CollageTest() override { SetLayoutTemplateFolder(u""); }

    // A PNG photo of one colour in the test's folder.
    std::u16string Photo(const char* name, int width, int height, uint32_t colour)
    {
        const fs::path path = root() / name;
        fs::create_directories(path.parent_path());
        auto surface = MakeFilled(width, height, colour);
        CLSID png {};
        EXPECT_TRUE(CZPGdiplusBitmap::EncoderFor(75, &png));
        const std::u16string wide = win32::FromUtf8(path.string());
        ToGdiplusBitmap(*surface)->Save(wide.c_str(), &png);
        return wide;
    }
    // A collage canvas of that size shown at 100 % in an 800 × 600 client area.
    std::unique_ptr<CWorkspace> Collage(int width, int height)
    {
        auto canvas = std::make_unique<CWorkspace>();
        canvas->OpenImage(u"/photos/collage.png", MakeFilled(width, height, 0));
        canvas->SetClientSize(800, 600);
        return canvas;
    }
    static std::vector<std::string> Paths(const CLayoutTool& tool)
    {
        std::vector<std::string> out;
        for (const auto& cell : tool.GetCells())
            out.push_back(fs::path(win32::ToUtf8(cell->GetPhotoPath())).filename().string());
        return out;
    }
    CollageWindow collage;
};

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

DragScript::Step DragTo(POINT client)
{
    return [=] { user::test::MouseMove(client.x, client.y); };
}

DragScript::Step LetGo()
{
    return [] { user::test::MouseButton(VK_LBUTTON, false); };
}

// Another program's OLE drag of a file list (the list's own refuses an empty one).
void DragFiles(const std::vector<std::u16string>& files)
{
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = user::MakeDropFiles(files);
    data->SetData(&format, &medium, TRUE);
    auto* source = new CIDropSource;
    source->AddRef();
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    source->Release();
    data->Release();
}

// The canvas window at the screen's corner (client points are screen points), painting what
// the manager given to it paints, and drags over it started with the left button down at a
// point.
struct DropHost {
    static inline ToolManager* painted = nullptr;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_PAINT)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(hwnd, &ps);
        if (painted)
            painted->Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }

    DropHost()
    {
        OleInitialize(nullptr);
        user::test::ResetInputState();
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"CollageDropHost";
        RegisterClassExW(&wc);
        window = CreateWindowExW(
            0, u"CollageDropHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    }
    ~DropHost()
    {
        painted = nullptr;
        DestroyWindow(window);
        user::test::ResetInputState();
        OleUninitialize();
    }
    void Drag(POINT press, const std::function<void()>& start, std::vector<DragScript::Step> steps)
    {
        SetForegroundWindow(window);
        user::test::MouseMove(press.x, press.y);
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        {
            DragScript script(std::move(steps));
            start();
            EXPECT_TRUE(DragScript::Done());
        }
        user::test::ResetInputState();
        Pump();
    }
    HWND window {};
};

TEST(LayoutTemplateTest, EntriesAreValidatedOrTheTemplateIsRefused)
{
    struct Case {
        const char* name;
        const char* text;
        size_t cells;
    } cases[] = {
        { "two halves", R"([{"left":0,"top":0,"right":50,"bottom":100},{"left":50,"top":0,"right":100,"bottom":100}])", 2 },
        { "comments allowed", "// two\n[{\"left\":0,\"top\":0,\"right\":100,\"bottom\":100}]", 1 },
        { "missing right is 0: empty", R"([{"left":0,"top":0,"bottom":100}])", 0 },
        { "missing left and top are 0", R"([{"right":50,"bottom":100}])", 1 },
        { "left equals right", R"([{"left":50,"top":0,"right":50,"bottom":100}])", 0 },
        { "past 100", R"([{"left":0,"top":0,"right":101,"bottom":100}])", 0 },
        { "negative", R"([{"left":-1,"top":0,"right":50,"bottom":100}])", 0 },
        { "inverted rows", R"([{"left":0,"top":60,"right":50,"bottom":40}])", 0 },
        { "text numbers", R"([{"left":"0","top":0,"right":50,"bottom":100}])", 0 },
        { "not an array", R"({"left":0,"top":0,"right":50,"bottom":100})", 0 },
        { "an element not an object", R"([1])", 0 },
        { "empty array", "[]", 0 },
        { "broken", "[{", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = ParseLayoutTemplate(c.text);
        EXPECT_EQ(entries ? entries->size() : 0u, c.cells);
    }
    std::string many = "[";
    for (int i = 0; i < 17; ++i)
        many += std::string(i ? "," : "") + R"({"left":0,"top":0,"right":1,"bottom":1})";
    EXPECT_FALSE(ParseLayoutTemplate(many + "]"));
}

TEST(LayoutTemplateTest, NamesAndPercentages)
{
    const RECT r = PercentToCanvas({ 0, 0, 50, 100 }, { 601, 400 });
    EXPECT_EQ(RectText(r), "0,0,300,400");
    EXPECT_EQ(RectText(PercentToCanvas({ 33, 25, 67, 75 }, { 100, 10 })), "33,2,67,7");
    struct Case {
        int photos;
        const char16_t* name;
    } cases[] = { { 0, u"3\\layout_0.json" }, { 1, u"3\\layout_0.json" }, { 2, u"2\\layout_0.json" },
        { 7, u"7\\layout_0.json" }, { 9, u"7\\layout_0.json" } };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultTemplateFor(c.photos), c.name);
    int photos = 0, index = 0;
    EXPECT_TRUE(ParseTemplateName(u"5\\layout_12.json", photos, index));
    EXPECT_EQ(photos, 5);
    EXPECT_EQ(index, 12);
    EXPECT_FALSE(ParseTemplateName(u"layout_1.json", photos, index));
    EXPECT_FALSE(ParseTemplateName(u"x\\layout_1.json", photos, index));
}

TEST(LayoutTemplateTest, EveryShippedTemplateIsValidAndEachTypeOffersAChoice)
{
    for (int photos = kMinLayoutPhotos; photos <= kMaxLayoutPhotos; ++photos) {
        SCOPED_TRACE(photos);
        int count = 0;
        while (fs::exists(fs::path(GLIMMORA_LAYOUT_TEMPLATES) / win32::ToUtf8(TemplateName(photos, count)).replace(1, 1, "/")))
            ++count;
        EXPECT_GE(count, 6);
        for (int index = 0; index < count; ++index) {
            const fs::path file = fs::path(GLIMMORA_LAYOUT_TEMPLATES) / std::to_string(photos)
                / ("layout_" + std::to_string(index) + ".json");
            const auto entries = LoadLayoutTemplate(win32::FromUtf8(file.string()));
            ASSERT_TRUE(entries) << file;
            EXPECT_EQ(int(entries->size()), photos) << file;
            int area = 0;
            for (const LayoutEntry& e : *entries)
                area += (e.right - e.left) * (e.bottom - e.top);
            // The cells tile the canvas.
            EXPECT_EQ(area, 100 * 100) << file;
        }
    }
}

TEST_F(CollageTest, TemplatesLoadFromUtf8Paths)
{
    const fs::path folder = root() / "콜라주" / "2";
    fs::create_directories(folder);
    std::ofstream(folder / "layout_0.json") << R"([{"left":0,"top":0,"right":100,"bottom":100},{"left":0,"top":0,"right":10,"bottom":10}])";
    SetLayoutTemplateFolder(win32::FromUtf8((root() / "콜라주").string()));
    auto canvas = Collage(400, 300);
    CLayoutTool tool(canvas.get(), {});
    EXPECT_TRUE(tool.ApplyTemplate(u"2\\layout_0.json"));
    EXPECT_EQ(tool.GetCells().size(), 2u);
    EXPECT_FALSE(tool.ApplyTemplate(u"2\\layout_9.json"));
    EXPECT_EQ(tool.GetTemplateName(), u"2\\layout_0.json");
}

TEST_F(CollageTest, InnerRectanglesLeaveTheSpacingBetweenCells)
{
    auto canvas = Collage(600, 400);
    struct Case {
        int spacing;
        RECT canvasRect;
        const char* inner;
    } cases[] = {
        { 8, { 0, 0, 300, 400 }, "8,8,296,392" },
        { 8, { 300, 0, 600, 400 }, "304,8,592,392" },
        { 7, { 300, 0, 450, 200 }, "304,7,447,197" },
        { 0, { 300, 0, 450, 200 }, "300,0,450,200" },
        // A gap larger than the cell leaves nothing, and nothing divides by it.
        { 100, { 300, 100, 350, 150 }, "350,150,300,100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        CLayoutCellProperty::Default().spacing = c.spacing;
        CLayoutCell cell(canvas.get(), nullptr, c.canvasRect, Photo("p.png", 40, 30, kRed));
        EXPECT_EQ(RectText(cell.GetInnerCanvasRect()), c.inner);
    }
}

TEST_F(CollageTest, LargePhotosAreShownFromAReducedCopy)
{
    auto canvas = Collage(600, 400);
    struct Case {
        int w, h;
        SIZE shown;
    } cases[] = {
        { 1000, 750, { 860, 645 } },
        { 600, 1200, { 430, 860 } },
        { 859, 859, { 859, 859 } },
    };
    for (const Case& c : cases) {
        CLayoutCell cell(canvas.get(), nullptr, { 0, 0, 300, 400 }, Photo("big.png", c.w, c.h, kBlue));
        EXPECT_EQ(cell.GetShownSize().cx, c.shown.cx);
        EXPECT_EQ(cell.GetShownSize().cy, c.shown.cy);
    }
}

TEST_F(CollageTest, TheViewFillsTheCellAndZoomsWithinItsRange)
{
    auto canvas = Collage(600, 400);
    CLayoutCellProperty::Default().spacing = 0;
    CLayoutCell cell(canvas.get(), nullptr, { 0, 0, 300, 200 }, Photo("wide.png", 860, 645, kBlue));
    EXPECT_EQ(RectText(cell.GetSource()), "0,36,860,609");
    EXPECT_EQ(cell.GetProperty().zoomMin, 34);
    EXPECT_EQ(cell.GetProperty().zoomValue, 34);
    cell.SetZoom(68);
    EXPECT_EQ(RectText(cell.GetSource()), "210,175,651,469");
    cell.SetZoom(1000);
    EXPECT_EQ(cell.GetProperty().zoomValue, 400);
    cell.SetZoom(0);
    EXPECT_EQ(cell.GetProperty().zoomValue, 34);
    // A photo that would need more than 400 % to fill has no zoom range.
    CLayoutCell tiny(canvas.get(), nullptr, { 0, 0, 300, 200 }, Photo("tiny.png", 10, 10, kBlue));
    EXPECT_FALSE(tiny.GetProperty().IsZoomRangeValid());
    EXPECT_EQ(tiny.GetProperty().zoomMin, 3000);
    // Photos of a pixel or two, cut to the cell's shape, keep a pixel on the cut side.
    struct Case {
        const char* name;
        RECT cell;
        int w, h;
        const char* source;
    } small[] = {
        { "a dot in a wide cell: 200 / 300 of a row", { 0, 0, 300, 200 }, 1, 1, "0,0,1,1" },
        { "a dot in a tall cell: 200 / 300 of a column", { 0, 0, 200, 300 }, 1, 1, "0,0,1,1" },
        { "two rows cut to one", { 0, 0, 300, 200 }, 2, 2, "0,0,2,1" },
        { "three columns cut to the middle one", { 0, 0, 300, 200 }, 3, 1, "1,0,2,1" },
    };
    for (const Case& c : small) {
        SCOPED_TRACE(c.name);
        CLayoutCell dot(canvas.get(), nullptr, c.cell, Photo("dot.png", c.w, c.h, kBlue));
        EXPECT_EQ(RectText(dot.GetSource()), c.source);
    }
}

TEST_F(CollageTest, TheCurrentCellPansItsPhotoByMouseAndKeys)
{
    auto canvas = Collage(400, 300);
    CLayoutCellProperty::Default().spacing = 0;
    CLayoutTool* tool = new CLayoutTool(canvas.get(), u"2\\layout_0.json", { Photo("wide.png", 400, 100, kRed) });
    ToolManager manager(*canvas, nullptr);
    manager.AddTool(tool);
    CLayoutCell& cell = *tool->GetCells()[0];
    // 200 × 300 cell, 400 × 100 photo: the source is 66 × 100, centred.
    ASSERT_EQ(RectText(cell.GetSource()), "167,0,233,100");
    EXPECT_TRUE(cell.OnSetCursor({ 300, 300 }));
    EXPECT_FALSE(cell.OnSetCursor({ 500, 300 }));
    EXPECT_TRUE(manager.OnLButtonDown(MK_LBUTTON, { 300, 300 }));
    EXPECT_TRUE(manager.OnMouseMove(MK_LBUTTON, { 290, 300 }));
    EXPECT_TRUE(manager.OnLButtonUp(0, { 280, 300 }));
    EXPECT_EQ(RectText(cell.GetSource()), "187,0,253,100");
    // The drag has ended: a move pans no more.
    EXPECT_FALSE(manager.OnMouseMove(0, { 200, 300 }));
    EXPECT_EQ(RectText(cell.GetSource()), "187,0,253,100");
    EXPECT_TRUE(manager.OnKeyDown(VK_LEFT, 1, 0));
    EXPECT_EQ(cell.GetSource().left, 179);
    EXPECT_TRUE(manager.OnKeyDown(VK_RIGHT, 1, 0));
    EXPECT_TRUE(manager.OnKeyDown(VK_RIGHT, 1, 0));
    EXPECT_EQ(cell.GetSource().left, 195);
    EXPECT_FALSE(manager.OnKeyDown(VK_F1, 1, 0));
    cell.RemovePhoto(false);
    EXPECT_FALSE(cell.OnKeyDown(VK_LEFT, 1, 0));
    EXPECT_TRUE(cell.OnLButtonDown(MK_LBUTTON, { 300, 300 }));
}

// A cloud photo: its thumbnail at once, the full-size file when the download completes; the
// list knows it by its thumbnail throughout.
TEST_F(CollageTest, ACloudThumbnailGivesWayToItsFullSizeFile)
{
    FakeCloud cloud(root() / "drive");
    SetCloudPhotoSource(&cloud);
    auto canvas = Collage(400, 200);
    fs::create_directories(root() / "drive" / "Thumb" / "trip");
    fs::create_directories(root() / "drive" / "Org" / "trip");
    const std::u16string thumb = Photo("drive/Thumb/trip/a.png", 40, 30, kRed);
    const std::u16string full = win32::FromUtf8((root() / "drive/Org/trip/a.png").string());
    auto* tool = new CLayoutTool(canvas.get(), u"2\\layout_0.json", { thumb });
    ToolManager manager(*canvas, nullptr);
    manager.AddTool(tool);
    CLayoutCell& cell = *tool->GetCells()[0];
    EXPECT_EQ(cell.GetPhotoPath(), thumb);
    EXPECT_EQ(cell.GetShownSize().cx, 40);
    EXPECT_TRUE(cell.IsWaitingForFullSize());
    ASSERT_EQ(cloud.requests.size(), 1u);
    EXPECT_EQ(cloud.requests[0].first, full);
    EXPECT_TRUE(collage.list.marks[win32::ToUtf8(thumb)]);
    // Progress and a short "complete" change nothing.
    cloud.requests.push_back(cloud.requests[0]);
    cloud.requests.push_back(cloud.requests[0]);
    cloud.Answer(0, 100, 50);
    cloud.requests.push_back({ full, &cell });
    cloud.Answer(2, 100, 99);
    EXPECT_EQ(cell.GetPhotoPath(), thumb);
    EXPECT_TRUE(cell.IsWaitingForFullSize());
    // The file arrives.
    Photo("drive/Org/trip/a.png", 120, 90, kBlue);
    cloud.requests.push_back({ full, &cell });
    cloud.Answer(2, 100, 100);
    EXPECT_EQ(cell.GetPhotoPath(), full);
    EXPECT_EQ(cell.GetShownSize().cx, 120);
    EXPECT_FALSE(cell.IsWaitingForFullSize());
    EXPECT_TRUE(cell.ShowsPath(thumb));
    EXPECT_EQ(collage.list.marks.count(win32::ToUtf8(full)), 0u);
    EXPECT_TRUE(collage.list.marks[win32::ToUtf8(thumb)]);
    // Next time the full-size file is on the disk: it is loaded at once and nothing is asked.
    tool->GetCells()[1]->SetPhoto(thumb, true);
    EXPECT_EQ(tool->GetCells()[1]->GetPhotoPath(), full);
    EXPECT_TRUE(cloud.requests.empty());
    // Taking the photo out of both cells unmarks the thumbnail.
    tool->GetCells()[1]->RemovePhoto(true);
    cell.RemovePhoto(true);
    EXPECT_FALSE(collage.list.marks[win32::ToUtf8(thumb)]);
    SetCloudPhotoSource(nullptr);
}

TEST_F(CollageTest, ACloudPhotoWithoutTheDriveStaysItsThumbnail)
{
    FakeCloud cloud(root() / "drive");
    auto canvas = Collage(400, 200);
    const std::u16string thumb = Photo("drive/Thumb/b.png", 40, 30, kRed);
    const std::u16string other = Photo("other.png", 20, 20, kBlue);
    // No drive registered: a local picture like any other.
    {
        CLayoutCell cell(canvas.get(), nullptr, { 0, 0, 200, 200 }, thumb);
        EXPECT_EQ(cell.GetPhotoPath(), thumb);
        EXPECT_FALSE(cell.IsWaitingForFullSize());
    }
    // Signed out: the thumbnail is the photo and nothing is downloaded.
    SetCloudPhotoSource(&cloud);
    cloud.signedIn = false;
    {
        CLayoutCell cell(canvas.get(), nullptr, { 0, 0, 200, 200 }, thumb);
        EXPECT_EQ(cell.GetPhotoPath(), thumb);
        EXPECT_FALSE(cell.IsWaitingForFullSize());
        EXPECT_TRUE(cloud.requests.empty());
    }
    // A download that stopped keeps the thumbnail; one for a photo replaced meanwhile changes
    // nothing; a cell that is gone hears nothing more.
    cloud.signedIn = true;
    const std::u16string full = cloud.FullSizeOf(thumb);
    Photo("drive/Org/b.png", 60, 60, kBlue);
    fs::remove(win32::ToUtf8(full));
    auto cell = std::make_unique<CLayoutCell>(canvas.get(), nullptr, RECT { 0, 0, 200, 200 }, thumb);
    ASSERT_EQ(cloud.requests.size(), 1u);
    cloud.Answer(1, 100, 10);
    EXPECT_EQ(cell->GetPhotoPath(), thumb);
    EXPECT_FALSE(cell->IsWaitingForFullSize());
    cell->SetPhoto(thumb, true);
    ASSERT_EQ(cloud.requests.size(), 1u);
    cell->SetPhoto(other, true);
    Photo("drive/Org/b.png", 60, 60, kBlue);
    cloud.Answer(2, 100, 100);
    EXPECT_EQ(cell->GetPhotoPath(), other);
    cell->SetPhoto(thumb, true);
    EXPECT_EQ(cell->GetPhotoPath(), full);
    fs::remove(win32::ToUtf8(full));
    cell->SetPhoto(thumb, true);
    ASSERT_EQ(cloud.requests.size(), 1u);
    // The answer for the first photo while the cell waits for another one's: nothing changes.
    const std::u16string second = Photo("drive/Thumb/c.png", 30, 30, kRed);
    cell->SetPhoto(second, true);
    ASSERT_EQ(cloud.requests.size(), 2u);
    Photo("drive/Org/b.png", 60, 60, kBlue);
    cloud.requests.erase(cloud.requests.begin() + 1);
    cloud.Answer(2, 100, 100);
    EXPECT_EQ(cell->GetPhotoPath(), second);
    EXPECT_TRUE(cell->IsWaitingForFullSize());
    IFileTransferSendListener* gone = cell.get();
    cell.reset();
    EXPECT_EQ(cloud.forgotten.back(), gone);
    cloud.Answer(2, 100, 100);
    SetCloudPhotoSource(nullptr);
}

TEST_F(CollageTest, RotatingTurnsTheShownPhoto)
{
    auto canvas = Collage(600, 400);
    auto surface = MakeFilled(40, 20, kBlue);
    *surface->GetPixel(0, 0) = kRed;
    CLSID png {};
    CZPGdiplusBitmap::EncoderFor(75, &png);
    const std::u16string path = win32::FromUtf8((root() / "marked.png").string());
    ToGdiplusBitmap(*surface)->Save(path.c_str(), &png);
    CLayoutCell cell(canvas.get(), nullptr, { 0, 0, 300, 400 }, path);
    cell.Rotate(90);
    cell.Rotate(90);
    cell.Rotate(-90);
    cell.Rotate(45);
    EXPECT_EQ(cell.GetShownSize().cx, 20);
    EXPECT_EQ(cell.GetShownSize().cy, 40);
    auto turned = RotateQuarter(*surface, true);
    EXPECT_EQ(*turned->GetPixel(19, 0), kRed);
    auto back = RotateQuarter(*turned, false);
    EXPECT_EQ(*back->GetPixel(0, 0), kRed);
}

TEST_F(CollageTest, StartingPhotosPickTheFirstTemplateOfTheirCount)
{
    auto canvas = Collage(600, 400);
    std::vector<std::u16string> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(Photo(("p" + std::to_string(i) + ".png").c_str(), 30, 20, kBlue));
    struct Case {
        size_t photos;
        const char16_t* name;
        size_t cells;
        int filled;
    } cases[] = {
        { 0, u"3\\layout_0.json", 3, 0 },
        { 1, u"3\\layout_0.json", 3, 1 },
        { 2, u"2\\layout_0.json", 2, 2 },
        { 9, u"7\\layout_0.json", 7, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photos);
        CLayoutTool tool(canvas.get(), std::vector<std::u16string>(nine.begin(), nine.begin() + long(c.photos)));
        EXPECT_EQ(tool.GetTemplateName(), c.name);
        EXPECT_EQ(tool.GetCells().size(), c.cells);
        EXPECT_EQ(tool.CountFilledCells(), c.filled);
    }
}

TEST_F(CollageTest, AFewerCellTemplateKeepsTheFirstPhotosAndUnmarksTheRest)
{
    auto canvas = Collage(600, 400);
    std::vector<std::u16string> photos { Photo("A.png", 30, 20, kRed), Photo("B.png", 30, 20, kBlue),
        Photo("C.png", 30, 20, kRed), Photo("D.png", 30, 20, kBlue) };
    CLayoutTool tool(canvas.get(), photos);
    ASSERT_EQ(Paths(tool), (std::vector<std::string> { "A.png", "B.png", "C.png", "D.png" }));
    EXPECT_TRUE(collage.list.marks["" + win32::ToUtf8(photos[2])]);
    EXPECT_TRUE(tool.ApplyTemplate(u"2\\layout_1.json"));
    EXPECT_EQ(Paths(tool), (std::vector<std::string> { "A.png", "B.png" }));
    EXPECT_FALSE(collage.list.marks[win32::ToUtf8(photos[2])]);
    EXPECT_FALSE(collage.list.marks[win32::ToUtf8(photos[3])]);
    EXPECT_TRUE(collage.list.marks[win32::ToUtf8(photos[0])]);
    // Reloaded for a new canvas size, photos move up; a cell without an entry keeps its photo.
    EXPECT_TRUE(tool.ApplyTemplate(u"3\\layout_0.json"));
    tool.GetCells()[0]->RemovePhoto(true);
    ASSERT_EQ(Paths(tool), (std::vector<std::string> { "", "B.png", "" }));
    tool.FillEmptyCells({ photos[2], photos[3], photos[0] });
    EXPECT_EQ(Paths(tool), (std::vector<std::string> { "C.png", "B.png", "D.png" }));
    tool.GetCells()[1]->RemovePhoto(true);
    tool.ResizeCanvas(600, 400);
    EXPECT_EQ(Paths(tool), (std::vector<std::string> { "C.png", "D.png", "D.png" }));
    // Taking one of two cells showing D out keeps D marked.
    tool.GetCells()[2]->RemovePhoto(true);
    EXPECT_TRUE(collage.list.marks[win32::ToUtf8(photos[3])]);
}

TEST_F(CollageTest, ClicksSelectCellsAndDeleteEmptiesTheCurrentOne)
{
    auto canvas = Collage(400, 300);
    FakeCellBar bar;
    CLayoutTool* tool = new CLayoutTool(canvas.get(), { Photo("A.png", 30, 20, kRed), Photo("B.png", 30, 20, kBlue) });
    tool->SetCellBar(&bar);
    ToolManager manager(*canvas, nullptr);
    manager.AddTool(tool);
    // 2\layout_0: two columns over (200, 150) - (600, 450).
    EXPECT_TRUE(manager.OnLButtonDown(MK_LBUTTON, { 300, 300 }));
    manager.OnLButtonUp(0, { 300, 300 });
    EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[0].get());
    EXPECT_TRUE(bar.shown);
    // The gap between the cells selects nothing.
    EXPECT_FALSE(manager.OnLButtonDown(MK_LBUTTON, { 400, 300 }));
    EXPECT_EQ(tool->GetCurrentCell(), nullptr);
    EXPECT_FALSE(bar.shown);
    tool->SelectCellAt({ 500, 300 });
    EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[1].get());
    EXPECT_TRUE(manager.OnKeyDown(VK_DELETE, 1, 0));
    EXPECT_TRUE(tool->IsCurrentEmpty());
    EXPECT_EQ(tool->CountFilledCells(), 1);
    EXPECT_FALSE(bar.shown);
    EXPECT_TRUE(manager.OnKeyDown(VK_DELETE, 1, 0));
    EXPECT_EQ(tool->CountFilledCells(), 1);
    EXPECT_EQ(canvas->GetToolCount(), 1);
}

TEST_F(CollageTest, DropsFromOutsideNeedAnExistingFileAndMovesSwapCells)
{
    auto canvas = Collage(400, 300);
    const std::u16string a = Photo("A.png", 30, 20, kRed), b = Photo("B.png", 30, 20, kBlue);
    DropHost host;
    CLayoutTool* tool = new CLayoutTool(canvas.get(), u"2\\layout_0.json", { a });
    ToolManager manager(*canvas, host.window);
    manager.AddTool(tool);
    ASSERT_TRUE(tool->AcceptsDrops());
    tool->SelectCellAt({ 300, 300 });
    // Nothing usable from outside is no drop (never a move between cells).
    for (const auto& files : { std::vector<std::u16string> {}, std::vector<std::u16string> { u"" },
             std::vector<std::u16string> { u"/no/such/photo.png" } }) {
        tool->OnFilesDropped(files, { 500, 300 });
        EXPECT_EQ(Paths(*tool), (std::vector<std::string> { "A.png", "" }));
        EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[0].get());
    }
    tool->OnFilesDropped({ b }, { 400, 300 });
    EXPECT_EQ(Paths(*tool), (std::vector<std::string> { "A.png", "" }));
    tool->OnFilesDropped({ b }, { 500, 300 });
    EXPECT_EQ(Paths(*tool), (std::vector<std::string> { "A.png", "B.png" }));
    EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[1].get());
    // The move button of the current cell drags its photo onto the other cell: the cell under
    // the pointer is highlighted while it is there.
    const RECT move = tool->GetCells()[1]->GetMoveButtonRect();
    const POINT grip { move.left + 5, move.top + 5 };
    bool movingMeanwhile = false, highlighted = false;
    host.Drag(grip, [&] { manager.OnLButtonDown(MK_LBUTTON, grip); },
        { [&] { movingMeanwhile = tool->IsMovingCell(); }, DragTo({ 300, 300 }),
            [&] { highlighted = tool->GetCells()[0]->HasDropHighlight(); }, LetGo() });
    EXPECT_TRUE(movingMeanwhile);
    EXPECT_TRUE(highlighted);
    EXPECT_FALSE(tool->IsMovingCell());
    EXPECT_FALSE(tool->GetCells()[0]->HasDropHighlight());
    EXPECT_EQ(Paths(*tool), (std::vector<std::string> { "B.png", "A.png" }));
    EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[0].get());
    // Let go outside every cell, or given up with Escape: nothing changes.
    const RECT move0 = tool->GetCells()[0]->GetMoveButtonRect();
    const POINT grip0 { move0.left + 5, move0.top + 5 };
    for (std::vector<DragScript::Step> end : { std::vector<DragScript::Step> { DragTo({ 10, 10 }), LetGo() },
             std::vector<DragScript::Step> { DragTo({ 500, 300 }) } }) {
        host.Drag(grip0, [&] { manager.OnLButtonDown(MK_LBUTTON, grip0); }, end);
        EXPECT_EQ(Paths(*tool), (std::vector<std::string> { "B.png", "A.png" }));
        EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[0].get());
        EXPECT_FALSE(tool->GetCells()[1]->HasDropHighlight());
    }
}

// Files let go over the canvas by another program come through the window system's drop; the
// layout list's drag is an OLE drag of its photo's file. Either puts the file in the cell
// under the pointer, and a file list without a usable file is never taken for a cell's move.
TEST_F(CollageTest, TheCanvasWindowTakesFilesFromOtherProgramsAndTheList)
{
    auto canvas = Collage(400, 300);
    const std::u16string a = Photo("A.png", 30, 20, kRed), b = Photo("B.png", 30, 20, kBlue);
    const std::u16string c = Photo("사진/C.png", 30, 20, kGrey);
    DropHost host;
    FakeCellBar bar;
    CLayoutTool* tool = new CLayoutTool(canvas.get(), u"2\\layout_0.json", { a });
    tool->SetCellBar(&bar);
    auto manager = std::make_unique<ToolManager>(*canvas, host.window);
    manager->AddTool(tool);
    ASSERT_TRUE(tool->AcceptsDrops());
    tool->SelectCellAt({ 300, 300 });
    // A child over the canvas (the cell bar is one) passes drops on to it.
    HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 450, 250, 100, 100, host.window, nullptr,
        nullptr, nullptr);

    struct Case {
        const char* what;
        std::vector<std::u16string> files;
        POINT at;
        std::vector<std::string> shown;
        int current;
    } cases[] = {
        { "a missing file, over the other cell", { u"/no/such/photo.png" }, { 500, 300 }, { "A.png", "" }, 0 },
        { "an empty name", { u"" }, { 500, 300 }, { "A.png", "" }, 0 },
        { "a file on the gap", { b }, { 400, 300 }, { "A.png", "" }, 0 },
        { "a file outside the collage", { b }, { 100, 100 }, { "A.png", "" }, 0 },
        { "the first of two files, through the child", { b, c }, { 500, 300 }, { "A.png", "B.png" }, 1 },
        { "a file on a filled cell", { c }, { 300, 300 }, { "C.png", "B.png" }, 0 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(user::DeliverDroppedFiles(host.window, k.at, k.files));
        Pump();
        EXPECT_EQ(Paths(*tool), k.shown);
        EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[size_t(k.current)].get());
    }
    EXPECT_TRUE(bar.shown);

    // Another program's drag of an empty file list, let go over the other cell while a cell is
    // current: no move.
    tool->GetCells()[1]->RemovePhoto(true);
    std::vector<std::u16string> none;
    host.Drag({ 300, 300 }, [&] { DragFiles(none); }, { DragTo({ 500, 300 }), LetGo() });
    EXPECT_EQ(Paths(*tool), (std::vector<std::string> { "C.png", "" }));
    EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[0].get());

    // The list's drag: the cell under the pointer is highlighted, none over the gap, and the
    // current cell never; the file goes where it is let go.
    std::vector<bool> lit;
    auto look = [&] { lit = { tool->GetCells()[0]->HasDropHighlight(), tool->GetCells()[1]->HasDropHighlight() }; };
    std::vector<std::vector<bool>> seen;
    std::vector<std::u16string> listed { a };
    host.Drag({ 700, 500 },
        [&] { suitelists::DragFilesOut(listed, DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, suitelists::kDragHotSpot); },
        { DragTo({ 500, 300 }), [&] { look(), seen.push_back(lit); }, DragTo({ 400, 300 }),
            [&] { look(), seen.push_back(lit); }, DragTo({ 300, 300 }), [&] { look(), seen.push_back(lit); },
            DragTo({ 510, 310 }), [&] { look(), seen.push_back(lit); }, LetGo() });
    EXPECT_EQ(seen, (std::vector<std::vector<bool>> { { false, true }, { false, false }, { false, false }, { false, true } }));
    EXPECT_EQ(Paths(*tool), (std::vector<std::string> { "C.png", "A.png" }));
    EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[1].get());
    EXPECT_FALSE(tool->GetCells()[1]->HasDropHighlight());
    EXPECT_TRUE(bar.shown);

    // The drop target goes with the tool.
    DestroyWindow(child);
    manager.reset();
    canvas.reset();
    EXPECT_EQ(RevokeDragDrop(host.window), DRAGDROP_E_NOTREGISTERED);
    EXPECT_FALSE(user::DeliverDroppedFiles(host.window, { 500, 300 }, { b }));
}

// On a display (the sdl backend under a virtual X server): a file let go over a cell by another
// program, as the window system hands it over, and a cell's photo dragged onto another cell,
// with the highlight read back from the display.
class CollageSdlTest : public CollageTest { };

TEST_F(CollageSdlTest, DropsAndDragsReachTheCellsOnADisplay)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || std::string(user::Backend().Name()) != "sdl")
        GTEST_SKIP() << "no sdl display";
    auto canvas = Collage(400, 300);
    const std::u16string a = Photo("A.png", 30, 20, kRed), b = Photo("사진/B.png", 30, 20, kBlue);
    DropHost host;
    CLayoutTool* tool = new CLayoutTool(canvas.get(), u"2\\layout_0.json", { a });
    auto manager = std::make_unique<ToolManager>(*canvas, host.window);
    manager->AddTool(tool);
    ASSERT_TRUE(tool->AcceptsDrops());
    uint32_t shown = 0;
    ASSERT_TRUE(user::test::BackendPixel(host.window, 1, 1, shown)); // the native window exists by now
    SDL_Window* native = nullptr;
    for (Uint32 id = 1; id < 64 && !native; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)
            native = w;
    ASSERT_NE(native, nullptr);
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        return done();
    };

    // Another program lets B go over the right cell.
    RECT place {};
    GetWindowRect(host.window, &place);
    SDL_WarpMouseGlobal(place.left + 500, place.top + 300);
    const std::string file = win32::ToUtf8(b);
    for (const char* name : { static_cast<const char*>(nullptr), file.c_str() }) {
        SDL_Event ev {};
        ev.type = name ? SDL_DROPFILE : SDL_DROPBEGIN;
        ev.drop.windowID = SDL_GetWindowID(native);
        ev.drop.file = name ? SDL_strdup(name) : nullptr;
        SDL_PushEvent(&ev);
    }
    SDL_Event complete {};
    complete.type = SDL_DROPCOMPLETE;
    complete.drop.windowID = SDL_GetWindowID(native);
    SDL_PushEvent(&complete);
    ASSERT_TRUE(waitFor([&] { return tool->GetCells()[1]->ShowsPath(b); }));
    EXPECT_EQ(tool->GetCurrentCell(), tool->GetCells()[1].get());

    // The right cell's photo dragged over the left one: that cell is shaded on the display
    // (red under black at 68 of 255; the current cell under black at 50), then the two swap.
    const RECT move = tool->GetCells()[1]->GetMoveButtonRect();
    const POINT grip { move.left + 5, move.top + 5 };
    DropHost::painted = manager.get();
    // The display's own pointer waits where the drag ends: its reports must not move it back.
    SDL_WarpMouseGlobal(place.left + 300, place.top + 300);
    for (int i = 0; i < 10; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
    }
    uint32_t over = 0, beside = 0;
    const auto near = [](uint32_t pixel, uint32_t rgb) {
        for (int shift : { 0, 8, 16 })
            if (std::abs(int(pixel >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > 2)
                return false;
        return true;
    };
    host.Drag(grip, [&] { manager->OnLButtonDown(MK_LBUTTON, grip); },
        { DragTo({ 300, 300 }), [&] {
             InvalidateRect(host.window, nullptr, FALSE);
             waitFor([&] { return user::test::BackendPixel(host.window, 300, 250, over) && near(over, 0xBB0000); });
             user::test::BackendPixel(host.window, 500, 250, beside);
             if (const char* shots = std::getenv("GLIMMORA_PANEL_SHOTS"))
                 user::WriteWindowPng(host.window, std::string(shots) + "/collage-drag-over-cell.png");
         },
            LetGo() });
    EXPECT_TRUE(near(over, 0xBB0000)) << std::hex << over;
    EXPECT_TRUE(near(beside, 0x0000CD)) << std::hex << beside;
    EXPECT_EQ(Paths(*tool), (std::vector<std::string> { "B.png", "A.png" }));
    manager.reset();
    canvas.reset();
}

// Files dragged in by another X client over XDND, as a file manager drags them: the cell under
// the pointer when they are let go takes the first of them, read back from the screen. A list
// whose first file is missing, or a drag taken away again, changes nothing.
TEST_F(CollageSdlTest, FilesDraggedInByAnotherXProgramFillTheCellUnderThePointer)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || std::string(user::Backend().Name()) != "sdl")
        GTEST_SKIP() << "no sdl display";
    XdndSource other;
    ASSERT_TRUE(other.Connected());
    auto canvas = Collage(400, 300);
    const std::u16string a = Photo("A.png", 30, 20, kRed), b = Photo("사진 폴더/B#1.png", 30, 20, kBlue);
    const std::u16string c = Photo("C.png", 30, 20, 0xFF00FF00);
    DropHost host;
    CLayoutTool* tool = new CLayoutTool(canvas.get(), u"2\\layout_0.json", { a });
    auto manager = std::make_unique<ToolManager>(*canvas, host.window);
    manager->AddTool(tool);
    DropHost::painted = manager.get();
    InvalidateRect(host.window, nullptr, FALSE);
    RECT place {};
    GetWindowRect(host.window, &place);
    const auto waitFor = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            other.Step();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        return done();
    };
    // The colour's strongest channel on the screen at a client point: 'r', 'g' or 'b'.
    const auto shown = [&](POINT p) {
        const uint32_t rgb = other.ScreenColour(place.left + p.x, place.top + p.y);
        const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, bl = rgb & 0xFF;
        return r > 2 * std::max(g, bl) ? 'r' : g > 2 * std::max(r, bl) ? 'g' : bl > 2 * std::max(r, g) ? 'b' : '?';
    };
    const POINT left { 300, 300 }, right { 500, 300 };
    ASSERT_TRUE(waitFor([&] { return shown(left) == 'r'; }));
    EXPECT_NE(shown(right), 'b');

    // One drag of a list ends over the left cell, passing the right one on the way.
    struct Case {
        const char* name;
        std::vector<std::u16string> files;
        int types; // more than three goes through the type list
        std::vector<POINT> path;
        bool drop;
        std::vector<std::string> after;
        std::vector<char> screen; // left, right
    } cases[] = {
        { "two photos let go over the right cell: the first goes in", { b, c }, 1, { left, right }, true,
            { "A.png", "B#1.png" }, { 'r', 'b' } },
        { "the same two the other way round over the left cell, offered among four types", { c, b }, 4,
            { right, left }, true, { "C.png", "B#1.png" }, { 'g', 'b' } },
        { "a list whose first file is missing", { u"/nowhere/gone.png", a }, 1, { right }, true,
            { "C.png", "B#1.png" }, { 'g', 'b' } },
        { "taken away again over the right cell", { a }, 1, { left, right }, false, { "C.png", "B#1.png" },
            { 'g', 'b' } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> uris;
        for (const auto& f : k.files)
            uris.push_back(win32::FileUri(win32::ToUtf8(f)));
        other.Offer(uris, k.types);
        const int requestsBefore = other.SelectionRequests();
        for (POINT p : k.path) {
            const int before = other.StatusCount();
            ASSERT_TRUE(other.MoveTo(place.left + p.x, place.top + p.y));
            ASSERT_TRUE(waitFor([&] { return other.StatusCount() > before; }));
            EXPECT_TRUE(other.LastStatusAccepted());
        }
        other.LetGo(k.drop);
        if (k.drop) {
            ASSERT_TRUE(waitFor([&] { return other.Finished(); }));
            EXPECT_TRUE(other.FinishedAccepted());
            EXPECT_EQ(other.SelectionRequests(), requestsBefore + 1);
        }
        // The program's canvas window repaints on the tool's word; this host is told here.
        InvalidateRect(host.window, nullptr, FALSE);
        EXPECT_TRUE(waitFor([&] { return std::vector<char> { shown(left), shown(right) } == k.screen; }))
            << shown(left) << shown(right);
        EXPECT_EQ(Paths(*tool), k.after);
    }
    if (const char* shots = std::getenv("GLIMMORA_PANEL_SHOTS"))
        user::WriteWindowPng(host.window, std::string(shots) + "/collage-xdnd-drop.png");
    manager.reset();
    canvas.reset();
}

TEST_F(CollageTest, RenderingTheCollageDrawsBackgroundAndCells)
{
    auto canvas = Collage(200, 100);
    CLayoutTool* tool = new CLayoutTool(
        canvas.get(), u"2\\layout_0.json", { Photo("A.png", 30, 20, kRed), Photo("B.png", 30, 20, kBlue) });
    canvas->AddToolShape(std::unique_ptr<IToolShape>(tool));
    auto flat = canvas->CreateCanvasSurface();
    ASSERT_TRUE(flat);
    struct Case {
        POINT p;
        uint32_t colour;
    } cases[] = {
        { { 2, 50 }, kWhite },
        { { 50, 50 }, kRed },
        { { 100, 50 }, kWhite },
        { { 150, 50 }, kBlue },
        { { 198, 50 }, kWhite },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.x);
        EXPECT_EQ(*flat->GetPixel(c.p.x, c.p.y), c.colour);
    }
    tool->SetBackgroundColor(RGB(0, 255, 0));
    flat = canvas->CreateCanvasSurface();
    EXPECT_EQ(*flat->GetPixel(100, 50), 0xFF00FF00u);
}

// The whole path on the null display: a collage canvas of two photos, a text box typed in Korean
// through the input method, a sticker on top, the picture written as the collage save writes it,
// and the file read back. GLIMMORA_PANEL_SHOTS names a folder to copy the file to.
TEST_F(CollageTest, ATwoPhotoCollageWithKoreanTextAndAStickerIsSavedAsItShows)
{
    const std::u16string a = Photo("A.png", 300, 200, kRed), b = Photo("B.png", 300, 200, kBlue);
    CLayoutCellProperty::Default().spacing = 10;
    CWorkspace canvas(std::make_unique<CHistoryStore>(), { a, b }, 400, 200);
    canvas.SetClientSize(800, 600);
    ToolFactory factory;
    canvas.SetToolFactory(&factory);
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    struct Close {
        HWND w;
        ~Close() { DestroyWindow(w); }
    } close { window };
    ToolManager manager(canvas, window);
    manager.AddTool(new CLayoutTool(&canvas, canvas.GetCollagePhotoPaths()));
    // A text box over the first photo's lower part, typed into as a Korean input method does.
    auto* text = new CTextTool(&canvas, std::make_shared<ShapeProperty>(), std::make_shared<TextProperty>());
    manager.AddTool(text);
    const POINT origin = canvas.GetImageOrigin();
    text->SetRect({ origin.x + 20, origin.y + 130, origin.x + 180, origin.y + 190 });
    SetForegroundWindow(window);
    SetFocus(window);
    auto pump = [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            BOOL handled = FALSE;
            if (msg.message >= WM_IME_STARTCOMPOSITION && msg.message <= WM_IME_COMPOSITION)
                manager.OnImeMessage(msg.message, msg.wParam, msg.lParam, &handled);
            if (!handled)
                DispatchMessageW(&msg);
        }
    };
    user::test::ImeCompose(u"ㅎ", 1);
    pump();
    user::test::ImeCompose(u"한", 1);
    pump();
    user::test::ImeCommit(u"한");
    pump();
    user::test::ImeCommit(u"글");
    pump();
    EXPECT_EQ(text->GetPanel().GetText(), u"한글");
    auto* sticker = new CImageShapeTool(&canvas);
    sticker->SetImage(*MakeFilled(40, 40, 0xFF00FF00));
    manager.AddTool(sticker);
    const RECT box = text->GetImageRect();

    const fs::path file = root() / "collage.png";
    ASSERT_TRUE(CLayoutApplyAction::SaveImage(win32::FromUtf8(file.string()), canvas, 75));
    if (const char* shots = std::getenv("GLIMMORA_PANEL_SHOTS"))
        fs::copy_file(file, fs::path(shots) / "collage-korean-sticker.png", fs::copy_options::overwrite_existing);
    auto saved = CreateSurfaceFromFile(win32::FromUtf8(file.string()));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->GetWidth(), 400);
    ASSERT_EQ(saved->GetHeight(), 200);
    struct Case {
        POINT p;
        uint32_t colour;
    } cases[] = {
        { { 5, 100 }, kWhite }, // the gap at the border
        { { 50, 100 }, kRed }, // the first photo
        { { 200, 20 }, kWhite }, // between the cells
        { { 350, 100 }, kBlue }, // the second photo
        { { 200, 100 }, 0xFF00FF00 }, // the sticker in the middle, over both
        { { 170, 180 }, kRed }, // the text box's end, past its two syllables
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(*saved->GetPixel(c.p.x, c.p.y), c.colour);
    }
    // The two syllables: dark on the red photo, inside the box less its 8-pixel inset, and
    // nothing dark on the photo outside it.
    EXPECT_EQ(RectText(box), "20,130,180,190");
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 180; ++x) {
            const uint32_t p = *saved->GetPixel(x, y);
            if ((p >> 16 & 0xFF) >= 0x60)
                continue;
            const bool inBox = x >= box.left + 8 && x < box.right - 8 && y >= box.top + 8 && y < box.bottom - 8;
            ++(inBox ? inside : outside);
        }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}

TEST_F(CollageTest, TheEditorsDriveShowsAMirrorThumbnailAndClaimsNoDownload)
{
    FakeDrive drive;
    drive.root = win32::FromUtf8((root() / "mirror").string() + "/");
    online::ICloudDrive* current = nullptr;
    DriveCloudPhotos photos([&] { return current; });
    const std::u16string thumb = Photo("mirror/여행/a.png", 40, 30, kRed);
    const std::u16string local = Photo("local.png", 40, 30, kBlue);
    // No drive (the editor does not sign in yet): signed out, nothing is the drive's.
    EXPECT_FALSE(photos.IsSignedIn());
    EXPECT_FALSE(photos.IsThumbnail(thumb));
    EXPECT_FALSE(photos.IsFullSize(thumb));
    EXPECT_EQ(photos.FullSizeOf(thumb), u"");
    EXPECT_EQ(photos.ThumbnailOf(thumb), u"");
    // The drive is asked again at every call; closed, its mirror is still its mirror.
    current = &drive;
    EXPECT_FALSE(photos.IsSignedIn());
    EXPECT_TRUE(photos.IsThumbnail(thumb));
    drive.open = true;
    EXPECT_TRUE(photos.IsSignedIn());
    EXPECT_FALSE(photos.IsThumbnail(local));
    EXPECT_FALSE(photos.IsThumbnail(u""));
    // The drive's client has no full-size files: a cell shows the thumbnail as the photo, waits
    // for nothing, and the list hears the thumbnail.
    EXPECT_FALSE(photos.IsFullSize(thumb));
    EXPECT_TRUE(photos.FullSizeOf(thumb).empty());
    EXPECT_FALSE(photos.RequestFullSize(thumb, nullptr));
    SetCloudPhotoSource(&photos);
    auto canvas = Collage(400, 200);
    {
        CLayoutCell cell(canvas.get(), nullptr, { 0, 0, 200, 200 }, thumb);
        EXPECT_EQ(cell.GetPhotoPath(), thumb);
        EXPECT_FALSE(cell.IsWaitingForFullSize());
        EXPECT_FALSE(cell.IsEmpty());
        EXPECT_TRUE(collage.list.marks[win32::ToUtf8(thumb)]);
    }
    SetCloudPhotoSource(nullptr);
}

// The drive downloads a cell's full-size file: its progress goes to the cell until the cell is
// gone, and the list knows the photo by its thumbnail throughout.
TEST_F(CollageTest, TheEditorsDriveDownloadsTheFullSizeFileAndForgetsTheCellThatGoes)
{
    FakeDrive drive;
    drive.root = win32::FromUtf8((root() / "cache/Thumb").string() + "/");
    drive.org = win32::FromUtf8((root() / "cache/Org").string() + "/");
    drive.open = true;
    DriveCloudPhotos photos([&] { return &drive; });
    const std::u16string thumb = Photo("cache/Thumb/여행/a.png", 40, 30, kRed);
    const std::u16string full = win32::FromUtf8((root() / "cache/Org/여행/a.png").string());
    EXPECT_TRUE(photos.IsThumbnail(thumb));
    EXPECT_FALSE(photos.IsFullSize(thumb));
    EXPECT_EQ(photos.FullSizeOf(thumb), full);
    EXPECT_TRUE(photos.IsFullSize(full));
    EXPECT_FALSE(photos.IsThumbnail(full));
    EXPECT_EQ(photos.ThumbnailOf(full), thumb);
    EXPECT_EQ(photos.ThumbnailOf(thumb), u"");
    EXPECT_FALSE(photos.IsFullSize(drive.org)) << "the branch itself is no photo";
    EXPECT_FALSE(photos.RequestFullSize(thumb, nullptr));

    SetCloudPhotoSource(&photos);
    auto canvas = Collage(400, 200);
    auto cell = std::make_unique<CLayoutCell>(canvas.get(), nullptr, RECT { 0, 0, 200, 200 }, thumb);
    // The thumbnail shows at once; the download is only asked for.
    EXPECT_EQ(cell->GetPhotoPath(), thumb);
    EXPECT_EQ(cell->GetShownSize().cx, 40);
    EXPECT_TRUE(cell->IsWaitingForFullSize());
    ASSERT_EQ(drive.downloads.size(), 1u);
    EXPECT_EQ(drive.downloads[0].first, full);
    online::IDriveDownloadListener* relay = drive.downloads[0].second;
    ASSERT_NE(relay, nullptr);
    relay->OnDownloadProgress(0, full, 100, 40);
    EXPECT_EQ(cell->GetPhotoPath(), thumb);
    Photo("cache/Org/여행/a.png", 120, 90, kBlue);
    relay->OnDownloadProgress(2, full, 100, 100);
    EXPECT_EQ(cell->GetPhotoPath(), full);
    EXPECT_EQ(cell->GetShownSize().cx, 120);
    EXPECT_FALSE(cell->IsWaitingForFullSize());
    EXPECT_TRUE(cell->ShowsPath(thumb));
    EXPECT_TRUE(collage.list.marks[win32::ToUtf8(thumb)]);
    EXPECT_EQ(collage.list.marks.count(win32::ToUtf8(full)), 0u);

    // A cell that goes while it waits is forgotten by the drive, and hears nothing more.
    const std::u16string other = Photo("cache/Thumb/b.png", 30, 30, kRed);
    cell->SetPhoto(other, true);
    ASSERT_EQ(drive.downloads.size(), 2u);
    relay = drive.downloads[1].second;
    cell.reset();
    ASSERT_FALSE(drive.forgotten.empty());
    EXPECT_EQ(drive.forgotten.back(), relay);
    EXPECT_EQ(drive.downloads[1].second, nullptr);

    // Signed out: the thumbnail is the photo and nothing is asked for.
    drive.open = false;
    EXPECT_EQ(photos.FullSizeOf(thumb), u"");
    {
        CLayoutCell signedOut(canvas.get(), nullptr, { 0, 0, 200, 200 }, thumb);
        EXPECT_EQ(signedOut.GetPhotoPath(), thumb);
        EXPECT_FALSE(signedOut.IsWaitingForFullSize());
    }
    EXPECT_EQ(drive.downloads.size(), 2u);
    SetCloudPhotoSource(nullptr);
}

} // namespace
} // namespace editor::tools::test
