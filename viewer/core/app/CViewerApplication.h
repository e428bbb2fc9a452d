#pragma once

// The viewer's application object: one per process, owning the model, the view and the
// control between Initialize and Terminate.

#include "core/app/MvcBases.h"

namespace viewer {

class CViewerControl;
class CViewerModel;
class CViewerView;

class CViewerApplication : public CZPApplicationBase {
public:
    static const common::CRTTI s_class;

    // The application, made on first use.
    static CViewerApplication* GetInstance();
    // Deletes the instance (after Terminate); the next GetInstance makes a fresh one.
    static void DestroyInstance();

    const common::CRTTI* GetClass() const override { return &s_class; }
    int Initialize() override;
    // Closes the colour picker this run started when it is still open, then tears down.
    int Terminate() override;
    int IsInitialized() const { return m_initialized; }

    // Null when the object is missing or of another class.
    CViewerView* GetViewerView() const;
    CViewerModel* GetViewerModel() const;
    CViewerControl* GetViewerControl() const;

protected:
    IZPViewBase* CreateView() override;
    IZPModelBase* CreateModel() override;
    common::IZPControlBase* CreateControl() override;

private:
    int m_initialized { 0 };
};

// The viewer control of the application when there is one (the senders' rule: nothing is
// sent without a control).
CViewerControl* GetAppViewerControl();

} // namespace viewer
