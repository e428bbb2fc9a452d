#pragma once

// Sync hosts and folder pairs, change lists, the waste bin, the server's clock and notices.

#include "webdav/commands/ShareCommands.h"

namespace webdav {

class WdSetSyncHost final : public WdShareForm<WebDAVResultHeader> {
public:
    WdSetSyncHost(const WebDAVSyncHostParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdSetSyncHost, "/AddSyncHost.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVSyncHostParam* m_pRequest;
};

class WdChangeSyncHost final : public WdShareForm<WebDAVResultHeader> {
public:
    WdChangeSyncHost(const WebDAVSyncHostParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdChangeSyncHost, "/ChangeSyncHost.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVSyncHostParam* m_pRequest;
};

class WdAddSyncPath final : public WdShareForm<WebDAVCountResult> {
public:
    WdAddSyncPath(const WebDAVSyncPathParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdAddSyncPath, "/AddSyncInfo.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVCountResult* reply) override;

private:
    const WebDAVSyncPathParam* m_pRequest;
};

class WdRemoveSyncPath final : public WdShareForm<WebDAVResultHeader> {
public:
    WdRemoveSyncPath(const int32_t* syncNo, WebDAVLoginUser user)
        : WdShareForm(cmdRemoveSyncPath, "/DelSyncInfo.stovia", std::move(user))
        , m_pRequest(syncNo)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const int32_t* m_pRequest;
};

class WdClearSyncPath final : public WdShareForm<WebDAVResultHeader> {
public:
    WdClearSyncPath(const int32_t* clientKey, WebDAVLoginUser user)
        : WdShareForm(cmdClearSyncPath, "/DelAllSyncInfo.stovia", std::move(user))
        , m_pRequest(clientKey)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const int32_t* m_pRequest;
};

class WdGetSyncPathList final : public WdShareForm<WebDAVSyncPathListResult> {
public:
    WdGetSyncPathList(const int32_t* clientKey, WebDAVLoginUser user)
        : WdShareForm(cmdGetSyncPathList, "/GetSyncInfoList.stovia", std::move(user))
        , m_pRequest(clientKey)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVSyncPathListResult* reply) override;

private:
    const int32_t* m_pRequest;
};

class WdGetServerTime final : public WdShareForm<WebDAVServerTimeResult> {
public:
    WdGetServerTime(int32_t, WebDAVLoginUser user)
        : WdShareForm(cmdGetServerTime, "/GetServerTime.stovia", std::move(user))
    {
    }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVServerTimeResult* reply) override;
};

class WdSendNoti final : public WdShareForm<WebDAVResultHeader> {
public:
    WdSendNoti(const WebDAVNotiParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdSendNoti, "/SendNoti.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVNotiParam* m_pRequest;
};

// GET commands whose whole request is the target with its query.
template <typename Reply> class WdQueryCommand : public WdCommand<Reply> {
public:
    WdQueryCommand(int32_t type, WebDAVLoginUser user)
        : WdCommand<Reply>(type, "GET")
        , m_user(std::move(user))
    {
    }
    bool HasExtraHeaders() const override { return false; }

protected:
    std::string LoginQuery(const char* page) const
    {
        return std::string(page) + "?userid=" + m_user.userId + "&useridx=" + std::to_string(m_user.userIdx);
    }
    WebDAVLoginUser m_user;
};

class WdSetAutoSync final : public WdQueryCommand<WebDAVResultHeader> {
public:
    WdSetAutoSync(const WebDAVAutoSyncParam* request, WebDAVLoginUser user)
        : WdQueryCommand(cmdSetAutoSync, std::move(user))
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVAutoSyncParam* m_pRequest;
};

class WdGetSyncUpdateList final : public WdQueryCommand<WebDAVSyncUpdateListResult> {
public:
    WdGetSyncUpdateList(const WebDAVSyncUpdateParam* request, WebDAVLoginUser user)
        : WdQueryCommand(cmdGetSyncUpdateList, std::move(user))
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVSyncUpdateListResult* reply) override;

private:
    const WebDAVSyncUpdateParam* m_pRequest;
};

class WdGetSyncUpdateListShared final : public WdQueryCommand<WebDAVSyncUpdateListResult> {
public:
    WdGetSyncUpdateListShared(const WebDAVSyncUpdateParam* request, WebDAVLoginUser user)
        : WdQueryCommand(cmdGetSyncUpdateListShared, std::move(user))
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVSyncUpdateListResult* reply) override;

private:
    const WebDAVSyncUpdateParam* m_pRequest;
};

class WdGetWasteCount final : public WdQueryCommand<WebDAVCountResult> {
public:
    explicit WdGetWasteCount(WebDAVLoginUser user)
        : WdQueryCommand(cmdGetWasteCount, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVCountResult* reply) override;
};

class WdGetWasteInfo final : public WdQueryCommand<WebDAVWasteInfoResult> {
public:
    explicit WdGetWasteInfo(WebDAVLoginUser user)
        : WdQueryCommand(cmdGetWasteInfo, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVWasteInfoResult* reply) override;
};

class WdSetWasteInfo final : public WdQueryCommand<WebDAVResultHeader> {
public:
    WdSetWasteInfo(WebDAVLoginUser user, const int32_t* cycle)
        : WdQueryCommand(cmdSetWasteInfo, std::move(user))
        , m_pRequest(cycle)
    {
    }
    bool MakeVirtualUrl() override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const int32_t* m_pRequest;
};

} // namespace webdav
