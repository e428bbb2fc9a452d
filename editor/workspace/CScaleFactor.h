#pragma once

// A zoom ratio: an exact fraction with conversions between image and screen pixels and the
// fixed table of zoom steps.

#include "wintypes.h"

#include <cstdint>

namespace editor {

class CScaleFactor {
public:
    static constexpr int kStepCount = 11;

    CScaleFactor() = default;
    // Kept as it was (1/1 for a new one) unless denominator > 0 and numerator >= 0.
    CScaleFactor(int numerator, int denominator);
    virtual ~CScaleFactor() = default;

    static CScaleFactor FromDecimal(double x);
    static CScaleFactor Minimum() { return { 10, 100 }; }
    static CScaleFactor Maximum() { return { 4, 1 }; }
    static const CScaleFactor& Min(const CScaleFactor& a, const CScaleFactor& b) { return a.Less(b) ? a : b; }

    int Numerator() const { return m_numerator; }
    int Denominator() const { return m_denominator; }
    double GetRatio() const { return double(m_numerator) / m_denominator; }
    int GetPercent() const;

    bool Equals(const CScaleFactor& o) const { return Cross(o) == 0; }
    bool Less(const CScaleFactor& o) const { return Cross(o) < 0; }
    bool Greater(const CScaleFactor& o) const { return Cross(o) > 0; }
    CScaleFactor Clamp() const;
    CScaleFactor NextStepUp() const;
    CScaleFactor NextStepDown() const;

    int ScaleInt(int x) const { return int(int64_t(x) * m_numerator / m_denominator); }
    // A ratio of 0 leaves the value: nothing divides by 0.
    int UnscaleInt(int x) const { return m_numerator ? int(int64_t(x) * m_denominator / m_numerator) : x; }
    float ScaleFloat(float x) const { return float((long double)m_numerator * x / m_denominator); }
    float UnscaleFloat(float x) const { return m_numerator ? float((long double)m_denominator * x / m_numerator) : x; }
    POINT ScalePoint(POINT p) const { return { ScaleInt(p.x), ScaleInt(p.y) }; }
    POINT UnscalePoint(POINT p) const { return { UnscaleInt(p.x), UnscaleInt(p.y) }; }
    SIZE ScaleSize(SIZE s) const { return { ScaleInt(s.cx), ScaleInt(s.cy) }; }
    SIZE UnscaleSize(SIZE s) const { return { UnscaleInt(s.cx), UnscaleInt(s.cy) }; }

private:
    int64_t Cross(const CScaleFactor& o) const
    {
        return int64_t(m_numerator) * o.m_denominator - int64_t(o.m_numerator) * m_denominator;
    }

    int m_denominator { 1 };
    int m_numerator { 1 };
};

// The smaller of aw / iw and ah / ih; a ratio whose two values are not both positive is the
// fallback.
CScaleFactor MakeFitScaleFactor(int aw, int iw, int ah, int ih, const CScaleFactor& fallback);

} // namespace editor
