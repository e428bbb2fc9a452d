// The WinINet calls of wininet.h as programs link them: each opens our module on first use and
// runs its call there.

#include "net/NetModule.h"
#include "net/NetTesting.h"

#include "win32/SystemLibrary.h"

#include <string>

namespace net {

// The program's own TLS context (ClientTls.h), present only when the program links it for its
// direct POCO users: linking it here would bring POCO back into every program.
void TrustInClientTlsContextForTests(const std::string& pemFile) __attribute__((weak));

} // namespace net

namespace {

std::string g_moduleFileForTests;

struct Entry {
    GLIMMORA_LIBRARY_CALL(GlimmoraNetCalls)
    bool loaded { false };
};

std::string ModuleFile()
{
    if (!g_moduleFileForTests.empty())
        return g_moduleFileForTests;
    return win32::OwnModuleFile(GLIMMORA_NET_MODULE_NAME, GLIMMORA_NET_MODULE);
}

// The module's table; null when the module or its export is missing, or it is of another build.
const GlimmoraNetTable* Module()
{
    static const GlimmoraNetTable* const table = [] {
        const Entry& entry
            = win32::LibraryCalls<Entry>(ModuleFile().c_str(), [](const win32::SystemLibrary& library, Entry& calls) {
                  return library.Bind(calls.GlimmoraNetCalls, "GlimmoraNetCalls");
              });
        const GlimmoraNetTable* calls = entry.loaded ? entry.GlimmoraNetCalls() : nullptr;
        return calls && calls->size == sizeof(GlimmoraNetTable) ? calls : nullptr;
    }();
    return table;
}

// Runs a call of the module as if it were the caller's own: with the caller's last error, and
// leaving the caller the error the call set. Without the module it fails, null or FALSE.
template <auto Call, typename... Args> auto Forward(Args... args)
{
    const GlimmoraNetTable* module = Module();
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return decltype((module->*Call)(args...)) {};
    }
    module->SetLastError(GetLastError());
    auto result = (module->*Call)(args...);
    SetLastError(module->GetLastError());
    return result;
}

} // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags)
{
    return Forward<&GlimmoraNetTable::InternetOpenW>(agent, accessType, proxy, proxyBypass, flags);
}

HINTERNET InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
    LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context)
{
    return Forward<&GlimmoraNetTable::InternetConnectW>(
        session, serverName, serverPort, userName, password, service, flags, context);
}

HINTERNET InternetOpenUrlW(
    HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags, DWORD_PTR context)
{
    return Forward<&GlimmoraNetTable::InternetOpenUrlW>(session, url, headers, headersLength, flags, context);
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    return Forward<&GlimmoraNetTable::InternetCloseHandle>(handle);
}

HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR referrer,
    LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context)
{
    return Forward<&GlimmoraNetTable::HttpOpenRequestW>(
        connection, verb, objectName, version, referrer, acceptTypes, flags, context);
}

BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers)
{
    return Forward<&GlimmoraNetTable::HttpAddRequestHeadersW>(request, headers, headersLength, modifiers);
}

BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    return Forward<&GlimmoraNetTable::HttpSendRequestW>(request, headers, headersLength, optional, optionalLength);
}

BOOL HttpSendRequestExW(
    HINTERNET request, LPINTERNET_BUFFERSW buffersIn, LPINTERNET_BUFFERSW buffersOut, DWORD flags, DWORD_PTR context)
{
    return Forward<&GlimmoraNetTable::HttpSendRequestExW>(request, buffersIn, buffersOut, flags, context);
}

BOOL InternetWriteFile(HINTERNET request, LPCVOID buffer, DWORD toWrite, LPDWORD written)
{
    return Forward<&GlimmoraNetTable::InternetWriteFile>(request, buffer, toWrite, written);
}

BOOL HttpEndRequestW(HINTERNET request, LPINTERNET_BUFFERSW buffersOut, DWORD flags, DWORD_PTR context)
{
    return Forward<&GlimmoraNetTable::HttpEndRequestW>(request, buffersOut, flags, context);
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    return Forward<&GlimmoraNetTable::HttpQueryInfoW>(request, infoLevel, buffer, bufferLength, index);
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read)
{
    return Forward<&GlimmoraNetTable::InternetReadFile>(request, buffer, toRead, read);
}

BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD flags, DWORD_PTR context)
{
    return Forward<&GlimmoraNetTable::InternetQueryDataAvailable>(request, available, flags, context);
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    return Forward<&GlimmoraNetTable::InternetSetOptionW>(handle, option, buffer, bufferLength);
}

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    return Forward<&GlimmoraNetTable::InternetQueryOptionW>(handle, option, buffer, bufferLength);
}

BOOL InternetSetCookieW(LPCWSTR url, LPCWSTR cookieName, LPCWSTR cookieData)
{
    return Forward<&GlimmoraNetTable::InternetSetCookieW>(url, cookieName, cookieData);
}

BOOL InternetGetCookieW(LPCWSTR url, LPCWSTR cookieName, LPWSTR cookieData, LPDWORD size)
{
    return Forward<&GlimmoraNetTable::InternetGetCookieW>(url, cookieName, cookieData, size);
}

BOOL InternetGetCookieExW(
    LPCWSTR url, LPCWSTR cookieName, LPWSTR cookieData, LPDWORD size, DWORD flags, LPVOID reserved)
{
    return Forward<&GlimmoraNetTable::InternetGetCookieExW>(url, cookieName, cookieData, size, flags, reserved);
}

BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved)
{
    return Forward<&GlimmoraNetTable::InternetGetConnectedState>(flags, reserved);
}

// Answers an error code rather than FALSE: without the module, that of the missing module.
DWORD InternetAttemptConnect(DWORD reserved)
{
    if (!Module()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return ERROR_MOD_NOT_FOUND;
    }
    return Forward<&GlimmoraNetTable::InternetAttemptConnect>(reserved);
}

namespace net {

void TrustCertificateAuthorityForTests(const std::string& pemFile)
{
    if (TrustInClientTlsContextForTests)
        TrustInClientTlsContextForTests(pemFile);
    if (const GlimmoraNetTable* module = Module())
        module->TrustCertificateAuthorityForTests(pemFile.c_str());
}

void UseModuleFileForTests(const char* path)
{
    g_moduleFileForTests = path;
}

} // namespace net
