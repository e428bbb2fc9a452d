/*
 * Builds the requests that list folders, read and change properties, create folders, lock, unlock,
 * version and truncate. Most put the item's path in the URL through UrlEncodeUtf8 after giving it
 * folder or item form; the others send the encoded path as a form field or query value. Bodies are
 * either small XML texts assembled in m_content or form fields, and both leave through
 * SendContent. Where a body follows, the command's own AppendHeader does not call EndHeaders;
 * commands without one call it after their last line.
 */
#include "webdav/commands/FolderCommands.h"

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

#include <cstdio>

namespace webdav {

namespace {

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n";

// Pairs one request flag with the XML element that asks for that property.
struct PropertyElement {
    uint32_t bit;
    const char* element;
};

// The row order is the order of the elements in the body. Flags 0x24, for example, ask for
// getlastmodified and then getcontentlength; a bit without a row, such as 0x8, adds nothing.
constexpr PropertyElement kPropertyElements[] = {
    { 0x1, "<creationdate/>" },
    { 0x2, "<lastaccessed/>" },
    { 0x4, "<getlastmodified/>" },
    { 0x20, "<getcontentlength/>" },
    { 0x80, "<totalfoldercnt/>" },
    { 0x100, "<totalfilecnt/>" },
    { 0x200, "<protect/>" },
};

} // namespace

// Mode 1 selects the photo list by POST; any other mode is set up as PROPFIND, but MakeVirtualUrl
// then refuses everything except 0. The request is read here and must not be null.
WdGetList::WdGetList(const WebDAVListParam* request, WebDAVLoginUser user)
    : WdRequest(request->mode == 1 ? cmdGetPhotoList : cmdGetList, request->mode == 1 ? "POST" : "PROPFIND", request,
        std::move(user))
{
}

bool WdGetList::MakeVirtualUrl()
{
    if (m_pRequest->mode == 1) {
        m_virtualUrl = "/GetPhotoList.stovia";
        return true;
    }
    if (m_pRequest->mode != 0)
        return false;
    // The plain listing addresses the folder by URL, whereas the photo list has a fixed URL and
    // names its folder in the body.
    return UrlEncodeUtf8(FolderForm(m_pRequest->folderPath), m_virtualUrl);
}

bool WdGetList::AppendContent(CWebDAVProtocol& protocol)
{
    if (m_pRequest->mode == 0) {
        m_content = std::string(kXmlDeclaration) + "<profind><allprop/></profind>";
    } else if (m_pRequest->mode == 1) {
        std::string folder;
        // Encoding comes before the first field, so a failure leaves the body without a partial
        // set of fields.
        if (!UrlEncodeUtf8(FolderForm(m_pRequest->folderPath), folder))
            return false;
        LoginFields(m_user);
        Field("orgresource", std::string_view(folder));
        // The name argument carries the fixed fields as well, so this works only if Field writes
        // names unescaped. One page of 10000 rows from row 0 is asked for, and no further page is
        // requested here.
        Field("type=0&depth=0&sort=name&order=asc&startnum=0&pagingrow", 10000);
    } else {
        return false;
    }
    return SendContent(protocol, kXmlContentType);
}

// The request's mode still chooses the HTTP method and the URL in WdGetList, so it must be 0 for
// the recursive body below to go out with PROPFIND.
WdGetRecursiveList::WdGetRecursiveList(const WebDAVListParam* request, WebDAVLoginUser user)
    : WdGetList(request, std::move(user))
    , m_startNum(request->startNum)
    , m_count(request->count)
    , m_startPath(request->startPath)
{
}

bool WdGetRecursiveList::AppendContent(CWebDAVProtocol& protocol)
{
    // The start and count come from the members set at construction, not from the request. Unlike
    // the base version, this does not look at the mode.
    m_content = std::string(kXmlDeclaration) + "<profind><allprop><depth>infinite</depth><startpath>"
        + Utf16ToUtf8(m_startPath) + "</startpath><startnum>" + std::to_string(m_startNum) + "</startnum><count>"
        + std::to_string(m_count) + "</count></allprop></profind>";
    return SendContent(protocol, kXmlContentType);
}

bool WdGetProperty::MakeVirtualUrl()
{
    return UrlEncodeUtf8(PathForm(m_pRequest->path, m_pRequest->folder == 1), m_virtualUrl);
}

bool WdGetProperty::AppendContent(CWebDAVProtocol& protocol)
{
    m_content = std::string(kXmlDeclaration) + "<profind><prop>";
    // Flags that match no row leave an empty prop element, and the request is still sent.
    for (const auto& row : kPropertyElements)
        if (m_pRequest->flags & row.bit)
            m_content += row.element;
    m_content += "</prop></profind>";
    return SendContent(protocol, kXmlContentType);
}

bool WdGetFolderProperty::AppendContent(CWebDAVProtocol& protocol)
{
    std::string path;
    UrlEncodeUtf8(m_pRequest->path, path);
    LoginFields(m_user);
    Field("orgresource", std::string_view(path));
    return SendContent(protocol, kFormContentType);
}

bool WdGetSharedFolderProperty::AppendContent(CWebDAVProtocol& protocol)
{
    std::string path;
    UrlEncodeUtf8(m_pRequest->path, path);
    LoginFields(m_user);
    // The owner's fields join those of the logged-in user, and the path goes out as subpath
    // instead of orgresource.
    OwnerFields(*m_pRequest);
    Field("subpath", std::string_view(path));
    return SendContent(protocol, kFormContentType);
}

bool WdChangeProperty::MakeVirtualUrl()
{
    return UrlEncodeUtf8(PathForm(m_pRequest->path, m_pRequest->folder == 1), m_virtualUrl);
}

bool WdChangeProperty::AppendHeader(CWebDAVProtocol& protocol)
{
    LockTokenLine(m_pRequest->lockToken);
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdChangeProperty::AppendContent(CWebDAVProtocol& protocol)
{
    m_content = std::string(kXmlDeclaration) + "<propertyupdate><set><prop>";
    std::string date;
    // The flag is tested first, so an unwanted time is never formatted. A flagged time that cannot
    // be written is left out, and the rest of the body still goes out. The modified date below
    // follows the same rule.
    if ((m_pRequest->flags & PROPERTY_FLAG_ACCESS_DATE) && WriteGetDateFormatString(m_pRequest->accessTime, date))
        m_content += "<lastaccessed>" + date + "</lastaccessed>";
    if ((m_pRequest->flags & PROPERTY_FLAG_MODIFIED_DATE) && WriteGetDateFormatString(m_pRequest->modifyTime, date))
        m_content += "<getlastmodified>" + date + "</getlastmodified>";
    m_content += "</prop></set></propertyupdate>";
    return SendContent(protocol, kXmlContentType);
}

bool WdCreateFolder::MakeVirtualUrl()
{
    return UrlEncodeUtf8(FolderForm(m_pRequest->folderPath), m_virtualUrl);
}

bool WdCreateFolder::AppendHeader(CWebDAVProtocol& protocol)
{
    char letter = 0;
    // The letter is resolved before any line is added; a kind that NotifyLetter refuses stops the
    // request.
    if (!NotifyLetter(m_pRequest->notifyKind, letter))
        return false;
    HeaderLine("Pnotify: ", letter);
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdLock::MakeVirtualUrl()
{
    return UrlEncodeUtf8(ItemForm(m_pRequest->path), m_virtualUrl);
}

bool WdLock::AppendHeader(CWebDAVProtocol& protocol)
{
    // The timeout is passed on in the unit the caller used; nothing here converts it.
    HeaderLine("Timeout: ", m_pRequest->timeout);
    LockTokenLine(m_pRequest->lockToken);
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdLock::AppendContent(CWebDAVProtocol& protocol)
{
    // The body is the same for every lock; what varies is in the URL and the header lines.
    m_content = kLockInfoBody;
    return SendContent(protocol, kLockContentType);
}

bool WdUnlock::MakeVirtualUrl()
{
    return UrlEncodeUtf8(ItemForm(m_pRequest->path), m_virtualUrl);
}

bool WdUnlock::AppendHeader(CWebDAVProtocol& protocol)
{
    // Writes the token under Lock-Token directly, where the other commands here use LockTokenLine.
    HeaderLine("Lock-Token: ", Utf16ToUtf8(m_pRequest->lockToken));
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdMakeVersionFile::MakeVirtualUrl()
{
    std::string path;
    // The path is encoded as the caller gives it, without the item or folder form applied
    // elsewhere.
    if (!UrlEncodeUtf8(m_pRequest->path, path))
        return false;
    m_virtualUrl = "/MakeVerFile.stovia?userid=" + m_user.userId + "&useridx=" + std::to_string(m_user.userIdx)
        + "&orgresource=" + path;
    return true;
}

bool WdMakeVersionFile::AppendHeader(CWebDAVProtocol& protocol)
{
    LockTokenLine(m_pRequest->lockToken);
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdTruncateFile::AppendContent(CWebDAVProtocol& protocol)
{
    std::string path;
    // The path is checked before the login fields are added, so a failure adds nothing to the
    // body.
    if (!UrlEncodeUtf8(ItemForm(m_pRequest->path), path))
        return false;
    LoginFields(m_user);
    Field("orgresource", std::string_view(path));
    Field64("size", static_cast<int64_t>(m_pRequest->newSize));
    return SendContent(protocol, kFormContentType);
}

} // namespace webdav
