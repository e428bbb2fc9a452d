#pragma once

// Effect properties by id: making them, their display names, their quick-edit JSON form, the
// text describing a step, and replaying a stored step on a canvas.

#include "Effect/CEffectItem.h"

#include <map>
#include <memory>
#include <string>

namespace editor {

class CStateEffectFunction;
class CWorkspace;

class EffectItemFactory {
public:
    static constexpr int kRotationGroup = 20;
    static constexpr int kColourGroup = 101;

    static EffectItemFactory& GetInstance();

    // The property of an id with its defaults, id and display name; null for an id without one.
    std::unique_ptr<CEffectItem> Create(int id) const;
    std::u16string GetEffectName(int id) const;
    // The effect function of an id for a canvas, sharing the property; null when the id has none.
    std::shared_ptr<CStateEffectFunction> CreateEffect(
        int id, CWorkspace* workspace, std::shared_ptr<CEffectItem> property) const;

    int WriteItem(const CEffectItem& item, Json::Value& value, Json::Value& itemObject) const;
    int WriteChildren(const CEffectItem& item, Json::Value& array) const;
    std::u16string ItemToText(const CEffectItem& item) const;
    int ApplyById(const CEffectItem& item, CWorkspace* workspace, int id, const bool* refresh) const;

    static bool IsGroup(int id) { return id == kRotationGroup || id == kColourGroup; }

    // A catalogue id whose property and effect live above the editing core (the canvas tools'
    // signature stamp): registered at start-up, used where the catalogue has none. Null makers
    // take the registration back.
    using PropertyMakerFn = std::unique_ptr<CEffectItem> (*)();
    using EffectMakerFn = std::shared_ptr<CStateEffectFunction> (*)(CWorkspace*, std::shared_ptr<CEffectItem>);
    void RegisterMakers(int id, PropertyMakerFn property, EffectMakerFn effect);

    // The resize panel's size presets (603 … 616) live above the editing core too: the program
    // registers the panel's lookup at start-up, and a stored resize to a preset asks it for the
    // label and for the size it gives a picture of `image`'s size. Null takes it back; without
    // one the label is empty and the size 0 × 0.
    struct ResizePreset {
        std::u16string label;
        SIZE size {};
    };
    using ResizePresetFn = ResizePreset (*)(int preset, SIZE image);
    void RegisterResizePresets(ResizePresetFn lookup) { m_resizePresets = lookup; }
    ResizePreset GetResizePreset(int preset, SIZE image) const;

private:
    int ApplyRotationGroup(const CEffectItem& item, CWorkspace* workspace, const bool* refresh) const;
    int ApplyColourGroup(const CEffectItem& item, CWorkspace* workspace, const bool* refresh) const;
    // A property made for the item's id, or for `id`, and filled from the item's slots; null
    // without one.
    std::unique_ptr<CEffectItem> Restored(const CEffectItem& item) const { return Restored(item, item.GetId()); }
    std::unique_ptr<CEffectItem> Restored(const CEffectItem& item, int id) const;

    std::map<int, std::pair<PropertyMakerFn, EffectMakerFn>> m_registered;
    ResizePresetFn m_resizePresets { nullptr };
};

} // namespace editor
