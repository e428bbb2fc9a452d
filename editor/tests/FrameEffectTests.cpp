/*
 * Checks picture frames at three levels: the property that turns an id into a folder and a label,
 * the loading and drawing of pieces, and the action that puts a frame on a canvas. The drawing
 * tests fill an in-memory folder with plain-coloured pieces, load them through a source function,
 * draw them round a plain photo and probe single pixels, whose colour tells what was drawn there.
 * The action tests work on an opened canvas and also look at history, tool shapes and zoom. The
 * zip manager they share is released before and after each of them, so a package opened by one
 * test is gone in the next.
 */
#include "EditorCoreFixture.h"

#include "Action/EditActions.h"
#include "Effect/Composition/FrameEffect.h"
#include "Effect/EffectItemFactory.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <json/json.h>

#include <map>

#include "../../xamlui/tests/ZipFixture.h"

namespace editor::test {
namespace {

// Photo and backing differ from the piece colours used below, so a probed pixel has one possible
// origin. Both are opaque, as the coloured pieces are, so a probe reads back an exact value and
// not a blend.
constexpr uint32_t kPhoto = 0xFF102030;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Pieces are filled with a colour of their own so that every pixel tells which piece (or the
// backing, or the photo) drew it.
constexpr uint32_t kPieceColour[8] = { 0xFF0000A0, 0xFF0000A1, 0xFF0000A2, 0xFF0000A3, 0xFF0000B4, 0xFF0000B5,
    0xFF0000B6, 0xFF0000B7 };

// The index picks both the file name and the place: 0 to 3 are the top left, top right, bottom
// left and bottom right corners, 4 and 5 the top and bottom edges, 6 and 7 the left and right
// edges. A big piece takes its name from the other table, so one folder can hold both sets.
struct PieceSpec {
    int index;
    int width;
    int height;
    bool big { false };
};

// A frame folder held in memory: name → pixels.
struct FakeFolder {
    // The keys are whole paths under /f, the folder that the tests hand to the loader, so a piece
    // is found when the loader joins folder and name with one slash. Adding the same name again
    // replaces the earlier piece.
    std::map<std::u16string, std::unique_ptr<CSurface>> entries;
    void Add(const PieceSpec& p, uint32_t colour)
    {
        const char16_t* name = p.big ? CFrameEffect::kBigNames[p.index] : CFrameEffect::kNormalNames[p.index];
        entries[u"/f/" + std::u16string(name)] = MakeFilled(p.width, p.height, colour);
    }
    CFrameEffect::PieceSource Source() const
    {
        // The function keeps a pointer to this folder, which therefore has to outlive it. It hands
        // out clones, so the loader owns what it gets and the same folder can serve several loads.
        // A path with no entry gives null, which stands for a file that does not exist.
        return [this](const std::u16string& path) -> std::unique_ptr<CSurface> {
            auto it = entries.find(path);
            return it == entries.end() ? nullptr : it->second->Clone();
        };
    }
};

// The photo is a temporary and the pieces are local, so the surface that is returned has to stand
// on its own after both are gone. Tests that do not care which layout the loader chose leave kind
// null.
std::unique_ptr<CSurface> Frame(const FakeFolder& folder, int width, int height, int* kind = nullptr)
{
    FramePieces pieces = CFrameEffect::LoadFramePieces(u"/f", folder.Source());
    if (kind)
        *kind = pieces.kind;
    return CFrameEffect::DrawFrame(*MakeFilled(width, height, kPhoto), pieces);
}

TEST(FramePropertyTest, TableRestoreTextAndValue)
{
    // The folder number is the id less 400 and the label is the id less 401: 405 gives frame_05
    // and label 4, 440 gives frame_40 and label 39. Id 401 has label 0 and no folder. Ids on
    // either side of 401 to 440 get label 40.
    struct Case {
        uint32_t id;
        const char16_t* folderAfterRestore;
        const char16_t* text;
    } cases[] = {
        { 405, u"/Assets/Images/editor/sidebar/frame/frame_05", u"4번" },
        { 402, u"/Assets/Images/editor/sidebar/frame/frame_02", u"1번" },
        { 440, u"/Assets/Images/editor/sidebar/frame/frame_40", u"39번" },
        { 401, u"kept", u"0번" }, // no folder: left as it was
        { 400, u"kept", u"40번" }, // outside the table
        { 441, u"kept", u"40번" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CFrameProperty property;
        // The folder starts as a marker word, so the check after Restore can tell a folder that
        // was replaced from one that was left alone. Restore returns 1 in both cases, so its
        // result does not show which happened.
        property.SetValue(c.id, u"kept", 7);
        EXPECT_EQ(property.Slot(1).uintValue, c.id);
        EXPECT_EQ(property.GetKind(), 7);
        property.Slot(1).uintValue = c.id;
        EXPECT_EQ(property.Restore(), 1);
        EXPECT_EQ(property.GetFolderPath(), c.folderAfterRestore);
        EXPECT_EQ(property.ToText(), c.text);
        Json::Value array(Json::arrayValue);
        EXPECT_EQ(property.WriteValue(array), 1);
        ASSERT_EQ(array.size(), 1u);
        EXPECT_EQ(array[0]["uint"].asUInt(), c.id);
    }
    // 400 is the id of the property itself, while the frame ids are values kept in its slot 1.
    // That is why the factory makes an item for 400 but gives null for 401, although 401 is a
    // valid value.
    std::unique_ptr<CEffectItem> made = EffectItemFactory::GetInstance().Create(400);
    ASSERT_NE(dynamic_cast<CFrameProperty*>(made.get()), nullptr);
    EXPECT_EQ(made->GetName(), u"액자");
    for (int id : { 401, 450, 499 })
        EXPECT_EQ(EffectItemFactory::GetInstance().Create(id), nullptr) << id;
    made->Slot(1).uintValue = 405;
    EXPECT_EQ(EffectItemFactory::GetInstance().ItemToText(*made), u"<액자> 4번");
}

TEST(FrameEffectTest, PieceSetsDecideTheLayout)
{
    // A full set of normal corners keeps the normal layout even beside a full big set. When a
    // normal corner is absent, a big one in its place is enough for the outside layout: in the
    // last row corners 0 to 2 stay normal and corner 3 is big. With nothing to fill the gap the
    // set is incomplete.
    struct Case {
        const char* name;
        std::vector<PieceSpec> pieces;
        int kind;
        uint32_t topLeftColour; // colour of the piece loaded for the top-left corner
    } cases[] = {
        { "normal corners win over a big set",
            { { 0, 4, 4 }, { 1, 4, 4 }, { 2, 4, 4 }, { 3, 4, 4 }, { 0, 6, 6, true }, { 1, 6, 6, true },
                { 2, 6, 6, true }, { 3, 6, 6, true } },
            FramePieces::kNormal, kPieceColour[0] },
        { "only big corners", { { 0, 6, 6, true }, { 1, 6, 6, true }, { 2, 6, 6, true }, { 3, 6, 6, true } },
            FramePieces::kOutside, 0xFF00FF00 },
        { "a normal corner missing and no big set", { { 0, 4, 4 }, { 1, 4, 4 }, { 2, 4, 4 } }, FramePieces::kIncomplete,
            kPieceColour[0] },
        { "a big corner fills the missing one", { { 0, 4, 4 }, { 1, 4, 4 }, { 2, 4, 4 }, { 3, 6, 6, true } },
            FramePieces::kOutside, kPieceColour[0] },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolder folder;
        // Big pieces share one green that no normal piece has, so the top-left pixel tells which
        // of the two files was loaded.
        for (const PieceSpec& p : c.pieces)
            folder.Add(p, p.big ? 0xFF00FF00 : kPieceColour[p.index]);
        FramePieces pieces = CFrameEffect::LoadFramePieces(u"/f", folder.Source());
        EXPECT_EQ(pieces.kind, c.kind);
        ASSERT_NE(pieces[FramePieces::kTopLeft], nullptr);
        EXPECT_EQ(*pieces[FramePieces::kTopLeft]->GetPixel(0, 0), c.topLeftColour);
    }
    // With an empty folder path no piece is loaded, even from a source that has some, and the kind
    // is still the normal one. Callers therefore cannot take the normal kind as proof that the
    // corners exist.
    FakeFolder any;
    any.Add({ 0, 4, 4 }, kPieceColour[0]);
    FramePieces none = CFrameEffect::LoadFramePieces(u"", any.Source());
    EXPECT_EQ(none.kind, FramePieces::kNormal);
    EXPECT_EQ(none[FramePieces::kTopLeft], nullptr);
}

TEST(FrameEffectTest, NormalLayoutTilesEdgesAndCutsTheLast)
{
    // 40 × 30 photo, corners 6 × 5, top and bottom edges 7 × 4, left and right edges 3 × 8.
    FakeFolder folder;
    // The three sizes differ, so a width or height taken from the wrong piece would shift a probe.
    // The top edge has 40 - 6 - 6 = 28 pixels, four tiles of 7; the sides have 30 - 4 - 4 = 22
    // rows, tiles of 8, 8 and 6.
    for (int i = 0; i < 4; ++i)
        folder.Add({ i, 6, 5 }, kPieceColour[i]);
    folder.Add({ 4, 7, 4 }, kPieceColour[4]);
    folder.Add({ 5, 7, 4 }, kPieceColour[5]);
    folder.Add({ 6, 3, 8 }, kPieceColour[6]);
    folder.Add({ 7, 3, 8 }, kPieceColour[7]);
    *folder.entries[u"/f/bg_top.png"]->GetPixel(0, 0) = 0xFF0000C0; // marks where each repetition starts
    int kind = -1;
    std::unique_ptr<CSurface> out = Frame(folder, 40, 30, &kind);
    ASSERT_TRUE(out);
    EXPECT_EQ(kind, FramePieces::kNormal);
    struct Probe {
        // The sides are drawn over the corners. In row 4 the side covers x 0 to 2, so (0, 4) shows
        // piece 6 while (5, 4) still shows corner 0. The sides end at row 25, so (0, 26) is corner
        // 2 again.
        int x, y;
        uint32_t colour;
    } probes[] = {
        { 0, 0, kPieceColour[0] }, { 5, 4, kPieceColour[0] }, { 34, 0, kPieceColour[1] }, { 39, 3, kPieceColour[1] },
        { 0, 29, kPieceColour[2] }, { 39, 27, kPieceColour[3] },
        // Top edge from x 6 to 33: repetitions start at 6, 13, 20, 27 (the last cut to 7 pixels).
        { 6, 0, 0xFF0000C0 }, { 13, 0, 0xFF0000C0 }, { 27, 0, 0xFF0000C0 }, { 33, 3, kPieceColour[4] },
        { 12, 0, kPieceColour[4] },
        { 6, 26, kPieceColour[5] }, { 33, 29, kPieceColour[5] },
        // Side edges from the top edge's height (4) down to 30 - 4, over the corners' last row;
        // the last repetition cut to 6 rows.
        { 0, 4, kPieceColour[6] }, { 39, 4, kPieceColour[7] }, { 2, 25, kPieceColour[6] }, { 39, 25, kPieceColour[7] },
        { 37, 12, kPieceColour[7] }, { 0, 26, kPieceColour[2] },
        // Inside the frame the photo stays; the backing strips lie under the pieces.
        { 3, 12, kPhoto }, { 20, 4, kPhoto }, { 20, 25, kPhoto }, { 36, 12, kPhoto },
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(*out->GetPixel(p.x, p.y), p.colour);
    }
}

TEST(FrameEffectTest, BackingStripsShowUnderTranslucentPieces)
{
    struct Case {
        const char* name;
        std::vector<PieceSpec> pieces;
        // The probes sit on both sides of each border. In the second case 30 / 2 backs rows 0 to
        // 14, 20 / 2 backs rows 90 to 99, and the left edge's 8 / 2 backs columns 0 to 3. In the
        // first case both strips are 10 rows high although the top edge is 30.
        std::vector<std::pair<int, int>> white; // (x, y) that show the backing
        std::vector<std::pair<int, int>> photo; // (x, y) that keep the photo
    } cases[] = {
        // Incomplete corners with top and bottom edges of heights 30 and 20: strips of 10.
        { "combined strips", { { 0, 4, 4 }, { 4, 5, 30 }, { 5, 5, 20 } }, { { 50, 0 }, { 50, 9 }, { 50, 90 }, { 50, 99 } },
            { { 50, 10 }, { 50, 89 } } },
        // Normal corners: each edge's own half height.
        { "own halves", { { 0, 4, 4 }, { 1, 4, 4 }, { 2, 4, 4 }, { 3, 4, 4 }, { 4, 5, 30 }, { 5, 5, 20 }, { 6, 8, 5 } },
            { { 50, 14 }, { 50, 90 }, { 3, 50 } }, { { 50, 15 }, { 50, 89 }, { 4, 50 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolder folder;
        for (const PieceSpec& p : c.pieces)
            folder.Add(p, 0x00000000); // fully clear pieces: only the backing shows
        std::unique_ptr<CSurface> out = Frame(folder, 100, 100);
        ASSERT_TRUE(out);
        for (auto [x, y] : c.white)
            EXPECT_EQ(*out->GetPixel(x, y), kWhite) << x << "," << y;
        for (auto [x, y] : c.photo)
            EXPECT_EQ(*out->GetPixel(x, y), kPhoto) << x << "," << y;
    }
}

TEST(FrameEffectTest, OutsideLayoutCentresPiecesFiveInside)
{
    // Big set only: corners 10 × 10, top and bottom edges 4 × 8 (half 4), sides 6 × 4 (half 3).
    FakeFolder folder;
    for (int i = 0; i < 4; ++i)
        folder.Add({ i, 10, 10, true }, kPieceColour[i]);
    folder.Add({ 4, 4, 8, true }, kPieceColour[4]);
    folder.Add({ 5, 4, 8, true }, kPieceColour[5]);
    // The left side is fully clear so that the backing can be seen beside the photo: (4, 20) is
    // white and (5, 20) is photo, a strip five pixels wide.
    folder.Add({ 6, 6, 4, true }, 0x00000000);
    folder.Add({ 7, 6, 4, true }, kPieceColour[7]);
    int kind = -1;
    // The corners are placed from the outer lines worked out below: the right ones start at 58 -
    // 10 = 48 and the lower ones at 49 - 10 = 39. The bottom edge starts at 49 - 8 = 41, so (20,
    // 40) is still photo, and the right side at 58 - 6 = 52, so (51, 20) is too.
    std::unique_ptr<CSurface> out = Frame(folder, 60, 50, &kind);
    ASSERT_TRUE(out);
    EXPECT_EQ(kind, FramePieces::kOutside);
    // left = 5 - 3 = 2, top = 5 - 4 = 1, right = 60 + 3 - 5 = 58, bottom = 50 + 4 - 5 = 49.
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {
        { 1, 30, kWhite }, { 0, 0, kWhite }, { 2, 1, kPieceColour[0] }, { 11, 10, kPieceColour[0] },
        { 12, 1, kPieceColour[4] }, { 47, 8, kPieceColour[4] }, { 48, 1, kPieceColour[1] }, { 57, 10, kPieceColour[1] },
        { 58, 1, kWhite }, { 2, 48, kPieceColour[2] }, { 2, 39, kPieceColour[2] }, { 20, 41, kPieceColour[5] },
        { 20, 40, kPhoto }, { 4, 20, kWhite }, { 5, 20, kPhoto }, { 52, 20, kPieceColour[7] }, { 57, 20, kPieceColour[7] },
        { 51, 20, kPhoto }, { 30, 5, kPieceColour[4] }, { 30, 9, kPhoto },
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(*out->GetPixel(p.x, p.y), p.colour);
    }
}

TEST(FrameEffectTest, SpansShorterThanAPieceDrawOneCutPiece)
{
    // Corners 10 wide on a 24-pixel photo leave 4 pixels for a 9-pixel top edge; a 16-pixel
    // photo leaves none, and nothing of the edge is drawn.
    FakeFolder folder;
    for (int i = 0; i < 4; ++i)
        folder.Add({ i, 10, 3 }, kPieceColour[i]);
    folder.Add({ 4, 9, 3 }, kPieceColour[4]);
    std::unique_ptr<CSurface> out = Frame(folder, 24, 20);
    EXPECT_EQ(*out->GetPixel(10, 0), kPieceColour[4]);
    EXPECT_EQ(*out->GetPixel(13, 2), kPieceColour[4]);
    EXPECT_EQ(*out->GetPixel(14, 0), kPieceColour[1]);
    // Here the left corner covers x 0 to 9 and the right one 6 to 15, so the span between them is
    // 16 - 20 = -4. A negative span has to draw nothing, which is why the whole row is searched
    // for the edge's colour.
    std::unique_ptr<CSurface> narrow = Frame(folder, 16, 20);
    for (int x = 0; x < 16; ++x)
        EXPECT_NE(*narrow->GetPixel(x, 0), kPieceColour[4]) << x;
}


class FrameActionTest : public EditorCoreTest {
protected:
    void SetUp() override { XamlUi::ZipManager::ReleaseInstance(); }
    void TearDown() override { XamlUi::ZipManager::ReleaseInstance(); }
};

TEST_F(FrameActionTest, TheFrameActionDrawsThePackagePiecesAsOneStep)
{
    // Frame 405's pieces in an asset package.
    std::vector<ziptest::Entry> entries;
    // Entry names in the package have no leading slash, while the folder path given to the action
    // starts with one. Both forms have to lead to the same entry for the frame to appear.
    for (int i = 0; i < 8; ++i)
        entries.push_back({ "Assets/Images/editor/sidebar/frame/frame_05/" + win32::ToUtf8(std::u16string(CFrameEffect::kNormalNames[i])),
            PngBytes(*MakeFilled(4, 4, kPieceColour[i])), true });
    const std::string package = ziptest::Build(entries);
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(package.data(), int(package.size())));

    auto canvas = OpenCanvas(MakeFilled(20, 16, kPhoto));
    ASSERT_TRUE(canvas);
    struct Shape : IToolShape {
        RECT GetRect() const override { return {}; }
    };
    canvas->AddToolShape(std::make_unique<Shape>());
    const bool record = true, preview = false, redraw = true;
    CFrameApplyAction action;
    action.SetFrame(405, u"/Assets/Images/editor/sidebar/frame/frame_05", 0);
    // A preview leaves the canvas's shapes; applying drops them.
    canvas->RunAction(action, &preview, &redraw);
    EXPECT_EQ(canvas->GetToolCount(), 1);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), kPieceColour[0]);
    canvas->RunAction(action, &record, &redraw);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), kPieceColour[0]);
    // With 4 × 4 pieces on a 20 × 16 photo, (19, 15) lies in the bottom-right corner, (8, 0) on
    // the top edge, and (10, 8) well inside, where the photo has to survive.
    EXPECT_EQ(PixelOf(*canvas, 19, 15), kPieceColour[3]);
    EXPECT_EQ(PixelOf(*canvas, 8, 0), kPieceColour[4]);
    EXPECT_EQ(PixelOf(*canvas, 10, 8), kPhoto);
    ASSERT_TRUE(canvas->GetHistoryManager()->CanUndo());
    EXPECT_EQ(canvas->GetFunctionHistory()->GetNewestUndo()->GetName(), u"액자");
    EXPECT_EQ(canvas->GetFunctionHistory()->GetNewestUndo()->GetText(), u"4번");

    // An empty folder path: an unchanged copy, and still a step.
    CFrameApplyAction plain;
    plain.SetFrame(401, u"", 0);
    canvas->RunAction(plain, &record, &redraw);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 2);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), kPieceColour[0]);

    CHistoryUndoAction undo;
    // The first undo takes back the plain copy, which changes no pixel, and the second takes back
    // the frame. With one undo the corner would still show piece 0.
    canvas->RunAction(undo, &record, &redraw);
    canvas->RunAction(undo, &record, &redraw);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), kPhoto);
}

TEST_F(FrameActionTest, ADrawnFrameIsShownWhole)
{
    auto canvas = OpenCanvas(MakeFilled(400, 100, kPhoto));
    ASSERT_TRUE(canvas);
    canvas->SetClientSize(200, 100);
    canvas->FitToWindow();
    const int fitted = canvas->GetZoomPercent();
    // The cases tell a fitted canvas from an untouched one by the zoom alone, so the fitted value
    // must not happen to be the 300 they start from.
    ASSERT_NE(fitted, 300);
    auto frame = std::make_shared<CFrameProperty>();
    frame->SetValue(401, u"", 0);
    struct Case {
        const char* name;
        bool redraw;
        // Two cases share the very same property object. The loop compares pointers with it to
        // decide whether the layer should have been replaced.
        std::shared_ptr<CEffectItem> property;
        int percent;
    } cases[] = {
        { "drawn and redrawn", true, frame, fitted },
        { "drawn without a repaint", false, frame, 300 },
        { "not a frame", true, EffectItemFactory::GetInstance().Create(212), 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->SetZoomPercent(300);
        const CBitmapLayer* before = canvas->GetCurrentLayer().second;
        const bool preview = false;
        canvas->PushHistory(std::make_shared<CFrameEffect>(canvas.get(), c.property), &preview, &c.redraw);
        EXPECT_EQ(canvas->GetZoomPercent(), c.percent);
        // Drawing a frame puts a new layer in the canvas, even when the pixels come out the same.
        // A property of another type draws nothing, so the layer stays the same object and the
        // zoom stays at 300.
        EXPECT_EQ(canvas->GetCurrentLayer().second == before, c.property != frame);
    }
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), kPhoto);
}

} // namespace
} // namespace editor::test
