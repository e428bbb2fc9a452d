/*
 * Works out the rectangle in which a photo of iw x ih is drawn, with one class for each fit kind,
 * chosen by CreatePhotoCalcRect. CalcRect turns away empty sizes and passes the rest to Compute,
 * which ends in Finish. Finish records the rectangle and scale, and the original and zoom kinds
 * start from them when the same photo is placed again. s_pinned remembers that a new photo too
 * large for the area was put at its left or top edge.
 */
#include "imageview/fit/CZPVPhotoCalcRect.h"

#include "wingdi.h"

namespace viewer {

namespace {

// Division truncates towards zero, so Half(-5) is -2. Taking the half off both sides of an odd gap
// leaves the result one pixel larger.
int Half(int value)
{
    return value / 2;
}
int Trunc(double value)
{
    return static_cast<int>(value);
}

RECT AutoFit(const RECT& area, int iw, int ih)
{
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    RECT r = area;
    const int scaledHeight = MulDiv(w, ih, iw);
    // In an 800 x 600 area a 1000 x 500 photo scales to a height of 400, so 100 comes off the top
    // and bottom. A 500 x 1000 photo would need 1600, so the height decides instead: the width is
    // 300, with 250 off each side.
    if (scaledHeight < h) {
        const int d = Half(h - scaledHeight);
        r.top += d;
        r.bottom -= d;
    } else {
        const int d = Half(w - MulDiv(h, iw, ih));
        r.left += d;
        r.right -= d;
    }
    return r;
}

// One direction of the keep-in-view step: an extent that fits is centred (`centre` is the
// centred start), a larger one is pushed so that no gap opens at either edge.
void KeepCovered(LONG& start, LONG& end, int areaSize, int centre, int extent, bool fits)
{
    if (fits) {
        start = centre;
        end = centre + extent;
        return;
    }
    // Positions count from 0 at the area's start. With an area of 800 and an extent of 1000, a
    // start of 50 becomes 0 to 1000, and an end of 700 becomes -200 to 800.
    if (start > 0) {
        start = 0;
        end = extent;
    } else if (end < areaSize) {
        end = areaSize;
        start = areaSize - extent;
    }
}

// Shows a photo that fits in both directions at its own size, centred, and shrinks a larger one as
// the plain auto fit does.
class CAutoFitIfBigSizePhotoRect final : public CZPVPhotoCalcRect {
public:
    using CZPVPhotoCalcRect::CZPVPhotoCalcRect;
    RECT Compute(const RECT& area, int iw, int ih, double, int, int) override
    {
        // Nothing overflows in this kind, so the mark is cleared and a later change to zoom starts
        // centred.
        s_pinned = 0;
        const int w = area.right - area.left;
        const int h = area.bottom - area.top;
        if (w >= iw && h >= ih) {
            const int dx = Half(w - iw);
            const int dy = Half(h - ih);
            return Finish({ area.left + dx, area.top + dy, area.left + dx + iw, area.top + dy + ih }, iw);
        }
        return Finish(AutoFit(area, iw, ih), iw);
    }
};

class CAutoFitPhotoRect final : public CZPVPhotoCalcRect {
public:
    using CZPVPhotoCalcRect::CZPVPhotoCalcRect;
    RECT Compute(const RECT& area, int iw, int ih, double, int, int) override
    {
        s_pinned = 0;
        return Finish(AutoFit(area, iw, ih), iw);
    }
};

class CWidthFitPhotoRect final : public CZPVPhotoCalcRect {
public:
    using CZPVPhotoCalcRect::CZPVPhotoCalcRect;
    RECT Compute(const RECT& area, int iw, int ih, double, int, int newPicture) override
    {
        const int w = area.right - area.left;
        const int h = area.bottom - area.top;
        RECT r = area;
        // The value is negative when the scaled photo is taller than the area: 1000 x 2000 in 800
        // x 600 scales to 1600, d is -500, and the photo runs from -500 to 1100.
        const int d = Half(h - MulDiv(w, ih, iw));
        r.top += d;
        r.bottom -= d;
        // A new photo starts at its top instead, here 0 to 600 + 1000 = 1600. When nothing
        // overflows s_pinned is left alone; the two auto fits clear it.
        if (newPicture && r.top < 0) {
            s_pinned = 1;
            r.top = 0;
            r.bottom = area.bottom - 2 * d;
        }
        return Finish(r, iw);
    }
};

class CHeightFitPhotoRect final : public CZPVPhotoCalcRect {
public:
    using CZPVPhotoCalcRect::CZPVPhotoCalcRect;
    RECT Compute(const RECT& area, int iw, int ih, double, int, int newPicture) override
    {
        const int w = area.right - area.left;
        const int h = area.bottom - area.top;
        RECT r = area;
        // The same as the width fit, turned sideways: 3000 x 1000 in 800 x 600 scales to a width
        // of 1800 and d is -500, so a new photo runs from 0 to 1800.
        const int d = Half(w - MulDiv(h, iw, ih));
        r.left += d;
        r.right -= d;
        if (newPicture && r.left < 0) {
            s_pinned = 1;
            r.left = 0;
            r.right = area.right - 2 * d;
        }
        return Finish(r, iw);
    }
};

class COriginalPhotoRect final : public CZPVPhotoCalcRect {
public:
    using CZPVPhotoCalcRect::CZPVPhotoCalcRect;
    RECT Compute(const RECT& area, int iw, int ih, double, int kindChanged, int newPicture) override
    {
        const int w = area.right - area.left;
        const int h = area.bottom - area.top;
        // The centred start, negative when the photo is larger than the area. It stands as it is
        // when the kind has just changed, and in any direction where the photo fits.
        RECT r { Half(w - iw), Half(h - ih), 0, 0 };
        if (newPicture) {
            if (r.left < 0) {
                r.left = 0;
                s_pinned = 1;
            }
            if (r.top < 0) {
                r.top = 0;
                s_pinned = 1;
            }
        } else if (!kindChanged) {
            r.right = r.left + iw;
            r.bottom = r.top + ih;
            const RECT was = m_rect;
            // A larger photo stays where it was unless that leaves a gap. If a 1000 wide photo lay
            // from -300 to 700 and the area is now 800 wide, its left becomes 800 - 1000 = -200.
            if (iw > w) {
                if (was.left > area.left)
                    r.left = area.left;
                else if (was.right < area.right)
                    r.left = area.right - iw;
                else
                    r.left = was.left;
            }
            if (ih > h) {
                if (was.top > area.top)
                    r.top = area.top;
                else if (was.bottom < area.bottom)
                    r.top = area.bottom - ih;
                else
                    r.top = was.top;
            }
        }
        r.right = r.left + iw;
        r.bottom = r.top + ih;
        // The scale must stay a double: an int here would choose the overload that takes it for
        // the photo's width.
        return Finish(r, 1.0);
    }
};

class CZoomPhotoRect final : public CZPVPhotoCalcRect {
public:
    using CZPVPhotoCalcRect::CZPVPhotoCalcRect;
    RECT Compute(const RECT& area, int iw, int ih, double s, int kindChanged, int newPicture) override
    {
        const int w = area.right - area.left;
        const int h = area.bottom - area.top;
        const double sw = iw * s;
        const double sh = ih * s;
        RECT r {};
        // Nothing earlier is worth keeping for a new photo, or on a change of kind with no edge
        // pinned, so the photo is centred; only a new one is then moved to the edges it overflows.
        if (newPicture || (kindChanged && s_pinned == 0)) {
            r.left = Trunc((w - sw) * 0.5);
            r.top = Trunc((h - sh) * 0.5);
            if (newPicture && r.left < 0) {
                r.left = 0;
                s_pinned = 1;
            }
            if (newPicture && r.top < 0) {
                r.top = 0;
                s_pinned = 1;
            }
            r.right = Trunc(r.left + sw);
            r.bottom = Trunc(r.top + sh);
            return Finish(r, s);
        }
        // Keep the photo point under the area's centre where it was.
        const int hw = Half(w);
        const int hh = Half(h);
        // Read before Finish replaces it with the new scale.
        const double s0 = s_lastScale;
        const int was = Trunc(iw * s0);
        const int wasH = Trunc(ih * s0);
        // Going from scale 1 to 2 with a 1000 wide photo at left 0 in an 800 wide area gives 400 -
        // 2000 / 1000 * 400 = -400, so photo column 400 stays under the centre. If the earlier
        // width truncates to 0, the old left is kept and the division avoided.
        r.left = was != 0 ? Trunc(hw - double(Trunc(sw)) / was * (hw - m_rect.left)) : m_rect.left;
        r.top = wasH != 0 ? Trunc(hh - double(Trunc(sh)) / wasH * (hh - m_rect.top)) : m_rect.top;
        r.right = Trunc(r.left + sw);
        r.bottom = Trunc(r.top + sh);
        const int centreX = Trunc((w - sw) * 0.5);
        const int centreY = Trunc((h - sh) * 0.5);
        // This may override the kept point: at scale 0.5 the same photo is 500 wide, fits, and is
        // centred from 150 to 650.
        KeepCovered(r.left, r.right, w, centreX, Trunc(centreX + sw) - centreX, r.right - r.left <= w);
        KeepCovered(r.top, r.bottom, h, centreY, Trunc(centreY + sh) - centreY, r.bottom - r.top <= h);
        return Finish(r, s);
    }
};

} // namespace

int fitkind::FromSetting(int howToFit)
{
    switch (howToFit) {
    case 1: return kAutoFit;
    case 2: return kWidthFit;
    case 3: return kHeightFit;
    case 4: return kOriginal;
    // Other settings fall back to this kind. kZoom does not come from a setting.
    default: return kAutoFitIfBig;
    }
}

RECT CZPVPhotoCalcRect::CalcRect(const RECT& area, int iw, int ih, double scale, int kindChanged, int newPicture)
{
    // Also protects the divisions by iw and ih in the fits. The last scale is left unchanged.
    if (iw < 1 || ih < 1) {
        m_rect = {};
        return m_rect;
    }
    return Compute(area, iw, ih, scale, kindChanged, newPicture);
}

RECT CZPVPhotoCalcRect::Finish(const RECT& result, double scale)
{
    m_rect = result;
    s_lastScale = scale;
    return result;
}

RECT CZPVPhotoCalcRect::Finish(const RECT& result, int iw)
{
    // A 1000 wide photo drawn 800 wide records 0.8, from which a later zoom continues.
    return Finish(result, double(result.right - result.left) / iw);
}

std::unique_ptr<CZPVPhotoCalcRect> CreatePhotoCalcRect(int kind, const RECT& rect)
{
    switch (kind) {
    case fitkind::kAutoFitIfBig: return std::make_unique<CAutoFitIfBigSizePhotoRect>(kind, rect);
    case fitkind::kAutoFit: return std::make_unique<CAutoFitPhotoRect>(kind, rect);
    case fitkind::kWidthFit: return std::make_unique<CWidthFitPhotoRect>(kind, rect);
    case fitkind::kHeightFit: return std::make_unique<CHeightFitPhotoRect>(kind, rect);
    case fitkind::kOriginal: return std::make_unique<COriginalPhotoRect>(kind, rect);
    case fitkind::kZoom: return std::make_unique<CZoomPhotoRect>(kind, rect);
    // An unknown kind gives null, so the caller has to test the result.
    default: return nullptr;
    }
}

} // namespace viewer
