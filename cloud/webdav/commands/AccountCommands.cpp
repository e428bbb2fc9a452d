#include "webdav/commands/AccountCommands.h"

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

namespace webdav {

bool WdCmsInfo::MakeVirtualUrl()
{
    std::string id;
    if (!UrlEncodeUtf8(m_pRequest->userId, id))
        return false;
    m_virtualUrl = "/GetCmsInfo.stovia?userid=" + id + "&setidc=" + std::to_string(m_pRequest->option);
    return true;
}

int32_t WdCmsInfo::Interpret(CWebDAVParser& parser, WebDAVCmsInfoResult* reply)
{
    return parser.InterpretResponseCmsInfo(reply);
}

bool WdClientVersion::MakeVirtualUrl()
{
    m_virtualUrl = "/GetVersionInfo.stovia";
    return true;
}

int32_t WdClientVersion::Interpret(CWebDAVParser& parser, WebDAVTextResult* reply)
{
    return parser.InterpretResponseClientVersion(reply);
}

bool WdClientInfo::MakeVirtualUrl()
{
    m_virtualUrl = "/GetClientInfo.stovia";
    return true;
}

int32_t WdClientInfo::Interpret(CWebDAVParser& parser, WebDAVTextResult* reply)
{
    return parser.InterpretResponseClientInfo(reply);
}

bool WdUserInfo::MakeVirtualUrl()
{
    std::string id;
    if (!UrlEncodeUtf8(m_pRequest->userId, id))
        return false;
    m_virtualUrl = "/GetRegisterUserInfo.stovia?userid=" + id + "&checkuser=" + TF(m_pRequest->option);
    return true;
}

int32_t WdUserInfo::Interpret(CWebDAVParser& parser, WebDAVUserInfoResult* reply)
{
    return parser.InterpretResponseUserInfo(reply);
}

bool WdRegister::MakeVirtualUrl()
{
    std::string id;
    if (!UrlEncodeUtf8(m_pRequest->userId, id))
        return false;
    m_virtualUrl = "/SetRegisterUserInfo.stovia?userid=" + id;
    return true;
}

bool WdRegister::AppendHeader(CWebDAVProtocol& protocol)
{
    HeaderLine("Cookie: ", Utf16ToUtf8(m_pRequest->cookie));
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

int32_t WdRegister::Interpret(CWebDAVParser& parser, WebDAVUserInfoResult* reply)
{
    return parser.InterpretResponseRegister(reply);
}

bool WdLogin::MakeVirtualUrl()
{
    m_virtualUrl = "/Login.stovia";
    return true;
}

bool WdLogin::AppendHeader(CWebDAVProtocol& protocol)
{
    HeaderLine("Cookie: ", Utf16ToUtf8(m_pRequest->cookie));
    HeaderLine("Force-Login: ", TF(m_pRequest->forceLogin));
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdLogin::AppendContent(CWebDAVProtocol& protocol)
{
    Field("userid", Utf16ToUtf8(m_pRequest->userId));
    return SendContent(protocol, kFormContentType);
}

int32_t WdLogin::Interpret(CWebDAVParser& parser, WebDAVLoginResult* reply)
{
    return parser.InterpretResponseLogin(reply);
}

bool WdLogout::MakeVirtualUrl()
{
    m_virtualUrl = "/Logout.stovia";
    return true;
}

bool WdLogout::AppendContent(CWebDAVProtocol& protocol)
{
    Field("userid", Utf16ToUtf8(m_userId));
    return SendContent(protocol, kFormContentType);
}

bool WdGetDiskSpace::MakeVirtualUrl()
{
    char kind = (m_pRequest && *m_pRequest == 1) ? 'N' : 'A';
    m_virtualUrl = "/GetDiskSpace.stovia?userid=" + m_user.userId + "&useridx=" + std::to_string(m_user.userIdx)
        + "&type=" + kind;
    return true;
}

int32_t WdGetDiskSpace::Interpret(CWebDAVParser& parser, WebDAVDiskSpaceResult* reply)
{
    return parser.InterpretResponseGetDiskSpace(reply);
}

bool WdPing::MakeVirtualUrl()
{
    m_virtualUrl = "/Ping.stovia";
    return true;
}

int32_t WdPing::Interpret(CWebDAVParser&, WebDAVResultHeader* reply)
{
    reply->resultCode = 0;
    return 1;
}

bool WdGetLoginList::MakeVirtualUrl()
{
    m_virtualUrl = "/GetLoginList.stovia";
    return true;
}

bool WdGetLoginList::AppendHeader(CWebDAVProtocol& protocol)
{
    if (m_pRequest->userIdx == 0)
        HeaderLine("Cookie: ", Utf16ToUtf8(m_pRequest->cookie));
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdGetLoginList::AppendContent(CWebDAVProtocol& protocol)
{
    Field("userid", Utf16ToUtf8(m_pRequest->userId));
    Field("useridx", m_pRequest->userIdx);
    Field("svctype", m_pRequest->svcType);
    return SendContent(protocol, kFormContentType);
}

int32_t WdGetLoginList::Interpret(CWebDAVParser& parser, WebDAVLoginListResult* reply)
{
    return parser.InterpretResponseGetLoginList(reply);
}

bool WdDoKickout::MakeVirtualUrl()
{
    m_virtualUrl = "/DoKickOut.stovia";
    return true;
}

bool WdDoKickout::AppendContent(CWebDAVProtocol& protocol)
{
    Field("userid", Utf16ToUtf8(m_pRequest->userId));
    Field("useridx", m_pRequest->userIdx);
    Field("kickoutsvctype", m_pRequest->svcType);
    if (m_pRequest->kickoutAll) {
        Field("kickouttype", 'A');
    } else {
        Field("kickouttype", 'S');
        Field("kickoutserverid", m_pRequest->targetServerId);
        Field("kickoutsessionid", m_pRequest->targetConnectionId);
    }
    return SendContent(protocol, kFormContentType);
}

int32_t WdDoKickout::Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply)
{
    return parser.InterpretResultFormA(reply);
}

} // namespace webdav
