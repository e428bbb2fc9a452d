#pragma once

// Walks the supported-format table (image extension without the dot -> flag value) in map
// order, which is plain code-unit order of the extensions.

#include "atlstr.h"
#include "wintypes.h"

#include <map>

using SupportFormatMap = std::map<CString, LONG>;

class SupportFormatIter {
public:
    // Attaches to the table at its first entry (at the end when it is empty).
    void Begin(const SupportFormatMap& table);
    bool AtEnd() const;
    // Only while not AtEnd.
    const CString& CurrentExtension() const;
    LONG CurrentValue() const;
    void Next();

private:
    const SupportFormatMap* m_table { nullptr };
    SupportFormatMap::const_iterator m_position {};
};
