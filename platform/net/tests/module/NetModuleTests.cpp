// The WinINet calls as programs make them: forwarded to our module, opened on the first call.
// The implementation's own tests (net_tests) link it directly; these check what the crossing
// adds: the module opened late, the caller seeing each call's last error, test hooks reaching
// the module, and clean failures when it is missing.

#include "LoopbackServer.h"
#include "MappedLibraries.h"
#include "TempEnv.h"
#include "WinInetTestUtil.h"
#include "net/NetTesting.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace glimmora::test;

namespace {

namespace fs = std::filesystem;

constexpr const char* kModule = "/libglimmora_net.so";
// Planted as the last error before a call, so that a check can tell an error the call set from one
// it left alone. It must differ from every error the tables below expect.
constexpr DWORD kCallersError = 0xC0FFEE;

using glimmora::test::IsMapped;

// Death-test bodies run in a fresh process of this program; they report by exit code and say
// what went wrong on stderr.
int Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
}

// FetchesThroughTheModule and the TLS test compare the fetched body with this text, so the strings
// must change together.
void ReplyPage(const ReceivedRequest&, LoopbackConnection& connection)
{
    connection.Send(LoopbackServer::Reply(200, "through the module", { { "X-Served", "yes" } }));
}

// Returns 0 when the module is unmapped before the first WinINet call, mapped after it, and the
// page comes back whole; the first step that goes wrong ends it with 1. It needs a process that
// has made no WinINet call yet, which is why it runs as a death-test body.
int FetchesThroughTheModule()
{
    // Started before the mapping check, so the check also covers what the server itself loads.
    // Declared first, it is destroyed last, after both handle objects are gone.
    LoopbackServer server(ReplyPage);
    if (IsMapped(kModule))
        return Fail("mapped at start");
    InternetHandle session(InternetOpenW(u"module-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session)
        return Fail("no session: " + std::to_string(GetLastError()));
    if (!IsMapped(kModule))
        return Fail("not mapped after the first call");
    const std::u16string url = Wide(server.Url("/page"));
    InternetHandle request(InternetOpenUrlW(session.get(), url.c_str(), nullptr, 0, 0, 0));
    if (!request)
        return Fail("no request: " + std::to_string(GetLastError()));
    std::string body;
    // A read error and a wrong text both end here; the message shows only the body, not the value
    // ReadAll returned.
    if (ReadAll(request.get(), body) != 0 || body != "through the module")
        return Fail("body: " + body);
    return 0;
}

// Opening the module is what these check: nothing before their bodies opens it.
class NetModuleOpening : public TempEnvTest {
protected:
    // The "threadsafe" style starts the program afresh for each death test instead of only
    // forking. A forked child would inherit the mappings of this process, and the module may
    // already be among them if another test ran first.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

class NetModule : public TempEnvTest {
protected:
    // GTest runs this once, before it builds the first fixture object of the suite, so the
    // authority is handed over before any m_session here is opened.
    static void SetUpTestSuite() { net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile()); }

    // GTest builds a new fixture object for each test, so every test has a session of its own,
    // opened before its body runs. Nothing can be asserted here; a failed open only leaves a null
    // handle for the body to notice.
    InternetHandle m_session { InternetOpenW(u"module-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0) };

    // Returns the bare handle, or null with the reason in GetLastError. The caller has to wrap it
    // in an InternetHandle to have it closed.
    HINTERNET Open(const std::string& url)
    {
        const std::u16string wide = Wide(url);
        return InternetOpenUrlW(m_session.get(), wide.c_str(), nullptr, 0, 0, 0);
    }
};

TEST_F(NetModuleOpening, OnTheFirstCallAndServesIt)
{
    // The returned int becomes the child's exit code. The function has returned by the time
    // std::exit runs, so its server and handles are already destroyed.
    EXPECT_EXIT(std::exit(FetchesThroughTheModule()), testing::ExitedWithCode(0), "");
}

// The test authority is trusted by the module's TLS context, which does the work.
TEST_F(NetModule, TrustedAuthorityReachesTheModule)
{
    // This certificate is signed by the authority handed over in SetUpTestSuite. The error table
    // in the next test has the opposite case, a self-signed certificate that must be refused.
    LoopbackServer server(ReplyPage, LoopbackServer::TrustedTlsContext());
    InternetHandle request(Open(server.Url("/secure")));
    ASSERT_TRUE(request) << GetLastError();
    std::string body;
    EXPECT_EQ(ReadAll(request.get(), body), 0u);
    EXPECT_EQ(body, "through the module");
}

// Each failing call leaves the caller the error the module set deep inside it.
TEST_F(NetModule, CallerSeesTheErrorOfTheCall)
{
    ASSERT_TRUE(m_session) << GetLastError();
    LoopbackServer server(ReplyPage);
    LoopbackServer untrusted(ReplyPage, LoopbackServer::UntrustedTlsContext());
    // Stays open through the loop because the "buffer too small" case needs a request that already
    // has a reply to query.
    InternetHandle page(Open(server.Url("/page")));
    ASSERT_TRUE(page) << GetLastError();
    // In bytes: room for the single char16_t of `small`. The status text "OK" with its terminator
    // needs 3 * 2 = 6, so the query has to fail and report the size it wants.
    DWORD size = 2;
    char16_t small[1] = {};
    const struct Case {
        const char* name;
        // A handle or a BOOL converts to bool here, so false means failure whatever the call
        // returns.
        std::function<bool()> call;
        DWORD error;
    } cases[] = {
        { "asynchronous session",
            [] { return InternetOpenW(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, INTERNET_FLAG_ASYNC); },
            ERROR_NOT_SUPPORTED },
        { "unknown handle", [] { return InternetCloseHandle(reinterpret_cast<HINTERNET>(0x7)); },
            ERROR_INVALID_HANDLE },
        { "not a web address",
            [&] {
                // `r` is destroyed before the loop reads GetLastError, so the check also relies on
                // the destructor leaving the last error alone when the handle is null.
                InternetHandle r(Open("mailto:someone@example.com"));
                return bool(r);
            },
            ERROR_INTERNET_UNRECOGNIZED_SCHEME },
        { "untrusted certificate",
            [&] {
                InternetHandle r(Open(untrusted.Url("/")));
                return bool(r);
            },
            ERROR_INTERNET_INVALID_CA },
        { "unknown option", [&] { return InternetSetOptionW(m_session.get(), 0xFFFF, nullptr, 0); },
            ERROR_INTERNET_INVALID_OPTION },
        { "buffer too small", [&] { return HttpQueryInfoW(page.get(), HTTP_QUERY_STATUS_TEXT, small, &size, nullptr); },
            ERROR_INSUFFICIENT_BUFFER },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, so a call that fails without setting an error is caught:
        // GetLastError would still give 0xC0FFEE instead of the expected value.
        SetLastError(kCallersError);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Only the last case writes `size`: it goes from 2 to 6 bytes, the terminator included.
    EXPECT_EQ(size, sizeof u"OK");
}

// A body streamed through the module goes out when the request is ended, and the reply comes
// back through it.
TEST_F(NetModule, StreamedUploadEndsThroughTheModule)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(201, "stored"));
    });
    InternetHandle connection(InternetConnectW(m_session.get(), u"127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
        nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    InternetHandle request(HttpOpenRequestW(connection.get(), u"PUT", u"/item", nullptr, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(request) << GetLastError();
    // A length of -1 makes the call measure the header text up to its terminator.
    ASSERT_TRUE(HttpAddRequestHeadersW(request.get(), u"X-Kind: part", DWORD(-1), HTTP_ADDREQ_FLAG_ADD));
    // Apart from its own size the structure stays zero: it brings no data and announces no total
    // length, since the body follows through InternetWriteFile.
    INTERNET_BUFFERSW buffers {};
    buffers.dwStructSize = sizeof buffers;
    // The order matters: this call opens the request, InternetWriteFile adds to its body, and
    // HttpEndRequestW finishes it. Only then is there a reply whose status can be queried.
    ASSERT_TRUE(HttpSendRequestExW(request.get(), &buffers, nullptr, HSR_INITIATE, 0)) << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(InternetWriteFile(request.get(), "piece", 5, &written));
    EXPECT_EQ(written, 5u);
    ASSERT_TRUE(HttpEndRequestW(request.get(), nullptr, HSR_INITIATE, 0)) << GetLastError();
    DWORD status = 0;
    // With HTTP_QUERY_FLAG_NUMBER the status is written as a DWORD rather than text, so the size
    // passed in has to be that of a DWORD.
    DWORD size = sizeof status;
    ASSERT_TRUE(HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
    EXPECT_EQ(status, 201u);
    std::string body;
    EXPECT_EQ(ReadAll(request.get(), body), 0u);
    EXPECT_EQ(body, "stored");
    auto requests = server.Requests();
    // Exactly one request: the added header, the written piece and the end of the upload must all
    // belong to the same one. The ASSERT also guards the indexing below.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].body, "piece");
    EXPECT_EQ(requests[0].Header("X-Kind"), "part");
}

// A call that sets no error leaves the caller's, not one the module kept from an earlier call.
TEST_F(NetModule, SuccessKeepsTheCallersError)
{
    ASSERT_TRUE(m_session) << GetLastError();
    // Fails on purpose so that an older error exists. If it were passed on by the successful calls
    // below, they would show ERROR_INVALID_HANDLE in place of 0xC0FFEE.
    EXPECT_FALSE(InternetCloseHandle(reinterpret_cast<HINTERNET>(0x7)));
    ASSERT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(kCallersError);
    DWORD flags = 0;
    EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
    EXPECT_EQ(GetLastError(), kCallersError);
    // Unlike its neighbours this call returns an error code, not a BOOL, so 0 is success.
    EXPECT_EQ(InternetAttemptConnect(0), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), kCallersError);
}

// Only the table is exported: the module's own copies of our libraries (win32's last error
// among them) can neither stand in for a program's nor be replaced by them.
TEST_F(NetModule, ExportsOnlyItsTable)
{
    // RTLD_NOW resolves the module's undefined functions at once, so a missing one fails here and
    // not at a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    void* module = dlopen(GLIMMORA_NET_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "GlimmoraNetCalls"), nullptr);
    // As the compiler names them: InternetOpenW, InternetCloseHandle, SetLastError, GetLastError.
    for (const char* name : { "_Z13InternetOpenWPKDsjS0_S0_j", "_Z19InternetCloseHandleP11HINTERNET__",
             "_Z12SetLastErrorj", "_Z12GetLastErrorv" }) {
        SCOPED_TRACE(name);
        // dlsym on a handle also searches the libraries the module depends on, so null means that
        // none of them offers the name either.
        EXPECT_EQ(dlsym(module, name), nullptr);
    }
    // Gives back only the reference taken above; a module that is also held elsewhere stays
    // mapped.
    dlclose(module);
}

// Without the module every call fails with ERROR_MOD_NOT_FOUND; nothing crashes and nothing
// pretends to have worked.
int WithoutTheModule(const fs::path& moduleFile)
{
    // Has to come before the first WinINet call of the process, because that call is what opens
    // the module.
    net::UseModuleFileForTests(moduleFile.c_str());
    // A made-up value that no call returned. The missing module must be noticed before the handle
    // matters, so ERROR_MOD_NOT_FOUND is expected and not ERROR_INVALID_HANDLE.
    const HINTERNET handle = reinterpret_cast<HINTERNET>(0x1000);
    char16_t text[64] = {};
    char bytes[64] = {};
    DWORD size = sizeof bytes;
    // An arbitrary marker: a failed call must not touch its output, so the checks look for 77
    // afterwards. The calls share it, so a stray write also shows up in later checks.
    DWORD count = 77;
    INTERNET_BUFFERSW buffers {};
    buffers.dwStructSize = sizeof buffers;
    const struct Call {
        const char* name;
        // True when the call failed as it should and left its outputs alone, the reverse of
        // Case::call above.
        std::function<bool()> failed;
    } calls[] = {
        { "InternetOpenW", [] { return !InternetOpenW(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0); } },
        { "InternetConnectW",
            [&] {
                return !InternetConnectW(handle, u"localhost", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
            } },
        { "InternetOpenUrlW", [&] { return !InternetOpenUrlW(handle, u"http://localhost/", nullptr, 0, 0, 0); } },
        { "InternetCloseHandle", [&] { return !InternetCloseHandle(handle); } },
        { "HttpOpenRequestW",
            [&] { return !HttpOpenRequestW(handle, u"GET", u"/", nullptr, nullptr, nullptr, 0, 0); } },
        { "HttpAddRequestHeadersW",
            [&] { return !HttpAddRequestHeadersW(handle, u"A: b", DWORD(-1), HTTP_ADDREQ_FLAG_ADD); } },
        { "HttpSendRequestW", [&] { return !HttpSendRequestW(handle, nullptr, 0, nullptr, 0); } },
        { "HttpSendRequestExW", [&] { return !HttpSendRequestExW(handle, &buffers, nullptr, 0, 0); } },
        { "InternetWriteFile", [&] { return !InternetWriteFile(handle, bytes, 4, &count) && count == 77; } },
        { "HttpEndRequestW", [&] { return !HttpEndRequestW(handle, nullptr, 0, 0); } },
        { "HttpQueryInfoW",
            [&] {
                return !HttpQueryInfoW(handle, HTTP_QUERY_STATUS_CODE, bytes, &size, nullptr) && size == sizeof bytes;
            } },
        { "InternetReadFile", [&] { return !InternetReadFile(handle, bytes, 4, &count) && count == 77; } },
        { "InternetQueryDataAvailable",
            [&] { return !InternetQueryDataAvailable(handle, &count, 0, 0) && count == 77; } },
        { "InternetSetOptionW",
            [&] { return !InternetSetOptionW(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, &count, sizeof count); } },
        { "InternetQueryOptionW",
            [&] { return !InternetQueryOptionW(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, bytes, &size); } },
        { "InternetSetCookieW", [] { return !InternetSetCookieW(u"http://localhost/", u"a", u"1"); } },
        { "InternetGetCookieW",
            [&] {
                // Matches the 64 elements of `text`, and must still be 64 after the failed call.
                DWORD length = 64;
                return !InternetGetCookieW(u"http://localhost/", nullptr, text, &length) && length == 64;
            } },
        { "InternetGetCookieExW",
            [&] {
                DWORD length = 64;
                return !InternetGetCookieExW(u"http://localhost/", nullptr, text, &length, 0, nullptr) && length == 64;
            } },
        { "InternetGetConnectedState", [&] { return !InternetGetConnectedState(&count, 0) && count == 77; } },
        { "InternetAttemptConnect", [] { return InternetAttemptConnect(0) == ERROR_MOD_NOT_FOUND; } },
    };
    for (const Call& call : calls) {
        // Planted before each call, so ERROR_MOD_NOT_FOUND cannot be left over from the call
        // before. InternetAttemptConnect returns its error, yet it has to set the last error as
        // well.
        SetLastError(kCallersError);
        if (!call.failed())
            return Fail(std::string(call.name) + " did not fail");
        if (GetLastError() != ERROR_MOD_NOT_FOUND)
            return Fail(std::string(call.name) + ": error " + std::to_string(GetLastError()));
    }
    // The test hook has to cope with a missing module too. It returns nothing, so all that shows
    // is that the process survives and, below, that nothing got mapped.
    net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile());
    if (IsMapped(kModule))
        return Fail("a module mapped");
    return 0;
}

// Covers two ways for the open to fail: no file at the path, and a file that is no library.
TEST_F(NetModuleOpening, WhenItCannotBeOpenedEveryCallFails)
{
    const fs::path folder = tempDir();
    fs::create_directories(folder);
    // Carries the module's own file name, so the IsMapped check in the child would notice it if it
    // were mapped.
    const fs::path notAModule = folder / "libglimmora_net.so";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a child tries to open it.
    std::ofstream(notAModule) << "not a library";
    const struct Case {
        const char* name;
        fs::path file;
    } cases[] = {
        { "missing file", folder / "missing" / "libglimmora_net.so" },
        { "not a library", notAModule },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each child runs this body again from the top, so the folder and the file are prepared
        // there too; create_directories accepts a folder that already exists.
        EXPECT_EXIT(std::exit(WithoutTheModule(c.file)), testing::ExitedWithCode(0), "");
    }
}

} // namespace
