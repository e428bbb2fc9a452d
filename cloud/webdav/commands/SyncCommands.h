/*
 * Declares the commands for sync settings, change lists, the waste bin, the server's time and
 * notices, in two families. Classes on WdShareForm name a page in their constructor and add body
 * fields in AddFields. Classes on WdQueryCommand send a GET whose target is written by
 * MakeVirtualUrl with the help of LoginQuery. In both, the template arguments fix the parameter
 * record, the reply record and the parser method, so these must be changed together.
 */
#pragma once

// Sync hosts and folder pairs, change lists, the waste bin, the server's clock and notices.

#include "webdav/commands/ShareCommands.h"

namespace webdav {

class WdSetSyncHost final
    : public WdShareForm<WebDAVSyncHostParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    WdSetSyncHost(const WebDAVSyncHostParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdSetSyncHost, "/AddSyncHost.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// Sends the same two fields as WdSetSyncHost and reads the same plain reply; only the command
// number and the page tell a change from an addition.
class WdChangeSyncHost final
    : public WdShareForm<WebDAVSyncHostParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    WdChangeSyncHost(const WebDAVSyncHostParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdChangeSyncHost, "/ChangeSyncHost.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

class WdAddSyncPath final
    : public WdShareForm<WebDAVSyncPathParam, WebDAVCountResult, &CWebDAVParser::InterpretResponseAddSyncPath> {
public:
    WdAddSyncPath(const WebDAVSyncPathParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdAddSyncPath, "/AddSyncInfo.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

class WdRemoveSyncPath final : public WdShareForm<int32_t, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    // The request is a bare number passed by address. AddFields reads it later, when the body is
    // made, so it must stay valid until then.
    WdRemoveSyncPath(const int32_t* syncNo, WebDAVLoginUser user)
        : WdShareForm(cmdRemoveSyncPath, "/DelSyncInfo.stovia", syncNo, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

class WdClearSyncPath final : public WdShareForm<int32_t, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    // Expects the client key, where WdRemoveSyncPath expects the number of one pair. Both are
    // plain int32_t pointers, so the compiler does not notice a mix-up.
    WdClearSyncPath(const int32_t* clientKey, WebDAVLoginUser user)
        : WdShareForm(cmdClearSyncPath, "/DelAllSyncInfo.stovia", clientKey, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

class WdGetSyncPathList final
    : public WdShareForm<int32_t, WebDAVSyncPathListResult, &CWebDAVParser::InterpretResponseGetSyncPathList> {
public:
    WdGetSyncPathList(const int32_t* clientKey, WebDAVLoginUser user)
        : WdShareForm(cmdGetSyncPathList, "/GetSyncInfoList.stovia", clientKey, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

class WdGetServerTime final
    : public WdShareForm<void, WebDAVServerTimeResult, &CWebDAVParser::InterpretResponseGetServerTime> {
public:
    // The integer is ignored and the request is null. With no AddFields override, the class adds
    // no fields of its own to the body.
    WdGetServerTime(int32_t, WebDAVLoginUser user)
        : WdShareForm(cmdGetServerTime, "/GetServerTime.stovia", nullptr, std::move(user))
    {
    }
};

class WdSendNoti final : public WdShareForm<WebDAVNotiParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    WdSendNoti(const WebDAVNotiParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdSendNoti, "/SendNoti.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// GET commands whose whole request is the target with its query.
template <typename Param, typename Reply, auto Read = nullptr>
class WdQueryCommand : public WdRequest<Param, Reply, Read> {
public:
    // No page is passed to the base, so a derived class has to override MakeVirtualUrl and write
    // the target there.
    WdQueryCommand(int32_t type, const Param* request, WebDAVLoginUser user)
        : WdRequest<Param, Reply, Read>(type, "GET", request, std::move(user))
    {
    }
    bool HasExtraHeaders() const override { return false; }

protected:
    std::string LoginQuery(const char* page) const
    {
        // For page "/P", user id "ann" and index 7 the result is "/P?userid=ann&useridx=7". The id
        // is inserted as it stands. The members need "this->" because the base class depends on
        // the template parameters.
        return std::string(page) + "?userid=" + this->m_user.userId
            + "&useridx=" + std::to_string(this->m_user.userIdx);
    }
};

class WdSetAutoSync final
    : public WdQueryCommand<WebDAVAutoSyncParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    WdSetAutoSync(const WebDAVAutoSyncParam* request, WebDAVLoginUser user)
        : WdQueryCommand(cmdSetAutoSync, request, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
};

class WdGetSyncUpdateList final : public WdQueryCommand<WebDAVSyncUpdateParam, WebDAVSyncUpdateListResult,
                                      &CWebDAVParser::InterpretResponseGetSyncUpdateList> {
public:
    WdGetSyncUpdateList(const WebDAVSyncUpdateParam* request, WebDAVLoginUser user)
        : WdQueryCommand(cmdGetSyncUpdateList, request, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
};

// Takes the same record and parser as WdGetSyncUpdateList, but its target also names the owner and
// the share, so those members of the record must be filled in for this command.
class WdGetSyncUpdateListShared final : public WdQueryCommand<WebDAVSyncUpdateParam, WebDAVSyncUpdateListResult,
                                            &CWebDAVParser::InterpretResponseGetSyncUpdateList> {
public:
    WdGetSyncUpdateListShared(const WebDAVSyncUpdateParam* request, WebDAVLoginUser user)
        : WdQueryCommand(cmdGetSyncUpdateListShared, request, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
};

// A void parameter type goes with a null request, so MakeVirtualUrl may use the login but must not
// touch m_pRequest.
class WdGetWasteCount final
    : public WdQueryCommand<void, WebDAVCountResult, &CWebDAVParser::InterpretResponseGetWasteCount> {
public:
    explicit WdGetWasteCount(WebDAVLoginUser user)
        : WdQueryCommand(cmdGetWasteCount, nullptr, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
};

class WdGetWasteInfo final
    : public WdQueryCommand<void, WebDAVWasteInfoResult, &CWebDAVParser::InterpretResponseGetWasteInfo> {
public:
    explicit WdGetWasteInfo(WebDAVLoginUser user)
        : WdQueryCommand(cmdGetWasteInfo, nullptr, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
};

class WdSetWasteInfo final : public WdQueryCommand<int32_t, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    // The user comes first here, the reverse of the other two-argument constructors in this
    // header, and the controller has to pass its arguments in this order.
    WdSetWasteInfo(WebDAVLoginUser user, const int32_t* cycle)
        : WdQueryCommand(cmdSetWasteInfo, cycle, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
};

} // namespace webdav
