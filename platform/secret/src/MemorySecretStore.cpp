/*
 * Keeps secrets in a map keyed by the section and name together, with one mutex guarding both the
 * map and the availability flag that Get, Set and Remove check first.
 */
#include "secret/MemorySecretStore.h"

bool MemorySecretStore::Get(const std::u16string& section, const std::u16string& name, std::u16string& value)
{
    std::lock_guard guard(m_lock);
    if (!m_available)
        return false;
    auto found = m_secrets.find({ section, name });
    if (found == m_secrets.end())
        return false;
    value = found->second;
    return true;
}

bool MemorySecretStore::Set(const std::u16string& section, const std::u16string& name, const std::u16string& value)
{
    std::lock_guard guard(m_lock);
    if (!m_available)
        return false;
    m_secrets[{ section, name }] = value;
    return true;
}

bool MemorySecretStore::Remove(const std::u16string& section, const std::u16string& name)
{
    std::lock_guard guard(m_lock);
    if (!m_available)
        return false;
    // Erasing a missing key does nothing, so removing an unknown secret still succeeds.
    m_secrets.erase({ section, name });
    return true;
}

void MemorySecretStore::SetAvailable(bool available)
{
    std::lock_guard guard(m_lock);
    // Only the flag changes: secrets already kept can be read again once it is back to true, and
    // Count includes them meanwhile.
    m_available = available;
}

size_t MemorySecretStore::Count() const
{
    std::lock_guard guard(m_lock);
    return m_secrets.size();
}
