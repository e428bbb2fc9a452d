/*
 * Maps the figure panel's position numbers to the tool, drawer and drawer settings that make each
 * figure. The table is constant and is looked up by index, so the order of its rows is the
 * numbering: inserting or moving one changes what the numbers after it make.
 */
#include "workspace/ToolShapes.h"

#include <iterator>

namespace editor {

namespace {

using Tool = FigureKind::Tool;
using Drawer = FigureKind::Drawer;

// The figure panel's kinds, by position.
constexpr FigureKind kFigureKinds[] = {
    { Tool::Text, Drawer::None },
    { Tool::Figure, Drawer::Ellipse },
    { Tool::Figure, Drawer::Rectangle },
    { Tool::Figure, Drawer::RoundRectangle },
    { Tool::Figure, Drawer::Triangle, false },
    { Tool::Figure, Drawer::Triangle, true },
    { Tool::Figure, Drawer::Arrow, false, FigureKind::kArrowRight },
    { Tool::Figure, Drawer::Arrow, false, FigureKind::kArrowLeft },
    { Tool::Figure, Drawer::Arrow, false, FigureKind::kArrowTop },
    { Tool::Figure, Drawer::Arrow, false, FigureKind::kArrowBottom },
    { Tool::Figure, Drawer::Star, false, 0, 4, 90, true },
    { Tool::Figure, Drawer::Star, false, 0, 5, 68, true },
    { Tool::Figure, Drawer::Star, false, 0, 6, 40, true },
    { Tool::Figure, Drawer::Star, false, 0, 4, FigureKind::kFixedStarValue, false },
    { Tool::Figure, Drawer::Star, false, 0, 5, FigureKind::kFixedStarValue, false },
    { Tool::SpeechBubble, Drawer::RectangleBubble },
    { Tool::SpeechBubble, Drawer::RoundRectangleBubble },
    { Tool::SpeechBubble, Drawer::EllipseBubble },
};

} // namespace

const FigureKind* FindFigureKind(int kind)
{
    // The table has 18 rows, so 0 to 17 pass, while −1 and 18 give null.
    if (kind < 0 || kind >= int(std::size(kFigureKinds)))
        return nullptr;
    // The pointer is into the static table: it stays valid while the program runs and the caller
    // must not free it. Kind 6, for example, is the arrow to the right.
    return &kFigureKinds[kind];
}

} // namespace editor
