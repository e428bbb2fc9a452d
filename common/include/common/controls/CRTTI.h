#pragma once

// A run-time class record: the class name and the record of its base class (none at the
// root). One static record per class.

namespace common {

class CRTTI {
public:
    constexpr CRTTI(const char* name, const CRTTI* base)
        : m_name(name)
        , m_base(base)
    {
    }
    CRTTI(const CRTTI&) = delete;
    CRTTI& operator=(const CRTTI&) = delete;

    const char* GetName() const { return m_name; }
    const CRTTI* GetBase() const { return m_base; }
    // True for this record and for every record on its chain of bases.
    bool IsKindOf(const CRTTI& other) const;

private:
    const char* m_name;
    const CRTTI* m_base;
};

} // namespace common
