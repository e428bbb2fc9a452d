/*
 * Walks a table it only points to, so the table must outlive the walk.
 */
#include "SupportFormatIter.h"

void SupportFormatIter::Begin(const SupportFormatMap& table)
{
    m_table = &table;
    m_position = table.begin();
}

bool SupportFormatIter::AtEnd() const
{
    // The null test covers use before Begin.
    return !m_table || m_position == m_table->end();
}

const CString& SupportFormatIter::CurrentExtension() const
{
    return m_position->first;
}

LONG SupportFormatIter::CurrentValue() const
{
    return m_position->second;
}

void SupportFormatIter::Next()
{
    if (!AtEnd())
        ++m_position;
}
