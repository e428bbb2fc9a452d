#pragma once

// Secrets kept in memory only, for tests; SetAvailable(false) makes it behave as a session
// without a keyring.

#include "secret/ISecretStore.h"

#include <map>
#include <mutex>
#include <utility>

class MemorySecretStore final : public ISecretStore {
public:
    bool Get(const std::u16string& section, const std::u16string& name, std::u16string& value) override;
    bool Set(const std::u16string& section, const std::u16string& name, const std::u16string& value) override;
    bool Remove(const std::u16string& section, const std::u16string& name) override;

    void SetAvailable(bool available);
    size_t Count() const;

private:
    using Key = std::pair<std::u16string, std::u16string>;

    mutable std::mutex m_lock;
    std::map<Key, std::u16string> m_secrets;
    bool m_available { true };
};
