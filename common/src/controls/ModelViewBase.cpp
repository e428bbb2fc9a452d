/*
 * Defines two root class records, unrelated because neither has a base.
 */
#include "common/controls/ModelViewBase.h"

namespace common {

const CRTTI IZPModelBase::s_class { "IZPModelBase", nullptr };
const CRTTI IZPViewBase::s_class { "IZPViewBase", nullptr };

} // namespace common
