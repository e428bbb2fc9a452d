/*
 * Pairs a filter's stored values with the effect that applies them to a pixel buffer. A property
 * class holds the values and moves them from and to saved slots through Restore and WriteValue.
 * The effect class takes that property as a shared pointer, hands it with its own name to
 * CPropertyEffect and does its work in ApplyEffect. Filters with one value pass just a slot kind,
 * bounds and a starting value to CRangeProperty, while noise and zoom blur keep several values of
 * their own.
 */
#pragma once

// The artistic filters: pencil sketch (201), mosaic (202), film grain (203), warm (204), soft
// focus (205), emphasis (206), zoom blur (207), poster (208), lomo (209), black and white (210),
// sepia (211) and invert (212).

#include "Effect/CatalogueProperty.h"

#include <array>

namespace editor {

class CPencilSketchProperty : public CRangeProperty {
public:
    CPencilSketchProperty()
        : CRangeProperty(SlotKind::Uint, 0, 100, 90)
    {
    }
};

class CMosaicProperty : public CRangeProperty {
public:
    // The lower bound is 1 because the value is a tile size in pixels, and a tile of 0 pixels
    // could not cover anything.
    CMosaicProperty()
        : CRangeProperty(SlotKind::Uint, 1, 20, 10)
    {
    }
};

class CNoiseProperty : public CEffectItem {
public:
    CNoiseProperty();
    // A channel other than 0..3 keeps the previous one; an amount above 100 is refused.
    void SetValue(uint32_t amount, uint32_t channel);
    uint32_t GetAmount() const { return m_amount; }
    uint32_t GetChannel() const { return m_channel; }
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

private:
    uint32_t m_amount { 300 };
    uint32_t m_channel { 0 };
};

class CWarmProperty : public CRangeProperty {
public:
    CWarmProperty()
        : CRangeProperty(SlotKind::Uint, 0, 100, 0)
    {
    }
};

class CSoftFocusProperty : public CRangeProperty {
public:
    CSoftFocusProperty()
        : CRangeProperty(SlotKind::Uint, 1, 100, 35)
    {
    }
};

class CEmphasisProperty : public CRangeProperty {
public:
    CEmphasisProperty()
        : CRangeProperty(SlotKind::Uint, 0, 100, 35)
    {
    }
};

class CZoomBlurProperty : public CEffectItem {
public:
    CZoomBlurProperty();
    // Changes the size alone. Strength and centre have getters but no setter, so outside code can
    // read them but not change them.
    void SetValue(uint32_t size);
    uint32_t GetSize() const { return m_size; }
    uint32_t GetStrength() const { return m_strength; }
    POINT GetCentre() const { return m_centre; }
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

private:
    uint32_t m_size { 30 };
    uint32_t m_strength { 1 };
    POINT m_centre {}; // stored only; the effect blurs towards the image centre
};

class CPosterProperty : public CRangeProperty {
public:
    CPosterProperty()
        : CRangeProperty(SlotKind::Uint, 0, 200, 15)
    {
    }
};

class CLomoProperty : public CRangeProperty {
public:
    CLomoProperty()
        : CRangeProperty(SlotKind::Uint, 1, 100, 22)
    {
    }
};

class CGreyScaleProperty : public CRangeProperty {
public:
    // The one signed slot among the ranges here: the tone runs below zero, and a Uint slot could
    // not hold -100.
    CGreyScaleProperty()
        : CRangeProperty(SlotKind::Int, -100, 100, 1)
    {
    }
};

// Sepia and invert hold no values.
class CSepiaProperty : public CEffectItem {
public:
    // Reads no slot and reports success, so a saved step restores whatever its slots contain.
    int Restore() override { return 1; }
    // Appends nothing and still returns 1, which matches a Restore that reads nothing.
    int WriteValue(Json::Value&) const override { return 1; }
};

class CInvertProperty : public CEffectItem {
public:
    int Restore() override { return 1; }
    int WriteValue(Json::Value&) const override { return 1; }
};

// The grey factors of a black-and-white tone (red, green, blue).
std::array<int32_t, 3> GreyFactors(int32_t tone);
// The warm filter's red record: red, green and blue weights and the offset.
std::array<int32_t, 4> WarmRedRecord(int32_t warmth);

// Declares an effect class whose constructor only forwards its arguments and the name; each class
// still needs its own ApplyEffect definition. An effect that overrides anything more, as mosaic,
// sepia and invert do, has to be written out by hand. The macro is undefined after its last use so
// that it does not leak into files including this header.
#define EDITOR_FILTER_EFFECT(Class, Name)                                                                         \
    class Class : public CPropertyEffect {                                                                       \
    public:                                                                                                      \
        Class(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)                                     \
            : CPropertyEffect(workspace, std::move(property), Name)                                             \
        {                                                                                                        \
        }                                                                                                        \
        int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;          \
    };

EDITOR_FILTER_EFFECT(CPencilSketchEffect, u"Pencil Sketch Effect")
EDITOR_FILTER_EFFECT(CNoiseEffect, u"Noise Effect")
EDITOR_FILTER_EFFECT(CWarmEffect, u"Warm Effect")
EDITOR_FILTER_EFFECT(CSoftFocusEffect, u"SoftFocus Effect")
EDITOR_FILTER_EFFECT(CEmphasisEffect, u"Emphasis Effect")
EDITOR_FILTER_EFFECT(CZoomBlurEffect, u"ZoomBlur Effect")
EDITOR_FILTER_EFFECT(CPosterEffect, u"Poster Effect")
EDITOR_FILTER_EFFECT(CLomoEffect, u"Lomo Effect")
EDITOR_FILTER_EFFECT(CGreyScaleEffect, u"GrayScale Effect")

#undef EDITOR_FILTER_EFFECT

// Tiles of a size in pixels.
class CMosaicEffect : public CPropertyEffect {
public:
    CMosaicEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Mosaic Effect")
    {
    }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
    // Tile size counts pixels of the buffer it is given, so a shrunk copy would show the wrong
    // picture: tiles of 10 on a half-size copy cover as much of the photo as tiles of 20 on the
    // whole one.
    bool PreviewsShrunk() const override { return false; }
};

class CSepiaEffect : public CPropertyEffect {
public:
    CSepiaEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Sepia Effect")
    {
    }
    // Empty because the property holds no value that could be shown.
    std::u16string GetText() const override { return {}; }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

class CInvertEffect : public CPropertyEffect {
public:
    CInvertEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Invert Effect")
    {
    }
    std::u16string GetText() const override { return {}; }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override;
};

} // namespace editor
