/*
 * Builds zoom fractions from decimals, limits them to the allowed range and moves them along a
 * fixed table of steps.
 */
#include "workspace/CScaleFactor.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kSteps[CScaleFactor::kStepCount] = { 0.1, 0.12, 0.16, 0.25, 0.33, 0.5, 0.66, 1.0, 2.0, 3.0, 4.0 };

// Needs kSteps in ascending order; kStepCount means that v lies above the last step.
int FirstStepAtLeast(double v)
{
    for (int i = 0; i < CScaleFactor::kStepCount; ++i)
        if (kSteps[i] >= v)
            return i;
    return CScaleFactor::kStepCount;
}

} // namespace

CScaleFactor::CScaleFactor(int numerator, int denominator)
{
    if (denominator > 0 && numerator >= 0) {
        m_numerator = numerator;
        m_denominator = denominator;
    }
}

// Keeps three decimals and cancels common factors: 0.33 gives 330/1000, then 33/100. The loop can
// stop before the lowest terms, as 2.0 ends at 10/5; comparisons cross-multiply, so this doesn't
// affect them.
CScaleFactor CScaleFactor::FromDecimal(double x)
{
    const double product = x * 1000.0;
    int numerator = int(std::floor(product));
    int denominator = 1000;
    for (int i = 2; i < denominator && i < numerator;) {
        if (numerator % i == 0 && denominator % i == 0) {
            numerator /= i;
            denominator /= i;
        } else {
            ++i;
        }
    }
    return { numerator, denominator };
}

int CScaleFactor::GetPercent() const
{
    const double product = GetRatio() * 100.0;
    return int(product);
}

CScaleFactor CScaleFactor::Clamp() const
{
    if (Less(Minimum()))
        return Minimum();
    if (Greater(Maximum()))
        return Maximum();
    return *this;
}

CScaleFactor CScaleFactor::NextStepUp() const
{
    // The margin makes a ratio just below a step count as being on it: 0.5 looks for 0.505 and
    // gets 0.66.
    const int i = FirstStepAtLeast(GetRatio() + 0.005);
    return FromDecimal(kSteps[std::min(i, kStepCount - 1)]);
}

CScaleFactor CScaleFactor::NextStepDown() const
{
    // 0.5 looks for 0.495, finds 0.5 itself and goes one back to 0.33.
    const int i = FirstStepAtLeast(GetRatio() - 0.005);
    if (i == kStepCount)
        return FromDecimal(kSteps[kStepCount - 1]);
    return FromDecimal(kSteps[std::max(i - 1, 0)]);
}

CScaleFactor MakeFitScaleFactor(int aw, int iw, int ah, int ih, const CScaleFactor& fallback)
{
    const CScaleFactor rw = aw > 0 && iw > 0 ? CScaleFactor(aw, iw) : fallback;
    const CScaleFactor rh = ah > 0 && ih > 0 ? CScaleFactor(ah, ih) : fallback;
    return CScaleFactor::Min(rw, rh);
}

} // namespace editor
