#pragma once

// The interface of a program's control (of model, view and control).

namespace common {

class CRTTI;
class CommandStack;
class IZPModelBase;
class IZPViewBase;

class IZPControlBase {
public:
    static const CRTTI s_class;

    virtual const CRTTI* GetClass() const;
    virtual ~IZPControlBase() = default;
    virtual void Init() = 0;
    virtual void Exit() = 0;
    virtual void SetView(IZPViewBase* view) = 0;
    virtual void SetModel(IZPModelBase* model) = 0;
    virtual IZPViewBase* GetView() const = 0;
    virtual IZPModelBase* GetModel() const = 0;
    virtual CommandStack& GetCommandCenter() = 0;
};

} // namespace common
