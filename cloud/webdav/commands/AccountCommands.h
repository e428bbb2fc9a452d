/*
 * Declares the account commands as thin layers over WdRequest, whose template arguments tie a
 * request type to a reply type and, for most, to the parser method that fills the reply. A
 * constructor passes the command id and HTTP method; a command with a fixed address passes that
 * too, and the others build theirs in MakeVirtualUrl. Those with neither header lines of their own
 * nor a body return false from HasExtraHeaders, so a command that gains either must drop that
 * override. Except in WdGetDiskSpace, a request pointer is read without a null check.
 */
#pragma once

// Account and connection commands: server info, versions, user info, registration, login,
// logout, disk space, ping, the session list and kicking a session out.

#include "webdav/commands/HttpCommandGenerator.h"

namespace webdav {

class WdCmsInfo final
    : public WdRequest<WebDAVUserInfoParam, WebDAVCmsInfoResult, &CWebDAVParser::InterpretResponseCmsInfo> {
public:
    explicit WdCmsInfo(const WebDAVUserInfoParam* request)
        : WdRequest(cmdCmsInfo, "GET", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }
};

// Asks for the version text. It has no parameters, hence the void request type and the null
// request pointer.
class WdClientVersion final : public WdRequest<void, WebDAVTextResult, &CWebDAVParser::InterpretResponseClientVersion> {
public:
    WdClientVersion()
        : WdRequest(cmdClientVersion, "GET", nullptr, {}, "/GetVersionInfo.stovia")
    {
    }
    bool HasExtraHeaders() const override { return false; }
};

class WdClientInfo final : public WdRequest<void, WebDAVTextResult, &CWebDAVParser::InterpretResponseClientInfo> {
public:
    WdClientInfo()
        : WdRequest(cmdClientInfo, "GET", nullptr, {}, "/GetClientInfo.stovia")
    {
    }
    bool HasExtraHeaders() const override { return false; }
};

class WdUserInfo final
    : public WdRequest<WebDAVUserInfoParam, WebDAVUserInfoResult, &CWebDAVParser::InterpretResponseUserInfo> {
public:
    explicit WdUserInfo(const WebDAVUserInfoParam* request)
        : WdRequest(cmdUserInfo, "GET", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }
};

// A GET that puts the user id in the URL and the cookie in a header. Its reply has the same type
// as that of WdUserInfo but goes through its own parser method.
class WdRegister final
    : public WdRequest<WebDAVRegisterParam, WebDAVUserInfoResult, &CWebDAVParser::InterpretResponseRegister> {
public:
    explicit WdRegister(const WebDAVRegisterParam* request)
        : WdRequest(cmdRegister, "GET", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

// Splits the credentials: the cookie and the force flag travel as header lines, the user id in the
// form body.
class WdLogin final : public WdRequest<WebDAVLoginParam, WebDAVLoginResult, &CWebDAVParser::InterpretResponseLogin> {
public:
    explicit WdLogin(const WebDAVLoginParam* request)
        : WdRequest(cmdLogin, "POST", request, {}, "/Login.stovia")
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// Holds the user id itself, since a void request type leaves no request structure to read it from.
class WdLogout final : public WdRequest<void, WebDAVResultHeader> {
public:
    explicit WdLogout(std::u16string userId)
        : WdRequest(cmdLogout, "POST", nullptr, {}, "/Logout.stovia")
        , m_userId(std::move(userId))
    {
    }
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    // Returns 1 without touching the reply, so a caller finds in it whatever was there before.
    int32_t Interpret(CWebDAVParser&, WebDAVResultHeader*) override { return 1; }

private:
    std::u16string m_userId;
};

class WdGetDiskSpace final
    : public WdRequest<int32_t, WebDAVDiskSpaceResult, &CWebDAVParser::InterpretResponseGetDiskSpace> {
public:
    // The kind may be null, which MakeVirtualUrl treats like any value other than 1. The user
    // supplies the id and index for the URL.
    WdGetDiskSpace(const int32_t* kind, WebDAVLoginUser user)
        : WdRequest(cmdGetDiskSpace, "GET", kind, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }
};

class WdPing final : public WdRequest<void, WebDAVResultHeader> {
public:
    // LIVE is not a standard HTTP method; it is part of what the server must understand.
    WdPing()
        : WdRequest(cmdPing, "LIVE", nullptr, {}, "/Ping.stovia")
    {
    }
    bool HasExtraHeaders() const override { return false; }

protected:
    // Sets the result code to 0 itself, because no parser method is bound to this command.
    int32_t Interpret(CWebDAVParser&, WebDAVResultHeader* reply) override;
};

class WdGetLoginList final
    : public WdRequest<WebDAVLoginListParam, WebDAVLoginListResult, &CWebDAVParser::InterpretResponseGetLoginList> {
public:
    explicit WdGetLoginList(const WebDAVLoginListParam* request)
        : WdRequest(cmdGetLoginList, "POST", request, {}, "/GetLoginList.stovia")
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// Takes the same request type as WdGetLoginList but also reads the kickoutAll flag and the target
// ids. The reply is a bare result header.
class WdDoKickout final
    : public WdRequest<WebDAVLoginListParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    explicit WdDoKickout(const WebDAVLoginListParam* request)
        : WdRequest(cmdDoKickout, "POST", request, {}, "/DoKickOut.stovia")
    {
    }
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

} // namespace webdav
