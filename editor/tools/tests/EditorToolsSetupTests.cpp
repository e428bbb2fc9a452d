/*
 * Tests how the editor's tools are installed over what the program has registered with the shell
 * hub, and how they are taken out again. The fixture plays the program: it registers a kit of its
 * own, and InstallEditorTools then puts another kit and window set in front that pass on to the
 * program's parts and add what these lack. The tests reach collage tools, cell bars, the side bar,
 * the cloud source and the signature actions through the hub, as the program would. The hub's
 * registrations are global and hold bare pointers, so each test has to leave them cleared.
 */
#include "ToolFixture.h"

#include "ObjectManager/FunctionHistoryMgr.h"
#include "shell/UIInterfaceMgr.h"
#include "tools/canvas/ToolManager.h"
#include "tools/collage/CLayoutTool.h"
#include "tools/collage/CLayoutTypePanel.h"
#include "tools/collage/CLayoutWnd.h"
#include "tools/collage/CZPBitmapLayoutBarWnd.h"
#include "tools/collage/LayoutTemplate.h"
#include "tools/hub/EditorToolsSetup.h"
#include "tools/collage/DriveCloudPhotos.h"
#include "tools/signing/CSigningTextTool.h"
#include "tools/signing/CSigningTool.h"
#include "tools/signing/SigningActions.h"
#include "winutf.h"

#include <string>
#include <vector>

using namespace cloud;

namespace editor::tools::test {
namespace {

using ShellHub = ::editor::UIInterfaceMgr;

// The program's collage tool as the program makes it (the commands are not used here).
class ProgramLayoutTool : public CLayoutTool, public ILayoutTool {
public:
    using CLayoutTool::CLayoutTool;
    // These commands exist only to make the class concrete. What matters are the two bases: the
    // kit hands the tool out as an ILayoutTool, and the tests cast it across to CLayoutTool to
    // look at its cell bar and template.
    void SetCellLineValue(int) override { }
    void SetCellLineWidth(float) override { }
    void SetCellLineFlag(bool) override { }
    void SetCellLineColor(COLORREF) override { }
    void DrawBackgroundColor(COLORREF) override { }
    void DrawBackgroundSkin(const std::u16string&) override { }
    void ApplyTemplate(const std::u16string&) override { }
    void ClearCells() override { }
    void PutPhoto(const std::u16string&) override { }
    void FillCells(const std::vector<std::u16string>&) override { }
    void RotateSelectedCell(int) override { }
    void SetSelectedCellValue(int) override { }
    void ClearCellAt(POINT) override { }
    void RemovePhoto(const std::u16string&) override { }
    bool IsSelectedCellEmpty() const override { return true; }
    int GetFilledCellCount() const override { return 0; }
    void ExcludeSelectedPhoto() override { }
    void Resize(SIZE) override { }
};

// The program's own kit: a collage tool, and no signature actions.
struct ProgramKit : IEditorToolKit {
    std::unique_ptr<IRedEyeTool> MakeRedEyeTool(CWorkspace&, int) override { return nullptr; }
    std::unique_ptr<ILayoutTool> MakeLayoutTool(
        CWorkspace& canvas, const std::vector<std::u16string>& paths, const std::u16string& templatePath) override
    {
        // The count shows that the installed kit asks the program's kit for the tool instead of
        // making one itself.
        ++layouts;
        // The constructor takes the template before the photos, the reverse of this method's own
        // order.
        return std::make_unique<ProgramLayoutTool>(&canvas, templatePath, paths);
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningAddAction(int, std::shared_ptr<SignatureData>, ISigningTool**) override
    {
        // The program has no signature actions, so any such action a test receives was made by the
        // installed kit.
        return nullptr;
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningEditAction(int, int, const std::u16string&,
        std::shared_ptr<SignatureData>) override
    {
        return nullptr;
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningApplyAction(int, int) override { return nullptr; }
    int layouts { 0 };
};

// Records what a collage tool tells its cell bar: every canvas window in order, and how often the
// size was reported.
struct FakeBar : ICellPropertyBar {
    void ShowCellBar(int, int, int) override { }
    void HideCellBar() override { }
    void SetCanvasWindow(HWND canvas) override { windows.push_back(canvas); }
    void OnCanvasSize() override { ++sizes; }
    std::vector<HWND> windows;
    int sizes { 0 };
};

class EditorToolsSetupTest : public ToolTest {
protected:
    EditorToolsSetupTest()
    {
        // The folder is a global setting. Which templates it holds decides which one a collage
        // falls back to, so it is set before any tool is made.
        SetLayoutTemplateFolder(win32::FromUtf8(GLIMMORA_LAYOUT_TEMPLATES));
        host = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        // The hub keeps a pointer to this member, so the destructor has to withdraw it before the
        // fixture is gone.
        ShellHub::SetToolKit(&programKit);
    }
    // The order matters. Uninstalling comes first, while the program's kit is still registered and
    // alive to be put back; only then is that kit withdrawn. The side bar goes before the host,
    // because its window is a child of the host and would otherwise be destroyed underneath its
    // object.
    ~EditorToolsSetupTest() override
    {
        UninstallEditorTools();
        ShellHub::SetToolKit(nullptr);
        sideBar.reset();
        DestroyWindow(host);
        SetLayoutTemplateFolder(u"");
    }

    HWND host { nullptr };
    ProgramKit programKit;
    std::unique_ptr<IPlugInWindow> sideBar;
    // RunAction takes its two flags by address, so they need named objects that can be pointed at.
    const bool yes = true;
    const bool no = false;
};

TEST_F(EditorToolsSetupTest, InstallingAddsToWhatTheProgramRegisteredAndUninstallingPutsItBack)
{
    EXPECT_FALSE(ShellHub::GetCollageSideBarFactory());
    // Uninstalling what was never installed takes nothing of the program's away.
    ShellHub::SetCollageSideBarFactory([]() -> std::unique_ptr<IPlugInWindow> { return nullptr; });
    UninstallEditorTools();
    EXPECT_TRUE(ShellHub::GetCollageSideBarFactory());
    EXPECT_EQ(ShellHub::GetToolKit(), &programKit);
    // The slot is emptied again so that the factory found after installing can only be the
    // editor's, and so that uninstalling has to leave it empty.
    ShellHub::SetCollageSideBarFactory({});
    InstallEditorTools();
    InstallEditorTools(); // a second call changes nothing
    IEditorToolKit* kit = ShellHub::GetToolKit();
    ASSERT_NE(kit, nullptr);
    EXPECT_NE(kit, &programKit);
    EXPECT_NE(UIInterfaceMgr::GetInstance().GetMainAreaWindows(), &windows);
    ASSERT_TRUE(ShellHub::GetCollageSideBarFactory());
    // The program's parts are still reached through it.
    EXPECT_EQ(UIInterfaceMgr::GetInstance().GetRemoveRedEye(), &edit.toolbar);

    // One call undoes both installs above, as installing is not counted.
    UninstallEditorTools();
    EXPECT_EQ(ShellHub::GetToolKit(), &programKit);
    EXPECT_EQ(UIInterfaceMgr::GetInstance().GetMainAreaWindows(), &windows);
    EXPECT_FALSE(ShellHub::GetCollageSideBarFactory());

    // When the program took its parts away first, they stay away.
    InstallEditorTools();
    // The program withdraws its parts while the tools are still installed. Putting the remembered
    // pointers back now would revive objects that the program may already have destroyed.
    ShellHub::SetToolKit(nullptr);
    UIInterfaceMgr::GetInstance().SetMainAreaWindows(nullptr);
    UninstallEditorTools();
    EXPECT_EQ(ShellHub::GetToolKit(), nullptr);
    EXPECT_EQ(UIInterfaceMgr::GetInstance().GetMainAreaWindows(), nullptr);
}

TEST_F(EditorToolsSetupTest, CollageCellsReachTheEditorsDriveUnlessTheProgramHasASourceOfItsOwn)
{
    InstallEditorTools();
    // The same source pointer is used through the whole sequence below; it is valid only until the
    // tools are uninstalled.
    ICloudPhotoSource* source = GetCloudPhotoSource();
    ASSERT_NE(source, nullptr);
    // The editor has no drive yet: signed out.
    EXPECT_FALSE(source->IsSignedIn());
    FakeDrive drive;
    drive.open = true;
    // The source asks for the drive through this callback at the time of each query, so opening or
    // closing the drive shows at once without registering anything again.
    SetEditorCloudDrive([&] { return &drive; });
    EXPECT_TRUE(source->IsSignedIn());
    drive.open = false;
    EXPECT_FALSE(source->IsSignedIn());
    UninstallEditorTools();
    EXPECT_EQ(GetCloudPhotoSource(), nullptr);
    // The callback refers to the local drive, so it has to be removed before the test returns.
    SetEditorCloudDrive(nullptr);

    // Only the address of this source is checked; the answers merely fill the interface.
    struct OwnSource : ICloudPhotoSource {
        bool IsSignedIn() override { return true; }
        bool IsThumbnail(const std::u16string&) override { return false; }
        bool IsFullSize(const std::u16string&) override { return false; }
        std::u16string FullSizeOf(const std::u16string&) override { return {}; }
        std::u16string ThumbnailOf(const std::u16string&) override { return {}; }
        bool RequestFullSize(const std::u16string&, IFileTransferSendListener*) override { return false; }
        void Forget(IFileTransferSendListener*) override { }
    } own;
    SetCloudPhotoSource(&own);
    InstallEditorTools();
    EXPECT_EQ(GetCloudPhotoSource(), &own);
    UninstallEditorTools();
    // Uninstalling removes the source only if it is the editor's own. This one belongs to the
    // program and stays until the test withdraws it.
    EXPECT_EQ(GetCloudPhotoSource(), &own);
    SetCloudPhotoSource(nullptr);
}

TEST_F(EditorToolsSetupTest, TheCollageSideBarIsTheProgramsAndItsTypePanelIsHandedOut)
{
    InstallEditorTools();
    // With no side bar alive and none supplied by the program, there is no type panel to hand out.
    EXPECT_EQ(UIInterfaceMgr::GetInstance().GetLayoutType(), nullptr);
    sideBar = ShellHub::GetCollageSideBarFactory()();
    ASSERT_NE(sideBar, nullptr);
    ASSERT_NE(sideBar->Create(host, { 0, 0, 260, 600 }, WS_CHILD), nullptr);
    // Created without WS_VISIBLE, the bar stays hidden until it is shown explicitly.
    EXPECT_FALSE(::IsWindowVisible(sideBar->GetHwnd()));
    CLayoutWnd* live = GetLiveCollageSideBar();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->m_hWnd, sideBar->GetHwnd());
    EXPECT_EQ(UIInterfaceMgr::GetInstance().GetLayoutType(), live->GetLayoutType());
    // The program's own answer comes first.
    CLayoutTypePanel own;
    // The program's panel wins over the live side bar's. It is a local object, so the pointer is
    // cleared again before the scope ends.
    edit.layoutType = &own;
    EXPECT_EQ(UIInterfaceMgr::GetInstance().GetLayoutType(), &own);
    edit.layoutType = nullptr;
    // Gone with its window.
    sideBar.reset();
    EXPECT_EQ(GetLiveCollageSideBar(), nullptr);
    EXPECT_EQ(UIInterfaceMgr::GetInstance().GetLayoutType(), nullptr);
}

TEST_F(EditorToolsSetupTest, EveryCollageToolGetsACellBarOfItsOwn)
{
    InstallEditorTools();
    IEditorToolKit* kit = ShellHub::GetToolKit();
    std::unique_ptr<ILayoutTool> first = kit->MakeLayoutTool(*canvas, {}, u"2\\layout_0.json");
    std::unique_ptr<ILayoutTool> second = kit->MakeLayoutTool(*canvas, {}, u"3\\layout_0.json");
    EXPECT_EQ(programKit.layouts, 2);
    auto* a = dynamic_cast<CLayoutTool*>(first.get());
    auto* b = dynamic_cast<CLayoutTool*>(second.get());
    ASSERT_TRUE(a && b);
    EXPECT_NE(dynamic_cast<CZPBitmapLayoutBarWnd*>(a->GetCellBar()), nullptr);
    EXPECT_NE(dynamic_cast<CZPBitmapLayoutBarWnd*>(b->GetCellBar()), nullptr);
    // A shared bar would follow whichever tool used it last, so two tools must never get the same
    // one.
    EXPECT_NE(a->GetCellBar(), b->GetCellBar());
    // A count without templates of its own starts from the nearest type's first one.
    struct Case {
        size_t photos;
        const char16_t* asked;
        const char16_t* used;
    } cases[] = {
        { 1, u"1\\layout_0.json", u"3\\layout_0.json" },
        { 0, u"1\\layout_0.json", u"3\\layout_0.json" },
        { 9, u"9\\layout_0.json", u"7\\layout_0.json" },
        { 4, u"4\\layout_0.json", u"4\\layout_0.json" },
    };
    for (const Case& c : cases) {
        // Builds a list of that many blank paths, as only the number of photos matters for the
        // choice of template.
        std::unique_ptr<ILayoutTool> made = kit->MakeLayoutTool(*canvas, std::vector<std::u16string>(c.photos), c.asked);
        auto* collage = dynamic_cast<CLayoutTool*>(made.get());
        ASSERT_NE(collage, nullptr);
        // Both sides are converted to UTF-8 so that a failure prints readable names.
        EXPECT_EQ(win32::ToUtf8(collage->GetTemplateName()), win32::ToUtf8(c.used)) << c.photos;
    }
}

TEST_F(EditorToolsSetupTest, TheCellBarFollowsTheCanvasWindowAndItsSize)
{
    auto* collage = new CLayoutTool(canvas.get(), u"2\\layout_0.json", {});
    auto owned = std::make_unique<FakeBar>();
    // A borrowed pointer to look at the bar after the tool has taken ownership. It is not used any
    // more once SetCellBar replaces the bar.
    FakeBar* bar = owned.get();
    collage->AdoptCellBar(std::move(owned));
    ToolManager manager(*canvas, host);
    manager.AddTool(collage);
    ASSERT_FALSE(bar->windows.empty());
    EXPECT_EQ(bar->windows.back(), host);
    // The size is compared on mouse moves. Nothing has changed since the tool was added, so the
    // first move reports nothing; later, each real change is reported once, by the next move.
    manager.OnMouseMove(0, { 1, 1 });
    EXPECT_EQ(bar->sizes, 0);
    canvas->SetClientSize(700, 500);
    manager.OnMouseMove(0, { 1, 1 });
    EXPECT_EQ(bar->sizes, 1);
    manager.OnMouseMove(0, { 1, 1 });
    EXPECT_EQ(bar->sizes, 1);
    // An empty client area (a minimised window) is no new place for the bar.
    canvas->SetClientSize(0, 0);
    manager.OnMouseMove(0, { 1, 1 });
    EXPECT_EQ(bar->sizes, 1);
    // One pixel wider than the last real size, so this counts as a change even though the empty
    // size in between was ignored.
    canvas->SetClientSize(701, 500);
    manager.OnMouseMove(0, { 1, 1 });
    EXPECT_EQ(bar->sizes, 2);
    // A bar set from outside replaces the owned one.
    FakeBar outside;
    collage->SetCellBar(&outside);
    EXPECT_EQ(collage->GetCellBar(), &outside);
    // The new bar is told the canvas window at once, and exactly once.
    EXPECT_EQ(outside.windows, std::vector<HWND> { host });
    // The outside bar is destroyed before the manager at the end of the test, so the tool has to
    // let go of it first.
    collage->SetCellBar(nullptr);
}

TEST_F(EditorToolsSetupTest, TheSignaturePanelsStampGoesThroughTheKit)
{
    InstallEditorTools();
    IEditorToolKit* kit = ShellHub::GetToolKit();
    ToolManager manager(*canvas, nullptr);
    // A deliberately invalid, non-null value that is never dereferenced: the check after the call
    // shows that the kit clears the output when it makes the action.
    ISigningTool* added = reinterpret_cast<ISigningTool*>(1);
    auto data = std::make_shared<SignatureData>();
    data->image = MakeFilled(40, 20, kBlue);
    std::unique_ptr<IWorkspaceAction> add = kit->MakeSigningAddAction(kImageSignature, data, &added);
    EXPECT_EQ(added, nullptr);
    ASSERT_NE(add, nullptr);
    // Making the action creates no stamp yet. Running it does, and then writes the new tool to
    // added, so that variable must live as long as the action may run.
    canvas->RunAction(*add, &no, &yes);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(canvas->GetCurrentTool(), added);
    // The panel's picture at the bottom right of the photo (200, 150) - (600, 450).
    auto* stamp = dynamic_cast<CSigningTool*>(added);
    ASSERT_NE(stamp, nullptr);
    // The picture is 40 by 20, so its corner is 600 - 40 = 560 and 450 - 20 = 430.
    EXPECT_EQ(RectText(stamp->GetRect()), "560,430,600,450");
    std::unique_ptr<IWorkspaceAction> move = kit->MakeSigningEditAction(8, 700, {}, nullptr);
    canvas->RunAction(*move, &no, &yes);
    EXPECT_EQ(RectText(stamp->GetRect()), "200,150,240,170");
    // An edit kind the kit does not know gives no action, so callers have to check for null.
    EXPECT_EQ(kit->MakeSigningEditAction(9, 1, {}, nullptr), nullptr);
    std::unique_ptr<IWorkspaceAction> apply = kit->MakeSigningApplyAction(kImageSignature, 700);
    // Applying burns the stamp into the photo, removes the tool and adds one history entry.
    canvas->RunAction(*apply, &yes, &yes);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
    EXPECT_EQ(*canvas->GetFirstLayerSurface()->GetPixel(0, 0), kBlue);
    // The stamp was moved to the photo's top left corner and is 40 wide, so it covers columns 0 to
    // 39 and column 40 is the first untouched one.
    EXPECT_EQ(*canvas->GetFirstLayerSurface()->GetPixel(40, 0), kGrey);
    // A second picture through kind 0 replaces the first one on a new stamp.
    std::unique_ptr<IWorkspaceAction> again = kit->MakeSigningAddAction(kImageSignature, data, &added);
    canvas->RunAction(*again, &no, &yes);
    auto red = std::make_shared<SignatureData>();
    red->image = MakeFilled(10, 10, kRed);
    std::unique_ptr<IWorkspaceAction> change = kit->MakeSigningEditAction(0, 0, {}, red);
    canvas->RunAction(*change, &no, &yes);
    // The rectangle takes the new picture's size and keeps to the bottom right corner: 600 - 10 =
    // 590 and 450 - 10 = 440.
    EXPECT_EQ(RectText(dynamic_cast<CSigningTool*>(added)->GetRect()), "590,440,600,450");
}

// The signature panel's size 20 reaches the text stamp as 20, which the text takes as 24 points;
// the panel's colour and style switches reach the whole text.
TEST_F(EditorToolsSetupTest, TheSignaturePanelsSettingsReachTheTextStamp)
{
    InstallEditorTools();
    IEditorToolKit* kit = ShellHub::GetToolKit();
    ToolManager manager(*canvas, nullptr);
    ISigningTool* added = nullptr;
    std::unique_ptr<IWorkspaceAction> add = kit->MakeSigningAddAction(kTextSignature, std::make_shared<SignatureData>(), &added);
    canvas->RunAction(*add, &no, &yes);
    auto* text = dynamic_cast<CSigningTextTool*>(added);
    ASSERT_NE(text, nullptr);
    // Pairs of edit kind and number, run one after another as separate actions; a later one must
    // not undo what an earlier one set.
    const std::pair<int, int> edits[] = { { 2, 20 }, { 3, 1 }, { 5, 0 }, { 7, int(RGB(255, 0, 0)) } };
    for (auto [kind, number] : edits) {
        std::unique_ptr<IWorkspaceAction> edit = kit->MakeSigningEditAction(kind, number, {}, nullptr);
        ASSERT_NE(edit, nullptr) << kind;
        canvas->RunAction(*edit, &no, &yes);
    }
    // The font name travels in the text argument, so the number is unused here.
    std::unique_ptr<IWorkspaceAction> face = kit->MakeSigningEditAction(1, 0, u"돋움", nullptr);
    canvas->RunAction(*face, &no, &yes);
    const RichText& content = text->GetPanel().GetContent();
    // The first and the last character stand for the whole text. The new stamp must already hold
    // some text, because with a length of 0 the unsigned subtraction would wrap around.
    for (size_t at : { size_t(0), content.GetLength() - 1 }) {
        const CharStyle style = content.StyleAt(at);
        EXPECT_EQ(style.points, 24) << at;
        EXPECT_TRUE(style.bold) << at;
        EXPECT_FALSE(style.italic) << at;
        EXPECT_EQ(style.colour, RGB(255, 0, 0)) << at;
        EXPECT_EQ(style.face, u"돋움") << at;
    }
}

} // namespace
} // namespace editor::tools::test
