#pragma once

// The shared base of the programs' controls: it owns the command center and knows the view
// and the model (not owned). A subclass registers its command handler in Init.

#include "common/controls/CommandStack.h"
#include "common/controls/IZPControlBase.h"

#include <type_traits>
#include <utility>

namespace common {

class CZPControlBase : public IZPControlBase {
public:
    static const CRTTI s_class;

    CZPControlBase() = default;
    CZPControlBase(const CZPControlBase&) = delete;
    CZPControlBase& operator=(const CZPControlBase&) = delete;

    const CRTTI* GetClass() const override;
    void SetView(IZPViewBase* view) override { m_view = view; }
    void SetModel(IZPModelBase* model) override { m_model = model; }
    IZPViewBase* GetView() const override { return m_view; }
    IZPModelBase* GetModel() const override { return m_model; }
    CommandStack& GetCommandCenter() override { return m_commands; }

private:
    CommandStack m_commands;
    IZPViewBase* m_view { nullptr };
    IZPModelBase* m_model { nullptr };
};

// Sends the command id with its arguments to every handler of the control. Returns 1.
BOOL ControlBaseBroadcast(IZPControlBase* control, int commandId, const CommandArgs& args);

template <class... Args>
requires(!(sizeof...(Args) == 1 && (std::is_same_v<std::decay_t<Args>, CommandArgs> && ...))) BOOL
    ControlBaseBroadcast(IZPControlBase* control, int commandId, Args&&... args)
{
    return ControlBaseBroadcast(control, commandId, CommandArgs::Of(std::forward<Args>(args)...));
}

} // namespace common
