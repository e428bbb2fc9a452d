/*
 * Builds, wires, starts and tears down the model, view and control for the application object. The
 * derived class only creates the three; the order of the steps is fixed here, and a missing object
 * is skipped.
 */
#include "core/app/MvcBases.h"

#include "common/controls/IZPControlBase.h"

#include <cstring>

namespace viewer {

using namespace common;

const CRTTI CZPModelBase::s_class { "CZPModelBase", &IZPModelBase::s_class };
const CRTTI CZPViewBase::s_class { "CZPViewBase", &IZPViewBase::s_class };
const CRTTI IZPApplicationBase::s_class { "IZPApplicationBase", nullptr };
const CRTTI CZPApplicationBase::s_class { "CZPApplicationBase", &IZPApplicationBase::s_class };

bool IsSameClass(const CRTTI* record, const CRTTI& expected)
{
    // Names are compared, not record addresses, and base records are not followed.
    return record && std::strcmp(record->GetName(), expected.GetName()) == 0;
}

// In a destructor the virtual call reaches this class's Terminate, not a derived override. After
// an earlier Terminate the pointers are null and nothing happens.
CZPApplicationBase::~CZPApplicationBase()
{
    // A caller that forgot Terminate still gets the triad released.
    Terminate();
}

int CZPApplicationBase::Initialize()
{
    m_view = CreateView();
    m_model = CreateModel();
    m_control = CreateControl();
    if (m_control) {
        // All links are set before the first Init, so each Init can already reach its partners.
        m_control->SetModel(m_model);
        m_control->SetView(m_view);
    }
    if (m_view) {
        m_view->SetModel(m_model);
        m_view->SetControl(m_control);
    }
    if (m_model)
        m_model->Init();
    if (m_control)
        m_control->Init();
    if (m_view)
        m_view->Init();
    return 1;
}

int CZPApplicationBase::Terminate()
{
    if (m_model)
        m_model->Exit();
    if (m_control)
        m_control->Exit();
    if (m_view)
        m_view->Exit();
    // Deletion waits until all three have run Exit, since they hold pointers to each other.
    delete m_model;
    m_model = nullptr;
    delete m_view;
    m_view = nullptr;
    delete m_control;
    m_control = nullptr;
    return 1;
}

} // namespace viewer
