#include "IZPControlBase.h"

#include "CRTTI.h"

const CRTTI IZPControlBase::s_class { "IZPControlBase", nullptr };

const CRTTI* IZPControlBase::GetClass() const
{
    return &s_class;
}
