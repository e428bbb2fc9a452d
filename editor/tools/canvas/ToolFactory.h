#pragma once

// The canvas tools the edit actions ask for: crop frames, figures and stickers. Text boxes and
// speech bubbles are not made (no tool of those kinds yet): the action then adds nothing.

#include "workspace/ToolShapes.h"

namespace editor::tools {

class ToolFactory : public IToolFactory {
public:
    std::unique_ptr<ICropShapeTool> MakeCropTool(CWorkspace& canvas, SIZE size) override;
    std::unique_ptr<IFigureTool> MakeFigureTool(CWorkspace& canvas, const FigureKind& kind,
        std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape) override;
    std::unique_ptr<IImageShapeTool> MakeImageShapeTool(CWorkspace& canvas) override;
};

} // namespace editor::tools
