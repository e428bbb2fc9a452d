/*
 * Declares the setting objects and the effects that read them. Settings made of one signed number
 * are thin CRangeProperty subclasses, while colour temperature and red-eye removal keep their own
 * members and mirror them in slots. An effect takes a workspace and a shared property, hands both
 * to CPropertyEffect and does its work in ApplyEffect. The free functions hold the arithmetic
 * between a setting and a pixel operation, so they can be called without an effect.
 */
#pragma once

// The colour corrections: colour temperature (102), brightness (103), level (104), contrast
// (105), saturation (106), sharpness (107) and red-eye removal (108), each a property and an
// effect function.

#include "Effect/CatalogueProperty.h"

#include <utility>

namespace editor {

// A stored step is rebuilt by copying an item into a new property and calling Restore, which reads
// the slot. A new member therefore needs a slot too, written in the constructor and in SetValue.
class CColorTemperatureProperty : public CEffectItem {
public:
    static constexpr uint16_t kLowest = 2000;
    static constexpr uint16_t kHighest = 9300;
    CColorTemperatureProperty();
    // Clamped into 2000..9300; never refused.
    void SetValue(uint16_t kelvin);
    uint16_t GetValue() const { return m_kelvin; }
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

private:
    // The lowest value of the upper range in TemperatureShifts, which turns it into (1, -25).
    uint16_t m_kelvin { 5000 };
};

class CBrightnessProperty : public CRangeProperty {
public:
    CBrightnessProperty()
        : CRangeProperty(SlotKind::Int, -100, 100, 0)
    {
    }
};

// Passes -100 as its last argument where the other range properties here pass 0; LevelGamma turns
// -100 into 1.
class CColorLevelProperty : public CRangeProperty {
public:
    CColorLevelProperty()
        : CRangeProperty(SlotKind::Int, -100, 100, -100)
    {
    }
};

class CColorContrastProperty : public CRangeProperty {
public:
    CColorContrastProperty()
        : CRangeProperty(SlotKind::Int, -100, 100, 0)
    {
    }
};

class CColorSaturationProperty : public CRangeProperty {
public:
    CColorSaturationProperty()
        : CRangeProperty(SlotKind::Int, -100, 100, 0)
    {
    }
};

class CSharpenProperty : public CRangeProperty {
public:
    CSharpenProperty()
        : CRangeProperty(SlotKind::Int, -100, 100, 0)
    {
    }
    std::u16string ToText() const override;
};

// Slots 1, 2 and 3 hold colour, threshold and lightness; the constructor, SetValue and Restore
// must agree on that order.
class CRemoveRedeyeProperty : public CEffectItem {
public:
    CRemoveRedeyeProperty();
    void SetValue(COLORREF colour, uint32_t threshold, int32_t lightness);
    COLORREF GetColour() const { return m_colour; }
    uint32_t GetThreshold() const { return m_threshold; }
    int32_t GetLightness() const { return m_lightness; }
    int Restore() override;

private:
    COLORREF m_colour { 0 };
    // Lasts until CRemoveRedeyeEffect runs, which writes 150 in its place.
    uint32_t m_threshold { 125 };
    int32_t m_lightness { 100 };
};

// The arguments the effects hand to the pixel operations.
int32_t BrightnessAmount(int32_t value);
// For levels from -100 to 100 the result runs from 1 to 700, so it stays above zero.
int32_t LevelGamma(int32_t level);
// ChangeColorTemperature receives the two numbers in the order of the pair.
std::pair<int32_t, int32_t> TemperatureShifts(uint16_t kelvin);

// The factory's catalogue lists no effect maker for id 102; a stored colour temperature is
// replayed as a HueStep of group 101 instead.
class CColorTemperatureEffect : public CPropertyEffect {
public:
    CColorTemperatureEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Temperature Effect")
    {
    }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

class CBrightnessEffect : public CPropertyEffect {
public:
    CBrightnessEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Brightness Effect")
    {
    }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

class CColorLevelEffect : public CPropertyEffect {
public:
    CColorLevelEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Level Effect")
    {
    }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

class CColorContrastEffect : public CPropertyEffect {
public:
    CColorContrastEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Contrast Effect")
    {
    }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

class CColorSaturationEffect : public CPropertyEffect {
public:
    CColorSaturationEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Saturation Effect")
    {
    }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

// Listed with its own effect maker in the factory's catalogue, so a stored sharpness step can be
// replayed alone, outside the colour group.
class CSharpenEffect : public CPropertyEffect {
public:
    CSharpenEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Sharpen Effect")
    {
    }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

// fromLayer: record the working layer as it is (what the region previews left in it);
// otherwise apply to the rectangle of the canvas's current tool.
class CRemoveRedeyeEffect : public CPropertyEffect {
public:
    // The catalogue's Run template calls a constructor with two arguments; the extra fromLayer
    // keeps this class from being listed that way.
    CRemoveRedeyeEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property, bool fromLayer);
    std::u16string GetText() const override { return {}; }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

} // namespace editor
