// Reading the sharing, session-list and sync replies into their records.

#include "webdav/parser/CWebDAVParser.h"

#include "webdav/parser/ReplyFields.h"
#include "webdav/records/FileSize.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/parser/XmlText.h"

#include "wintime.h"

#include <tinyxml.h>

#include <cstring>

namespace webdav {

using namespace xml;

namespace {

// The highest announced total that InterpretResponseGetSyncUpdateList accepts before it reserves
// room: 100000 passes, 100001 makes it return 0.
constexpr int32_t kMaxSyncUpdates = 100000;

using SharedFolder = WebDAVSharedFolderItem;
// Three date elements feed the single modified field, so a reply may use any one of these names.
// The ownership text goes through OwnershipCode: a first letter W or w gives 7, anything else 1.
const ReplyField<SharedFolder> kSharedFolderFields[] = {
    { "shareno", &SharedFolder::shareNo },
    { "subfoldercnt", &SharedFolder::subfolderCount },
    { "ownership", &SetCode<SharedFolder, &SharedFolder::ownership, OwnershipCode> },
    { "owneridx", &SharedFolder::ownerIdx },
    { "owneridc", &SharedFolder::ownerIdc },
    { "getlastmodified", &SharedFolder::modified },
    { "modifydate", &SharedFolder::modified },
    { "modifytime", &SharedFolder::modified },
    { "ownerid", &SharedFolder::ownerId, kNameCapacity },
    { "href", &SharedFolder::href, kPathCapacity },
    { "ownernickname", &SharedFolder::ownerNickname, kNameCapacity },
};

using SharingFolder = WebDAVSharingFolderItem;
// There is no href row because InterpretResponseShareGiverGetSharingFolder reads href itself, from
// beside prop rather than inside it. YesCode wants exactly "Y", so "y" stores 0, while
// SharedInfoCode looks only at the first letter and ignores its case.
const ReplyField<SharingFolder> kSharingFolderFields[] = {
    { "shareno", &SharingFolder::shareNo },
    { "subfoldercnt", &SharingFolder::subfolderCount },
    { "totalfilecnt", &SharingFolder::fileCount },
    { "shareusercnt", &SharingFolder::shareUserCount },
    { "sharedinfo", &SetCode<SharingFolder, &SharingFolder::sharedInfo, SharedInfoCode> },
    { "isnew", &SharingFolder::isNew },
    { "lastupdate", &SetCode<SharingFolder, &SharingFolder::lastUpdate, YesCode> },
    { "protect", &SetCode<SharingFolder, &SharingFolder::isProtected, YesCode> },
    { "sharecredate", &SharingFolder::shareCreated },
    { "modifydate", &SharingFolder::modified },
    { "expiredate", &SharingFolder::expires },
    { "resourceno", &SharingFolder::resourceNo },
    { "sharedfolderpath", &SharingFolder::sharedFolderPath },
};

const ReplyField<WebDAVGiverItem> kGiverFields[] = {
    { "owneridx", &WebDAVGiverItem::ownerIdx },
    { "owneridc", &WebDAVGiverItem::ownerIdc },
    { "ownerid", &WebDAVGiverItem::ownerId, kNameCapacity },
    { "ownernickname", &WebDAVGiverItem::ownerNickname, kNameCapacity },
};

const ReplyField<WebDAVLoginEntry> kLoginEntryFields[] = {
    { "clientip", &WebDAVLoginEntry::clientIp, 32 },
    { "logintime", &WebDAVLoginEntry::loginTime },
    { "domainid", &WebDAVLoginEntry::domainId },
    { "serverid", &WebDAVLoginEntry::serverId },
    { "sessionid", &WebDAVLoginEntry::sessionId },
};

// The elements with children after the result, each read as one item of the list.
template <typename Item, size_t N>
void ReadItemList(TiXmlElement* result, std::vector<Item>& items, const ReplyField<Item> (&fields)[N])
{
    // Starting from the result's siblings matters: each response is a neighbour of the result
    // element, not a child of it. Siblings with other names are passed over.
    for (auto* response = result->NextSiblingElement("response"); response;
         response = response->NextSiblingElement("response")) {
        // The test is for a child element, so a response holding nothing but text is skipped as
        // well and adds no blank item.
        if (!response->FirstChildElement())
            continue;
        // A new item each time round keeps values of one response from showing up in the next when
        // an element is absent.
        Item item;
        ReadFields(response, item, fields);
        // Items are appended to whatever the vector already holds, so a list meant to mirror one
        // reply has to be empty on entry.
        items.push_back(std::move(item));
    }
}

} // namespace

// Unlike the lists read by ReadItemList, the items here are the child elements of the first
// response, whatever their names. A reply with a result but no response still returns 1 and adds
// nothing.
int32_t CWebDAVParser::InterpretResponseShareGiverGetSharingFolder(WebDAVSharingFolderListResult* record)
{
    // The null test has to come first, because the header's address is taken from the record.
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    if (!result)
        return 0;
    TiXmlElement* response = result->NextSiblingElement("response");
    for (auto* candidate = response ? response->FirstChildElement() : nullptr; candidate;
         candidate = candidate->NextSiblingElement()) {
        const TiXmlElement* href = candidate->FirstChildElement("href");
        // The search runs forward from href, so prop must follow it; a prop placed ahead of href
        // is not found and the item is dropped.
        const TiXmlElement* prop = href ? href->NextSiblingElement("prop") : nullptr;
        if (!HasText(href) || !prop)
            continue;
        WebDAVSharingFolderItem item;
        // Stored at full length, whereas the shared-folder table cuts its href to kPathCapacity.
        item.href = Text(href);
        ReadFields(prop, item, kSharingFolderFields);
        record->items.push_back(std::move(item));
    }
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetFolderList(WebDAVSharedFolderListResult* record)
{
    TiXmlElement* result = record ? ParseResultElementAndCopyResponse(&record->header) : nullptr;
    if (!result)
        return 0;
    ReadItemList(result, record->items, kSharedFolderFields);
    return 1;
}

// The invited list goes through the folder-list reader, so a change to kSharedFolderFields or to
// that method alters both results.
int32_t CWebDAVParser::InterpretResponseShareTakerGetInvitedList(WebDAVSharedFolderListResult* record)
{
    return InterpretResponseShareTakerGetFolderList(record);
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetGiverList(WebDAVGiverListResult* record)
{
    TiXmlDocument document;
    // The returned element lives inside the local document, which therefore has to stay in scope
    // until ReadItemList is done.
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    if (!result)
        return 0;
    ReadItemList(result, record->items, kGiverFields);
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
    // Copied before the result is tested, so a caller that gets 0 still finds the code and message
    // of this reply in the header.
    record->header = m_result;
    if (!result)
        return 0;
    std::vector<WebDAVLoginEntry> entries;
    ReadItemList(result, entries, kLoginEntryFields);
    // The finished list replaces the old one in a single step; on the failure paths above the
    // record keeps its earlier entries.
    record->entries = std::move(entries);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetSyncPathList(WebDAVSyncPathListResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    if (!result)
        return 0;
    TiXmlElement* response = result->NextSiblingElement("response");
    // A missing response counts as success here and leaves host and paths as they were;
    // InterpretResponseGetSyncUpdateList treats the same case as failure.
    if (!response)
        return 1;
    std::vector<WebDAVSyncPathEntry> paths;
    for (auto* e = response->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Checks for any child node, not a child element, since hostname and hostip hold plain
        // text. An empty element thus never overwrites a stored value.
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
                    // Only a one-character value counts: "A" gives 1, any other single character
                    // 0. Longer text leaves the default of 1 in place.
                    if (std::strlen(raw) == 1)
                        entry.autoSync = raw[0] == 'A';
                } else if (name == "configdate") {
                    FILETIME utc {};
                    FILETIME local {};
                    // The text becomes a UTC instant, then the machine's local time, so configured
                    // shows this computer's wall clock and not the drive's. If either conversion
                    // fails it stays all zero.
                    if (ReadDateFormatString(Text(c), utc) && FileTimeToLocalFileTime(&utc, &local))
                        FileTimeToSystemTime(&local, &entry.configured);
                }
            });
            paths.push_back(std::move(entry));
        }
    }
    // With no pairs in the reply, the paths already in the record are kept rather than replaced by
    // an empty list.
    if (!paths.empty())
        record->paths = std::move(paths);
    return 1;
}

// The order of elements is fixed: totalcount first, then the updateditem elements. Anything else
// fails the reply, though items read up to that point remain in the record.
int32_t CWebDAVParser::InterpretResponseGetSyncUpdateList(WebDAVSyncUpdateListResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    if (!result)
        return 0;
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
    // Stored ahead of the range check, so a refused total can still be seen by the caller. ToInt32
    // saturates: 3000000000 arrives as 2147483647 and is then refused.
    record->totalCount = total;
    // A nonzero total can only have been read from first, so beyond this return first is known not
    // to be null.
    if (total == 0)
        return 1;
    // Must precede reserve: a negative total cast to size_t would ask for an enormous block.
    if (total < 0 || total > kMaxSyncUpdates)
        return 0;
    record->items.clear();
    record->items.reserve(static_cast<size_t>(total));
    for (auto* e = first->NextSiblingElement(); e; e = e->NextSiblingElement()) {
        // Tested before the element is looked at, so with a total of 2 whatever follows the second
        // item is ignored, even under another name.
        if (static_cast<int32_t>(record->items.size()) == total)
            return 1;
        if (!Named(e, "updateditem") || !e->FirstChildElement())
            return 0;
        WebDAVSyncUpdateItem item;
        for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            std::string_view name = c->Value();
            const char* raw = RawText(c);
            if (name == "relativepath") {
                // Handled ahead of the general skip of empty elements, because an empty path has a
                // value of its own: a lone backslash. Text such as "/docs/a.txt" is stored as
                // "\docs\a.txt".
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
                item.contentLength = ParseSize(raw);
            else if (name == "resourceno")
                item.resourceNo = ToInt64(raw);
            else if (name == "getlastmodified")
                ReadDateFormatString(AnsiToUtf16(raw), item.modified);
            else if (name == "lastmodifieduser")
                item.modifiedBy = Text(c, kNameCapacity);
        }
        record->items.push_back(std::move(item));
    }
    // Running out of elements early is still success, so items may be shorter than totalCount.
    return 1;
}

} // namespace webdav
