/*
 * These tests drive the signing actions against a real canvas: adding a stamp, editing it,
 * applying it to the photo, and replaying the recorded step. An add puts a tool on the canvas, an
 * apply turns it into pixels plus a history step, and that step holds only an anchor and a kind in
 * its slots. The text or picture itself comes from SigningStore at replay time, so the store is
 * state shared between applying and replaying. Replay through EffectItemFactory also needs
 * RegisterSigningEffects(true) to have run first.
 */
#include "ToolFixture.h"

#include "Effect/EffectItemFactory.h"
#include "ObjectManager/FunctionHistoryMgr.h"
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "tools/canvas/ToolManager.h"
#include "tools/signing/CSigningTextTool.h"
#include "tools/signing/SigningActions.h"
#include "tools/signing/SigningStore.h"
#include "winutf.h"

#include "gdiplus.h"
#include <json/json.h>

#include <string>
#include <vector>

using namespace content;

namespace editor::tools::test {
namespace {

// A stamp that records the operations it is given.
class RecordingStamp : public CSigningTool {
public:
    explicit RecordingStamp(CWorkspace* workspace)
        : CSigningTool(workspace)
    {
    }
    // Dereferences the property without a check, so an edit action built with a null property must
    // stop before it gets here.
    void SetProperty(std::shared_ptr<SigningProperty> property) override
    {
        calls.push_back("SetProperty " + std::to_string(property->anchor));
    }
    void SetAnchor(int anchor) override { calls.push_back("SetAnchor " + std::to_string(anchor)); }
    void SetFontName(const std::u16string& face) override { calls.push_back("SetFontName " + win32::ToUtf8(face)); }
    void SetFontSize(unsigned size) override { calls.push_back("SetFontSize " + std::to_string(size)); }
    void SetBold(bool on) override { calls.push_back("SetBold " + std::to_string(on)); }
    void SetUnderline(bool on) override { calls.push_back("SetUnderline " + std::to_string(on)); }
    void SetItalic(bool on) override { calls.push_back("SetItalic " + std::to_string(on)); }
    void SetStrikeOut(bool on) override { calls.push_back("SetStrikeOut " + std::to_string(on)); }
    void SetTextColor(COLORREF colour) override { calls.push_back("SetTextColor " + std::to_string(colour)); }
    // Calls in the order they arrive. Tests compare the whole list, so an extra call fails as
    // surely as a missing one.
    std::vector<std::string> calls;
};

class SigningActionTest : public ToolTest {
protected:
    // Registration is global to the factory, so it is made and undone around each test. The
    // destructor runs the undo again after a test that has already unregistered, so a repeated
    // call has to be harmless.
    SigningActionTest() { RegisterSigningEffects(true); }
    ~SigningActionTest() override { RegisterSigningEffects(false); }

    // Writes a solid blue PNG into the fixture's root directory and returns its path, so that
    // stamped picture pixels can be told from the grey photo.
    std::u16string Picture(const char* name, int width, int height)
    {
        auto surface = MakeFilled(width, height, kBlue);
        CLSID png {};
        EXPECT_TRUE(CZPGdiplusBitmap::EncoderFor(75, &png));
        const std::u16string path = win32::FromUtf8((root() / name).string());
        ToGdiplusBitmap(*surface)->Save(path.c_str(), &png);
        return path;
    }
    // Reads the photo layer, not the screen, so a stamp that is still only a tool on the canvas
    // does not show up here.
    uint32_t Pixel(int x, int y) const { return *canvas->GetFirstLayerSurface()->GetPixel(x, y); }
    // Dark pixels of the photo within a rectangle.
    int DarkPixels(const RECT& r) const
    {
        int dark = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((Pixel(x, y) & 0xFF) < 0x40)
                    ++dark;
        return dark;
    }
    ObjectManager::CFunctionHistoryMgr& Steps() { return *canvas->GetFunctionHistory(); }

    // RunAction and Execute take their flags by pointer, so the two values need addresses that
    // last as long as the test.
    const bool yes = true;
    const bool no = false;
    // Initialised after the base fixture's constructor, which must therefore already have created
    // the canvas, and destroyed before that base is.
    ToolManager manager { *canvas, nullptr };
};

TEST_F(SigningActionTest, ApplyingATextSignatureRecordsOneStepAndStampsThePhoto)
{
    CSigningAddAction add(canvas.get(), kTextSignature, std::make_shared<SigningProperty>());
    ASSERT_NE(add.GetTool(), nullptr);
    EXPECT_NE(dynamic_cast<CSigningTextTool*>(add.GetTool()), nullptr);
    // Adding only places the tool. The photo must stay without dark pixels until the apply, which
    // is what the assertion below relies on to blame any later ink on the stamping.
    canvas->RunAction(add, &no, &yes);
    EXPECT_EQ(canvas->GetToolCount(), 1);
    EXPECT_EQ(canvas->GetCurrentTool(), add.GetTool());
    ASSERT_EQ(DarkPixels({ 0, 0, 400, 300 }), 0);

    // The action is given no tool, only a kind and an anchor, so what it stamps is whatever
    // signature the canvas currently holds.
    CSigningApplyAction apply(kTextSignature, kLastAnchor);
    canvas->RunAction(apply, &yes, &yes);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    ASSERT_EQ(Steps().GetCount(), 1);
    EXPECT_EQ(Steps().GetCurrent()->GetName(), u"서명");
    EXPECT_EQ(Steps().GetCurrent()->GetText(), u"텍스트 서명, 하단 오른쪽");
    auto* property = dynamic_cast<SigningQuickEditProperty*>(Steps().GetCurrent()->GetProperty());
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetId(), 600);
    // Slot 1 carries the anchor (708, bottom right) and slot 2 the kind (100, text). Replay
    // depends on this order.
    EXPECT_EQ(property->Slot(1).intValue, 708);
    EXPECT_EQ(property->Slot(2).intValue, 100);
    // The sample text went into the photo's bottom right corner only.
    EXPECT_GT(DarkPixels({ 80, 260, 400, 300 }), 20);
    EXPECT_EQ(DarkPixels({ 0, 0, 400, 250 }), 0);
    // And the signature was kept for the next one.
    const SavedSignature saved = SigningStore::Load();
    ASSERT_TRUE(saved.text);
    EXPECT_EQ(saved.text->GetText(), u"Velora Glimmora로 편집");
}

TEST_F(SigningActionTest, NothingIsAddedOrStampedWithoutAStamp)
{
    // 99 and 102 lie just outside the two known kinds, 100 and 101.
    for (int kind : { 99, 102, 0 }) {
        CSigningAddAction add(canvas.get(), kind, std::make_shared<SigningProperty>());
        EXPECT_EQ(add.GetTool(), nullptr) << kind;
        canvas->RunAction(add, &no, &yes);
    }
    // A valid kind is not enough: without a canvas no tool is made, and the null property must not
    // matter either.
    CSigningAddAction noCanvas(nullptr, kTextSignature, nullptr);
    EXPECT_EQ(noCanvas.GetTool(), nullptr);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    CSigningApplyAction apply(kTextSignature, kLastAnchor);
    canvas->RunAction(apply, &yes, &yes);
    EXPECT_EQ(Steps().GetCount(), 0);
    // This corner is where the apply's anchor would have put a stamp.
    EXPECT_EQ(Pixel(399, 299), kGrey);
}

TEST_F(SigningActionTest, EditKindsReachTheirStampOperation)
{
    auto* stamp = new RecordingStamp(canvas.get());
    manager.AddTool(stamp);
    // Each case pairs an action with the one call it should cause. The action is held by pointer
    // so that the different constructors fit in one list.
    struct Case {
        std::unique_ptr<CSigningEditAction> action;
        const char* call; // "" : nothing
    };
    auto property = std::make_shared<SigningProperty>();
    property->anchor = 703;
    std::vector<Case> cases;
    // This constructor takes the target first and the property second. The others take the edit
    // kind, the value and the target last.
    cases.push_back({ std::make_unique<CSigningEditAction>(nullptr, property), "SetProperty 703" });
    cases.push_back({ std::make_unique<CSigningEditAction>(nullptr, nullptr), "" });
    cases.push_back({ std::make_unique<CSigningEditAction>(1, std::u16string(u"돋움"), nullptr), "SetFontName 돋움" });
    cases.push_back({ std::make_unique<CSigningEditAction>(2, 20.0f, nullptr), "SetFontSize 20" });
    // The fraction is cut off, not rounded: 20.9 gives 20.
    cases.push_back({ std::make_unique<CSigningEditAction>(2, 20.9f, nullptr), "SetFontSize 20" });
    cases.push_back({ std::make_unique<CSigningEditAction>(3, true, nullptr), "SetBold 1" });
    cases.push_back({ std::make_unique<CSigningEditAction>(4, true, nullptr), "SetUnderline 1" });
    cases.push_back({ std::make_unique<CSigningEditAction>(5, false, nullptr), "SetItalic 0" });
    cases.push_back({ std::make_unique<CSigningEditAction>(6, true, nullptr), "SetStrikeOut 1" });
    // A COLORREF keeps red in its low byte, so 0x0000FF is pure red and prints as 255.
    cases.push_back({ std::make_unique<CSigningEditAction>(7, COLORREF(0x0000FF), nullptr), "SetTextColor 255" });
    // An explicit target is accepted here because it is the very stamp the canvas holds.
    cases.push_back({ std::make_unique<CSigningEditAction>(8, 701, stamp), "SetAnchor 701" });
    // Kinds 1 to 8 map to operations; 9 and -1 fall outside on either side and must be ignored.
    cases.push_back({ std::make_unique<CSigningEditAction>(9, 701, nullptr), "" });
    cases.push_back({ std::make_unique<CSigningEditAction>(-1, true, nullptr), "" });
    for (Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The same stamp serves all cases, so the previous case's call has to go before the next
        // one runs.
        stamp->calls.clear();
        canvas->RunAction(*c.action, &no, &yes);
        EXPECT_EQ(stamp->calls, *c.call ? std::vector<std::string> { c.call } : std::vector<std::string> {});
    }
}

TEST_F(SigningActionTest, AnEditLeavesAnythingButTheCanvasStampAlone)
{
    auto* stamp = new RecordingStamp(canvas.get());
    manager.AddTool(stamp);
    // Without a target the canvas's stamp is changed...
    RecordingStamp loose(canvas.get());
    CSigningEditAction bold(3, true, nullptr);
    canvas->RunAction(bold, &no, &yes);
    EXPECT_EQ(stamp->calls, (std::vector<std::string> { "SetBold 1" }));
    // ...a stamp the canvas does not hold is not touched...
    CSigningEditAction notHeld(3, true, &loose);
    canvas->RunAction(notHeld, &no, &yes);
    EXPECT_TRUE(loose.calls.empty());
    // (nor does the stamp on the canvas get it in its place)
    EXPECT_EQ(stamp->calls.size(), 1u);
    // ...and without a stamp on the canvas nothing happens.
    manager.RemoveAll();
    CSigningEditAction anchor(8, 700, nullptr);
    canvas->RunAction(anchor, &no, &yes);
    EXPECT_EQ(canvas->GetToolCount(), 0);
}

// Anchors number a 3 by 3 grid row by row from 700: 704 is 700 + 1 * 3 + 1, the middle row and
// middle column. Outside 700 to 708 the place is left empty but the separator stays. Kind 7 shows
// that an unknown kind is worded as an image.
TEST_F(SigningActionTest, TheStepDescribesKindAndAnchor)
{
    struct Case {
        int kind;
        int anchor;
        const char16_t* text;
    } cases[] = {
        { 100, 700, u"텍스트 서명, 상단 왼쪽" },
        { 100, 701, u"텍스트 서명, 상단 가운데" },
        { 100, 702, u"텍스트 서명, 상단 오른쪽" },
        { 101, 703, u"이미지 서명, 중앙 왼쪽" },
        { 101, 704, u"이미지 서명, 중앙 가운데" },
        { 101, 705, u"이미지 서명, 중앙 오른쪽" },
        { 100, 706, u"텍스트 서명, 하단 왼쪽" },
        { 100, 707, u"텍스트 서명, 하단 가운데" },
        { 100, 708, u"텍스트 서명, 하단 오른쪽" },
        { 100, 699, u"텍스트 서명, " },
        { 100, 709, u"텍스트 서명, " },
        { 7, 708, u"이미지 서명, 하단 오른쪽" },
    };
    for (const Case& c : cases) {
        SigningQuickEditProperty property;
        property.SetKind(c.kind);
        property.SetAnchor(c.anchor);
        EXPECT_EQ(property.ToText(), c.text) << c.kind << " " << c.anchor;
    }
    SigningQuickEditProperty defaults;
    EXPECT_EQ(defaults.GetAnchor(), 708);
    EXPECT_EQ(defaults.GetKind(), 100);
    // A new property already has its defaults in the slots, so it can be recorded without any
    // setter being called.
    EXPECT_EQ(defaults.Slot(1).intValue, 708);
    EXPECT_EQ(defaults.Slot(2).intValue, 100);

    // The stored form: the anchor, then the kind.
    std::unique_ptr<CEffectItem> made = EffectItemFactory::GetInstance().Create(600);
    auto* property = dynamic_cast<SigningQuickEditProperty*>(made.get());
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetName(), u"서명");
    // Writing a slot does not by itself set the anchor or kind; Restore() carries the slot values
    // over, as it must after a step is loaded.
    property->Slot(1).intValue = 704;
    property->Slot(2).intValue = 101;
    EXPECT_EQ(property->Restore(), 1);
    EXPECT_EQ(property->GetAnchor(), 704);
    EXPECT_EQ(property->GetKind(), 101);
    Json::Value values(Json::arrayValue);
    EXPECT_EQ(property->WriteValue(values), 1);
    // FastWriter puts no spaces in and ends with a newline, hence the exact string.
    EXPECT_EQ(Json::FastWriter().write(values), "[{\"int\":704},{\"int\":101}]\n");
    EXPECT_EQ(EffectItemFactory::GetInstance().ItemToText(*property), u"<서명> 이미지 서명, 중앙 가운데");
}

TEST_F(SigningActionTest, AQuickEditReplaysTheStoredPictureAtItsAnchor)
{
    // The step has no room for a path, so the replay can find its picture only through the store.
    SigningStore::SaveImagePath(Picture("mine.png", 100, 50));
    // A plain item, not a SigningQuickEditProperty: the factory has to work from the id and the
    // slots alone.
    CEffectItem step;
    step.SetId(600);
    step.SetName(u"서명");
    step.Slot(1).intValue = 704;
    step.Slot(2).intValue = 101;
    EXPECT_EQ(EffectItemFactory::GetInstance().ApplyById(step, canvas.get(), 600, &yes), 1);
    // Centred on the 400 × 300 photo: (150, 125) - (250, 175); no stamp left behind.
    EXPECT_EQ(canvas->GetToolCount(), 0);
    // (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125. The right and bottom edges are exclusive, so
    // column 249 is the last blue one and 250 is grey again.
    EXPECT_EQ(Pixel(150, 125), kBlue);
    EXPECT_EQ(Pixel(249, 174), kBlue);
    EXPECT_EQ(Pixel(149, 125), kGrey);
    EXPECT_EQ(Pixel(250, 174), kGrey);
    EXPECT_EQ(Pixel(200, 175), kGrey);
    ASSERT_EQ(Steps().GetCount(), 1);
    EXPECT_EQ(Steps().GetCurrent()->GetText(), u"이미지 서명, 중앙 가운데");

    // A replayed text signature stamps the stored text where it was recorded.
    step.Slot(1).intValue = 700;
    step.Slot(2).intValue = 100;
    EXPECT_EQ(EffectItemFactory::GetInstance().ApplyById(step, canvas.get(), 600, &yes), 1);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    EXPECT_GT(DarkPixels({ 0, 0, 200, 40 }), 20);
    EXPECT_EQ(Steps().GetCount(), 2);

    // Without the signature's registration the catalogue cannot replay the step.
    RegisterSigningEffects(false);
    // The result is 0 and the history keeps its two steps, so a failed replay leaves no trace.
    EXPECT_EQ(EffectItemFactory::GetInstance().ApplyById(step, canvas.get(), 600, &yes), 0);
    EXPECT_EQ(EffectItemFactory::GetInstance().Create(600), nullptr);
    EXPECT_EQ(Steps().GetCount(), 2);
}

TEST_F(SigningActionTest, AReplayOfAnUnknownKindStampsNothingButStillRecords)
{
    auto property = std::make_shared<SigningQuickEditProperty>();
    // Only the slot changes and the test does not call Restore(), so the effect must take the kind
    // from there. If it used the default kind 100 instead, text would be stamped and the dark
    // count below would not be 0.
    property->Slot(2).intValue = 55;
    CSigningQuickEditEffect replay(canvas.get(), property);
    HistoryPtr record = replay.Execute(canvas.get(), &yes, &yes);
    EXPECT_NE(record, nullptr);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    EXPECT_EQ(DarkPixels({ 0, 0, 400, 300 }), 0);
    // Without a property there is nothing to replay.
    CSigningQuickEditEffect empty(canvas.get(), nullptr);
    EXPECT_EQ(empty.Execute(canvas.get(), &yes, &yes), nullptr);
    // Without a photo there is no surface: nothing recorded and no stamp left.
    CWorkspace blank;
    auto text = std::make_shared<SigningQuickEditProperty>();
    CSigningQuickEditEffect onBlank(&blank, text);
    // The kind is valid here, so a tool could be made before the missing surface is noticed; the
    // count below checks that none remains.
    EXPECT_EQ(onBlank.Execute(&blank, &yes, &yes), nullptr);
    EXPECT_EQ(blank.GetToolCount(), 0);
}

} // namespace
} // namespace editor::tools::test
