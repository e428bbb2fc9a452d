/*
 * Keeps the settings of the colour corrections and turns them into arguments for the imaging pixel
 * operations. The properties defined here hold their values in members and mirror them in numbered
 * slots; Restore goes the other way, so the slots must be filled before it is called. An effect's
 * ApplyEffect casts its property to the expected class, returns LTERR_INV_PARAMETER when that
 * fails, converts the value, runs one pixel operation on the buffer and passes the result code to
 * LogFailure before returning it.
 */
#include "Effect/Correction/ColorCorrection.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "common/log/CLogEntry.h"
#include "ltkrn.h"

#include <json/json.h>

#include <algorithm>
#include <string>

using namespace common;

namespace editor {

namespace {

constexpr COLORREF kRedEyeColour = 0;
constexpr uint32_t kRedEyeThreshold = 150;
constexpr int32_t kRedEyeLightness = 100;

template <typename P> int ValueOf(const CEffectItem* property, int32_t* out)
{
    // The cast yields null for a null property as well as for one of another class, so both end in
    // LTERR_INV_PARAMETER and *out keeps its old value.
    const auto* p = dynamic_cast<const P*>(property);
    if (!p)
        return LTERR_INV_PARAMETER;
    *out = int32_t(p->GetValue());
    return LT_SUCCESS;
}

} // namespace

CColorTemperatureProperty::CColorTemperatureProperty()
{
    // The default goes into the slot too, so Restore on an untouched property reads 5000 back.
    Slot(1).ushortValue = m_kelvin;
}

void CColorTemperatureProperty::SetValue(uint16_t kelvin)
{
    m_kelvin = std::clamp(kelvin, kLowest, kHighest);
    Slot(1).ushortValue = m_kelvin;
}

int CColorTemperatureProperty::Restore()
{
    // The slot is taken as it stands, without SetValue's clamp, so a stored value outside
    // 2000..9300 reaches TemperatureShifts unchanged.
    m_kelvin = Slot(1).ushortValue;
    return 1;
}

int CColorTemperatureProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "ushort", Json::Value(Json::UInt(m_kelvin)));
    return 1;
}

std::u16string CColorTemperatureProperty::ToText() const
{
    return DecimalText(m_kelvin);
}

std::u16string CSharpenProperty::ToText() const
{
    // A positive value gets a plus sign in front of the base text; zero and negative values get
    // none.
    return (GetValue() > 0 ? u"+" : u"") + CRangeProperty::ToText();
}

CRemoveRedeyeProperty::CRemoveRedeyeProperty()
{
    SetQuickEditable(0);
    Slot(1).colorValue = m_colour;
    Slot(2).uintValue = m_threshold;
    Slot(3).intValue = m_lightness;
}

void CRemoveRedeyeProperty::SetValue(COLORREF colour, uint32_t threshold, int32_t lightness)
{
    // One value out of range refuses the whole call: members and slots keep their old contents.
    // The threshold is unsigned, so it needs no lower test.
    if (threshold > 255 || lightness < 0 || lightness > 255) {
        ZP_LOG() << u"값 설정 범위 초과. 범위 : " << 0 << u" ~ " << 255 << u" 설정된 값 : " << u" uThreshold : "
                 << threshold << u" nLightness : " << lightness;
        return;
    }
    m_colour = colour;
    m_threshold = threshold;
    m_lightness = lightness;
    Slot(1).colorValue = colour;
    Slot(2).uintValue = threshold;
    Slot(3).intValue = lightness;
}

int CRemoveRedeyeProperty::Restore()
{
    m_colour = Slot(1).colorValue;
    m_threshold = Slot(2).uintValue;
    m_lightness = Slot(3).intValue;
    return 1;
}

int32_t BrightnessAmount(int32_t value)
{
    // Multiplies by 8.5 and cuts toward zero: 100 gives 850, 1 gives 8 and -1 gives -8.
    return int32_t(value * 0.85 * 10);
}

int32_t LevelGamma(int32_t level)
{
    // Level -100 gives w = 0 and a result of 1. Above w = 100 each further step adds 6 instead of
    // 1: level 0 gives 101, level 1 gives 106 and level 100 gives 700.
    const int32_t w = level + 100;
    return w <= 100 ? w + 1 : w + (w - 100) * 5;
}

std::pair<int32_t, int32_t> TemperatureShifts(uint16_t kelvin)
{
    // Each range has its own pair of straight lines, cut toward zero: 2000 gives (300, -406), 5000
    // gives (1, -25) and 9300 gives (-1696, 1952).
    const double t = kelvin;
    if (kelvin >= 5000)
        return { int32_t(t * -0.395 + 1976.74), int32_t(t * 0.46 - 2325.58) };
    if (kelvin >= 1000)
        return { int32_t(t * -0.1 + 500.0), int32_t(t * 0.13 - 666.66) };
    // SetValue cannot produce a value this low, but Restore can take one from a slot; it then
    // means no shift.
    return { 0, 0 };
}

int CColorTemperatureEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* property = Property<CColorTemperatureProperty>();
    if (!property)
        return LTERR_INV_PARAMETER;
    const auto [a, b] = TemperatureShifts(property->GetValue());
    const int r = imaging::ChangeColorTemperature(image, a, b, progress);
    LogFailure(r, u"색상온도 효과 적용 실패. 실패 에러 번호 : ");
    return r;
}

int CBrightnessEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    int32_t v = 0;
    if (int r = ValueOf<CBrightnessProperty>(GetProperty(), &v); r != LT_SUCCESS)
        return r;
    const int result = imaging::ChangeBrightness(image, BrightnessAmount(v), progress);
    LogFailure(result);
    return result;
}

int CColorLevelEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    int32_t v = 0;
    if (int r = ValueOf<CColorLevelProperty>(GetProperty(), &v); r != LT_SUCCESS)
        return r;
    const int result = imaging::ApplyGamma(image, LevelGamma(v), progress);
    LogFailure(result);
    return result;
}

int CColorContrastEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    int32_t v = 0;
    if (int r = ValueOf<CColorContrastProperty>(GetProperty(), &v); r != LT_SUCCESS)
        return r;
    const int result = imaging::ChangeContrast(image, v * 10, progress);
    LogFailure(result);
    return result;
}

int CColorSaturationEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    int32_t v = 0;
    if (int r = ValueOf<CColorSaturationProperty>(GetProperty(), &v); r != LT_SUCCESS)
        return r;
    const int result = imaging::ChangeSaturation(image, v * 10, progress);
    LogFailure(result);
    return result;
}

int CSharpenEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    int32_t v = 0;
    if (int r = ValueOf<CSharpenProperty>(GetProperty(), &v); r != LT_SUCCESS)
        return r;
    const int result = imaging::Sharpen(image, v * 10, 1, progress);
    LogFailure(result);
    return result;
}

CRemoveRedeyeEffect::CRemoveRedeyeEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property, bool fromLayer)
    : CPropertyEffect(workspace, std::move(property), u"RemoveRedeye Effect")
{
    if (fromLayer)
        SetApplyEffectAlgorithm(std::make_unique<CApplyEffectFromLayer>(this));
    else
        SetApplyEffectAlgorithm(std::make_unique<CApplyEffectPartLeadTools>(this));
}

int CRemoveRedeyeEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    // Not const, because the fixed settings are written into the property itself. They pass
    // SetValue's range check, so its slots change as well.
    auto* property = Property<CRemoveRedeyeProperty>();
    if (!property)
        return LTERR_INV_PARAMETER;
    // Every run uses the same settings, whatever the property held.
    property->SetValue(kRedEyeColour, kRedEyeThreshold, kRedEyeLightness);
    const RECT all { 0, 0, image.width, image.height };
    const int r = imaging::RemoveRedEye(
        image, all, property->GetColour(), int32_t(property->GetThreshold()), property->GetLightness(), progress);
    LogFailure(r);
    return r;
}

} // namespace editor
