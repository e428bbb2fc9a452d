/*
 * Gives the control class a run-time record linked to its base's, and forwards commands to a
 * control's command centre.
 */
#include "common/controls/CZPControlBase.h"

#include "common/controls/CRTTI.h"

namespace common {

const CRTTI CZPControlBase::s_class { "CZPControlBase", &IZPControlBase::s_class };

const CRTTI* CZPControlBase::GetClass() const
{
    return &s_class;
}

BOOL ControlBaseBroadcast(IZPControlBase* control, int commandId, const CommandArgs& args)
{
    // A null control is skipped and still gives TRUE.
    if (control)
        control->GetCommandCenter().Broadcast(commandId, args);
    return TRUE;
}

} // namespace common
