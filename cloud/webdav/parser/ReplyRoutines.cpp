// Reading the account, space, resource, transfer and lock replies into their records.

#include "webdav/parser/CWebDAVParser.h"

#include "webdav/parser/ReplyFields.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/parser/XmlText.h"

#include <tinyxml.h>

#include <cstring>
#include <string_view>

namespace webdav {

using namespace xml;

namespace {

// Fills records owned by the caller from the reply body the parser has gathered. A routine
// typically obtains the result element first, whose code and message pass through m_result into
// the record's header, then goes to the element beside it and fills members from a field table or
// by hand. Listings are parsed from m_body one element at a time, and attachments are copied as
// raw bytes. The body must therefore be in place before a routine is called. A return of 1
// generally means the required parts were found; what the drive answered is in the header's result
// code.
TiXmlElement* NextResponse(TiXmlElement* result)
{
    return result ? result->NextSiblingElement("response") : nullptr;
}

// The response's first element when it is `name` and has text (later ones are not looked at).
const TiXmlElement* LeadingElement(TiXmlElement* result, const char* name)
{
    TiXmlElement* response = NextResponse(result);
    TiXmlElement* first = response ? response->FirstChildElement() : nullptr;
    return Named(first, name) && HasText(first) ? first : nullptr;
}

// The group kinds differ in what they accept. Response skips over siblings until one is named
// "response", while NextElement takes the element right after the result whatever its name. With
// needsChild false an empty group still returns 1 and leaves the fields as they were; with true,
// as in kOwnResponse, it returns 0.
constexpr ReplyShape kFreshResponse { ReplyDocument::Fresh, ReplyGroup::Response, false };
constexpr ReplyShape kFreshGroup { ReplyDocument::Fresh, ReplyGroup::NextElement, false };
constexpr ReplyShape kOwnResponse { ReplyDocument::Own, ReplyGroup::Response, true };

using Item = WebDAVItem;
const ReplyField<Item> kItemFields[] = {
    { "fileuploadstatus", &Item::uploadStatus },
    { "ownership", &SetCode<Item, &Item::ownership, OwnershipCode> },
    { "sharedinfo", &SetCode<Item, &Item::sharedInfo, SharedInfoCode> },
    { "copyright", &AddFlag<Item, &Item::flags, CopyrightCode> },
    { "virusstatus", &AddFlag<Item, &Item::flags, VirusCode> },
    { "shareno", &Item::shareNo },
    { "subfoldercnt", &Item::subfolderCount },
    { "getcontentlength", &SetSize<Item, &Item::contentLength> },
    { "creationdate", &Item::created },
    { "lastaccessed", &Item::lastAccessed },
    { "getlastmodified", &Item::lastModified },
    { "resourcetype", &Item::resourceType, 32 },
    { "lastmodifieduser", &Item::lastModifiedBy, kNameCapacity },
    { "masternickname", &Item::masterNickname },
};

using CmsInfo = WebDAVCmsInfoResult;
const ReplyField<CmsInfo> kCmsInfoFields[] = {
    { "serverdomain", &CmsInfo::serverDomain, kNameCapacity },
    { "serverid", &CmsInfo::serverId, kNameCapacity },
    { "serverip", &CmsInfo::serverIp, kNameCapacity },
    { "serverport", &CmsInfo::serverPort },
    { "mode", &CmsInfo::mode },
    { "noti", &CmsInfo::noticePresent },
    { "notimsg", &CmsInfo::noticeText, 2048 },
};

using UserInfo = WebDAVUserInfoResult;
const ReplyField<UserInfo> kUserInfoFields[] = {
    { "userid", &UserInfo::userId, kNameCapacity },
    { "useridx", &UserInfo::userIdx },
    { "setidc", &UserInfo::setIdc },
    { "cmsdomain", &UserInfo::cmsDomain, kPathCapacity },
    { "registeduserid", &UserInfo::registeredUserId, kNameCapacity },
};
// Lacks the cmsdomain and registeduserid rows of the user info table, so a register reply leaves
// those two members of the shared record type untouched.
const ReplyField<UserInfo> kRegisterFields[] = {
    { "userid", &UserInfo::userId, kNameCapacity },
    { "useridx", &UserInfo::userIdx },
    { "setidc", &UserInfo::setIdc },
};

using Login = WebDAVLoginResult;
// userid has no capacity here, so the text is kept whole, unlike the same element in the user info
// and register tables, which is cut to kNameCapacity.
const ReplyField<Login> kLoginFields[] = {
    { "setidc", &Login::setIdc },
    { "useridx", &Login::userIdx },
    { "userid", &Login::userId },
};

using DiskSpace = WebDAVDiskSpaceResult;
const ReplyField<DiskSpace> kDiskSpaceFields[] = {
    { "totalspace", &DiskSpace::totalSpace },
    { "usedspace", &DiskSpace::usedSpace },
    { "unusedspace", &DiskSpace::unusedSpace },
    { "filemaxsize", &DiskSpace::fileMaxSize },
    { "expandablespace", &DiskSpace::expandableSpace },
};
// The shared folder's owner has no per-file limit to tell.
const ReplyField<DiskSpace> kSharedDiskSpaceFields[] = {
    { "totalspace", &DiskSpace::totalSpace },
    { "usedspace", &DiskSpace::usedSpace },
    { "unusedspace", &DiskSpace::unusedSpace },
    { "expandablespace", &DiskSpace::expandableSpace },
};

const ReplyField<WebDAVCountResult> kRootLengthFields[] = {
    { "len", &WebDAVCountResult::value },
};

const ReplyField<WebDAVWasteInfoResult> kWasteInfoFields[] = {
    { "getcontentlength", &SetSize<WebDAVWasteInfoResult, &WebDAVWasteInfoResult::size> },
    { "cycle", &WebDAVWasteInfoResult::cycle },
};

using FolderProperty = WebDAVFolderPropertyResult;
const ReplyField<FolderProperty> kFolderPropertyFields[] = {
    { "resourcetype", &SetCode<FolderProperty, &FolderProperty::isFolder, CollectionCode> },
    { "protect", &SetCode<FolderProperty, &FolderProperty::isProtected, YesCode> },
    { "resourceno", &FolderProperty::resourceNo },
    { "totalfilecnt", &FolderProperty::fileCount },
    { "totalfoldercnt", &FolderProperty::folderCount },
    { "getcontentlength", &SetSize<FolderProperty, &FolderProperty::contentLength> },
    { "creationdate", &FolderProperty::created },
    { "lastaccessed", &FolderProperty::lastAccessed },
    { "getlastmodified", &FolderProperty::lastModified },
};

} // namespace

// Returns false before writing to `item` when href has no text, or when the stat element or a
// non-empty prop inside it is missing. The caller picks statName because replies to a change carry
// "proppatch" where the others carry "propstat".
bool ParseResourceItem(const TiXmlElement* response, const char* statName, WebDAVItem& item)
{
    const TiXmlElement* href = response->FirstChildElement("href");
    const TiXmlElement* stat = response->FirstChildElement(statName);
    const TiXmlElement* prop = stat ? stat->FirstChildElement("prop") : nullptr;
    if (!href || !prop || !prop->FirstChildElement() || !HasText(href))
        return false;
    item.href = Text(href, kPathCapacity);
    // Must run before the size check below, which relies on resourceType being filled. An item
    // whose resourcetype is absent is not a collection and so is treated as a file: with an empty
    // getcontentlength it ends up with kUnknownSize, while a text of "0" stays a real size of
    // zero.
    ReadFields(prop, item, kItemFields);
    // A file without a size has an unknown one, not an empty one.
    if (item.resourceType != u"collection" && !HasText(prop->FirstChildElement("getcontentlength")))
        item.contentLength = kUnknownSize;
    return true;
}

// `fresh` belongs to the caller because the returned element lives inside that document; it must
// outlast all use of the element. With Own the element belongs to the parser's document instead
// and `fresh` stays unused. In the Fresh case the header is overwritten only once a result is
// found.
TiXmlElement* CWebDAVParser::OpenReply(TiXmlDocument& fresh, WebDAVResultHeader& header, ReplyDocument document)
{
    if (document == ReplyDocument::Own)
        return ParseResultElementAndCopyResponse(&header);
    TiXmlElement* result = ParseResultElement(fresh, 0);
    if (result)
        header = m_result;
    return result;
}

// The header is copied before the group is looked for, so a return of 0 can still leave
// record->header filled with the drive's code and message.
int32_t CWebDAVParser::InterpretResponseCmsInfo(WebDAVCmsInfoResult* record)
{
    return ReadGroupReply(record, kFreshResponse, kCmsInfoFields);
}

int32_t CWebDAVParser::ReadTextReply(WebDAVTextResult* record, const char* element)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    TiXmlElement* response = NextResponse(result);
    TiXmlElement* e = response ? response->FirstChildElement(element) : nullptr;
    // Only a missing element fails. One that is present but empty still sets the text and returns
    // 1.
    if (!e)
        return 0;
    record->text = Text(e, kMessageCapacity);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseClientVersion(WebDAVTextResult* record)
{
    return ReadTextReply(record, "versionInfo");
}

int32_t CWebDAVParser::InterpretResponseClientInfo(WebDAVTextResult* record)
{
    return ReadTextReply(record, "clientInfo");
}

int32_t CWebDAVParser::InterpretResponseUserInfo(WebDAVUserInfoResult* record)
{
    return ReadGroupReply(record, kFreshGroup, kUserInfoFields);
}

int32_t CWebDAVParser::InterpretResponseRegister(WebDAVUserInfoResult* record)
{
    return ReadGroupReply(record, kFreshGroup, kRegisterFields);
}

int32_t CWebDAVParser::InterpretResponseLogin(WebDAVLoginResult* record)
{
    return ReadGroupReply(record, kOwnResponse, kLoginFields);
}

int32_t CWebDAVParser::InterpretResponseGetDiskSpace(WebDAVDiskSpaceResult* record)
{
    return ReadGroupReply(record, kFreshGroup, kDiskSpaceFields);
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetDiskSpace(WebDAVDiskSpaceResult* record)
{
    return ReadGroupReply(record, kOwnResponse, kSharedDiskSpaceFields);
}

// The count is looked for in whichever element follows the result. If it is missing or empty the
// routine still returns 1 and value keeps what the caller put there, so a caller that must tell
// the cases apart has to preset it.
int32_t CWebDAVParser::InterpretResponseGetWasteCount(WebDAVCountResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    if (!result)
        return 0;
    TiXmlElement* group = result->NextSiblingElement();
    TiXmlElement* count = group ? group->FirstChildElement("count") : nullptr;
    if (HasText(count))
        record->value = ToInt32(RawText(count));
    return 1;
}

int32_t CWebDAVParser::InterpretResponseAddSyncPath(WebDAVCountResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    if (!result)
        return 0;
    // syncno counts only as the first child of the response. Otherwise value is left alone and the
    // reply still succeeds.
    if (const TiXmlElement* e = LeadingElement(result, "syncno"))
        record->value = ToInt32(RawText(e));
    return 1;
}

int32_t CWebDAVParser::InterpretResponseShareTakerGetRootLength(WebDAVCountResult* record)
{
    return ReadGroupReply(record, kOwnResponse, kRootLengthFields);
}

int32_t CWebDAVParser::InterpretResponseGetWasteInfo(WebDAVWasteInfoResult* record)
{
    return ReadGroupReply(record, kOwnResponse, kWasteInfoFields);
}

// Returning 1 says that a result was found, not that serverTime was set: without a leading
// servertime element the member keeps its earlier content.
int32_t CWebDAVParser::InterpretResponseGetServerTime(WebDAVServerTimeResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    if (!result)
        return 0;
    if (const TiXmlElement* e = LeadingElement(result, "servertime"))
        ReadDateFormatString(Text(e), record->serverTime);
    return 1;
}

int32_t CWebDAVParser::InterpretResponseGetFolderProperty(WebDAVFolderPropertyResult* record)
{
    TiXmlDocument document;
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    if (!result)
        return 0;
    // Cleared up front so that a record used again cannot show the path of an earlier reply when
    // this one has no href.
    record->href.clear();
    TiXmlElement* response = NextResponse(result);
    if (!response || !response->FirstChildElement())
        return 0;
    for (auto* e = response->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!e->FirstChild())
            continue;
        if (Named(e, "href")) {
            record->href = Text(e);
        } else if (Named(e, "propstat")) {
            // Only the first child element of a propstat is considered. If there is none, the
            // whole reply fails, though href or earlier fields may already be written; if it is
            // something other than prop, just this propstat is skipped. When several propstat
            // blocks name the same field, the later one overwrites it.
            const TiXmlElement* prop = e->FirstChildElement();
            if (!prop)
                return 0;
            if (!Named(prop, "prop"))
                continue;
            ReadFields(prop, *record, kFolderPropertyFields);
        }
    }
    return 1;
}

namespace {

// Past white space, processing instructions, comments and declarations between top-level elements.
const char* NextTopLevelElement(const char* p)
{
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (p[0] != '<' || (p[1] != '?' && p[1] != '!'))
            return p;
        // A comment ends at "-->" and not at the first '>', since its text may contain one. strstr
        // stops on the first '-' of the three, hence the step of 3; a declaration such as <?xml
        // version="1.0"?> stops on its '>' and needs a step of 1.
        const char* end = p[1] == '!' && std::strncmp(p, "<!--", 4) == 0 ? std::strstr(p, "-->") : std::strchr(p, '>');
        if (!end)
            return nullptr;
        p = end + (*end == '-' ? 3 : 1);
    }
}

// A plain text search, cheap enough to run before any parsing. Closing tags do not match because
// of their slash, but longer names such as <responsedescription> do, so the figure can be higher
// than the number of items finally read.
size_t CountResponses(std::string_view body)
{
    size_t count = 0;
    for (size_t at = body.find("<response"); at != std::string_view::npos; at = body.find("<response", at + 1))
        ++count;
    return count;
}

} // namespace

int32_t CWebDAVParser::ReadListReply(WebDAVListResult* record)
{
    if (!record || m_body.empty())
        return 0;
    // A listing is read one top-level element at a time, so it never stands in memory as one
    // whole document; one with more entries than kMaxListItems is refused before any is read.
    const size_t responses = CountResponses(std::string_view(m_body.data()));
    // Exactly 100000 matches pass and 100001 are refused, with the record still untouched.
    if (responses > kMaxListItems)
        return 0;
    // A TinyXML setting shared by the whole process, and it must be set before parsing. By default
    // runs of white space shrink to one blank, which would turn a path holding "a  b.txt" into a
    // different name.
    TiXmlBase::SetCondenseWhiteSpace(false);
    bool haveResult = false;
    for (const char* p = NextTopLevelElement(m_body.data());; p = NextTopLevelElement(p)) {
        if (!p)
            return 0;
        if (!*p)
            break;
        // Text between elements fails here too: an element must start with '<'.
        TiXmlElement element("");
        // Parse returns the position just past the element, which becomes the start of the next
        // search, or null for malformed input. The element is destroyed at the end of each pass,
        // so whatever is kept has to be copied out. A failure here returns 0 even though the
        // header and earlier items may already be in the record.
        p = element.Parse(p, nullptr, TIXML_ENCODING_UTF8);
        if (!p)
            return 0;
        // Everything ahead of the result is dropped, responses included. The continue also keeps
        // the result itself from being tried as an item.
        if (!haveResult) {
            if (Named(&element, "result")) {
                ReadResultChildren(&element);
                record->header = m_result;
                record->items.reserve(responses);
                haveResult = true;
            }
            continue;
        }
        // A fresh item for each pass keeps values and flags of one entry from leaking into the
        // next. Responses lacking their parts are left out without failing the listing, and the
        // others are appended to whatever items the record already holds.
        WebDAVItem item;
        if (Named(&element, "response") && ParseResourceItem(&element, "propstat", item))
            record->items.push_back(std::move(item));
    }
    // A listing with a result but no entries is a valid empty folder and returns 1.
    return haveResult ? 1 : 0;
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
    // Read into a local item and moved over whole, so fields missing from this reply do not keep
    // values from an earlier one. If the parts are missing, record->item stays as it was and the
    // routine still returns 1.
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

// The record's lock token is replaced only when the parser holds one, so a token the caller
// already had survives a reply without it.
int32_t CWebDAVParser::InterpretResponseUpload(WebDAVFileResult* record)
{
    return ReadLockTokenReply(record);
}

int32_t CWebDAVParser::InterpretResponseShareTakerDoUpload(WebDAVUploadSharedResult* record)
{
    return ReadLockTokenReply(record);
}

namespace {

// The offset is a child of the result itself, not of a response beside it. When absent or empty,
// uploadOffset keeps the caller's value.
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
    TiXmlElement* result = record ? OpenReply(document, record->header, ReplyDocument::Fresh) : nullptr;
    if (!result)
        return 0;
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
    // Without an attachment the body is an XML answer: only the header is filled, the data members
    // stay untouched, and 1 is still returned. With an attachment it is the reverse, and the
    // header is not written.
    if (!m_attachment)
        return ParseResultElementAndCopyResponse(&record->header) ? 1 : 0;
    int32_t n = m_contentLength;
    // Refuses an empty attachment and one whose bytes have not all arrived: with a length of
    // 327680 and 300000 received, the copy would otherwise take in bytes that are not part of the
    // file.
    if (n <= 0 || n > m_bodyReceived)
        return 0;
    // dataLength is both the capacity on entry and the byte count on return. After a reply of 1000
    // bytes into a buffer of 327680 it reads 1000, so a following reply of 2000 allocates anew.
    if (record->dataLength < n || !record->dataBuffer) {
        record->dataBuffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n)]);
        if (!record->dataBuffer) {
            // The failed reset has already released the old buffer, so the length must drop to 0
            // with it.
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
    // The buffer is the caller's and is never allocated or grown here. dataLength must state its
    // capacity on entry and is then overwritten with the byte count, so it has to be restored
    // before the record is used again: 4096 becomes 1000 after a reply of 1000 bytes, and 2000
    // would then be refused.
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
    // Copied before the body is read and even when empty, so unlike the upload replies this
    // replaces an older token, also when the routine goes on to return 0.
    record->lockToken = m_lockToken;
    TiXmlElement* result = ParseResultElementAndCopyResponse(&record->header);
    if (!result)
        return 0;
    // The result's message serves as the fallback and must be set first; a usernickname with text
    // in the response then replaces it.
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

// Parses nothing: it judges the resultCode already in the record, so another routine must have
// filled that beforehand. Zero gives 1; other codes or a null record give 0.
int32_t CWebDAVParser::InterpretResponseMakeVerFile(WebDAVResultHeader* record)
{
    return record && record->resultCode == 0 ? 1 : 0;
}

// The record is written only after a result was found, and the temporary document can go at once
// because m_result holds the copied values.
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
