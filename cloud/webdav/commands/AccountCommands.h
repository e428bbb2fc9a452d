#pragma once

// Account and connection commands: server info, versions, user info, registration, login,
// logout, disk space, ping, the session list and kicking a session out.

#include "webdav/commands/HttpCommandGenerator.h"

namespace webdav {

class WdCmsInfo final : public WdCommand<WebDAVCmsInfoResult> {
public:
    explicit WdCmsInfo(const WebDAVUserInfoParam* request)
        : WdCommand(cmdCmsInfo, "GET")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVCmsInfoResult* reply) override;

private:
    const WebDAVUserInfoParam* m_pRequest;
};

class WdClientVersion final : public WdCommand<WebDAVTextResult> {
public:
    WdClientVersion()
        : WdCommand(cmdClientVersion, "GET")
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVTextResult* reply) override;
};

class WdClientInfo final : public WdCommand<WebDAVTextResult> {
public:
    WdClientInfo()
        : WdCommand(cmdClientInfo, "GET")
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVTextResult* reply) override;
};

class WdUserInfo final : public WdCommand<WebDAVUserInfoResult> {
public:
    explicit WdUserInfo(const WebDAVUserInfoParam* request)
        : WdCommand(cmdUserInfo, "GET")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVUserInfoResult* reply) override;

private:
    const WebDAVUserInfoParam* m_pRequest;
};

class WdRegister final : public WdCommand<WebDAVUserInfoResult> {
public:
    explicit WdRegister(const WebDAVRegisterParam* request)
        : WdCommand(cmdRegister, "GET")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVUserInfoResult* reply) override;

private:
    const WebDAVRegisterParam* m_pRequest;
};

class WdLogin final : public WdCommand<WebDAVLoginResult> {
public:
    explicit WdLogin(const WebDAVLoginParam* request)
        : WdCommand(cmdLogin, "POST")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVLoginResult* reply) override;

private:
    const WebDAVLoginParam* m_pRequest;
};

class WdLogout final : public WdCommand<WebDAVResultHeader> {
public:
    explicit WdLogout(std::u16string userId)
        : WdCommand(cmdLogout, "POST")
        , m_userId(std::move(userId))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser&, WebDAVResultHeader*) override { return 1; }

private:
    std::u16string m_userId;
};

class WdGetDiskSpace final : public WdCommand<WebDAVDiskSpaceResult> {
public:
    WdGetDiskSpace(const int32_t* kind, WebDAVLoginUser user)
        : WdCommand(cmdGetDiskSpace, "GET")
        , m_pRequest(kind)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVDiskSpaceResult* reply) override;

private:
    const int32_t* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdPing final : public WdCommand<WebDAVResultHeader> {
public:
    WdPing()
        : WdCommand(cmdPing, "LIVE")
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return false; }

protected:
    int32_t Interpret(CWebDAVParser&, WebDAVResultHeader* reply) override;
};

class WdGetLoginList final : public WdCommand<WebDAVLoginListResult> {
public:
    explicit WdGetLoginList(const WebDAVLoginListParam* request)
        : WdCommand(cmdGetLoginList, "POST")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVLoginListResult* reply) override;

private:
    const WebDAVLoginListParam* m_pRequest;
};

class WdDoKickout final : public WdCommand<WebDAVResultHeader> {
public:
    explicit WdDoKickout(const WebDAVLoginListParam* request)
        : WdCommand(cmdDoKickout, "POST")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVLoginListParam* m_pRequest;
};

} // namespace webdav
