// What the page view tells a save of its photo: the selection and the scale it is shown at.

#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVPageView.h"
#include "imageview/tools/CZPVToolManager.h"

#include <algorithm>

namespace viewer {

RECT CZPVPageView::GetPhotoSelection()
{
    // Only image layers carry the select tool (the full screen has none).
    auto* layer = dynamic_cast<CVirtualImageViewLayer*>(SelectedOrMain());
    CZPVToolManager* tools = layer ? layer->GetToolManager() : nullptr;
    return tools && tools->HasSelection() ? tools->GetSelection() : RECT {};
}

double CZPVPageView::GetShownScale()
{
    CVirtualViewLayer* layer = SelectedOrMain();
    CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
    if (!image || image->PhotoWidth() < 1 || image->PhotoHeight() < 1)
        return 0;
    return std::max(layer->GetScale(), 0.0);
}

} // namespace viewer
