// The side bar's panels and the canvas tools as the program registers them, over the real
// photo-edit window: a panel's change reaches the shown canvas's pixels and history, and the
// tools are drawn on and driven through the canvas window. GLIMMORA_PANEL_SHOTS names a folder
// to write each window picture to.

#include "CImageEditWnd.h"
#include "EditorPlugIns.h"
#include "EditorTestSupport.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "ObjectManager/CQuickEditMgr.h"
#include "PhotoFixtures.h"
#include "StartParameters.h"
#include "UIInterfaceMgr.h"
#include "PanelHub.h"
#include "lists/font/CFontListWnd.h"
#include "WindowPump.h"
#include "tools/canvas/CTextTool.h"
#include "tools/canvas/ToolManager.h"
#include "tools/collage/CLayoutTool.h"
#include "tools/collage/CLayoutTypePanel.h"
#include "tools/collage/CLayoutWnd.h"
#include "tools/collage/CZPBitmapLayoutBarWnd.h"
#include "tools/collage/LayoutTemplate.h"
#include "tools/hub/EditorToolsSetup.h"
#include "tools/signing/SigningActions.h"
#include "tools/hub/UIInterfaceMgr.h"
#include "userscreen.h"
#include "usertest_paint.h"
#include "workspace/CWorkspace.h"
#include "xamlui/ZipManager.h"

#include <cstdlib>
#include <filesystem>

using namespace skin;

namespace editor::test {
namespace {

namespace fs = std::filesystem;
using panels::kIdCancel;
using panels::kIdOk;

// Does what a click on a panel's button does. SendMessageW returns after the panel has handled the
// command, so a test can check the result on the next line. Where the panel has no child with that
// id, the panel itself is passed as the sender.
void Command(HWND panel, int id)
{
    // As its button sends it: the control window in lParam.
    HWND control = GetDlgItem(panel, id);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control ? control : panel));
}

// Holds a real photo-edit window with a 40 by 30 photo loaded and the program's plug-ins
// installed. ShowTab stores the photo's pixels and the history position, and ExpectAppliedOneStep
// compares with them. A test that checks a second change with it must therefore show a tab again
// or store both values by hand.
class PlugInsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        // Installed before the window is created, because the side bar already shows its first tab
        // at the start and takes that page from the plug-ins.
        InstallEditorPlugIns();
        RECT rect { 0, 0, 1000, 760 };
        ASSERT_NE(m_edit.Create(nullptr, rect, u"edit", WS_POPUP | WS_VISIBLE), nullptr);
        // Answers each question with yes at once; a real message box would wait for a user and
        // block the test.
        m_edit.SetAsk([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; });
        const fs::path photo = tempDir() / "photos" / "a.jpg";
        fs::create_directories(photo.parent_path());
        WriteJpeg(photo, 40, 30, 1);
        ASSERT_TRUE(m_edit.LoadPhoto(photo.u16string()));
        glimmora::test::PumpAndPaint();
    }
    void TearDown() override
    {
        // The window goes before the plug-ins are uninstalled, as its pages and tools come from
        // them.
        if (m_edit.m_hWnd)
            m_edit.DestroyWindow();
        glimmora::test::PumpAndPaint();
        UninstallEditorPlugIns();
        XamlUi::ZipManager::ReleaseInstance();
        EditorTest::TearDown();
    }
    // The tab shown in the side bar, as the program made it.
    template <typename Tab>
    Tab& ShowTab(int tab)
    {
        m_edit.SideBar()->SelectTab(CEditToolWnd::kFirstTab + tab, nullptr);
        glimmora::test::PumpAndPaint();
        // The page wraps the tab type asked for, so a wrong pairing of tab number and type shows
        // up as a null cast. EXPECT is used because ASSERT returns without a value and cannot
        // stand in a function that returns a reference.
        auto* page = dynamic_cast<PanelPage<Tab>*>(m_edit.SideBar()->GetPage(tab));
        EXPECT_NE(page, nullptr);
        // The starting point is taken after the tab is shown, so whatever showing it does is not
        // counted as the panel's change.
        m_before = Pixels();
        m_steps = Position();
        return page->GetTab();
    }
    // Copies the first layer row by row. Tools lying on the canvas are not part of it until they
    // are applied, which is how the tests tell a preview from a change. Without a layer the result
    // is empty.
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> out;
        const CSurface* layer = m_edit.GetWorkspace()->GetFirstLayerSurface();
        for (int y = 0; layer && y < layer->GetHeight(); ++y)
            for (int x = 0; x < layer->GetWidth(); ++x)
                out.push_back(*layer->GetPixel(x, y));
        return out;
    }
    int Position() { return m_edit.GetHistoryManager()->GetPosition(); }
    // The history's text of the newest step.
    std::u16string NewestStepText()
    {
        const auto step = m_edit.GetHistoryManager()->GetFunctionHistory().GetCurrent();
        return step && step->GetProperty() ? step->GetProperty()->ToText() : u"(none)";
    }
    // The vectors also differ when the photo changes size, so this serves resizing steps as well
    // as colour changes.
    void ExpectAppliedOneStep()
    {
        EXPECT_NE(Pixels(), m_before);
        EXPECT_EQ(Position(), m_steps + 1);
    }
    void Shot(const char* name, HWND window = nullptr)
    {
        // Painting is done even when no folder is named, so a test runs through the same drawing
        // code with and without pictures being written.
        glimmora::test::PumpAndPaint();
        if (const char* folder = std::getenv("GLIMMORA_PANEL_SHOTS"))
            user::WriteWindowPng(window ? window : m_edit.m_hWnd, std::string(folder) + "/" + name + ".png");
    }
    // The canvas window's painted pixel at a point of the canvas's client area.
    uint32_t CanvasPixel(POINT p)
    {
        glimmora::test::PumpAndPaint();
        // The top byte is masked off so that the value can be compared with a canvas pixel masked
        // the same way.
        return user::test::SurfacePixel(m_edit.Canvas().m_hWnd, p.x, p.y) & 0xFFFFFF;
    }
    std::u16string Sticker()
    {
        // A 20 by 20 opaque red picture, saved as a 32-bit PNG in the test's own folder.
        const fs::path path = tempDir() / "sticker.png";
        auto red = std::make_unique<CSurface>(20, 20);
        red->Fill(0xFFFF0000);
        LTBITMAP bitmap;
        EXPECT_TRUE(red->CopyToLeadBitmap(&bitmap));
        EXPECT_EQ(LtSaveFile(path.u16string().c_str(), &bitmap, FILE_PNG, 32, 2, nullptr), LT_SUCCESS);
        return path.u16string();
    }

    CImageEditWnd m_edit;
    std::vector<uint32_t> m_before;
    int m_steps { 0 };
};

TEST_F(PlugInsTest, EveryTabOfTheSideBarIsTheProgramsPanelGroup)
{
    EXPECT_NE(dynamic_cast<PanelPage<panels::TabComposition>*>(m_edit.SideBar()->GetPage(0)), nullptr)
        << "the first tab is shown at the start";
    for (int tab = 1; tab < CEditToolWnd::kTabCount; ++tab) {
        // SelectTab takes a command id, the first tab's id plus the index, while GetPage takes the
        // bare index.
        m_edit.SideBar()->SelectTab(CEditToolWnd::kFirstTab + tab, nullptr);
        ISideBarPage* page = m_edit.SideBar()->GetPage(tab);
        ASSERT_NE(page, nullptr) << tab;
        EXPECT_TRUE(IsWindowVisible(page->GetHwnd())) << tab;
        EXPECT_NE(page->GetExpandedItemWindow(), nullptr) << tab;
    }
    // The tools' manager reaches the window the panels do.
    EXPECT_EQ(tools::UIInterfaceMgr::GetInstance().GetImageEditWindow(), static_cast<IImageEditWindow*>(&m_edit));
    EXPECT_EQ(tools::UIInterfaceMgr::GetInstance().GetRemoveRedEye(), static_cast<IRemoveRedEye*>(&m_edit));
}

TEST_F(PlugInsTest, EffectTabAppliesAFilterAsOneStepAndCancelLeavesThePhoto)
{
    auto& tab = ShowTab<panels::TabEffect>(2);
    tab.filter.OnImageSelected(*tab.filter.Grid().GetItemAt(26)); // sepia
    // Selecting a filter gives a preview. Cancel has to bring back the same pixels and leave the
    // history position alone, so that the sketch chosen next is the first and only step.
    Command(tab.filter.m_hWnd, kIdCancel);
    EXPECT_EQ(Pixels(), m_before);
    EXPECT_EQ(Position(), m_steps);
    tab.filter.OnImageSelected(*tab.filter.Grid().GetItemAt(8)); // the sketch
    Shot("effect-tab");
    Command(tab.filter.m_hWnd, kIdOk);
    ExpectAppliedOneStep();
}

TEST_F(PlugInsTest, AQuickEditMadeFromTheHistoryReplaysOnThePhoto)
{
    auto& tab = ShowTab<panels::TabEffect>(2);
    tab.filter.OnImageSelected(*tab.filter.Grid().GetItemAt(26)); // sepia
    Command(tab.filter.m_hWnd, kIdOk);
    ExpectAppliedOneStep();
    const HWND sideBar = m_edit.SideBar()->m_hWnd;
    // FindWindowW also finds hidden windows, and a drop-down may be hidden instead of destroyed.
    // Both count as not shown here.
    const auto shown = [](const char16_t* windowClass) {
        HWND w = FindWindowW(windowClass, nullptr);
        return w && IsWindowVisible(w) ? w : nullptr;
    };
    // Unlike Command, this also pumps messages, so windows opened or closed by the click have
    // settled before the next check.
    const auto click = [](HWND window, int id) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
        glimmora::test::PumpAndPaint();
    };

    // The history button drops the history down; its make button opens the make window.
    click(sideBar, CEditToolWnd::kHistory);
    const HWND history = shown(u"KelvoEditorHistoryDropDown");
    ASSERT_NE(history, nullptr);
    // The button depends on there being a step to use; the sepia filter applied above provides it.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(history, 349))) << "one step to make a quick edit of";
    click(history, 349);
    EXPECT_EQ(shown(u"KelvoEditorHistoryDropDown"), nullptr);
    const HWND make = shown(u"KelvoEditorQuickEditMakeDropDown");
    ASSERT_NE(make, nullptr);
    Shot("quick-edit-make", make);
    click(make, 349);
    EXPECT_EQ(shown(u"KelvoEditorQuickEditMakeDropDown"), nullptr);
    EXPECT_TRUE(ObjectManager::CQuickEditMgr::GetInstance().Exists(u"빠른편집 1"));

    // The quick-edit button lists it; choosing it and OK adds its step to the photo again.
    click(sideBar, CEditToolWnd::kQuickEdit);
    const HWND quick = shown(u"KelvoEditorQuickEditDropDown");
    ASSERT_NE(quick, nullptr);
    Shot("quick-edit-list", quick);
    // The rows are three levels down: the scroll frame, its middle window and then the list
    // itself. FindWindowExW searches direct children only, so each level needs its own call.
    const HWND frame = FindWindowExW(quick, nullptr, u"SkinScrollWnd", nullptr);
    const HWND rows = FindWindowExW(FindWindowExW(frame, nullptr, u"SkinScrollMidWnd", nullptr), nullptr,
        u"KelvoEditorQuickEditRows", nullptr);
    ASSERT_NE(rows, nullptr) << "the rows in their scroll frame";
    // The point lies in the first row, the quick edit made above, and is in the rows' own client
    // coordinates.
    SendMessageW(rows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    click(quick, 349);
    EXPECT_EQ(shown(u"KelvoEditorQuickEditDropDown"), nullptr);
    // Two steps after the starting point: the sepia filter applied by hand and the same filter
    // replayed.
    EXPECT_EQ(Position(), m_steps + 2);
    // The manager is a shared instance, so the quick edit is removed for the tests that follow.
    ObjectManager::CQuickEditMgr::GetInstance().Delete(u"빠른편집 1");
}

// The panels' font buttons open the photo lists' font drop-down, and its choice comes back.
TEST_F(PlugInsTest, TheFontButtonsOpenTheListsFontDropDown)
{
    // Collects the faces in a list instead of keeping the last one, so that a choice reported
    // twice would be noticed.
    struct Chosen : panels::IFontListNotify {
        std::vector<std::u16string> faces;
        void OnFontSelected(const std::u16string& face) override { faces.push_back(face); }
    } chosen;
    HWND anchor = CreateWindowExW(
        0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 40, 20, 80, 20, nullptr, nullptr, nullptr, nullptr);
    {
        // Lives in a block of its own, because the check after the block expects the drop-down
        // window to disappear with this object.
        std::unique_ptr<panels::IFontList> list = panels::PanelHub::MakeFontList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->Create(anchor, u"나눔", &chosen));
        list->Show();
        glimmora::test::PumpAndPaint();
        HWND shown = FindWindowW(u"KelvoEditorFontList", nullptr);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(IsWindowVisible(shown));
        RECT below {}, button {};
        GetWindowRect(shown, &below);
        GetWindowRect(anchor, &button);
        EXPECT_GE(below.top, button.bottom) << "under its button";
        // A click on the first row hands its face to the panel and hides the drop-down.
        POINT at { below.left + 30, below.top + 10 };
        // The point is in screen coordinates and goes to the topmost window there. If the frame
        // itself were hit, the rows would not cover it and a user's click would miss them.
        HWND rows = WindowFromPoint(at);
        ASSERT_NE(rows, nullptr);
        ASSERT_NE(rows, shown) << "the rows lie over the drop-down's frame";
        // Mouse messages carry client coordinates, so the point is converted for the window that
        // was found.
        ScreenToClient(rows, &at);
        SendMessageW(rows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(rows, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        glimmora::test::PumpAndPaint();
        ASSERT_EQ(chosen.faces.size(), 1u);
        EXPECT_FALSE(chosen.faces[0].empty());
        EXPECT_FALSE(IsWindowVisible(shown));
        // Choosing a face hid the list without destroying it, so the same object can be shown and
        // hidden again.
        list->Show();
        glimmora::test::PumpAndPaint();
        EXPECT_TRUE(IsWindowVisible(shown));
        list->Hide();
        glimmora::test::PumpAndPaint();
        EXPECT_FALSE(IsWindowVisible(shown));
    }
    EXPECT_EQ(FindWindowW(u"KelvoEditorFontList", nullptr), nullptr) << "gone with the panel's list";
    DestroyWindow(anchor);
    // With the plug-ins out there is no maker for font lists and the hub returns null. They are
    // installed again because the edit window is still alive and TearDown uninstalls them itself.
    UninstallEditorPlugIns();
    EXPECT_EQ(panels::PanelHub::MakeFontList(), nullptr);
    InstallEditorPlugIns();
}

// A slider moved in each tab's panel, then OK: the photo changes by one history step.
TEST_F(PlugInsTest, EveryTabAppliesAMovedSliderAsOneStep)
{
    // The slider is set first and the change message then sent by hand, with the value in wParam
    // and the slider's handle in lParam. The panel thus finds the same value in the message and in
    // the slider. ExpectAppliedOneStep compares with the latest ShowTab, which is why each panel
    // below is reached through a new one.
    const auto apply = [&](HWND panel, CSkinSliderEx& slider, int value, const char* shot) {
        slider.SetPos(value);
        SendMessageW(panel, WM_SKINSLIDER_CHANGED, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(slider.m_hWnd));
        Shot(shot);
        Command(panel, kIdOk);
        ExpectAppliedOneStep();
    };
    const auto open = [](panels::PanelGroupCtrl& tab, int item) {
        tab.ExpandItem(item);
        glimmora::test::PumpAndPaint();
    };
    auto& composition = ShowTab<panels::TabComposition>(0);
    open(composition, 2);
    apply(composition.rotate.m_hWnd, composition.rotate.Slider(), 31, "composition-tab-angle");

    auto& effect = ShowTab<panels::TabEffect>(2);
    // The filter is selected before its slider is moved, since the slider row belongs to the
    // chosen effect.
    effect.filter.OnImageSelected(*effect.filter.Grid().GetItemAt(21)); // mosaic, its size on row 1
    apply(effect.filter.m_hWnd, effect.filter.Slider(1), 18, "effect-tab-mosaic");

    auto& revise = ShowTab<panels::TabRevise>(1);
    open(revise, 1);
    apply(revise.sharpness.m_hWnd, revise.sharpness.Slider(), 90, "revise-tab-sharpness");

    auto& decorate = ShowTab<panels::TabDecorate>(3);
    open(decorate, 2);
    // Puts a figure on the canvas first; the transparency slider needs something to act on, and OK
    // needs something to stamp.
    decorate.textAndShape.OnImageSelected(*decorate.textAndShape.Grid().GetItemAt(2));
    apply(decorate.textAndShape.m_hWnd, decorate.textAndShape.Slider(), 120, "decorate-tab-transparency");
}

TEST_F(PlugInsTest, StartedFromTheToolbarTheDecorateTabOpensTextAndShape)
{
    // The parameters have to be in place before the tab is shown, as they decide which item opens.
    // They are shared by the process and dropped right afterwards, so other tests start without
    // them.
    ASSERT_NE(ParameterFactory::GetInstance().Parse({ u"KelvoEditor", u"-toolbar" }), nullptr);
    auto& tab = ShowTab<panels::TabDecorate>(3);
    ParameterFactory::DestroyInstance();
    ASSERT_NE(tab.GetExpandedItem(), nullptr);
    // This is the item's id, not its position; ExpandItem takes positions.
    EXPECT_EQ(tab.GetExpandedItem()->GetId(), 502);
}

TEST_F(PlugInsTest, ReviseTabAppliesTheColourAdjustments)
{
    auto& tab = ShowTab<panels::TabRevise>(1);
    tab.hue.Slider(1).SetPos(60);
    // The message names the slider by its handle, which lets one panel tell its several sliders
    // apart.
    tab.hue.SendMessage(WM_SKINSLIDER_CHANGED, 60, reinterpret_cast<LPARAM>(tab.hue.Slider(1).m_hWnd));
    Shot("revise-tab");
    Command(tab.hue.m_hWnd, kIdOk);
    ExpectAppliedOneStep();
}

TEST_F(PlugInsTest, AStoredResizeToAPresetTakesTheResizePanelsPreset)
{
    EffectItemFactory& catalogue = EffectItemFactory::GetInstance();
    // The preset sets one side and the other follows the photo: 500 wide gives 750 * 500 / 1000 =
    // 375 high.
    const EffectItemFactory::ResizePreset chirpo = catalogue.GetResizePreset(612, { 1000, 750 });
    EXPECT_EQ(chirpo.label, u"Chirpo 사진 (가로 500)");
    EXPECT_EQ(chirpo.size.cx, 500);
    EXPECT_EQ(chirpo.size.cy, 375);
    // For an upright photo the long side is the height: 600 becomes 1024, and 300 becomes 512.
    const EffectItemFactory::ResizePreset tall = catalogue.GetResizePreset(605, { 300, 600 });
    EXPECT_EQ(tall.size.cx, 512);
    EXPECT_EQ(tall.size.cy, 1024);

    // Stored for another photo: the 40 × 30 photo gets the preset's long side.
    std::unique_ptr<CEffectItem> stored = catalogue.Create(1);
    // The stored size of 640 by 480 and the preset 604 disagree on purpose. Replayed on the 40 by
    // 30 photo, the preset wins: its long side of 800 is 20 times 40, so the height is 600.
    static_cast<CResizeProperty&>(*stored).SetSize({ 640, 480 }, 604);
    EXPECT_EQ(stored->ToText(), u"긴축을 800px로 조절");
    const bool redraw = true;
    catalogue.ApplyById(*stored, m_edit.GetWorkspace(), 1, &redraw);
    EXPECT_EQ(m_edit.GetImageSize().cx, 800);
    EXPECT_EQ(m_edit.GetImageSize().cy, 600);

    // The presets come from the plug-ins. Without them the same stored item falls back to its
    // plain size as text, and the lookup returns a width of 0 instead of failing.
    UninstallEditorPlugIns();
    EXPECT_EQ(stored->ToText(), u"640 x 480");
    EXPECT_EQ(catalogue.GetResizePreset(604, { 1000, 750 }).size.cx, 0);
    InstallEditorPlugIns();
}

TEST_F(PlugInsTest, CompositionTabResizesByPresetAndRotates)
{
    auto& tab = ShowTab<panels::TabComposition>(0);
    // The field starts with the width of the loaded photo.
    EXPECT_EQ(tab.resize.WidthField().Text(), u"40");
    // Sends the preset's id straight to the panel, as choosing it would; the photo changes with
    // the OK that follows.
    tab.resize.SendMessage(WM_COMMAND, 604, 0);
    Shot("composition-tab");
    Command(tab.resize.m_hWnd, kIdOk);
    EXPECT_EQ(m_edit.GetImageSize().cx, 800);
    EXPECT_EQ(m_edit.GetImageSize().cy, 600);
    EXPECT_EQ(Position(), m_steps + 1);
    EXPECT_EQ(NewestStepText(), u"긴축을 800px로 조절") << "the step names its preset";
    tab.ExpandItem(2);
    glimmora::test::PumpAndPaint();
    Command(tab.rotate.m_hWnd, panels::ContentCompoRotate::kRotateRight);
    Command(tab.rotate.m_hWnd, kIdOk);
    // A quarter turn swaps the sides, so 800 by 600 becomes 600 by 800. Since it follows the
    // resize, the position ends two steps on.
    EXPECT_EQ(m_edit.GetImageSize().cx, 600);
    EXPECT_EQ(m_edit.GetImageSize().cy, 800);
    EXPECT_EQ(Position(), m_steps + 2);
}

// A preset that would give the photo another size than the one asked for is recorded as that
// size: a step replays its preset, which must give what the user saw.
TEST_F(PlugInsTest, AResizeIsRecordedAsItsPresetOnlyWhenThePresetGivesThatSize)
{
    // For the 40 by 30 photo preset 604 would give 800 by 600, so a request for 10 by 10 is
    // recorded as a plain size.
    m_edit.ResizeTo({ 10, 10 }, 604);
    EXPECT_EQ(m_edit.GetImageSize().cx, 10);
    EXPECT_EQ(NewestStepText(), u"10 x 10");
    // The photo is now square, 10 by 10, and the same preset gives 800 by 800. That is the size
    // asked for, so the step keeps the preset's name.
    m_edit.ResizeTo({ 800, 800 }, 604);
    EXPECT_EQ(NewestStepText(), u"긴축을 800px로 조절");
    EXPECT_EQ(m_edit.GetImageSize().cy, 800);
    // The 800 by 800 photo asked down to 30 by 20 does not match what preset 617 gives, so the
    // size is recorded. All three calls count as steps, however they are described.
    m_edit.ResizeTo({ 30, 20 }, 617);
    EXPECT_EQ(NewestStepText(), u"30 x 20");
    EXPECT_EQ(Position(), m_steps + 3);
}

TEST_F(PlugInsTest, DecorateTabPutsAFrameAroundThePhoto)
{
    auto& tab = ShowTab<panels::TabDecorate>(3);
    tab.ExpandItem(1);
    glimmora::test::PumpAndPaint();
    // Choosing the frame shows it on the photo; the step is made by OK.
    tab.frame.OnImageSelected(*tab.frame.Grid().GetItemAt(4));
    Shot("decorate-tab");
    Command(tab.frame.m_hWnd, kIdOk);
    ExpectAppliedOneStep();
}

TEST_F(PlugInsTest, AFigureFromTheTextAndShapePanelIsDrawnOnTheCanvasWindowAndAppliedAsOneStep)
{
    auto& tab = ShowTab<panels::TabDecorate>(3);
    tab.ExpandItem(2);
    glimmora::test::PumpAndPaint();
    CWorkspace* canvas = m_edit.GetWorkspace();
    ASSERT_EQ(canvas->GetToolCount(), 0);
    tab.textAndShape.OnImageSelected(*tab.textAndShape.Grid().GetItemAt(1));
    ASSERT_EQ(canvas->GetToolCount(), 1);
    tools::ToolManager* manager = m_edit.Canvas().GetToolManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->GetCurrent(), nullptr) << "the new figure is current";
    // The figure is painted over the composed canvas, not into it.
    const RECT shape = canvas->GetCurrentTool()->GetRect();
    const POINT middle { (shape.left + shape.right) / 2, (shape.top + shape.bottom) / 2 };
    // The middle of the shape's left side is sampled, because an outline is sure to be drawn
    // there, whereas the inside might be left open.
    const POINT edge { shape.left, middle.y };
    // Compose returns the canvas without its tools, so a different pixel in the window proves that
    // the figure is painted on top and has not yet reached the photo.
    const uint32_t composed = *canvas->Compose()->GetPixel(edge.x, edge.y) & 0xFFFFFF;
    EXPECT_NE(CanvasPixel(edge), composed);
    Shot("figure-on-canvas");
    Command(tab.textAndShape.m_hWnd, kIdOk);
    // OK stamps the figure into the layer and takes the tool off the canvas, so it cannot be
    // applied a second time.
    EXPECT_EQ(canvas->GetToolCount(), 0);
    ExpectAppliedOneStep();
}

TEST_F(PlugInsTest, AStickersCloseButtonOnTheCanvasWindowRemovesIt)
{
    auto& tab = ShowTab<panels::TabDecorate>(3);
    // Adding an image puts it on the canvas at once as the current tool, without a press of OK.
    tab.sticker.AddOwnImage(Sticker());
    CWorkspace* canvas = m_edit.GetWorkspace();
    ASSERT_EQ(canvas->GetToolCount(), 1);
    ASSERT_TRUE(canvas->IsCloseButtonShown());
    const RECT close = canvas->GetCloseButtonRect();
    const POINT inside { (close.left + close.right) / 2, (close.top + close.bottom) / 2 };
    Shot("sticker-on-canvas");
    // The button is drawn over the canvas at its rectangle (its picture: CanvasPaintTest).
    EXPECT_NE(CanvasPixel(inside), *canvas->Compose()->GetPixel(inside.x, inside.y) & 0xFFFFFF);
    // The click goes through the window's own messages, at the centre of the button's rectangle,
    // so the path from mouse input to the workspace is tested too.
    SendMessageW(m_edit.Canvas().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    SendMessageW(m_edit.Canvas().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(canvas->GetToolCount(), 0);
    // Removing a sticker that was not applied is no edit: the layer is untouched and nothing is
    // added to the history.
    EXPECT_EQ(Pixels(), m_before);
    EXPECT_EQ(Position(), m_steps);
}

TEST_F(PlugInsTest, AStickerAppliedBecomesPartOfThePhoto)
{
    auto& tab = ShowTab<panels::TabDecorate>(3);
    tab.sticker.AddOwnImage(Sticker());
    ASSERT_EQ(m_edit.GetWorkspace()->GetToolCount(), 1);
    // The sticker's red pixels are written into the first layer here, which is what makes the
    // stored pixels differ.
    Command(tab.sticker.m_hWnd, kIdOk);
    EXPECT_EQ(m_edit.GetWorkspace()->GetToolCount(), 0);
    ExpectAppliedOneStep();
}

TEST_F(PlugInsTest, TheRedEyePanelPutsTheProgramsMarkerOnTheCanvas)
{
    auto& tab = ShowTab<panels::TabRevise>(1);
    tab.ExpandItem(2);
    glimmora::test::PumpAndPaint();
    CWorkspace* canvas = m_edit.GetWorkspace();
    ASSERT_EQ(canvas->GetToolCount(), 1);
    // Asks for the interface and not a concrete class; the marker must come from the registered
    // tools and be usable for red eye removal.
    EXPECT_NE(dynamic_cast<IRedEyeTool*>(canvas->GetCurrentTool()), nullptr);
    // Leaving the panel takes the marker away.
    tab.ExpandItem(0);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(canvas->GetToolCount(), 0);
}

TEST_F(PlugInsTest, TheProgressBoxIsDrawnOverTheCanvasWhileAProgressShows)
{
    CWorkspace* canvas = m_edit.GetWorkspace();
    RECT client {};
    m_edit.Canvas().GetClientRect(&client);
    // Inside the filled bar: 13 below the box top (bottom − 43), a little right of the centre.
    const POINT bar { client.right / 2 + 20, client.bottom - 43 + 14 };
    // Read before any progress is set, to compare with while the box shows and after it has gone.
    const uint32_t background = CanvasPixel(bar);
    const auto blue = [](uint32_t p) { return int(p & 0xFF); };
    const auto red = [](uint32_t p) { return int((p >> 16) & 0xFF); };
    // Ten percent fills only the start of the bar: here the empty grey track shows.
    canvas->SetProgress(10);
    // Marks the canvas window for painting; CanvasPixel then pumps the messages and reads the
    // freshly painted pixel.
    m_edit.Canvas().Invalidate(FALSE);
    const uint32_t empty = CanvasPixel(bar);
    EXPECT_NE(empty, background);
    // In a grey pixel the channels are nearly equal, so blue and red may differ by less than 32.
    // Comparing channels keeps the check free of one exact shade.
    EXPECT_LT(std::abs(blue(empty) - red(empty)), 0x20) << "grey";
    // At 99 percent the fill has passed the sample point, which lies 20 pixels right of the
    // centre, and the box is still shown. At 100 it disappears.
    canvas->SetProgress(99);
    m_edit.Canvas().Invalidate(FALSE);
    const uint32_t filled = CanvasPixel(bar);
    EXPECT_NE(filled, background);
    // Blue must lead red by more than 64, which the grey track checked above cannot do.
    EXPECT_GT(blue(filled), red(filled) + 0x40) << "the filled bar's accent";
    // The box around it is dark.
    const uint32_t box = CanvasPixel({ client.right / 2, client.bottom - 43 + 3 });
    EXPECT_LT(red(box) + blue(box), 0x80);
    Shot("progress-on-canvas");
    canvas->SetProgress(100);
    m_edit.Canvas().Invalidate(FALSE);
    EXPECT_EQ(CanvasPixel(bar), background);
}

TEST_F(PlugInsTest, ScrollBarsShowWhileThePhotoIsLargerThanTheCanvasAndScrollIt)
{
    const fs::path wide = tempDir() / "photos" / "wide.jpg";
    // Much wider than the canvas but only 40 rows high, so at actual size just the horizontal bar
    // is needed.
    WriteJpeg(wide, 1300, 40, 1);
    ASSERT_TRUE(m_edit.LoadPhoto(wide.u16string()));
    HWND window = m_edit.Canvas().m_hWnd;
    auto style = [&] { return GetWindowLongW(window, GWL_STYLE); };
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(style() & (WS_HSCROLL | WS_VSCROLL), 0) << "fitted: no bars";

    m_edit.ZoomActualSize();
    glimmora::test::PumpAndPaint();
    EXPECT_NE(style() & WS_HSCROLL, 0);
    EXPECT_EQ(style() & WS_VSCROLL, 0) << "40 rows fit";
    RECT client {};
    GetClientRect(window, &client);
    SCROLLINFO info {};
    info.cbSize = sizeof(SCROLLINFO);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(window, SB_HORZ, &info));
    EXPECT_EQ(info.nMax, 1300);
    // A scroll bar's last position is nMax - nPage + 1. With 1300 and a page of the client width
    // plus 1 this is 1300 minus the client width, the position at which the photo's right end
    // meets the window's edge.
    EXPECT_EQ(int(info.nPage), client.right + 1);
    // The view need not start at 0 after zooming, so the line step is measured from here.
    const int start = info.nPos;

    // SB_LINEDOWN has the same value as SB_LINERIGHT, and SB_BOTTOM the same as SB_RIGHT, so these
    // codes work for the horizontal bar. One line moves the view by 20 pixels.
    SendMessageW(window, WM_HSCROLL, SB_LINEDOWN, 0);
    GetScrollInfo(window, SB_HORZ, &info);
    EXPECT_EQ(info.nPos, start + 20);
    // The bar and the workspace each hold a position, and both must move together or the picture
    // would not match its bar.
    EXPECT_EQ(m_edit.GetWorkspace()->GetScrollPosition().x, start + 20);
    SendMessageW(window, WM_HSCROLL, SB_BOTTOM, 0);
    GetScrollInfo(window, SB_HORZ, &info);
    EXPECT_EQ(info.nPos, 1300 - client.right) << "the right end, not past it";
    // The low word of wParam holds the code and the high word the dragged position, here 100.
    SendMessageW(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    EXPECT_EQ(m_edit.GetWorkspace()->GetScrollPosition().x, 100);
    Shot("scrolled-canvas");

    m_edit.ZoomFitWindow();
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(style() & (WS_HSCROLL | WS_VSCROLL), 0) << "fitted again: no bars";
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// A canvas window can exist before a workspace is attached to it. Each handler then has to return
// early, since there is no canvas to pass the input on to and no tool manager to ask.
TEST(CanvasWindowTest, WithoutACanvasInputAndPaintingDoNothing)
{
    CanvasWindow window;
    RECT rect { 0, 0, 200, 150 };
    ASSERT_NE(window.Create(nullptr, rect, u"canvas", WS_POPUP | WS_VISIBLE), nullptr);
    // One pair of arguments serves the whole list: VK_LEFT is read as a key by the key messages,
    // and the point (10, 10) as a position by the mouse messages. The test passes if none of them
    // crashes and the window gains no scroll bars.
    for (const UINT message : { UINT(WM_KEYDOWN), UINT(WM_KEYUP), UINT(WM_CHAR), UINT(WM_LBUTTONDOWN), UINT(WM_MOUSEMOVE),
             UINT(WM_LBUTTONUP), UINT(WM_LBUTTONDBLCLK), UINT(WM_HSCROLL), UINT(WM_VSCROLL), UINT(WM_IME_COMPOSITION) })
        window.SendMessage(message, VK_LEFT, MAKELPARAM(10, 10));
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(window.GetToolManager(), nullptr);
    EXPECT_EQ(GetWindowLongW(window.m_hWnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    window.DestroyWindow();
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// The collage mode as a user reaches it: the collage side bar in place of the editing one, the
// cell bar over the canvas while a cell with a photo is current, templates from the side bar.
TEST_F(PlugInsTest, TheCollageModeShowsItsSideBarAndACellBarOverTheCanvas)
{
    // The templates as the sources have them (the program reads them beside itself).
    tools::SetLayoutTemplateFolder(fs::path(GLIMMORA_LAYOUT_TEMPLATES).u16string());
    // The folder is a process-wide setting. A destructor resets it even when an ASSERT leaves the
    // test early.
    struct Restore {
        ~Restore() { tools::SetLayoutTemplateFolder(u""); }
    } restore;
    std::vector<std::u16string> photos;
    for (const char* name : { "c1.jpg", "c2.jpg" }) {
        const fs::path path = tempDir() / "photos" / name;
        WriteJpeg(path, 64, 48, 1);
        photos.push_back(path.u16string());
    }
    m_edit.OpenCollage(photos);
    glimmora::test::PumpAndPaint();
    tools::CLayoutWnd* side = tools::GetLiveCollageSideBar();
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->IsWindowVisible());
    EXPECT_EQ(tools::UIInterfaceMgr::GetInstance().GetLayoutType(), side->GetLayoutType());
    auto* collage = dynamic_cast<tools::CLayoutTool*>(m_edit.GetWorkspace()->GetCurrentTool());
    ASSERT_NE(collage, nullptr);
    // Checked with ASSERT, because the second cell is used below and needs a photo for the bar to
    // show.
    ASSERT_EQ(collage->CountFilledCells(), 2);
    auto* bar = dynamic_cast<tools::CZPBitmapLayoutBarWnd*>(collage->GetCellBar());
    ASSERT_NE(bar, nullptr);
    // The bar object comes with the collage, but its window is not made until a filled cell is
    // clicked.
    EXPECT_EQ(bar->m_hWnd, nullptr);

    // A click on the second cell: the bar shows, centred at the top of the canvas window.
    const RECT cell = collage->GetCells()[1]->GetInnerScreenRect();
    // The cell's centre is sent as client coordinates of the canvas window without any conversion.
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    HWND canvasWindow = m_edit.Canvas().m_hWnd;
    SendMessageW(canvasWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(canvasWindow, WM_LBUTTONUP, 0, at);
    glimmora::test::PumpAndPaint();
    ASSERT_NE(bar->m_hWnd, nullptr);
    EXPECT_EQ(::GetParent(bar->m_hWnd), canvasWindow);
    EXPECT_TRUE(bar->IsWindowVisible());
    // Returns twice the distance between the bar's centre and the middle of the client area, which
    // avoids halves. With a client width of 801 and a bar 200 wide at x 300 it is 600 + 200 - 801
    // = -1, so a difference of 1 is rounding and is accepted.
    auto centreOffset = [&] {
        RECT client {}, placed {};
        ::GetClientRect(canvasWindow, &client);
        ::GetWindowRect(bar->m_hWnd, &placed);
        POINT topLeft { placed.left, placed.top };
        ::ScreenToClient(canvasWindow, &topLeft);
        return 2 * topLeft.x + (placed.right - placed.left) - client.right;
    };
    EXPECT_LE(std::abs(centreOffset()), 1);
    Shot("collage-cell-bar");
    // The window grows: the bar moves back to the middle.
    m_edit.SetWindowPos(nullptr, 0, 0, 1200, 800, SWP_NOZORDER | SWP_NOMOVE);
    glimmora::test::PumpAndPaint();
    EXPECT_LE(std::abs(centreOffset()), 1);

    // The side bar shows the template the collage started from.
    tools::CLayoutTypePanel& types = side->Page().TypePanel();
    EXPECT_EQ(types.GetShownType(), 601);
    EXPECT_EQ(types.GetLastAppliedType(), 601);
    EXPECT_EQ(types.GetLastAppliedIndex(), 0);

    // A thumbnail of the side bar applies its template to the collage.
    types.SelectType(601, -1);
    panels::ImageCustomWnd* grid = types.GetGrid(601);
    ASSERT_NE(grid, nullptr);
    // Makes sure that item 3, selected next, exists.
    ASSERT_GE(grid->GetItemCount(), 6);
    types.OnImageSelected(*grid->GetItemAt(3));
    EXPECT_EQ(collage->GetTemplateName(), u"2\\layout_3.json");
    // Changing the template rearranges the cells; both photos have to be carried over into the new
    // ones.
    EXPECT_EQ(collage->CountFilledCells(), 2);
}

// The collage button's way in: the side bar comes first, so its type panel shows the template
// the new canvas starts from.
TEST_F(PlugInsTest, EnteringCollageModeShowsTheStartingTemplateInTheSideBar)
{
    tools::SetLayoutTemplateFolder(fs::path(GLIMMORA_LAYOUT_TEMPLATES).u16string());
    struct Restore {
        ~Restore() { tools::SetLayoutTemplateFolder(u""); }
    } restore;
    // The image box's photo list: two photos.
    struct TwoPhotos : IImageBoxList {
        HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
        HWND GetHwnd() const override { return nullptr; }
        void Relayout() override { }
        // The two paths are all the collage mode needs from this list. The files do not exist, so
        // the test checks the template chosen and not the cells' pictures.
        std::vector<std::u16string> GetPaths() const override { return { u"/photos/a.jpg", u"/photos/b.jpg" }; }
        IBaseThumbList* GetBaseThumbList() override { return nullptr; }
        IToolThumbList* GetToolThumbList() override { return nullptr; }
    } list;
    UIInterfaceMgr::EditParts().editToolList = &list;
    // The shared parts would otherwise keep a pointer to a local object. Declared after the list,
    // this is destroyed before it, so the pointer is cleared while the list is still alive.
    struct Unset {
        ~Unset() { UIInterfaceMgr::EditParts().editToolList = nullptr; }
    } unset;
    m_edit.SetCollageMode(1);
    glimmora::test::PumpAndPaint();
    ASSERT_EQ(m_edit.GetToolMode(), IEditToolWnd::kCollageMode);
    tools::CLayoutWnd* side = tools::GetLiveCollageSideBar();
    ASSERT_NE(side, nullptr);
    auto* collage = dynamic_cast<tools::CLayoutTool*>(m_edit.GetWorkspace()->GetCurrentTool());
    ASSERT_NE(collage, nullptr);
    tools::CLayoutTypePanel& types = side->Page().TypePanel();
    // The first template, index 0, is picked by the mode itself. The side bar must already be
    // there to hear of it, or its type panel would show nothing as applied.
    EXPECT_EQ(collage->GetTemplateName(), u"2\\layout_0.json");
    EXPECT_EQ(types.GetShownType(), 601);
    EXPECT_EQ(types.GetLastAppliedIndex(), 0);
    ASSERT_NE(types.GetGrid(601), nullptr);
    EXPECT_TRUE(types.GetGrid(601)->IsWindowVisible());
}

// A text box from the text-and-shape panel's first item, typed into in Korean through the
// canvas window and applied as one step; a text signature from the signature panel, the same.
TEST_F(PlugInsTest, TextBoxesAndSignaturesAreTypedOnTheCanvasAndStampedAsOneStep)
{
    auto& tab = ShowTab<panels::TabDecorate>(3);
    tab.ExpandItem(2);
    glimmora::test::PumpAndPaint();
    CWorkspace* canvas = m_edit.GetWorkspace();
    tab.textAndShape.OnImageSelected(*tab.textAndShape.Grid().GetItemAt(0));
    auto* text = dynamic_cast<tools::CTextTool*>(canvas->GetCurrentTool());
    ASSERT_NE(text, nullptr);
    HWND canvasWindow = m_edit.Canvas().m_hWnd;
    // Sends one WM_CHAR for each UTF-16 unit to the canvas window, which passes the typing on to
    // the current text tool.
    for (char16_t c : std::u16string(u"안녕"))
        SendMessageW(canvasWindow, WM_CHAR, c, 1);
    EXPECT_EQ(text->GetPanel().GetText(), u"안녕");
    Shot("text-box");
    Command(tab.textAndShape.m_hWnd, kIdOk);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    ExpectAppliedOneStep();

    // The text box has changed the photo, so a new starting point is stored; otherwise the
    // signature's step would be compared with the state before the text.
    m_before = Pixels();
    m_steps = Position();
    ISigning* signing = UIInterfaceMgr::GetSigning();
    ASSERT_NE(signing, nullptr);
    signing->AddSignature(tools::kTextSignature, std::make_shared<SignatureData>());
    ASSERT_EQ(canvas->GetToolCount(), 1);
    // The placement is set while the signature is still a tool on the canvas, and the same value
    // is passed again when it is applied.
    signing->SetPlacement(700);
    signing->ApplySignature(tools::kTextSignature, 700);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    ExpectAppliedOneStep();
    EXPECT_EQ(m_edit.GetHistoryManager()->GetPosition(), m_steps + 1);
}

} // namespace
} // namespace editor::test
