/*
 * Holds the settings of the noise and zoom blur filters and runs the picture filters on a pixel
 * buffer. The two properties check values when they are set, mirror them in slots and read them
 * back in Restore. The effects cast their property to the class they expect, scale its value and
 * call the imaging operations; sepia and invert read no property at all. Result codes from the
 * operations go to LogFailure and then back to the caller.
 */
#include "Effect/Filter/FilterEffects.h"

#include "common/log/CLogEntry.h"
#include "ltkrn.h"

#include <json/json.h>

#include <string>

using namespace common;

namespace editor {

namespace {

constexpr uint32_t kMaxNoise = 100;
constexpr uint32_t kDefaultNoise = 300;
constexpr uint32_t kMinZoomSize = 1;
constexpr uint32_t kMaxZoomSize = 100;
constexpr uint32_t kNoiseChannels = 3;
constexpr int32_t kEmphasisRadius = 8;
constexpr int32_t kEmphasisGain = 20;
constexpr float kGreyWeights[3] = { 0.299f, 0.587f, 0.11f };

// One step of several within a call's progress.
imaging::Progress Part(const imaging::Progress& whole, int32_t from, int32_t to)
{
    // Maps 0..100 of one step onto from..to of the whole: with 50 and 100, a report of 40 becomes
    // 70. The lambda holds `whole` by reference, so the result must not outlive it.
    return imaging::Progress([&whole, from, to](int32_t percent) { return whole.Report(from + (to - from) * percent / 100); });
}

template <typename P> const P* As(const CEffectItem* property)
{
    // Gives null both for a null property and for one of another class.
    return dynamic_cast<const P*>(property);
}

} // namespace

CNoiseProperty::CNoiseProperty()
{
    // The slots must hold the defaults as well, because Restore takes its values from them.
    Slot(1).uintValue = m_amount;
    Slot(2).uintValue = m_channel;
}

void CNoiseProperty::SetValue(uint32_t amount, uint32_t channel)
{
    // A refused amount also discards the channel passed with it, since the function returns before
    // either is stored.
    if (amount > kMaxNoise) {
        LogRangeRejected(0, kMaxNoise, amount);
        return;
    }
    m_amount = amount;
    // A channel above 3 is dropped without a log entry and the old one stays, while the amount is
    // still taken.
    if (channel <= kNoiseChannels)
        m_channel = channel;
    Slot(1).uintValue = m_amount;
    Slot(2).uintValue = m_channel;
}

int CNoiseProperty::Restore()
{
    // The default amount lies outside the settable range and comes back as it is; any other
    // out-of-range amount from a stored step is refused.
    if (Slot(1).uintValue <= kMaxNoise || Slot(1).uintValue == kDefaultNoise)
        m_amount = Slot(1).uintValue;
    else
        LogRangeRejected(0, kMaxNoise, Slot(1).uintValue);
    // Taken without a check; CNoiseEffect replaces a channel above 3 by 0 when it runs.
    m_channel = Slot(2).uintValue;
    // After a refused amount this puts the kept one back in the slot, so slot and member agree.
    Slot(1).uintValue = m_amount;
    return 1;
}

int CNoiseProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "uint", Json::Value(Json::UInt(m_amount)));
    AppendTyped(array, "uint", Json::Value(Json::UInt(m_channel)));
    return 1;
}

std::u16string CNoiseProperty::ToText() const
{
    return DecimalText(m_amount);
}

CZoomBlurProperty::CZoomBlurProperty()
{
    // The strength is never set by the panel: without it in its slot a stored step would replay
    // with strength 0.
    Slot(1).uintValue = m_size;
    Slot(2).uintValue = m_strength;
    Slot(3).pointValue = m_centre;
}

void CZoomBlurProperty::SetValue(uint32_t size)
{
    // A refused size leaves both the member and slot 1 as they were; the strength and the point
    // are not touched by this function in either case.
    if (size < kMinZoomSize || size > kMaxZoomSize) {
        LogRangeRejected(kMinZoomSize, kMaxZoomSize, size);
        return;
    }
    m_size = size;
    Slot(1).uintValue = size;
}

int CZoomBlurProperty::Restore()
{
    if (Slot(1).uintValue >= kMinZoomSize && Slot(1).uintValue <= kMaxZoomSize)
        m_size = Slot(1).uintValue;
    else
        LogRangeRejected(kMinZoomSize, kMaxZoomSize, Slot(1).uintValue);
    // Writes back the size that was kept, so a refused value does not remain in the slot.
    Slot(1).uintValue = m_size;
    m_strength = Slot(2).uintValue;
    m_centre = Slot(3).pointValue;
    return 1;
}

int CZoomBlurProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "uint", Json::Value(Json::UInt(m_size)));
    AppendTyped(array, "uint", Json::Value(Json::UInt(m_strength)));
    Json::Value point(Json::objectValue);
    point["x"] = Json::Int(m_centre.x);
    point["y"] = Json::Int(m_centre.y);
    AppendTyped(array, "point", point);
    return 1;
}

std::u16string CZoomBlurProperty::ToText() const
{
    return DecimalText(m_size);
}

// Scales the three weights by tone / 100 and by 1000, then cuts toward zero. Tone 50 gives 149,
// 293 and 54. Tone 100 gives 298, 587 and 109, because 0.299f and 0.11f lie just below their
// decimal values.
std::array<int32_t, 3> GreyFactors(int32_t tone)
{
    float f = tone < -100 ? 0.0f : tone > 100 ? 1.0f : float(tone) / 100.0f;
    const float k = 1.0f - (1.0f - f);
    std::array<int32_t, 3> factors {};
    for (size_t i = 0; i < 3; ++i)
        factors[i] = int32_t(double(k) * double(kGreyWeights[i]) * 1000.0);
    return factors;
}

std::array<int32_t, 4> WarmRedRecord(int32_t warmth)
{
    // The first three numbers add up to 120 whatever the warmth, as the first gains what the third
    // loses: 20 gives 120, 10, -10 and -5.
    return { warmth + 100, 10, 10 - warmth, -5 };
}

int CPencilSketchEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CPencilSketchProperty>(GetProperty());
    // A missing or wrong property becomes an error code that is logged like a failed operation;
    // effects that return early, such as CNoiseEffect, skip the log.
    const int r = p ? imaging::PencilSketch(image, int32_t(p->GetValue()), progress) : LTERR_INV_PARAMETER;
    LogFailure(r);
    return r;
}

int CMosaicEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CMosaicProperty>(GetProperty());
    const int r = p ? imaging::Mosaic(image, int32_t(p->GetValue()), progress) : LTERR_INV_PARAMETER;
    LogFailure(r);
    return r;
}

int CNoiseEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CNoiseProperty>(GetProperty());
    if (!p)
        return LTERR_INV_PARAMETER;
    const int32_t channel = p->GetChannel() <= kNoiseChannels ? int32_t(p->GetChannel()) : 0;
    // Ten times the setting: 100 becomes 1000, and the default of 300 becomes 3000.
    const int r = imaging::AddNoise(image, int32_t(p->GetAmount()) * 10, channel, progress);
    LogFailure(r);
    return r;
}

int CWarmEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CWarmProperty>(GetProperty());
    if (!p)
        return LTERR_INV_PARAMETER;
    const auto red = WarmRedRecord(int32_t(p->GetValue()));
    // Only the first record depends on the setting; the other two hold a single 100, in second and
    // third place.
    const int r = imaging::MixChannels(image, { red[0], red[1], red[2], red[3] }, { 0, 100, 0, 0 }, { 0, 0, 100, 0 },
        progress);
    LogFailure(r);
    return r;
}

int CSoftFocusEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CSoftFocusProperty>(GetProperty());
    // Divides by 5 and rounds up, so 1 to 5 give 1, 6 gives 2 and 100 gives 20. A setting above
    // zero never becomes 0.
    const int r = p ? imaging::BoxBlur(image, (int32_t(p->GetValue()) + 4) / 5, progress) : LTERR_INV_PARAMETER;
    LogFailure(r);
    return r;
}

int CEmphasisEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CEmphasisProperty>(GetProperty());
    // The integer halving comes first, so 4 and 5 both give 40, and 1 gives 0.
    const int r = p ? imaging::Sharpen(image, int32_t(p->GetValue()) / 2 * kEmphasisGain, kEmphasisRadius, progress)
                    : LTERR_INV_PARAMETER;
    LogFailure(r);
    return r;
}

int CZoomBlurEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CZoomBlurProperty>(GetProperty());
    if (!p)
        return LTERR_INV_PARAMETER;
    // Worked out from the buffer at hand, not from the point in the property: 640 by 480 gives
    // (320, 240).
    const POINT centre { std::clamp(image.width / 2, 0, image.width), std::clamp(image.height / 2, 0, image.height) };
    const int r = imaging::ZoomBlur(image, int32_t(p->GetSize()), int32_t(p->GetStrength()), centre, progress);
    LogFailure(r);
    return r;
}

int CPosterEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CPosterProperty>(GetProperty());
    const int r = p ? imaging::Posterize(image, int32_t(p->GetValue()), progress) : LTERR_INV_PARAMETER;
    LogFailure(r);
    return r;
}

int CLomoEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CLomoProperty>(GetProperty());
    if (!p)
        return LTERR_INV_PARAMETER;
    const int32_t strength = int32_t(p->GetValue());
    const POINT centre { image.width / 2, image.height / 2 };
    // The vignette reaches its cap of 100 at strength 50, while the contrast below keeps growing
    // with the strength.
    int r = imaging::Vignette(image, std::min(100, strength * 2), centre, Part(progress, 0, 50));
    // Contrast works on the darkened picture and is skipped when the vignette failed, so the first
    // error is the one returned.
    if (r == LT_SUCCESS)
        r = imaging::ChangeContrast(image, strength * 4, Part(progress, 50, 100));
    LogFailure(r);
    return r;
}

int CGreyScaleEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const auto* p = As<CGreyScaleProperty>(GetProperty());
    if (!p)
        return LTERR_INV_PARAMETER;
    const auto f = GreyFactors(int32_t(p->GetValue()));
    const int r = imaging::WeightedGrey(image, f[0], f[1], f[2], progress);
    LogFailure(r);
    return r;
}

int CSepiaEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    // The numbers are fixed and the property is not consulted, so this works the same with any
    // property or none.
    const int r = imaging::TintedGrey(image, 500, 300, 200, 350, 100, -100, progress);
    LogFailure(r);
    return r;
}

int CInvertEffect::ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress)
{
    const int r = imaging::Invert(image, progress);
    LogFailure(r);
    return r;
}

} // namespace editor
