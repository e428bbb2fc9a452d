#pragma once

// One plain HTTP request at a time through the WinINet layer, its reply body kept in memory or
// written to a file. Used by the drive's server lookup. The reply buffer is wiped before it is
// released. A caller that passes a window hears of a failed open and of the reply's length.
// Only a 200 reply is read; redirects are not followed (the request carries the login cookie),
// and a reply kept in memory may not exceed kMaxReplyBytes.

#include "wininet.h"

#include <cstdint>
#include <string>

namespace webdav {

class CHttpRead {
public:
    static constexpr int kModeMemory = 2;
    static constexpr int kModeFile = 4;
    // A look-up answer is a few hundred bytes of XML; anything near this is not one.
    static constexpr size_t kMaxReplyBytes = 256 * 1024;

    CHttpRead();
    ~CHttpRead();
    CHttpRead(const CHttpRead&) = delete;
    CHttpRead& operator=(const CHttpRead&) = delete;

    // Posted to the notify window: a failed open (wParam 0, lParam -1) and the announced length
    // of a reply about to be read (wParam 0, lParam the length).
    static constexpr UINT kOpenFailedMessage = 0x8064;
    static constexpr UINT kReplyLengthMessage = 0x8065;

    int32_t Open(HWND notifyWindow, const std::u16string& host, uint16_t port);
    int32_t Open(const std::u16string& host, uint16_t port) { return Open(nullptr, host, port); }
    void Close();
    void SetAgent(const std::u16string& agent);
    void SetObjectName(const std::string& path);
    void SetPostData(const std::string& body);
    void SetContentType(const std::u16string& line);
    void AddHeader(const std::u16string& line);
    void AddCookie(const std::u16string& value);
    void SetQueryHeader1(const std::string& name);
    void SetQueryHeader2(const std::string& name);
    // 1 when the whole body was read. Secure requests verify the server's certificate.
    int32_t SendRequest(int mode, const std::string& filePath, bool secure);

    const std::string* GetResponse() const { return m_hasReply ? &m_reply : nullptr; }
    DWORD GetError() const { return m_lastError; }
    const std::string& cookieText() const { return m_cookieText; }
    const std::u16string& queryHeader1() const { return m_queryHeader1; }
    const std::u16string& queryHeader2() const { return m_queryHeader2; }
    const std::string& method() const { return m_method; }

private:
    void WipeReply();
    void CollectCookies(HINTERNET request);
    std::u16string QueryCustom(HINTERNET request, const std::u16string& name);

    std::string m_method { "GET" };
    std::string m_path;
    std::string m_cookieText;
    std::u16string m_baseHeader { u"Content-Type: application/x-www-form-urlencoded\r\n" };
    std::u16string m_extraHeaders;
    std::u16string m_cookieHeaders;
    std::u16string m_agent { u"StoviaPC-Client" };
    std::u16string m_queryName1;
    std::u16string m_queryName2;
    std::u16string m_queryHeader1;
    std::u16string m_queryHeader2;
    std::string m_body;
    std::string m_reply;
    bool m_hasReply { false };
    DWORD m_lastError { 0 };
    HINTERNET m_internet { nullptr };
    HINTERNET m_connection { nullptr };
    HWND m_notifyWindow { nullptr };
};

} // namespace webdav
