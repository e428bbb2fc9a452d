/*
 * Defines the root control record; its null base ends a kinship walk.
 */
#include "common/controls/IZPControlBase.h"

#include "common/controls/CRTTI.h"

namespace common {

const CRTTI IZPControlBase::s_class { "IZPControlBase", nullptr };

const CRTTI* IZPControlBase::GetClass() const
{
    return &s_class;
}

} // namespace common
