/*
 * Maps numeric effect ids to property objects, names and effect functions, and uses that map to
 * write stored steps as JSON, describe them and replay them on a workspace. Makers are looked up
 * in the fixed catalogue first, then among those registered at run time, then in the camera preset
 * table. Stored items are read through Restored, which builds a new property of the id's class and
 * fills it from the item. Groups 20 and 101 have no catalogue property; their children are
 * gathered into one list of steps. The single instance holds the registrations, so these must be
 * made before an id that depends on them is used.
 */
#include "Effect/EffectItemFactory.h"

#include "Action/EditActions.h"
#include "Effect/Composition/FrameEffect.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/Filter/FilterEffects.h"
#include "Effect/Filter/VeloraCameraEffect.h"
#include "camfilter/CameraFilter.h"
#include "workspace/CWorkspace.h"

#include <json/json.h>

#include <algorithm>
#include <array>

namespace editor {

namespace {

using PropertyMaker = std::unique_ptr<CEffectItem> (*)();
using EffectMaker = std::shared_ptr<CStateEffectFunction> (*)(CWorkspace*, std::shared_ptr<CEffectItem>);

// Gives a property class a plain function whose address fits the maker column of the constexpr
// table.
template <typename P> std::unique_ptr<CEffectItem> Make()
{
    return std::make_unique<P>();
}

// The class needs a constructor that accepts just the workspace and the property. The property is
// shared with the caller, not copied.
template <typename E> std::shared_ptr<CStateEffectFunction> Run(CWorkspace* workspace, std::shared_ptr<CEffectItem> p)
{
    return std::make_shared<E>(workspace, std::move(p));
}

struct EffectEntry {
    int id;
    const char16_t* name;
    PropertyMaker property; // null: the id has no property of its own
    EffectMaker effect; // null: the id is not replayed alone
};

// The catalogue. Camera presets (213 to 228) come from the camera filter library's table.
constexpr EffectEntry kEffects[] = {
    { 1, u"크기 조정", &Make<CResizeProperty>, nullptr },
    { 10, u"자르기", &Make<CCutProperty>, &Run<CCutEffect> },
    { 20, u"회전", nullptr, nullptr },
    { 21, u"회전", &Make<CRotationProperty>, nullptr },
    { 22, u"미세회전", &Make<CTinyRotationProperty>, nullptr },
    { 101, u"색상 및 노출", nullptr, nullptr },
    { 102, u"색온도", &Make<CColorTemperatureProperty>, nullptr },
    { 103, u"밝기", &Make<CBrightnessProperty>, nullptr },
    { 104, u"레벨", &Make<CColorLevelProperty>, nullptr },
    { 105, u"대비", &Make<CColorContrastProperty>, nullptr },
    { 106, u"채도", &Make<CColorSaturationProperty>, nullptr },
    { 107, u"선명도", &Make<CSharpenProperty>, &Run<CSharpenEffect> },
    { 108, u"적목 제거", &Make<CRemoveRedeyeProperty>, nullptr },
    { 201, u"스케치", &Make<CPencilSketchProperty>, &Run<CPencilSketchEffect> },
    { 202, u"모자이크", &Make<CMosaicProperty>, &Run<CMosaicEffect> },
    { 203, u"필름입자", &Make<CNoiseProperty>, &Run<CNoiseEffect> },
    { 204, u"따뜻하게", &Make<CWarmProperty>, &Run<CWarmEffect> },
    { 205, u"흐리게", &Make<CSoftFocusProperty>, &Run<CSoftFocusEffect> },
    { 206, u"강조", &Make<CEmphasisProperty>, &Run<CEmphasisEffect> },
    { 207, u"줌블러", &Make<CZoomBlurProperty>, &Run<CZoomBlurEffect> },
    { 208, u"포스터", &Make<CPosterProperty>, &Run<CPosterEffect> },
    { 209, u"로모", &Make<CLomoProperty>, &Run<CLomoEffect> },
    { 210, u"흑백", &Make<CGreyScaleProperty>, &Run<CGreyScaleEffect> },
    { 211, u"세피아", &Make<CSepiaProperty>, &Run<CSepiaEffect> },
    { 212, u"반전", &Make<CInvertProperty>, &Run<CInvertEffect> },
    { 301, u"스티커", nullptr, nullptr },
    { 400, u"액자", &Make<CFrameProperty>, &Run<CFrameEffect> },
    { 500, u"도형", nullptr, nullptr },
    { 600, u"서명", nullptr, nullptr },
};

constexpr int kResize = 1;
constexpr int kRotation = 21;
constexpr int kTinyRotation = 22;
constexpr int kShape = 500;

// A hit can still have null makers, so callers test the column they need as well as the pointer.
const EffectEntry* Find(int id)
{
    for (const EffectEntry& e : kEffects)
        if (e.id == id)
            return &e;
    return nullptr;
}

const camfilter::CameraPreset* FindPreset(int id)
{
    for (const camfilter::CameraPreset& p : camfilter::kCameraPresets)
        if (p.effectId == id)
            return &p;
    return nullptr;
}

} // namespace

EffectItemFactory& EffectItemFactory::GetInstance()
{
    static EffectItemFactory factory;
    return factory;
}

std::u16string EffectItemFactory::GetEffectName(int id) const
{
    if (const EffectEntry* e = Find(id))
        return e->name;
    if (const camfilter::CameraPreset* p = FindPreset(id))
        return p->displayName;
    return {};
}

void EffectItemFactory::RegisterMakers(int id, PropertyMakerFn property, EffectMakerFn effect)
{
    // A second call for the same id replaces both makers, so passing one null drops that half
    // while the other stays in use.
    if (property || effect)
        m_registered[id] = { property, effect };
    else
        m_registered.erase(id);
}

EffectItemFactory::ResizePreset EffectItemFactory::GetResizePreset(int preset, SIZE image) const
{
    return m_resizePresets ? m_resizePresets(preset, image) : ResizePreset {};
}

std::unique_ptr<CEffectItem> EffectItemFactory::Create(int id) const
{
    std::unique_ptr<CEffectItem> property;
    const auto registered = m_registered.find(id);
    // An entry without a property maker falls through to the registrations. Id 600, for example,
    // has a name in the catalogue but can get its property only from a registration.
    if (const EffectEntry* e = Find(id); e && e->property)
        property = e->property();
    else if (registered != m_registered.end() && registered->second.first)
        property = registered->second.first();
    else if (const camfilter::CameraPreset* p = FindPreset(id))
        property = std::make_unique<CVeloraCameraProperty>(p->index, p->p1, p->p2, p->p3);
    if (property) {
        // Done here for all three sources, since the makers know nothing of the id. The name comes
        // from the catalogue or the preset table, so an id known only through registration gets an
        // empty one.
        property->SetId(id);
        property->SetName(GetEffectName(id));
    }
    return property;
}

std::shared_ptr<CStateEffectFunction> EffectItemFactory::CreateEffect(
    int id, CWorkspace* workspace, std::shared_ptr<CEffectItem> property) const
{
    // Follows the same order of sources as Create, so the effect finds the property class it casts
    // to. Id 102 has an entry but no effect maker and ends in null unless one is registered.
    if (const EffectEntry* e = Find(id); e && e->effect)
        return e->effect(workspace, std::move(property));
    if (const auto registered = m_registered.find(id); registered != m_registered.end() && registered->second.second)
        return registered->second.second(workspace, std::move(property));
    if (FindPreset(id))
        return std::make_shared<CVeloraCameraEffect>(workspace, std::move(property));
    return nullptr;
}

std::unique_ptr<CEffectItem> EffectItemFactory::Restored(const CEffectItem& item, int id) const
{
    std::unique_ptr<CEffectItem> property = Create(id);
    if (property) {
        // The copy must come before Restore, which reads the slots into the members; the other way
        // round, the members would keep their defaults. The stored item itself is not changed.
        item.CopyTo(*property);
        property->Restore();
    }
    return property;
}

int EffectItemFactory::WriteItem(const CEffectItem& item, Json::Value& value, Json::Value& itemObject) const
{
    // A group leaves `value` untouched and puts its children under "child" in itemObject; a single
    // item does the reverse. When no property can be made, neither is touched and the result is 0.
    if (IsGroup(item.GetId())) {
        Json::Value children(Json::arrayValue);
        const int result = WriteChildren(item, children);
        itemObject["child"] = children;
        return result;
    }
    std::unique_ptr<CEffectItem> property = Restored(item);
    if (!property)
        return 0;
    // An array that is already there is kept and appended to; anything else is replaced by an
    // empty array.
    if (!value.isArray())
        value = Json::Value(Json::arrayValue);
    property->WriteValue(value);
    return 1;
}

int EffectItemFactory::WriteChildren(const CEffectItem& item, Json::Value& array) const
{
    for (const CEffectItem& child : item.GetChildren()) {
        Json::Value value;
        Json::Value object(Json::objectValue);
        // The result is not checked: a child without a property is still listed with its id, and
        // its "value" stays null. A child that is itself a group is written recursively through
        // WriteChildren.
        WriteItem(child, value, object);
        object["id"] = Json::UInt(child.GetId());
        object["value"] = value;
        array.append(object);
    }
    return 1;
}

std::u16string EffectItemFactory::ItemToText(const CEffectItem& item) const
{
    std::u16string text = u"<" + item.GetName() + u"> ";
    // Group ids have no property in the catalogue, so they normally reach the second branch, which
    // joins the children's names and texts with commas. It goes one level deep: a child gets its
    // own text, not that of its children.
    if (std::unique_ptr<CEffectItem> property = Restored(item)) {
        text += property->ToText();
    } else if (IsGroup(item.GetId())) {
        bool first = true;
        for (const CEffectItem& child : item.GetChildren()) {
            if (!first)
                text += u", ";
            first = false;
            text += child.GetName() + u" ";
            if (std::unique_ptr<CEffectItem> property = Restored(child))
                text += property->ToText();
        }
    }
    return text;
}

// Returns 0 when the workspace is null, when no property can be made or when a group yields no
// steps. `id` takes precedence over the item's own id when choosing what to replay. Shapes (500)
// return 1 without doing anything.
int EffectItemFactory::ApplyById(const CEffectItem& item, CWorkspace* workspace, int id, const bool* refresh) const
{
    if (!workspace)
        return 0;
    if (id == kRotationGroup)
        return ApplyRotationGroup(item, workspace, refresh);
    if (id == kColourGroup)
        return ApplyColourGroup(item, workspace, refresh);
    if (id == kShape)
        return 1;
    // The id decides the property's class: the effect made below relies on it.
    std::shared_ptr<CEffectItem> property = Restored(item, id);
    if (!property)
        return 0;
    const bool record = true;
    if (id == kResize) {
        // The cast holds because Create takes id 1 from the catalogue before any registration, and
        // the entry there makes a CResizeProperty.
        const auto& resize = static_cast<const CResizeProperty&>(*property);
        CResizeAction action;
        if (resize.GetMode() == CResizeProperty::kByPercent)
            action.SetPercent(resize.GetPercent());
        else if (resize.GetMode() == CResizeProperty::kToFileSize)
            action.SetFileSize(resize.GetFileSize());
        else
            action.SetSize(resize.GetSize(), resize.GetPreset());
        workspace->RunAction(action, &record, refresh);
        return 1;
    }
    // The effect shares the property, so it stays alive after this function returns. An id without
    // an effect, such as 102 on its own, pushes nothing and still returns 1.
    if (std::shared_ptr<CStateEffectFunction> effect = CreateEffect(id, workspace, property))
        workspace->PushHistory(effect, &record, refresh);
    return 1;
}

int EffectItemFactory::ApplyRotationGroup(const CEffectItem& item, CWorkspace* workspace, const bool* refresh) const
{
    // Steps keep the order of the children, since turning and tilting in another order can give
    // another picture. Children with other ids, or without a property, are skipped.
    std::vector<RotationStep> steps;
    for (const CEffectItem& child : item.GetChildren()) {
        std::unique_ptr<CEffectItem> property = Restored(child);
        if (child.GetId() == kTinyRotation && property) {
            const auto& tiny = static_cast<const CTinyRotationProperty&>(*property);
            steps.push_back({ tiny.GetAngle(), tiny.GetBackground(), tiny.GetKeepSize(), RotationStep::kTiny });
        } else if (child.GetId() == kRotation && property) {
            const uint16_t kind = static_cast<const CRotationProperty&>(*property).GetKind();
            // Translates the stored kind into the step's kind: 1 and 2 change places, 0, 3 and 4
            // stay, and anything above 4 becomes 0.
            static constexpr int kStepKind[] = { 0, 2, 1, 3, 4 };
            steps.push_back({ 0.0, 0xFFFFFF, false, kind <= 4 ? kStepKind[kind] : 0 });
        }
    }
    if (steps.empty())
        return 0;
    // The rotation runs with the record flag set and the apply action after it with the flag
    // cleared. The caller's refresh pointer goes to both.
    const bool record = true, noRecord = false;
    CRotateAction rotate;
    rotate.SetSteps(steps);
    workspace->RunAction(rotate, &record, refresh);
    CEffectApplyAction apply;
    workspace->RunAction(apply, &noRecord, refresh);
    return 1;
}

int EffectItemFactory::ApplyColourGroup(const CEffectItem& item, CWorkspace* workspace, const bool* refresh) const
{
    struct Kind {
        int id;
        int kind;
    };
    // Sharpness (107) and red-eye removal (108) have no row here, so a child with either id adds
    // no step.
    static constexpr Kind kKinds[] = { { 102, HueStep::kTemperature }, { 103, HueStep::kBrightness },
        { 104, HueStep::kLevel }, { 105, HueStep::kContrast }, { 106, HueStep::kSaturation } };
    std::vector<HueStep> steps;
    for (const CEffectItem& child : item.GetChildren()) {
        std::unique_ptr<CEffectItem> property = Restored(child);
        if (!property)
            continue;
        for (const Kind& k : kKinds) {
            if (k.id != child.GetId())
                continue;
            int32_t value = 0;
            // Colour temperature needs its own cast because its class does not derive from
            // CRangeProperty, as those of ids 103 to 106 do.
            if (auto* t = dynamic_cast<CColorTemperatureProperty*>(property.get()))
                value = t->GetValue();
            else if (auto* r = dynamic_cast<CRangeProperty*>(property.get()))
                value = int32_t(r->GetValue());
            // The setting goes in unscaled: a brightness of 40 becomes { 40, kBrightness },
            // without the factor of BrightnessAmount.
            steps.push_back({ value, k.kind });
        }
    }
    if (steps.empty())
        return 0;
    const bool record = true, noRecord = false;
    CImageHueAction hue;
    hue.SetSteps(steps);
    // Runs after the loop, so however many corrections the group holds, they go to the workspace
    // as one action with the record flag set.
    workspace->RunAction(hue, &record, refresh);
    CEffectApplyAction apply;
    workspace->RunAction(apply, &noRecord, refresh);
    return 1;
}

} // namespace editor
