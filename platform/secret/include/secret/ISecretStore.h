#pragma once

// Where secrets (passwords, login cookies) are kept instead of the registry. A secret is
// named by a section (the registry key path it belongs to) and a name.

#include <string>

class ISecretStore {
public:
    virtual ~ISecretStore() = default;

    // True with the text when a secret is kept under the name; false when none is, or when
    // the store cannot be reached.
    virtual bool Get(const std::u16string& section, const std::u16string& name, std::u16string& value) = 0;
    // True once the store keeps the text; false when it cannot (then nothing is kept).
    virtual bool Set(const std::u16string& section, const std::u16string& name, const std::u16string& value) = 0;
    // True when no secret is left under the name.
    virtual bool Remove(const std::u16string& section, const std::u16string& name) = 0;
};
