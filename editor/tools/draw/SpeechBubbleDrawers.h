#pragma once

// The speech-bubble drawers: a rectangle, rounded rectangle or ellipse with a tail running out
// to a point the bubble tool keeps.

#include "gdiplus.h"
#include "wintypes.h"

#include <memory>

namespace editor {
struct FigureKind;
class ShapeProperty;
class TextProperty;
} // namespace editor

namespace editor::tools {

class IDrawSpeechBubble {
public:
    // Which edge holds the tail (8: the tail point lies inside, no tail).
    static constexpr int kNoTail = 8;

    IDrawSpeechBubble(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape);
    virtual ~IDrawSpeechBubble();
    virtual void Draw(Gdiplus::Graphics* graphics, const RECT* rect, const POINT* tail, bool toImage) = 0;
    void FillAndOutline(Gdiplus::Graphics* graphics) const;
    void SetProperties(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape);
    const std::shared_ptr<ShapeProperty>& GetShapeProperty() const { return m_shape; }
    const Gdiplus::GraphicsPath& GetPath() const { return m_path; }

    // The edge of the rectangle the tail leaves from, 0 to 7, or kNoTail.
    static int ClassifyTail(const RECT& rect, POINT tail);

protected:
    // Along the edge of `side` (an edge length), the two base points of the tail.
    static void TailBase(const RECT& rect, int side, LONG& a, LONG& b);
    // Builds the outline edge by edge; each corner gets an arc of that radius (0: none).
    void BuildRectangleOutline(const RECT& rect, POINT tail, int radius);

    std::shared_ptr<ShapeProperty> m_shape;
    std::shared_ptr<TextProperty> m_text;
    Gdiplus::GraphicsPath m_path;
};

class CRectangleSpeechBubble : public IDrawSpeechBubble {
public:
    using IDrawSpeechBubble::IDrawSpeechBubble;
    void Draw(Gdiplus::Graphics* graphics, const RECT* rect, const POINT* tail, bool toImage) override;
};

class CRoungRectAngleSpeechBubble : public IDrawSpeechBubble {
public:
    using IDrawSpeechBubble::IDrawSpeechBubble;
    void Draw(Gdiplus::Graphics* graphics, const RECT* rect, const POINT* tail, bool toImage) override;
};

class CElipseSpeechBubble : public IDrawSpeechBubble {
public:
    static constexpr float kGapDegrees = 10;
    using IDrawSpeechBubble::IDrawSpeechBubble;
    void Draw(Gdiplus::Graphics* graphics, const RECT* rect, const POINT* tail, bool toImage) override;
};

// The bubble drawer of a figure kind (null for other kinds).
std::shared_ptr<IDrawSpeechBubble> MakeSpeechBubbleDrawer(
    const FigureKind& kind, std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape);

} // namespace editor::tools
