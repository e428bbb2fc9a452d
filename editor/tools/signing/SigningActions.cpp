/*
 * Creates signature stamps, edits them and turns them into a recorded step that can be replayed.
 * The add action builds its stamp on construction and hands it to the workspace when run, while
 * the edit action looks its target up at run time and calls the setter for its kind. The apply
 * action writes anchor and kind into a property, pushes an effect built on it and then clears the
 * tools. The replay goes the other way: it reads both numbers from the property's slots, puts a
 * temporary stamp on the canvas, runs the stamping algorithm and removes the stamp.
 */
#include "tools/signing/SigningActions.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/CatalogueProperty.h"
#include "Effect/EffectItemFactory.h"
#include "tools/signing/CSigningTextTool.h"
#include "tools/signing/CSigningTool.h"
#include "workspace/CWorkspace.h"

#include <json/json.h>

namespace editor::tools {

namespace {

constexpr char16_t kEffectName[] = u"Signing Effect";

// Indexed by anchor minus kFirstAnchor, so the order must follow the anchor numbers: 708 picks
// index 8, the last name.
constexpr const char16_t* kAnchorNames[] = { u"상단 왼쪽", u"상단 가운데", u"상단 오른쪽", u"중앙 왼쪽",
    u"중앙 가운데", u"중앙 오른쪽", u"하단 왼쪽", u"하단 가운데", u"하단 오른쪽" };

std::unique_ptr<CSigningTool> MakeStamp(CWorkspace* workspace, int kind, std::shared_ptr<SigningProperty> property)
{
    if (kind == kTextSignature)
        return std::make_unique<CSigningTextTool>(workspace, std::move(property));
    if (kind == kImageSignature)
        return std::make_unique<CSigningImageTool>(workspace, std::move(property));
    return nullptr;
}

std::unique_ptr<CEffectItem> MakeProperty()
{
    return std::make_unique<SigningQuickEditProperty>();
}

std::shared_ptr<CStateEffectFunction> MakeReplay(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
{
    return std::make_shared<CSigningQuickEditEffect>(workspace, std::move(property));
}

} // namespace

SigningQuickEditProperty::SigningQuickEditProperty()
{
    // The setters repeat the member defaults because they also fill the slots, which would
    // otherwise not hold 708 and 100.
    SetAnchor(kLastAnchor);
    SetKind(kTextSignature);
}

void SigningQuickEditProperty::SetAnchor(int anchor)
{
    // Member and slot must change together: ToText and WriteValue read the member, the replay
    // reads the slot.
    m_anchor = anchor;
    Slot(1).intValue = anchor;
}

void SigningQuickEditProperty::SetKind(int kind)
{
    m_kind = kind;
    Slot(2).intValue = kind;
}

// Copies the slots back into the members, so it has to run after the slots were filled from
// outside and before ToText or WriteValue is used.
int SigningQuickEditProperty::Restore()
{
    m_anchor = Slot(1).intValue;
    m_kind = Slot(2).intValue;
    return 1;
}

int SigningQuickEditProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "int", Json::Value(Json::Int(m_anchor)));
    AppendTyped(array, "int", Json::Value(Json::Int(m_kind)));
    return 1;
}

std::u16string SigningQuickEditProperty::ToText() const
{
    std::u16string text = m_kind == kTextSignature ? u"텍스트 서명" : u"이미지 서명";
    text += u", ";
    // Guards the table lookup; an anchor outside 700 to 708 gives a text without a place name.
    if (m_anchor >= kFirstAnchor && m_anchor <= kLastAnchor)
        text += kAnchorNames[m_anchor - kFirstAnchor];
    return text;
}

// m_tool is read from m_owned, so m_owned must stay declared first. The raw pointer lets GetTool
// still return the stamp once ownership has moved to the workspace.
CSigningAddAction::CSigningAddAction(CWorkspace* workspace, int kind, std::shared_ptr<SigningProperty> property)
    : m_owned(workspace ? MakeStamp(workspace, kind, std::move(property)) : nullptr)
    , m_tool(m_owned.get())
{
}

CSigningAddAction::~CSigningAddAction() = default;

void CSigningAddAction::PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool*, const bool*)
{
    result = nullptr;
    // The move empties m_owned, so a second run adds nothing. Adding a stamp yields no history
    // entry.
    if (workspace && m_owned)
        workspace->AddToolShape(std::move(m_owned));
}

// Leaves m_kind at its default, kProperty, which is what routes the action to SetProperty.
CSigningEditAction::CSigningEditAction(IToolShape* target, std::shared_ptr<SigningProperty> property)
    : m_target(target)
    , m_property(std::move(property))
{
}

CSigningEditAction::CSigningEditAction(int kind, const std::u16string& face, IToolShape* target)
    : m_target(target)
    , m_kind(kind)
    , m_face(face)
{
}

CSigningEditAction::CSigningEditAction(int kind, float size, IToolShape* target)
    : m_target(target)
    , m_kind(kind)
    , m_size(size)
{
}

CSigningEditAction::CSigningEditAction(int kind, bool flag, IToolShape* target)
    : m_target(target)
    , m_kind(kind)
    , m_flag(flag)
{
}

CSigningEditAction::CSigningEditAction(int kind, COLORREF colour, IToolShape* target)
    : m_target(target)
    , m_kind(kind)
    , m_colour(colour)
{
}

// The type of the second argument picks the constructor. A plain int always lands here, so a flag
// must be passed as a real bool and a colour as a COLORREF, or m_flag and m_colour keep their
// defaults.
CSigningEditAction::CSigningEditAction(int kind, int anchor, IToolShape* target)
    : m_target(target)
    , m_kind(kind)
    , m_anchor(anchor)
{
}

CSigningTool* CSigningEditAction::FindTarget(CWorkspace& workspace) const
{
    // The workspace is asked before the cast because the shape may have been destroyed since the
    // action was made, and dynamic_cast on a dead object is undefined.
    if (m_target)
        return workspace.HasToolShape(m_target) ? dynamic_cast<CSigningTool*>(m_target) : nullptr;
    // One stamp at a time: the topmost one.
    const auto& shapes = workspace.GetToolShapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        if (auto* stamp = dynamic_cast<CSigningTool*>(it->get()))
            return stamp;
    return nullptr;
}

void CSigningEditAction::PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool*, const bool*)
{
    // Stays null even when a change is made: edits of a stamp are not returned as history steps.
    result = nullptr;
    CSigningTool* tool = workspace ? FindTarget(*workspace) : nullptr;
    if (!tool)
        return;
    switch (m_kind) {
    case kProperty:
        if (m_property)
            tool->SetProperty(m_property);
        break;
    case kFontName: tool->SetFontName(m_face); break;
    // A negative size counts as none; a fraction is cut off.
    case kFontSize: tool->SetFontSize(m_size > 0.0f ? unsigned(m_size) : 0u); break;
    case kBold: tool->SetBold(m_flag); break;
    case kUnderline: tool->SetUnderline(m_flag); break;
    case kItalic: tool->SetItalic(m_flag); break;
    case kStrikeOut: tool->SetStrikeOut(m_flag); break;
    case kTextColour: tool->SetTextColor(m_colour); break;
    case kAnchor: tool->SetAnchor(m_anchor); break;
    default: break;
    }
}

void CSigningApplyAction::PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    result = nullptr;
    if (!workspace || workspace->GetToolCount() == 0)
        return;
    EffectItemFactory& factory = EffectItemFactory::GetInstance();
    std::unique_ptr<CEffectItem> made = factory.Create(kSigningEffectId);
    std::shared_ptr<SigningQuickEditProperty> property;
    // Ownership moves only if the type matches: made lets go before property takes the pointer, so
    // there is one owner at a time. An object of another type stays with made and is deleted by
    // it.
    if (auto* typed = dynamic_cast<SigningQuickEditProperty*>(made.get())) {
        made.release();
        property.reset(typed);
    } else {
        // Not registered with the catalogue: the step is the same, made here.
        property = std::make_shared<SigningQuickEditProperty>();
        property->SetId(kSigningEffectId);
        property->SetName(factory.GetEffectName(kSigningEffectId));
    }
    // Set after both branches, so a property from the factory also carries this action's numbers
    // instead of its defaults.
    property->SetAnchor(m_anchor);
    property->SetKind(m_kind);
    auto effect = std::make_shared<CSigningEffect>(workspace, property);
    effect->SetName(factory.GetEffectName(kSigningEffectId));
    workspace->PushHistory(effect, record, redraw);
    // Clearing has to come after the push, since the step draws the tools into the photo.
    workspace->ClearToolShapes();
}

CSigningEffect::CSigningEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
    : CStateEffectFunction(workspace, std::move(property), kEffectName)
{
    SetApplyEffectAlgorithm(std::make_unique<CApplyEffectCanvasSurface>(this));
}

std::u16string CSigningEffect::GetName() const
{
    // Without a property the name falls back to the base class's, while GetText gives an empty
    // string.
    const CEffectItem* property = GetProperty();
    return property ? property->GetName() : CStateEffectFunction::GetName();
}

std::u16string CSigningEffect::GetText() const
{
    const CEffectItem* property = GetProperty();
    return property ? property->ToText() : std::u16string();
}

HistoryPtr CSigningQuickEditEffect::Execute(CWorkspace* workspace, const bool* record, const bool* refresh)
{
    const CEffectItem* stored = GetProperty();
    if (!stored || !workspace)
        return nullptr;
    // The new description has an empty image path, so a picture stamp falls through to the path
    // kept by SigningStore.
    auto description = std::make_shared<SigningProperty>();
    // Read through the base class's slots, so no cast to SigningQuickEditProperty is needed.
    description->anchor = stored->Slot(1).intValue;
    description->replay = true;
    std::unique_ptr<CSigningTool> made = MakeStamp(workspace, stored->Slot(2).intValue, description);
    // Kept because made is empty after the move, yet the stamp must be found again for removal. It
    // is null for an unknown kind.
    CSigningTool* stamp = made.get();
    if (made)
        workspace->AddToolShape(std::move(made));
    // A null record pointer counts as false.
    HistoryPtr memento = ApplyViaAlgorithm(workspace, record && *record, refresh);
    // The replay leaves no stamp behind, whether or not the photo could be stamped.
    if (stamp)
        workspace->RemoveToolShape(stamp);
    return memento;
}

void RegisterSigningEffects(bool on)
{
    // Null makers under the same id take the registration back.
    if (on)
        EffectItemFactory::GetInstance().RegisterMakers(kSigningEffectId, &MakeProperty, &MakeReplay);
    else
        EffectItemFactory::GetInstance().RegisterMakers(kSigningEffectId, nullptr, nullptr);
}

} // namespace editor::tools
