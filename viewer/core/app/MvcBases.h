#pragma once

// The bases of the viewer's model, view and control and of the application object that owns
// them. The control's bases (IZPControlBase, CZPControlBase) are shared with the editor.

#include "common/controls/CRTTI.h"
#include "common/controls/ModelViewBase.h"

namespace common { class IZPControlBase; }

namespace viewer {

// True when `record` names exactly the class of `expected`: only the object's own class
// counts, so a class derived from the expected one fails the test.
bool IsSameClass(const common::CRTTI* record, const common::CRTTI& expected);

using common::IZPModelBase;
using common::IZPViewBase;

class CZPModelBase : public IZPModelBase {
public:
    static const common::CRTTI s_class;
    const common::CRTTI* GetClass() const override { return &s_class; }
};

// Knows the model and the control; owns neither.
class CZPViewBase : public IZPViewBase {
public:
    static const common::CRTTI s_class;
    const common::CRTTI* GetClass() const override { return &s_class; }
    void SetModel(IZPModelBase* model) override { m_model = model; }
    IZPModelBase* GetModel() const override { return m_model; }
    void SetControl(common::IZPControlBase* control) override { m_control = control; }
    common::IZPControlBase* GetControl() const override { return m_control; }

private:
    IZPModelBase* m_model { nullptr };
    common::IZPControlBase* m_control { nullptr };
};

class IZPApplicationBase {
public:
    static const common::CRTTI s_class;
    virtual const common::CRTTI* GetClass() const { return &s_class; }
    virtual ~IZPApplicationBase() = default;
    virtual IZPViewBase* GetView() const = 0;
    virtual IZPModelBase* GetModel() const = 0;
    virtual common::IZPControlBase* GetControl() const = 0;
};

// Builds the triad in Initialize and tears it down in Terminate; owns all three between.
class CZPApplicationBase : public IZPApplicationBase {
public:
    static const common::CRTTI s_class;
    CZPApplicationBase() = default;
    CZPApplicationBase(const CZPApplicationBase&) = delete;
    CZPApplicationBase& operator=(const CZPApplicationBase&) = delete;
    ~CZPApplicationBase() override;

    const common::CRTTI* GetClass() const override { return &s_class; }
    IZPViewBase* GetView() const override { return m_view; }
    IZPModelBase* GetModel() const override { return m_model; }
    common::IZPControlBase* GetControl() const override { return m_control; }

    // Creates view, model and control, wires them, then runs the model's, the control's and
    // the view's Init in that order. Returns 1.
    virtual int Initialize();
    // Exits model, control and view, then deletes model, view and control. Returns 1.
    virtual int Terminate();

protected:
    virtual IZPViewBase* CreateView() = 0;
    virtual IZPModelBase* CreateModel() = 0;
    virtual common::IZPControlBase* CreateControl() = 0;

private:
    IZPViewBase* m_view { nullptr };
    IZPModelBase* m_model { nullptr };
    common::IZPControlBase* m_control { nullptr };
};

} // namespace viewer
