#pragma once

// The user's keyring through the Secret Service (libsecret). Every call gives up after a
// short time-out, so a session without a Secret Service (or without a session bus at all)
// answers "nothing kept" at once instead of hanging.

#include "secret/ISecretStore.h"

class LibSecretStore final : public ISecretStore {
public:
    static constexpr unsigned kDefaultTimeoutMs = 3000;

    explicit LibSecretStore(unsigned timeoutMs = kDefaultTimeoutMs);

    bool Get(const std::u16string& section, const std::u16string& name, std::u16string& value) override;
    bool Set(const std::u16string& section, const std::u16string& name, const std::u16string& value) override;
    bool Remove(const std::u16string& section, const std::u16string& name) override;

private:
    unsigned m_timeoutMs;
};

namespace secret {

// The process-wide store: the user's keyring unless a test installed another.
ISecretStore& DefaultStore();
// Installs `store` as the process-wide store (null goes back to the keyring). The caller
// keeps it alive while installed.
void SetDefaultStoreForTests(ISecretStore* store);

} // namespace secret
