/*
 * Holds the single application object and supplies the concrete view, model and control that the
 * base class wires, starts and deletes. The typed getters compare an object's class record before
 * casting, so a wrong object comes back as null. Terminate first asks a colour picker started by
 * this run to close, then leaves the teardown to the base.
 */
#include "core/app/CViewerApplication.h"

#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/app/UiTextTable.h"
#include "winuser.h"

#include <memory>

namespace viewer {

using namespace common;

const CRTTI CViewerApplication::s_class { "CViewerApplication", &CZPApplicationBase::s_class };

namespace {

std::unique_ptr<CViewerApplication>& Instance()
{
    static std::unique_ptr<CViewerApplication> instance;
    return instance;
}

} // namespace

CViewerApplication* CViewerApplication::GetInstance()
{
    if (!Instance())
        Instance() = std::make_unique<CViewerApplication>();
    return Instance().get();
}

void CViewerApplication::DestroyInstance()
{
    Instance().reset();
}

CViewerControl* GetAppViewerControl()
{
    // Unlike GetInstance, this never creates the application, so a call before the start or after
    // DestroyInstance gets null.
    return Instance() ? Instance()->GetViewerControl() : nullptr;
}

int CViewerApplication::Initialize()
{
    m_initialized = CZPApplicationBase::Initialize();
    return m_initialized;
}

int CViewerApplication::Terminate()
{
    // Only a picker this run started is closed: a picker window of the same caption that the
    // user opened some other way is left alone.
    const std::u16string caption = UiTextTable::GetInstance()->GetText(u"VIEW_PIXELINFO");
    // A process id of 0 means there is no picker to close, and an empty caption could not identify
    // its window.
    if (const DWORD started = CViewerControl::StartedPixelPickerProcess(); started && !caption.empty()) {
        const HWND picker = FindWindowW(u"#32770", caption.c_str());
        DWORD owner = 0;
        if (picker && IsWindow(picker)) {
            GetWindowThreadProcessId(picker, &owner);
            // The close request is posted, not sent, so shutdown does not wait for the picker's
            // process to handle it.
            if (owner == started)
                PostMessageW(picker, WM_CLOSE, 0, 0);
        }
    }
    return CZPApplicationBase::Terminate();
}

CViewerView* CViewerApplication::GetViewerView() const
{
    IZPViewBase* view = GetView();
    // The names must match exactly, so even a class derived from CViewerView gives null here.
    return view && IsSameClass(view->GetClass(), CViewerView::s_class) ? static_cast<CViewerView*>(view) : nullptr;
}

CViewerModel* CViewerApplication::GetViewerModel() const
{
    IZPModelBase* model = GetModel();
    return model && IsSameClass(model->GetClass(), CViewerModel::s_class) ? static_cast<CViewerModel*>(model) : nullptr;
}

CViewerControl* CViewerApplication::GetViewerControl() const
{
    IZPControlBase* control = GetControl();
    return control && IsSameClass(control->GetClass(), CViewerControl::s_class) ? static_cast<CViewerControl*>(control)
                                                                                : nullptr;
}

IZPViewBase* CViewerApplication::CreateView()
{
    // The base class takes ownership of the new object and deletes it in Terminate; the same holds
    // for the model and the control.
    return new CViewerView();
}

IZPModelBase* CViewerApplication::CreateModel()
{
    return new CViewerModel();
}

IZPControlBase* CViewerApplication::CreateControl()
{
    return new CViewerControl();
}

} // namespace viewer
