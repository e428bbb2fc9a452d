#pragma once

// The programs' user-interface texts by key: from the language document of the asset package,
// with the escape text "\r\n" turned into real line breaks; and the language loader that reads
// the same keys from an INI file in the program's "Language" folder.

#include <memory>
#include <string>

namespace common {

class CStringResourceMgr;

class CStringResourceLoader {
public:
    virtual ~CStringResourceLoader() = default;
    // The language name, which names the INI file.
    virtual std::u16string GetLanguage() const = 0;

    // The process-wide string-resource manager, made on first use.
    static CStringResourceMgr* GetInstance();

    static std::u16string GetSection() { return u"Message"; }
    // <program folder>/Language/<language>.ini, cut to 519 characters.
    std::u16string GetFilePath() const;
    // The key's value in the section "Message" of the INI file; empty when missing.
    std::u16string GetString(const std::u16string& key) const;
    // The same from a given INI file: at most 8191 characters.
    static std::u16string ReadMessage(const std::u16string& iniPath, const std::u16string& key);
};

class CKoreaStringResourceLoader : public CStringResourceLoader {
public:
    std::u16string GetLanguage() const override { return u"korea"; }
};

class CStringResourceMgr {
public:
    // With flag 0 and no loader yet: makes the Korean loader. Otherwise nothing.
    void Init(int flag);
    void Release();
    CStringResourceLoader* GetLoader() const { return m_loader.get(); }

    // The language text of the key with every "\r\n" escape made a real CR LF; empty when the
    // package or the key is missing.
    std::u16string LoadLocalizedString(const std::u16string& key) const;
    std::u16string GetTitle() const { return LoadLocalizedString(u"TITLE"); }

private:
    std::unique_ptr<CStringResourceLoader> m_loader;
};

} // namespace common
