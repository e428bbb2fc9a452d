// Reading the sharing, session-list and sync replies into their records.

#include "webdav/parser/CWebDAVParser.h"

#include "webdav/parser/WebDAVDate.h"
#include "webdav/parser/XmlText.h"

#include "wintime.h"

#include <tinyxml.h>

#include <cstring>

namespace webdav {

using namespace xml;

namespace {

constexpr int32_t kMaxSyncUpdates = 100000;

void ReadSharedFolderItem(const TiXmlElement* response, WebDAVSharedFolderItem& item)
{
    ForEachWithText(response, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
        if (name == "shareno")
            item.shareNo = ToInt32(raw);
        else if (name == "subfoldercnt")
            item.subfolderCount = ToInt32(raw);
        else if (name == "ownership")
            item.ownership = OwnershipCode(raw);
        else if (name == "owneridx")
            item.ownerIdx = ToInt32(raw);
        else if (name == "owneridc")
            item.ownerIdc = ToInt32(raw);
        else if (name == "getlastmodified" || name == "modifydate" || name == "modifytime")
            ReadDateFormatString(Text(e), item.modified);
        else if (name == "ownerid")
            item.ownerId = Text(e, kNameCapacity);
        else if (name == "href")
            item.href = Text(e, kPathCapacity);
        else if (name == "ownernickname")
            item.ownerNickname = Text(e, kNameCapacity);
    });
}

} // namespace

int32_t CWebDAVParser::InterpretResponseShareGiverGetSharingFolder(WebDAVSharingFolderListResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    if (!result)
        return 0;
    TiXmlElement* response = result->NextSiblingElement("response");
    for (auto* candidate = response ? response->FirstChildElement() : nullptr; candidate;
         candidate = candidate->NextSiblingElement()) {
        const TiXmlElement* href = candidate->FirstChildElement("href");
        const TiXmlElement* prop = href ? href->NextSiblingElement("prop") : nullptr;
        if (!HasText(href) || !prop)
            continue;
        WebDAVSharingFolderItem item;
        item.href = Text(href);
        ForEachWithText(prop, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
            if (name == "shareno")
                item.shareNo = ToInt32(raw);
            else if (name == "subfoldercnt")
                item.subfolderCount = ToInt32(raw);
            else if (name == "totalfilecnt")
                item.fileCount = ToInt32(raw);
            else if (name == "shareusercnt")
                item.shareUserCount = ToInt32(raw);
            else if (name == "sharedinfo")
                item.sharedInfo = SharedInfoCode(raw);
            else if (name == "isnew")
                item.isNew = ToInt32(raw);
            else if (name == "lastupdate")
                item.lastUpdate = std::strcmp(raw, "Y") == 0;
            else if (name == "protect")
                item.isProtected = std::strcmp(raw, "Y") == 0;
            else if (name == "sharecredate")
                ReadDateFormatString(Text(e), item.shareCreated);
            else if (name == "modifydate")
                ReadDateFormatString(Text(e), item.modified);
            else if (name == "expiredate")
                ReadDateFormatString(Text(e), item.expires);
            else if (name == "resourceno")
                item.resourceNo = Text(e);
            else if (name == "sharedfolderpath")
                item.sharedFolderPath = Text(e);
        });
        record->items.push_back(std::move(item));
    }
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetFolderList(WebDAVSharedFolderListResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    if (!result)
        return 0;
    for (auto* response = result->NextSiblingElement("response"); response;
         response = response->NextSiblingElement("response")) {
        if (!response->FirstChildElement())
            continue;
        WebDAVSharedFolderItem item;
        ReadSharedFolderItem(response, item);
        record->items.push_back(std::move(item));
    }
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetInvitedList(WebDAVSharedFolderListResult* record)
{
    return InterpretResponseShareTakerGetFolderList(record);
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetGiverList(WebDAVGiverListResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    for (auto* response = result->NextSiblingElement("response"); response;
         response = response->NextSiblingElement("response")) {
        if (!response->FirstChildElement())
            continue;
        WebDAVGiverItem item;
        ForEachWithText(response, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
            if (name == "owneridx")
                item.ownerIdx = ToInt32(raw);
            else if (name == "owneridc")
                item.ownerIdc = ToInt32(raw);
            else if (name == "ownerid")
                item.ownerId = Text(e, kNameCapacity);
            else if (name == "ownernickname")
                item.ownerNickname = Text(e, kNameCapacity);
        });
        record->items.push_back(std::move(item));
    }
    return 1;
}

// Sessions without child elements are left out (the count follows the entries read), so an
// empty response no longer shortens the walk.
int32_t CWebDAVParser::InterpretResponseGetLoginList(WebDAVLoginListResult* record)
{
    if (!record)
        return 0;
    TiXmlDocument document;
    TiXmlElement* result = ParseResultElement(document, 0);
    record->header = m_result;
    if (!result)
        return 0;
    std::vector<WebDAVLoginEntry> entries;
    for (auto* response = result->NextSiblingElement("response"); response;
         response = response->NextSiblingElement("response")) {
        if (!response->FirstChildElement())
            continue;
        WebDAVLoginEntry entry;
        ForEachWithText(response, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
            if (name == "clientip")
                entry.clientIp = Text(e, 32);
            else if (name == "logintime")
                ReadDateFormatString(Text(e), entry.loginTime);
            else if (name == "domainid")
                entry.domainId = ToInt32(raw);
            else if (name == "serverid")
                entry.serverId = ToInt32(raw);
            else if (name == "sessionid")
                entry.sessionId = ToInt32(raw);
        });
        entries.push_back(std::move(entry));
    }
    record->entries = std::move(entries);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetSyncPathList(WebDAVSyncPathListResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* response = result->NextSiblingElement("response");
    if (!response)
        return 1;
    std::vector<WebDAVSyncPathEntry> paths;
    for (auto* e = response->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!e->FirstChild())
            continue;
        if (Named(e, "hostname")) {
            record->hostName = Text(e, kNameCapacity);
        } else if (Named(e, "hostip")) {
            record->hostIp = Text(e, 32);
        } else if (Named(e, "syncpathlist")) {
            // Room for five pairs, as the drive offers; further ones are not read.
            if (paths.size() == kSyncPathEntries)
                continue;
            WebDAVSyncPathEntry entry;
            ForEachWithText(e, [&](std::string_view name, const TiXmlElement* c, const char* raw) {
                if (name == "localpath")
                    entry.localPath = Text(c, kPathCapacity);
                else if (name == "stoviapath")
                    entry.cloudPath = Text(c, kPathCapacity);
                else if (name == "syncno")
                    entry.syncNo = ToInt32(raw);
                else if (name == "autosync") {
                    if (std::strlen(raw) == 1)
                        entry.autoSync = raw[0] == 'A';
                } else if (name == "configdate") {
                    FILETIME utc {};
                    FILETIME local {};
                    if (ReadDateFormatString(Text(c), utc) && FileTimeToLocalFileTime(&utc, &local))
                        FileTimeToSystemTime(&local, &entry.configured);
                }
            });
            paths.push_back(std::move(entry));
        }
    }
    if (!paths.empty())
        record->paths = std::move(paths);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetSyncUpdateList(WebDAVSyncUpdateListResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* response = result->NextSiblingElement("response");
    if (!response)
        return 0;
    TiXmlElement* first = response->FirstChildElement();
    int32_t total = 0;
    if (first) {
        if (!Named(first, "totalcount"))
            return 0;
        total = ToInt32(RawText(first));
    }
    record->totalCount = total;
    if (total == 0)
        return 1;
    if (total < 0 || total > kMaxSyncUpdates)
        return 0;
    record->items.clear();
    record->items.reserve(static_cast<size_t>(total));
    for (auto* e = first->NextSiblingElement(); e; e = e->NextSiblingElement()) {
        if (static_cast<int32_t>(record->items.size()) == total)
            return 1;
        if (!Named(e, "updateditem") || !e->FirstChildElement())
            return 0;
        WebDAVSyncUpdateItem item;
        for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            std::string_view name = c->Value();
            const char* raw = RawText(c);
            if (name == "relativepath") {
                std::u16string path = HasText(c) ? Text(c) : std::u16string();
                if (HasText(c) && path.empty())
                    path = u"/";
                item.relativePath = HasText(c) ? Truncated(ReplaceAll(path, u"/", u"\\"), kPathCapacity) : u"\\";
                continue;
            }
            if (!HasText(c))
                continue;
            if (name == "resourcetype") {
                if (std::strcmp(raw, "collection") == 0)
                    item.isFolder = 1;
                else if (std::strcmp(raw, "property") == 0)
                    item.isFolder = 0;
            } else if (name == "virusstatus")
                item.flags |= VirusCode(raw);
            else if (name == "copyright")
                item.flags |= CopyrightCode(raw);
            else if (name == "getcontentlength")
                item.contentLength = ToInt64(raw);
            else if (name == "resourceno")
                item.resourceNo = ToInt64(raw);
            else if (name == "getlastmodified")
                ReadDateFormatString(AnsiToUtf16(raw), item.modified);
            else if (name == "lastmodifieduser")
                item.modifiedBy = Text(c, kNameCapacity);
        }
        record->items.push_back(std::move(item));
    }
    return 1;
}

} // namespace webdav
