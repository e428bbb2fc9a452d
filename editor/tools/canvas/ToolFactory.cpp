/*
 * Chooses the concrete tool class for each request and hands it over as a unique pointer to its
 * interface. Figures and speech bubbles first need a drawer, which takes the text and shape
 * properties; a text box takes the properties directly. A null result means there is no tool for
 * that kind, so callers must check it.
 */
#include "tools/canvas/ToolFactory.h"

#include "tools/canvas/CCropShapeTool.h"
#include "tools/canvas/CFigureTool.h"
#include "tools/canvas/CImageShapeTool.h"
#include "tools/canvas/CSpeechBubbleTool.h"
#include "tools/canvas/CTextTool.h"
#include "tools/draw/ShapeDrawers.h"
#include "tools/draw/SpeechBubbleDrawers.h"

namespace editor::tools {

std::unique_ptr<ICropShapeTool> ToolFactory::MakeCropTool(CWorkspace& canvas, SIZE size)
{
    return std::make_unique<CCropShapeTool>(&canvas, size);
}

std::unique_ptr<IFigureTool> ToolFactory::MakeFigureTool(CWorkspace& canvas, const FigureKind& kind,
    std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    // Each branch returns, so the properties are moved from only once.
    if (kind.tool == FigureKind::Tool::SpeechBubble) {
        std::shared_ptr<IDrawSpeechBubble> bubble = MakeSpeechBubbleDrawer(kind, std::move(text), std::move(shape));
        return bubble ? std::make_unique<CSpeechBubbleTool>(&canvas, std::move(bubble)) : nullptr;
    }
    // CTextTool takes the shape before the text, the reverse of this method's parameters.
    if (kind.tool == FigureKind::Tool::Text)
        return std::make_unique<CTextTool>(&canvas, std::move(shape), std::move(text));
    if (kind.tool != FigureKind::Tool::Figure)
        return nullptr;
    std::shared_ptr<IDrawShape> drawer = MakeShapeDrawer(kind, std::move(text), std::move(shape));
    if (!drawer)
        return nullptr;
    return std::make_unique<CFigureTool>(&canvas, std::move(drawer));
}

std::unique_ptr<IImageShapeTool> ToolFactory::MakeImageShapeTool(CWorkspace& canvas)
{
    return std::make_unique<CImageShapeTool>(&canvas);
}

} // namespace editor::tools
