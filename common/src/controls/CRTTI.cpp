/*
 * Answers class kinship by walking the base records and comparing their addresses, not names.
 */
#include "common/controls/CRTTI.h"

namespace common {

bool CRTTI::IsKindOf(const CRTTI& other) const
{
    for (const CRTTI* record = this; record; record = record->m_base) {
        if (record == &other)
            return true;
    }
    return false;
}

} // namespace common
