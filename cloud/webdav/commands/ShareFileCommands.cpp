/*
 * Builds the HTTP requests that check, upload, download, lock and unlock an item in a folder
 * shared with the user. The form commands fill their body in AddFields, the lock commands put the
 * item into m_virtualUrl and the owner into headers, and the upload writes its multipart text
 * after its own header lines. The AppendHeader overrides add their lines first and then hand over
 * to HttpCommandGenerator. A false return means that a path, a date or a notice letter could not
 * be converted.
 */
#include "webdav/commands/ShareFileCommands.h"

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

namespace webdav {

namespace {

// Each part opens with its own CR LF and stops right after the value, so parts can be joined
// directly: the line break before the next delimiter comes from the next part.
std::string Part(const char* name, std::string_view value)
{
    return std::string("\r\n--") + kMultipartBoundary + "\r\nContent-Disposition: form-data; name=\"" + name
        + "\"\r\n\r\n" + std::string(value);
}

} // namespace

std::string MultipartClosingDelimiter()
{
    return std::string("\r\n--") + kMultipartBoundary + "--\r\n";
}

bool WdCheckUploadShared::AppendHeader(CWebDAVProtocol& protocol)
{
    LockTokenLine(m_pRequest->lockToken);
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdCheckUploadShared::AddFields()
{
    const WebDAVShareFileParam& r = *m_pRequest;
    std::string date;
    std::string path;
    // Both conversions that can fail run before the first Field call, so a bad path or date adds
    // none of these fields.
    if (!WriteGetDateFormatString(r.modifyTime, date) || !UrlEncodeUtf8(ItemForm(r.path), path))
        return false;
    Field("ownerid", Utf16ToUtf8(r.ownerId));
    Field("owneridcnum", r.ownerIdcNum);
    Field("owneridx", r.ownerIdx);
    Field("shareno", r.shareNo);
    Field("subpath", std::string_view(path));
    Field64("uploadsize", static_cast<int64_t>(r.totalSize));
    Field("overwrite", TF(r.overwrite));
    Field("getlastmodified", std::string_view(date));
    return true;
}

int32_t WdUploadShared::MakeRequestHeader(CWebDAVProtocol& protocol)
{
    // Later chunks of a running upload carry no head. Nothing is written here, and the controller
    // accepts an empty send buffer for this command and sends the chunk bytes alone.
    if (m_pRequest->makeHeader == 0)
        return 1;
    return HttpCommandGenerator::MakeRequestHeader(protocol);
}

bool WdUploadShared::AppendHeader(CWebDAVProtocol& protocol)
{
    const WebDAVShareFileParam& r = *m_pRequest;
    std::string parts = Part("userid", m_user.userId) + Part("useridx", std::to_string(m_user.userIdx))
        + Part("ownerid", Utf16ToUtf8(r.ownerId)) + Part("owneridx", std::to_string(r.ownerIdx))
        + Part("owneridcnum", std::to_string(r.ownerIdcNum));
    std::string path;
    if (!UrlEncodeUtf8(ItemForm(r.path), path))
        return false;
    parts += Part("shareno", std::to_string(r.shareNo)) + Part("subpath", path);
    char letter = 0;
    std::string date;
    if (!NotifyLetter(r.notifyKind, letter) || !WriteGetDateFormatString(r.modifyTime, date))
        return false;
    // Upload mode 1 is sent as an overwrite whatever the flag says; in that mode the range line
    // below also goes out without a total size.
    parts += Part("overwrite", std::string(1, (r.uploadMode == 1 || r.overwrite) ? 'T' : 'F'));
    parts += Part("resume", std::string(1, TF(r.resume)));
    parts += Part("pnotify", std::string(1, letter));
    parts += Part("getlastmodified", date);
    parts += std::string("\r\n--") + kMultipartBoundary
        + "\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"" + path
        + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    // rangeEnd is one past the last byte, while Content-Range names the last byte itself: a range
    // of 0 to 1000 is sent as 0 and 999.
    if (r.chunkLength) {
        if (r.uploadMode == 1)
            RangeLine("Content-Range: ", r.rangeStart, r.rangeEnd - 1);
        else
            RangeLine("Content-Range: ", r.rangeStart, r.rangeEnd - 1, r.totalSize);
    }
    // Everything after the empty line: the parts (less their opening CR LF), the data and the
    // closing delimiter.
    int64_t bodyLength = static_cast<int64_t>(parts.size()) - 2 + static_cast<int64_t>(r.rangeEnd - r.rangeStart)
        + static_cast<int64_t>(MultipartClosingDelimiter().size());
    // The length covers the full range, even if its bytes follow in several calls. With 900 bytes
    // of parts, a range of 0 to 1000 and the 44-byte closing delimiter it is 900 - 2 + 1000 + 44 =
    // 1942.
    HeaderLine64("Content-Length: ", bodyLength);
    HeaderLine("Content-Type: ", std::string_view(std::string("multipart/form-data; boundary=") + kMultipartBoundary));
    LockTokenLine(r.lockToken);
    if (r.withLock)
        HeaderLine("WITH-LOCK: ", 'T');
    // The parts must be the last thing added, because their opening CR LF forms the empty line
    // that ends the header block.
    m_extraHeader += parts;
    return HttpCommandGenerator::AppendHeader(protocol);
}

// The request is read in the initialiser list, so it must not be null. An empty albumId selects
// the shared folder's command and page, and AddFields tests the same field, which keeps body and
// page in step.
WdDownloadShared::WdDownloadShared(const WebDAVShareFileParam* request, WebDAVLoginUser user)
    : WdShareForm(request->albumId.empty() ? cmdShareTakerGetFileDown : cmdShareAlbumDownload,
        request->albumId.empty() ? "/Share/GetFileDown.stovia" : "/Share/GetAlbumFileDown.stovia", request,
        std::move(user))
{
}

bool WdDownloadShared::AppendHeader(CWebDAVProtocol& protocol)
{
    RangeLine("Range: ", m_pRequest->rangeStart, m_pRequest->rangeEnd);
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdDownloadShared::AddFields()
{
    // The login fields come after the item's own ones here, so rebuild the body in order.
    const WebDAVShareFileParam& r = *m_pRequest;
    m_content.clear();
    if (!r.albumId.empty()) {
        Field("albumid", Utf16ToUtf8(r.albumId));
        Field("resourceno", Utf16ToUtf8(r.resourceNo));
    } else {
        std::string path;
        if (!UrlEncodeUtf8(ItemForm(r.path), path))
            return false;
        Field("shareno", r.shareNo);
        Field("subpath", std::string_view(path));
    }
    LoginFields(m_user);
    Field("ownerid", Utf16ToUtf8(r.ownerId));
    Field("owneridx", r.ownerIdx);
    Field("owneridcnum", r.ownerIdcNum);
    Field("attachment", 1);
    return true;
}

bool SharedLockTarget(const WebDAVShareLockParam& request, std::string& target)
{
    std::string path;
    if (!UrlEncodeUtf8(ItemForm(request.path), path))
        return false;
    // The target is assigned only after the encoding has worked, so a failure leaves the caller's
    // string as it was.
    target = request.pathPrefix ? std::to_string(request.pathPrefix) + "|" + path : path;
    return true;
}

bool WdShareTakerLockFile::MakeVirtualUrl()
{
    return SharedLockTarget(*m_pRequest, m_virtualUrl);
}

bool WdShareTakerLockFile::AppendHeader(CWebDAVProtocol& protocol)
{
    HeaderLine("OwnerID: ", Utf16ToUtf8(m_pRequest->ownerId));
    HeaderLine("OwnerIDX: ", m_pRequest->ownerIdx);
    HeaderLine("Timeout: ", m_pRequest->timeout);
    LockTokenLine(m_pRequest->lockToken);
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdShareTakerLockFile::AppendContent(CWebDAVProtocol& protocol)
{
    m_content = kLockInfoBody;
    return SendContent(protocol, kLockContentType);
}

bool WdShareTakerUnlockFile::MakeVirtualUrl()
{
    return SharedLockTarget(*m_pRequest, m_virtualUrl);
}

bool WdShareTakerUnlockFile::AppendHeader(CWebDAVProtocol& protocol)
{
    HeaderLine("OwnerID: ", Utf16ToUtf8(m_pRequest->ownerId));
    HeaderLine("OwnerIDX: ", m_pRequest->ownerIdx);
    HeaderLine("Lock-Token: ", Utf16ToUtf8(m_pRequest->lockToken));
    // Unlock ends its header lines here; the lock command makes no such call and goes on to a body
    // in AppendContent.
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

} // namespace webdav
