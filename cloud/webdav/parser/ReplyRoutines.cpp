// Reading the account, space, resource, transfer and lock replies into their records.

#include "webdav/parser/CWebDAVParser.h"

#include "webdav/parser/WebDAVDate.h"
#include "webdav/parser/XmlText.h"

#include <tinyxml.h>

#include <cstring>

namespace webdav {

using namespace xml;

namespace {

TiXmlElement* NextResponse(TiXmlElement* result)
{
    return result ? result->NextSiblingElement("response") : nullptr;
}

} // namespace

bool ParseResourceItem(const TiXmlElement* response, const char* statName, WebDAVItem& item)
{
    const TiXmlElement* href = response->FirstChildElement("href");
    const TiXmlElement* stat = response->FirstChildElement(statName);
    const TiXmlElement* prop = stat ? stat->FirstChildElement("prop") : nullptr;
    if (!href || !prop || !prop->FirstChildElement() || !HasText(href))
        return false;
    item.href = Text(href, kPathCapacity);
    ForEachWithText(prop, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
        if (name == "fileuploadstatus")
            item.uploadStatus = ToInt32(raw);
        else if (name == "ownership")
            item.ownership = OwnershipCode(raw);
        else if (name == "sharedinfo")
            item.sharedInfo = SharedInfoCode(raw);
        else if (name == "copyright")
            item.flags |= CopyrightCode(raw);
        else if (name == "virusstatus")
            item.flags |= VirusCode(raw);
        else if (name == "shareno")
            item.shareNo = ToInt32(raw);
        else if (name == "subfoldercnt")
            item.subfolderCount = ToInt32(raw);
        else if (name == "getcontentlength")
            item.contentLength = ToInt64(raw);
        else if (name == "creationdate")
            ReadDateFormatString(Text(e), item.created);
        else if (name == "lastaccessed")
            ReadDateFormatString(Text(e), item.lastAccessed);
        else if (name == "getlastmodified")
            ReadDateFormatString(Text(e), item.lastModified);
        else if (name == "resourcetype")
            item.resourceType = Text(e, 32);
        else if (name == "lastmodifieduser")
            item.lastModifiedBy = Text(e, kNameCapacity);
        else if (name == "masternickname")
            item.masterNickname = Text(e);
    });
    return true;
}

int32_t CWebDAVParser::InterpretResponseCmsInfo(WebDAVCmsInfoResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* response = NextResponse(result);
    if (!response)
        return 0;
    ForEachWithText(response, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
        if (name == "serverdomain")
            record->serverDomain = Text(e, kNameCapacity);
        else if (name == "serverid")
            record->serverId = Text(e, kNameCapacity);
        else if (name == "serverip")
            record->serverIp = Text(e, kNameCapacity);
        else if (name == "serverport")
            record->serverPort = ToInt32(raw);
        else if (name == "mode")
            record->mode = ToInt32(raw);
        else if (name == "noti")
            record->noticePresent = ToInt32(raw);
        else if (name == "notimsg")
            record->noticeText = Text(e, 2048);
    });
    return 1;
}

namespace {

int32_t ReadTextReply(CWebDAVParser&, TiXmlElement* result, const char* element, WebDAVTextResult* record)
{
    TiXmlElement* response = NextResponse(result);
    TiXmlElement* e = response ? response->FirstChildElement(element) : nullptr;
    if (!e)
        return 0;
    record->text = Text(e, kMessageCapacity);
    return 1;
}

} // namespace

int32_t CWebDAVParser::InterpretResponseClientVersion(WebDAVTextResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    return ReadTextReply(*this, result, "versionInfo", record);
}

int32_t CWebDAVParser::InterpretResponseClientInfo(WebDAVTextResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    return ReadTextReply(*this, result, "clientInfo", record);
}

int32_t CWebDAVParser::InterpretResponseUserInfo(WebDAVUserInfoResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* group = result->NextSiblingElement();
    if (!group)
        return 0;
    ForEachWithText(group, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
        if (name == "userid")
            record->userId = Text(e, kNameCapacity);
        else if (name == "useridx")
            record->userIdx = ToInt32(raw);
        else if (name == "setidc")
            record->setIdc = ToInt32(raw);
        else if (name == "cmsdomain")
            record->cmsDomain = Text(e, kPathCapacity);
        else if (name == "registeduserid")
            record->registeredUserId = Text(e, kNameCapacity);
    });
    return 1;
}

int32_t CWebDAVParser::InterpretResponseRegister(WebDAVUserInfoResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* group = result->NextSiblingElement();
    if (!group)
        return 0;
    ForEachWithText(group, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
        if (name == "userid")
            record->userId = Text(e, kNameCapacity);
        else if (name == "useridx")
            record->userIdx = ToInt32(raw);
        else if (name == "setidc")
            record->setIdc = ToInt32(raw);
    });
    return 1;
}

int32_t CWebDAVParser::InterpretResponseLogin(WebDAVLoginResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    TiXmlElement* response = NextResponse(result);
    if (!response || !response->FirstChildElement())
        return 0;
    ForEachWithText(response, [&](std::string_view name, const TiXmlElement* e, const char* raw) {
        if (name == "setidc")
            record->setIdc = ToInt32(raw);
        else if (name == "useridx")
            record->userIdx = ToInt32(raw);
        else if (name == "userid")
            record->userId = Text(e);
    });
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetDiskSpace(WebDAVDiskSpaceResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* group = result->NextSiblingElement();
    if (!group)
        return 0;
    ForEachWithText(group, [&](std::string_view name, const TiXmlElement*, const char* raw) {
        if (name == "totalspace")
            record->totalSpace = ToInt64(raw);
        else if (name == "usedspace")
            record->usedSpace = ToInt64(raw);
        else if (name == "unusedspace")
            record->unusedSpace = ToInt64(raw);
        else if (name == "filemaxsize")
            record->fileMaxSize = ToInt64(raw);
        else if (name == "expandablespace")
            record->expandableSpace = ToInt64(raw);
    });
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetDiskSpace(WebDAVDiskSpaceResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    TiXmlElement* response = NextResponse(result);
    if (!response || !response->FirstChildElement())
        return 0;
    ForEachWithText(response, [&](std::string_view name, const TiXmlElement*, const char* raw) {
        if (name == "totalspace")
            record->totalSpace = ToInt64(raw);
        else if (name == "usedspace")
            record->usedSpace = ToInt64(raw);
        else if (name == "unusedspace")
            record->unusedSpace = ToInt64(raw);
        else if (name == "expandablespace")
            record->expandableSpace = ToInt64(raw);
    });
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetWasteCount(WebDAVCountResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* group = result->NextSiblingElement();
    TiXmlElement* count = group ? group->FirstChildElement("count") : nullptr;
    if (HasText(count))
        record->value = ToInt32(RawText(count));
    return 1;
}

int32_t CWebDAVParser::InterpretResponseAddSyncPath(WebDAVCountResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* response = NextResponse(result);
    TiXmlElement* first = response ? response->FirstChildElement() : nullptr;
    if (Named(first, "syncno") && HasText(first))
        record->value = ToInt32(RawText(first));
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetRootLength(WebDAVCountResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    TiXmlElement* response = NextResponse(result);
    if (!response || !response->FirstChildElement())
        return 0;
    ForEachWithText(response, [&](std::string_view name, const TiXmlElement*, const char* raw) {
        if (name == "len")
            record->value = ToInt32(raw);
    });
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetWasteInfo(WebDAVWasteInfoResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    TiXmlElement* response = NextResponse(result);
    if (!response || !response->FirstChildElement())
        return 0;
    ForEachWithText(response, [&](std::string_view name, const TiXmlElement*, const char* raw) {
        if (name == "getcontentlength")
            record->size = ToInt64(raw);
        else if (name == "cycle")
            record->cycle = ToInt32(raw);
    });
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetServerTime(WebDAVServerTimeResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    TiXmlElement* response = NextResponse(result);
    TiXmlElement* first = response ? response->FirstChildElement() : nullptr;
    if (Named(first, "servertime") && HasText(first))
        ReadDateFormatString(Text(first), record->serverTime);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetFolderProperty(WebDAVFolderPropertyResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    record->href.clear();
    TiXmlElement* response = NextResponse(result);
    if (!response)
        return 0;
    for (auto* e = response->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!e->FirstChild())
            continue;
        if (Named(e, "href")) {
            record->href = Text(e);
        } else if (Named(e, "propstat")) {
            const TiXmlElement* prop = e->FirstChildElement();
            if (!prop)
                return 0;
            if (!Named(prop, "prop"))
                continue;
            ForEachWithText(prop, [&](std::string_view name, const TiXmlElement* c, const char* raw) {
                if (name == "resourcetype")
                    record->isFolder = std::strcmp(raw, "collection") == 0;
                else if (name == "protect")
                    record->isProtected = std::strcmp(raw, "Y") == 0;
                else if (name == "resourceno")
                    record->resourceNo = ToInt32(raw);
                else if (name == "totalfilecnt")
                    record->fileCount = ToInt32(raw);
                else if (name == "totalfoldercnt")
                    record->folderCount = ToInt32(raw);
                else if (name == "getcontentlength")
                    record->contentLength = ToInt64(raw);
                else if (name == "creationdate")
                    ReadDateFormatString(Text(c), record->created);
                else if (name == "lastaccessed")
                    ReadDateFormatString(Text(c), record->lastAccessed);
                else if (name == "getlastmodified")
                    ReadDateFormatString(Text(c), record->lastModified);
            });
        }
    }
    return 1;
}

int32_t CWebDAVParser::ReadListReply(WebDAVListResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    if (!result)
        return 0;
    for (TiXmlElement* response = NextResponse(result); response; response = response->NextSiblingElement("response")) {
        WebDAVItem item;
        if (ParseResourceItem(response, "propstat", item))
            record->items.push_back(std::move(item));
    }
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetList(WebDAVListResult* record)
{
    return ReadListReply(record);
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetFileList(WebDAVListResult* record)
{
    return ReadListReply(record);
}

int32_t CWebDAVParser::ReadPropertyReply(WebDAVPropertyResult* record, ItemMode mode)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    TiXmlElement* response = NextResponse(result);
    if (!response)
        return 0;
    WebDAVItem item;
    if (ParseResourceItem(response, mode == ItemMode::Propstat ? "propstat" : "proppatch", item))
        record->item = std::move(item);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetProperty(WebDAVPropertyResult* record)
{
    return ReadPropertyReply(record, ItemMode::Propstat);
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetProperty(WebDAVPropertyResult* record)
{
    return ReadPropertyReply(record, ItemMode::Propstat);
}

int32_t CWebDAVParser::InterpretResponseChangeProperty(WebDAVPropertyResult* record)
{
    return ReadPropertyReply(record, ItemMode::Proppatch);
}

int32_t CWebDAVParser::InterpretResponseShareTakerSetProperty(WebDAVPropertyResult* record)
{
    return ReadPropertyReply(record, ItemMode::Proppatch);
}

int32_t CWebDAVParser::InterpretResponseUpload(WebDAVFileResult* record)
{
    if (!record || !ParseResultElementAndCopyResponse(&record->header))
        return 0;
    if (!m_lockToken.empty())
        record->lockToken = m_lockToken;
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerDoUpload(WebDAVUploadSharedResult* record)
{
    if (!record || !ParseResultElementAndCopyResponse(&record->header))
        return 0;
    if (!m_lockToken.empty())
        record->lockToken = m_lockToken;
    return 1;
}

namespace {

void ReadOffset(const TiXmlElement* result, WebDAVFileResult* record)
{
    const TiXmlElement* offset = result->FirstChildElement("offset");
    if (HasText(offset))
        record->uploadOffset = ToInt64(RawText(offset));
}

} // namespace

int32_t CWebDAVParser::InterpretResponseCheckUpload(WebDAVFileResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? ParseResultElement(document, 0) : nullptr;
    if (!result)
        return 0;
    record->header = m_result;
    ReadOffset(result, record);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerCheckUpload(WebDAVFileResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    if (!result)
        return 0;
    ReadOffset(result, record);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseDownload(WebDAVFileResult* record)
{
    if (!record)
        return 0;
    if (!m_attachment)
        return ParseResultElementAndCopyResponse(&record->header) ? 1 : 0;
    int32_t n = m_contentLength;
    if (n <= 0 || n > m_bodyReceived)
        return 0;
    if (record->dataLength < n || !record->dataBuffer) {
        record->dataBuffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n)]);
        if (!record->dataBuffer) {
            record->dataLength = 0;
            return 0;
        }
    }
    record->dataLength = n;
    std::memcpy(record->dataBuffer.get(), m_body.data(), static_cast<size_t>(n));
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetFileDown(WebDAVDownloadSharedResult* record)
{
    if (!record)
        return 0;
    if (!m_attachment)
        return ParseResultElementAndCopyResponse(&record->header) ? 1 : 0;
    int32_t n = m_contentLength;
    if (n <= 0 || n > m_bodyReceived || !record->dataBuffer || record->dataLength < n)
        return 0;
    record->dataLength = n;
    std::memcpy(record->dataBuffer, m_body.data(), static_cast<size_t>(n));
    return 1;
}

int32_t CWebDAVParser::InterpretResponseLock(WebDAVLockResult* record)
{
    if (!record)
        return 0;
    record->lockToken = m_lockToken;
    TiXmlElement* result = ParseResultElementAndCopyResponse(&record->header);
    if (!result)
        return 0;
    record->holderNickname = m_result.message;
    ForEachWithText(NextResponse(result), [&](std::string_view name, const TiXmlElement* e, const char*) {
        if (name == "usernickname")
            record->holderNickname = Text(e);
    });
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerLockFile(WebDAVLockResult* record)
{
    return InterpretResponseLock(record);
}

int32_t CWebDAVParser::InterpretResponseMakeVerFile(WebDAVResultHeader* record)
{
    return record && record->resultCode == 0 ? 1 : 0;
}

int32_t CWebDAVParser::InterpretResultFormA(WebDAVResultHeader* record)
{
    TiXmlDocument document;
    if (!record || !ParseResultElement(document, 0))
        return 0;
    *record = m_result;
    return 1;
}

int32_t CWebDAVParser::InterpretResultFormB(WebDAVResultHeader* record)
{
    return record && ParseResultElementAndCopyResponse(record) ? 1 : 0;
}

} // namespace webdav
