/*
 * Fills in the requests for sync hosts, folder pairs, change lists, notices and the waste bin.
 * Form commands add their values to the body in AddFields. Query commands put everything into
 * m_virtualUrl, starting from LoginQuery, which already holds the '?' and the login, so each
 * further value starts with '&'. Values that need a conversion are converted first, and a failure
 * returns false before anything is added.
 */
#include "webdav/commands/SyncCommands.h"

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/util/TextRoutines.h"

#include <cstdio>

namespace webdav {

namespace {

// Any nonzero flag counts as on. WdAddSyncPath and WdSetAutoSync share this letter, so the form
// and the query spell the setting alike.
char AutoSyncLetter(int32_t flag)
{
    return flag ? 'A' : 'I';
}

} // namespace

bool WdSetSyncHost::AddFields()
{
    Field("clientkey", m_pRequest->clientKey);
    Field("hostname", Utf16ToUtf8(m_pRequest->hostName));
    return true;
}

bool WdChangeSyncHost::AddFields()
{
    Field("clientkey", m_pRequest->clientKey);
    Field("hostname", Utf16ToUtf8(m_pRequest->hostName));
    return true;
}

bool WdAddSyncPath::AddFields()
{
    std::string local;
    std::string cloud;
    if (!UrlEncodeUtf8(m_pRequest->localFolder, local) || !UrlEncodeUtf8(m_pRequest->cloudFolder, cloud))
        return false;
    Field("clientkey", m_pRequest->clientKey);
    Field("localsyncdir", std::string_view(local));
    Field("stoviasyncdir", std::string_view(cloud));
    Field("autosync", AutoSyncLetter(m_pRequest->autoSync));
    return true;
}

bool WdRemoveSyncPath::AddFields()
{
    Field("syncno", *m_pRequest);
    return true;
}

bool WdClearSyncPath::AddFields()
{
    Field("clientkey", *m_pRequest);
    return true;
}

bool WdGetSyncPathList::AddFields()
{
    Field("clientkey", *m_pRequest);
    Field("type", 'S');
    return true;
}

bool WdSendNoti::AddFields()
{
    std::string path;
    char letter = 0;
    // A notice kind that has no letter fails the whole request, so a zero letter is not sent.
    if (!UrlEncodeUtf8(ItemForm(m_pRequest->path), path) || !NotifyLetter(m_pRequest->notifyKind, letter))
        return false;
    Field("orgresource", std::string_view(path));
    Field("pnotify", letter);
    return true;
}

bool WdSetAutoSync::MakeVirtualUrl()
{
    m_virtualUrl = LoginQuery("/SetAutoSync.stovia") + "&syncno=" + std::to_string(m_pRequest->syncNo)
        + "&autosync=" + AutoSyncLetter(m_pRequest->autoSync);
    return true;
}

bool WdGetSyncUpdateList::MakeVirtualUrl()
{
    std::string date;
    if (!WriteGetDateFormatString(m_pRequest->baseTime, date))
        return false;
    m_virtualUrl = LoginQuery("/GetSyncUpdateList.stovia") + "&syncno=" + std::to_string(m_pRequest->syncNo)
        + "&basetime=" + date;
    return true;
}

bool WdGetSyncUpdateListShared::MakeVirtualUrl()
{
    std::string date;
    if (!WriteGetDateFormatString(m_pRequest->baseTime, date))
        return false;
    // The owner id goes into the query as it stands: it is a name the server gave out and the
    // query is the server's own format, but a byte that would end or split the query is
    // escaped so the value cannot add parameters of its own.
    std::string owner;
    for (char c : Utf16ToAnsi(m_pRequest->ownerId)) {
        // The percent sign is on the list too: an id of "a%26b" goes out as "a%2526b" and decodes
        // to the same text again, not to "a&b".
        if (c == '&' || c == '=' || c == '#' || c == ' ' || c == '%' || c == '\r' || c == '\n') {
            // Four bytes hold the percent sign, two hex digits and the terminating zero; '&'
            // becomes "%26".
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            owner += hex;
        } else {
            owner += c;
        }
    }
    m_virtualUrl = LoginQuery("/Share/GetSyncUpdateList.stovia") + "&ownerid=" + owner
        + "&owneridx=" + std::to_string(m_pRequest->ownerIdx) + "&shareno=" + std::to_string(m_pRequest->shareNo)
        + "&syncno=" + std::to_string(m_pRequest->syncNo) + "&basetime=" + date;
    return true;
}

bool WdGetWasteCount::MakeVirtualUrl()
{
    m_virtualUrl = LoginQuery("/GetWasteListCount.stovia");
    return true;
}

bool WdGetWasteInfo::MakeVirtualUrl()
{
    m_virtualUrl = LoginQuery("/GetWasteInfo.stovia");
    return true;
}

bool WdSetWasteInfo::MakeVirtualUrl()
{
    // The cycle is read through the pointer while the URL is built, so the caller's integer must
    // still exist at that moment.
    m_virtualUrl = LoginQuery("/SetWasteInfo.stovia") + "&cycle=" + std::to_string(*m_pRequest);
    return true;
}

} // namespace webdav
