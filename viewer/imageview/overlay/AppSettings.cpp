/*
 * Asks the application singleton for its model on each call, so the answer follows the model's
 * current presence.
 */
#include "imageview/overlay/AppSettings.h"

#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"

namespace viewer {

using namespace common;

CZPRegData* AppSettings()
{
    CViewerModel* model = CViewerApplication::GetInstance()->GetViewerModel();
    return model ? &model->GetSettings() : nullptr;
}

} // namespace viewer
