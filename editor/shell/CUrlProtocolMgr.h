#pragma once

// "DIZ://" addresses: the start parameter for a first argument that is an address of the
// editor's own scheme. Web pages reach the editor with them, so an address is taken only when
// it is well formed: the scheme starts the argument, "type" is one the album downloader knows,
// and the ids it needs are decimal numbers. Anything else is no address at all.

#include "StartParameters.h"

#include <map>
#include <string>

namespace editor {

class IUrlProtocolParameter : public IParameter {
public:
    using IParameter::IParameter;
    virtual bool IsUrl() const = 0;
    // Empty for an unknown key id or a key the address does not hold.
    virtual std::u16string GetValue(int keyId) const = 0;
    // The value percent-encoded, as it goes into a request.
    std::u16string GetEncodedValue(int keyId) const;
};

class CUrlProtocolMgr : public IUrlProtocolParameter {
public:
    static constexpr const char16_t* kScheme = u"diz://";
    static constexpr int kKeyType = 500;
    static constexpr int kKeyId = 501;
    static constexpr int kKeyEditId = 502;
    static constexpr int kKeyImageId = 503;

    explicit CUrlProtocolMgr(const std::vector<std::u16string>& arguments);

    std::u16string Name() const override;
    int Execute() override;
    bool IsUrl() const override { return m_isUrl; }
    std::u16string GetValue(int keyId) const override;

    // Splits the text after "://" into key=value pairs; 0 when there is no "://".
    int ParseUrl();

private:
    bool HasValidValues() const;

    std::u16string m_url;
    bool m_isUrl { false };
    std::map<std::u16string, std::u16string> m_values;
};

// RFC 3986 percent-encoding of the UTF-8 form: everything but unreserved characters.
std::u16string PercentEncode(const std::u16string& value);

} // namespace editor
