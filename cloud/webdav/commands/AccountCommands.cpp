/*
 * Fills in the parts of the account requests that depend on the caller's data: the URL, the extra
 * header lines and the form body. A user id taken from the request is encoded before it goes into
 * a URL, and a failed encoding returns false with m_virtualUrl unset by the method. Commands with
 * a form body hand it to SendContent and do not call EndHeaders in their own AppendHeader;
 * WdRegister has no body and does call it.
 */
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
    // The option goes out as a number here, while WdUserInfo sends the same field through TF.
    m_virtualUrl = "/GetCmsInfo.stovia?userid=" + id + "&setidc=" + std::to_string(m_pRequest->option);
    return true;
}

bool WdUserInfo::MakeVirtualUrl()
{
    std::string id;
    if (!UrlEncodeUtf8(m_pRequest->userId, id))
        return false;
    m_virtualUrl = "/GetRegisterUserInfo.stovia?userid=" + id + "&checkuser=" + TF(m_pRequest->option);
    return true;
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

bool WdLogout::AppendContent(CWebDAVProtocol& protocol)
{
    Field("userid", Utf16ToUtf8(m_userId));
    return SendContent(protocol, kFormContentType);
}

bool WdGetDiskSpace::MakeVirtualUrl()
{
    // Only a request value of 1 asks for 'N'; a null request or another value gives 'A'.
    char kind = (m_pRequest && *m_pRequest == 1) ? 'N' : 'A';
    m_virtualUrl = "/GetDiskSpace.stovia?userid=" + m_user.userId + "&useridx=" + std::to_string(m_user.userIdx)
        + "&type=" + kind;
    return true;
}

int32_t WdPing::Interpret(CWebDAVParser&, WebDAVResultHeader* reply)
{
    // The reply is not parsed: one that gets as far as this method counts as success.
    reply->resultCode = 0;
    return 1;
}

bool WdGetLoginList::AppendHeader(CWebDAVProtocol& protocol)
{
    // The cookie is sent only while the user index is 0; the form carries the index either way.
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

bool WdDoKickout::AppendContent(CWebDAVProtocol& protocol)
{
    Field("userid", Utf16ToUtf8(m_pRequest->userId));
    Field("useridx", m_pRequest->userIdx);
    Field("kickoutsvctype", m_pRequest->svcType);
    // Ending all sessions names none of them. Ending a single one needs both the server id and the
    // connection id, which goes out under the name kickoutsessionid.
    if (m_pRequest->kickoutAll) {
        Field("kickouttype", 'A');
    } else {
        Field("kickouttype", 'S');
        Field("kickoutserverid", m_pRequest->targetServerId);
        Field("kickoutsessionid", m_pRequest->targetConnectionId);
    }
    return SendContent(protocol, kFormContentType);
}

} // namespace webdav
