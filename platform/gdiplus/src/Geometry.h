/*
 * Declares the conversions into cairo's terms and a region tree that Graphics.cpp renders as clip
 * masks and fill shapes; shared pointers let more than one tree hold the same node.
 */
#pragma once

#include "gdiplus.h"

#include <cairo.h>

#include <memory>
#include <vector>

namespace Gdiplus::detail {

cairo_matrix_t ToCairo(const Matrix& m);
std::vector<PointF> ArcBeziers(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep);

// A region as a tree of shapes and set operations, kept in its own coordinates.
struct RegionNode {
    enum class Kind { Empty, Infinite, Path, Combine } kind { Kind::Empty };
    GraphicsPath path;
    // When set, Graphics clips straight to rect and builds no mask, so rect must describe the
    // whole shape.
    bool isRect { false };
    RectF rect;
    CombineMode mode { CombineModeReplace };
    std::shared_ptr<RegionNode> left;
    std::shared_ptr<RegionNode> right;

    static std::shared_ptr<RegionNode> Make(Kind kind);
    static std::shared_ptr<RegionNode> MakePath(GraphicsPath path);
    static std::shared_ptr<RegionNode> MakeRect(const RectF& r);
    bool Contains(double x, double y) const;
    bool Bounds(RectF& out) const;
    void Transform(const Matrix& m);
    void Render(cairo_t* cr) const;
};

} // namespace Gdiplus::detail
