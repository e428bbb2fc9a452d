#pragma once

// The figure drawers: ellipse, rectangle, rounded rectangle, triangle, the four arrows and the
// star (or polygon). Each rebuilds its path in its own path object on every draw.

#include "tools/draw/IDrawShape.h"

#include "gdiplus.h"

#include <memory>

namespace editor {
struct FigureKind;
}

namespace editor::tools {

class CElipse : public IDrawShape {
public:
    using IDrawShape::IDrawShape;
    void Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int value1, bool toImage) override;
};

class CRectangle : public IDrawShape {
public:
    using IDrawShape::IDrawShape;
    void Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int value1, bool toImage) override;
};

// Option 0: the corner radius.
class CRoundRectangle : public IDrawShape {
public:
    static constexpr float kDefaultPercent = 33;
    using IDrawShape::IDrawShape;
    OptionPtr CreateOption(int which, const RECT& rect) override;
    void UpdateOption(int which, const RECT& rect, OptionPtr option) override;
    void Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int value1, bool toImage) override;
    void BuildPath(const RECT& rect, int radius);
    const Gdiplus::GraphicsPath& GetPath() const { return m_path; }

private:
    static RECT Guide(const RECT& rect);
    Gdiplus::GraphicsPath m_path;
};

// Option 0: the apex along the top edge (none for the right triangle).
class CTriangle : public IDrawShape {
public:
    static constexpr float kDefaultPercent = 50;
    CTriangle(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape, bool rightAngle);
    OptionPtr CreateOption(int which, const RECT& rect) override;
    void UpdateOption(int which, const RECT& rect, OptionPtr option) override;
    void Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int value1, bool toImage) override;
    void BuildPath(const RECT& rect, int apex);
    const Gdiplus::GraphicsPath& GetPath() const { return m_path; }

private:
    bool m_rightAngle;
    Gdiplus::GraphicsPath m_path;
};

// One arrow direction: where head and shaft meet and how thick the shaft is.
class IArrowDirection {
public:
    static constexpr float kDefaultPercent = 50;
    virtual ~IArrowDirection() = default;
    virtual void BuildPath(Gdiplus::GraphicsPath& path, const RECT& rect, int value0, int value1) = 0;
    virtual RECT Guide(int which, const RECT& rect) const = 0;
    OptionPtr CreateOption(int which, const RECT& rect) const;
    void UpdateOption(int which, const RECT& rect, const OptionPtr& option) const;
};

class ArrowLeft : public IArrowDirection {
public:
    void BuildPath(Gdiplus::GraphicsPath& path, const RECT& rect, int value0, int value1) override;
    RECT Guide(int which, const RECT& rect) const override;
};

class ArrowRight : public IArrowDirection {
public:
    void BuildPath(Gdiplus::GraphicsPath& path, const RECT& rect, int value0, int value1) override;
    RECT Guide(int which, const RECT& rect) const override;
};

class ArrowTop : public IArrowDirection {
public:
    void BuildPath(Gdiplus::GraphicsPath& path, const RECT& rect, int value0, int value1) override;
    RECT Guide(int which, const RECT& rect) const override;
};

class ArrowBottom : public IArrowDirection {
public:
    void BuildPath(Gdiplus::GraphicsPath& path, const RECT& rect, int value0, int value1) override;
    RECT Guide(int which, const RECT& rect) const override;
};

class CArrow : public IDrawShape {
public:
    // 0 left, 1 right, 2 up, 3 down; any other code points left.
    CArrow(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape, int direction);
    OptionPtr CreateOption(int which, const RECT& rect) override;
    void UpdateOption(int which, const RECT& rect, OptionPtr option) override;
    void Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int value1, bool toImage) override;
    void BuildPath(const RECT& rect, int value0, int value1);
    const Gdiplus::GraphicsPath& GetPath() const { return m_path; }

private:
    std::shared_ptr<IArrowDirection> m_direction;
    Gdiplus::GraphicsPath m_path;
};

// A star with inner points (option 1: how deep they go), or a polygon without.
class CStar : public IDrawShape {
public:
    static constexpr int kDefaultPercent = 40;
    CStar(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape, int points,
        int optionPercent = kDefaultPercent, bool inner = true);
    OptionPtr CreateOption(int which, const RECT& rect) override;
    void UpdateOption(int which, const RECT& rect, OptionPtr option) override;
    void Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int value1, bool toImage) override;
    void BuildPath(const RECT& rect, int inset);
    const Gdiplus::GraphicsPath& GetPath() const { return m_path; }

private:
    static RECT Guide(const RECT& rect);
    int m_points;
    int m_optionPercent;
    bool m_inner;
    Gdiplus::GraphicsPath m_path;
};

// Where the ray from the rectangle's centre through an ellipse point leaves the rectangle.
Gdiplus::PointF ProjectOntoRect(const RECT& rect, Gdiplus::PointF point);
// The point of the ellipse in `bounds` at `degrees` (clockwise from the x axis).
Gdiplus::PointF EllipsePoint(const RECT& bounds, double degrees);

// The drawer of a figure kind (figures only; null for text and bubbles).
std::shared_ptr<IDrawShape> MakeShapeDrawer(
    const FigureKind& kind, std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape);

} // namespace editor::tools
