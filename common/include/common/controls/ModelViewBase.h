/*
 * Declares the abstract model and view, which are linked by plain pointers set through SetModel
 * and SetControl. Each carries a static class record that GetClass returns.
 */
#pragma once

// The interfaces of a program's model and view, beside its control's (IZPControlBase).

#include "common/controls/CRTTI.h"

namespace common {

class IZPControlBase;

class IZPModelBase {
public:
    static const CRTTI s_class;
    // A subclass that does not override this reports the base record, not its own.
    virtual const CRTTI* GetClass() const { return &s_class; }
    virtual ~IZPModelBase() = default;
    virtual int Init() = 0;
    virtual int Exit() = 0;
};

class IZPViewBase {
public:
    static const CRTTI s_class;
    virtual const CRTTI* GetClass() const { return &s_class; }
    virtual ~IZPViewBase() = default;
    virtual int Init() = 0;
    virtual int Exit() = 0;
    virtual void SetModel(IZPModelBase* model) = 0;
    virtual IZPModelBase* GetModel() const = 0;
    virtual void SetControl(IZPControlBase* control) = 0;
    virtual IZPControlBase* GetControl() const = 0;
};

} // namespace common
