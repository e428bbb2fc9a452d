#pragma once

// Tool shapes: crop frames, figures, speech bubbles, text boxes and stickers the user can still
// move and restyle on a canvas before they are burnt into the photo. The editor program's tool
// layer makes them (IToolFactory) and the canvas owns those on it. This is what the editing
// core needs of them.

#include "wintypes.h"

#include <memory>
#include <string>

namespace editor {

class CSurface;
class CWorkspace;
class ShapeProperty;
class TextProperty;

class IToolShape {
public:
    virtual ~IToolShape() = default;
    // The shape's rectangle in the canvas window's client coordinates.
    virtual RECT GetRect() const = 0;
    // Draws the shape onto a surface of the image's size (the shapes burnt in).
    virtual void Render(CSurface& /*surface*/) { }
    // The canvas selects the current shape (shows its frame) and deselects the one before.
    virtual void Activate() { }
    virtual void Deactivate() { }
};

// The collage's tool: lays its cells out again when the canvas takes a new size.
class ILayoutShape : public virtual IToolShape {
public:
    virtual void Resize(SIZE size) = 0;
};

// A shape whose rectangle the panels size.
class IShapeTool : public virtual IToolShape {
public:
    // Places a shape of that image size on the canvas (converted to the screen scale).
    virtual void SetInitialSize(SIZE size) = 0;
    // Keeps the position, sets the size (image pixels).
    virtual void SetSize(SIZE size) = 0;
    // Fixes width ÷ height and reshapes the current rectangle to it.
    virtual void SetAspectRatio(double ratio) = 0;
    virtual void ClearAspectRatio() = 0;
    // Fixes the ratio, derives the height from the width (widthFirst) or the width from the
    // height, then sets the size.
    virtual void SetSizeWithRatio(SIZE size, double ratio, bool widthFirst) = 0;
};

// The crop frame.
class ICropShapeTool : public virtual IShapeTool { };

// A sticker: keeps its own copy of the image; the first image gives the shape its size.
class IImageShapeTool : public virtual IShapeTool {
public:
    virtual void SetImage(const CSurface& image) = 0;
};

// Figures, speech bubbles and text boxes. Each tool acts on the settings it has (the text tool
// on the font and text colour, the others on fill, outline and opacity); the rest do nothing.
class IFigureTool : public virtual IToolShape {
public:
    virtual void SetAttributes(std::shared_ptr<TextProperty>, std::shared_ptr<ShapeProperty>) { }
    virtual void SetFontFace(const std::u16string&) { }
    virtual void SetFontSize(int) { }
    virtual void SetBold(bool) { }
    virtual void SetUnderline(bool) { }
    virtual void SetItalic(bool) { }
    virtual void SetStrikeout(bool) { }
    virtual void SetTextColor(COLORREF) { }
    virtual void SetFillOn(bool) { }
    virtual void SetFillColor(COLORREF) { }
    virtual void SetOutlineOn(bool) { }
    virtual void SetOutlineColor(COLORREF) { }
    virtual void SetLineWidth(float) { }
    virtual void SetOpacity(int /*percent*/) { }
};

// What a figure kind makes: the tool, its drawer and the drawer's parameters.
struct FigureKind {
    enum class Tool { Text, Figure, SpeechBubble };
    enum class Drawer {
        None,
        Ellipse,
        Rectangle,
        RoundRectangle,
        Triangle,
        Arrow,
        Star,
        RectangleBubble,
        RoundRectangleBubble,
        EllipseBubble
    };
    // Arrow directions.
    static constexpr int kArrowLeft = 0;
    static constexpr int kArrowRight = 1;
    static constexpr int kArrowTop = 2;
    static constexpr int kArrowBottom = 3;
    // A star's adjustment value when it is not adjustable.
    static constexpr int kFixedStarValue = 40;

    Tool tool;
    Drawer drawer;
    bool rightAngle { false }; // triangle
    int direction { 0 }; // arrow
    int points { 0 }; // star
    int adjustment { 0 }; // star
    bool adjustable { false }; // star
};

// The figure kinds of the figure panel (0 to 17); null for any other kind.
const FigureKind* FindFigureKind(int kind);

// The program's tool layer. A canvas without one has no tool shapes: the tool actions then do
// nothing.
class IToolFactory {
public:
    virtual ~IToolFactory() = default;
    virtual std::unique_ptr<ICropShapeTool> MakeCropTool(CWorkspace& canvas, SIZE size) = 0;
    virtual std::unique_ptr<IFigureTool> MakeFigureTool(CWorkspace& canvas, const FigureKind& kind,
        std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
        = 0;
    // 110 × 110 until its first image.
    virtual std::unique_ptr<IImageShapeTool> MakeImageShapeTool(CWorkspace& canvas) = 0;
};

} // namespace editor
