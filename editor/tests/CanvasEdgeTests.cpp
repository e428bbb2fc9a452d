// The canvas's edges: surfaces that are views into larger ones, sizes of nothing, keys, the end
// of a progress, empty histories and stores, and photos shown from the cache.

#include "EditorCoreFixture.h"
#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Filter/FilterEffects.h"
#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CQuickEditMgr.h"
#include "ObjectManager/HistoryImageFile.h"
#include "workspace/IWorkspaceListener.h"
#include "winuser.h"
#include "winutf.h"

#include <filesystem>

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// A 4 x 3 view into the middle of a 9 x 7 gradient: its rows lie 36 bytes apart.
struct ViewedGradient {
    std::unique_ptr<CSurface> whole = MakeGradient(9, 7);
    std::unique_ptr<CSurface> view = whole->SubView({ 2, 3, 6, 6 });
};

TEST(CanvasEdgeTest, AViewCopiesRowByRow)
{
    ViewedGradient g;
    ASSERT_EQ(g.view->GetStride(), 36);
    CSurface copy(4, 3);
    copy.CopyFrom(*g.view);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(*copy.GetPixel(x, y), *g.whole->GetPixel(x + 2, y + 3)) << x << "," << y;
}

TEST_F(EditorCoreTest, AViewIsWrittenToAHistoryFileRowByRow)
{
    ViewedGradient g;
    const std::string path = (tempDir() / "view.bmp").string();
    ASSERT_TRUE(CHistoryImageFile::WriteBmp(path, *g.view));
    std::unique_ptr<CSurface> back = CHistoryImageFile::ReadBmp(path);
    ASSERT_TRUE(back);
    CSurface expected(4, 3);
    expected.CopyRectFrom(*g.whole, { 2, 3, 6, 6 });
    EXPECT_TRUE(SamePixels(*back, expected));
}

TEST(CanvasEdgeTest, BilinearSamplesPastTheRightAndBottomEdgesWrapAround)
{
    CSurface s(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            *s.GetPixel(x, y) = 0xFF000000u | uint32_t(y * 4 + x) * 8;
    EXPECT_EQ(s.SampleBilinear(5.0f, 0.0f), 0xFF000008u); // column 1
    EXPECT_EQ(s.SampleBilinear(4.0f, 1.0f), 0xFF000020u); // column 0 of row 1
    EXPECT_EQ(s.SampleBilinear(1.0f, 4.0f), 0xFF000028u); // row 1
}

TEST_F(EditorCoreTest, AClientOfNoSizeKeepsTheLastOne)
{
    auto canvas = OpenCanvas(MakeFilled(400, 300, 0xFF000000));
    canvas->SetClientSize(200, 100);
    canvas->SetClientSize(0, 0);
    EXPECT_EQ(canvas->GetClientSize().cx, 200);
    EXPECT_EQ(canvas->GetClientSize().cy, 100);
}

TEST_F(EditorCoreTest, TheCanvasKeysAreTakenAndOthersLeft)
{
    auto canvas = OpenCanvas(MakeFilled(400, 300, 0xFF000000));
    canvas->SetClientSize(100, 100);
    for (UINT key : { VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_MULTIPLY, VK_ADD,
             VK_SUBTRACT, VK_DIVIDE })
        EXPECT_TRUE(canvas->OnKeyDown(key)) << key;
    EXPECT_FALSE(canvas->OnKeyDown('A'));
}

TEST_F(EditorCoreTest, TheEndOfAnEffectTakesItsProgressAway)
{
    auto canvas = OpenCanvas(MakeFilled(40, 30, 0xFF000000));
    // Without a progress shown, an upload's bar keeps its style.
    canvas->SetUploadProgressStyle();
    canvas->OnEffectFinish(nullptr, nullptr);
    EXPECT_EQ(canvas->GetProgressStyle(), CWorkspace::kProgressUpload);
    EXPECT_EQ(canvas->GetProgress(), -1);
    // With one shown, the effect's end hides it.
    canvas->SetProgress(40);
    canvas->OnEffectFinish(nullptr, nullptr);
    EXPECT_EQ(canvas->GetProgress(), -1);
    EXPECT_EQ(canvas->GetProgressStyle(), CWorkspace::kProgressEffect);
}

TEST_F(EditorCoreTest, NothingToWorkOnIsNoResult)
{
    auto canvas = OpenCanvas(MakeFilled(4, 4, 0xFF000000));
    CInvertEffect invert(canvas.get(), EffectItemFactory::GetInstance().Create(212));
    EXPECT_EQ(invert.GetApplyEffectAlgorithm().RunChain(std::make_unique<CSurface>(), invert.GetChain(), nullptr),
        nullptr);
    EXPECT_EQ(invert.GetApplyEffectAlgorithm().RunChain(nullptr, invert.GetChain(), nullptr), nullptr);
    // A crop with no rectangle to cut is no picture.
    CCutEffect cut(canvas.get(), nullptr);
    EXPECT_EQ(cut.ApplyEffectImage(*canvas->GetFirstLayerSurface(), {}), nullptr);
    // An empty history has nothing to undo.
    EXPECT_EQ(canvas->GetFunctionHistory()->Undo(false), nullptr);
    EXPECT_EQ(canvas->GetFunctionHistory()->Undo(true), nullptr);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);
}

TEST_F(EditorCoreTest, AQuickEditWhoseStepsAreNoListIsNotLoaded)
{
    const fs::path file = m_env.dataHome() / "quickedit.json";
    // The same step as a list, then as the member of an object.
    glimmora::test::WriteFile(file,
        R"([{"name":"list","data":[{"id":212,"value":[]}]},)"
        R"({"name":"object","data":{"one":{"id":212,"value":[]}}}])");
    ObjectManager::CQuickEditMgr store(win32::FromUtf8(file.string()));
    EXPECT_EQ(store.GetAll().count(u"list"), 1u);
    EXPECT_EQ(store.GetAll().count(u"object"), 0u);
}

// A canvas whose layer was dropped to save memory is rebuilt from its newest history image.
TEST_F(EditorCoreTest, ADroppedLayerIsRebuiltFromTheNewestHistoryImage)
{
    CWorkspace blank;
    EXPECT_FALSE(blank.RestoreFromLastMemento());
    EXPECT_TRUE(blank.GetLayers().empty());

    auto canvas = OpenCanvas(MakeFilled(6, 4, 0xFF808080));
    const bool redraw = true;
    CEffectItem invert;
    EffectItemFactory::GetInstance().Create(212)->CopyTo(invert);
    ASSERT_EQ(EffectItemFactory::GetInstance().ApplyById(invert, canvas.get(), 212, &redraw), 1);
    ASSERT_EQ(PixelOf(*canvas, 0, 0), 0xFF7F7F7Fu);
    canvas->ClearLayers();
    ASSERT_TRUE(canvas->GetLayers().empty());
    EXPECT_TRUE(canvas->RestoreFromLastMemento());
    ASSERT_EQ(canvas->GetLayers().size(), 1u);
    EXPECT_EQ(canvas->GetCurrentLayer().first, 0);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(PixelOf(*canvas, 5, 3), 0xFF7F7F7Fu);
}

// The cache's services: a photo in the cache folder, whose original is known or not.
struct CacheServices : IWorkspaceServices {
    void SetEditState(const std::u16string&, int) override { }
    bool IsInCacheFolder(const std::u16string& path) override { return path.rfind(u"/cache/", 0) == 0; }
    std::u16string ThumbPathToOrgPath(const std::u16string& path) override
    {
        return path == u"/cache/known.jpg" ? u"/photos/known.jpg" : u"";
    }
};

TEST_F(EditorCoreTest, APhotoFromTheCacheNamesItsOriginalWhenOneIsKnown)
{
    CacheServices services;
    struct Case {
        const char16_t* shown;
        const char16_t* source;
    } cases[] = {
        { u"/cache/known.jpg", u"/photos/known.jpg" },
        { u"/cache/unknown.jpg", u"/cache/unknown.jpg" },
        { u"/photos/a.jpg", u"/photos/a.jpg" },
    };
    for (const Case& c : cases) {
        auto canvas = OpenCanvas(MakeFilled(4, 4, 0xFF000000), c.shown);
        canvas->SetServices(&services);
        EXPECT_EQ(canvas->GetSourcePath(), c.source) << win32::ToUtf8(c.shown);
    }
}

} // namespace
} // namespace editor::test
