#include "imageview/page/CZPVFullScreenImagePageView.h"

#include "app/CViewerApplication.h"
#include "commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "control/CViewerControl.h"

void CZPVFullScreenImagePageView::OnLayerDoubleClick()
{
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, kCloseFullScreenImageView);
}
