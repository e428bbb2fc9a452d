#include "imageview/overlay/AppSettings.h"

#include "CViewerApplication.h"
#include "CViewerModel.h"

CZPRegData* AppSettings()
{
    CViewerModel* model = CViewerApplication::GetInstance()->GetViewerModel();
    return model ? &model->GetSettings() : nullptr;
}
