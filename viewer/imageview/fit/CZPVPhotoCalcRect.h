#pragma once

// Fit rules: where, and how large, a photo is drawn inside an image layer. One rule class per
// fit kind; the layer keeps its rule while the kind stays, so that the original-size and zoom
// rules continue from where the photo really is (the layer reports pans through SetRect).

#include "wintypes.h"

#include <memory>

namespace viewer {

namespace fitkind {
constexpr int kAutoFitIfBig = -1;
constexpr int kAutoFit = -2;
constexpr int kWidthFit = -3;
constexpr int kHeightFit = -4;
constexpr int kOriginal = 1;
constexpr int kZoom = -6;

// The fit kind a photo gets from the "HowToFitShowingPhoto" setting.
int FromSetting(int howToFit);
} // namespace fitkind

class CZPVPhotoCalcRect {
public:
    CZPVPhotoCalcRect(int kind, const RECT& rect)
        : m_rect(rect)
        , m_kind(kind)
    {
    }
    virtual ~CZPVPhotoCalcRect() = default;

    // The photo's rectangle in the area (whose left and top are 0) for a photo of iw × ih.
    // `kindChanged`: first layout with this rule; `newPicture`: first layout of a new bitmap.
    // A photo without width or height gets an empty rectangle and leaves the last scale alone.
    RECT CalcRect(const RECT& area, int iw, int ih, double scale, int kindChanged, int newPicture);

    void SetRect(const RECT& rect) { m_rect = rect; }
    const RECT& GetRect() const { return m_rect; }
    int GetKind() const { return m_kind; }

    // Shared by every rule of the process: the main, second and full-screen layers write the
    // same pair, as the zoom rule reads the previous scale of whatever rule ran last.
    static double GetLastScale() { return s_lastScale; }
    static int GetPinned() { return s_pinned; }
    static void ResetShared()
    {
        s_lastScale = 0.0;
        s_pinned = 0;
    }

protected:
    virtual RECT Compute(const RECT& area, int iw, int ih, double scale, int kindChanged, int newPicture) = 0;
    // Stores the result and publishes its scale.
    RECT Finish(const RECT& result, double scale);
    RECT Finish(const RECT& result, int iw);

    RECT m_rect {};
    int m_kind;
    static inline double s_lastScale { 0.0 };
    static inline int s_pinned { 0 };
};

// The rule of the kind seeded with the shown rectangle; null for a kind without a rule.
std::unique_ptr<CZPVPhotoCalcRect> CreatePhotoCalcRect(int kind, const RECT& rect);

} // namespace viewer
