/*
 * Fills in the form fields that tell the drive which shared item to act on and what to do with it.
 * WdShareForm::AppendContent has already written the login user when AddFields runs, and it sends
 * the body only if AddFields returns true. Paths are first put into folder or item form and then
 * URL-encoded, before the fields that use them are added. Commands that may touch a locked item
 * also add the lock token, which happens earlier, in the header step.
 */
#include "webdav/commands/ShareCommands.h"

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

namespace webdav {

bool WdShareTakerGetInvitedList::AddFields()
{
    Field("type", 0);
    return true;
}

// Reads request->mode while choosing the base arguments, so request must not be null. Any mode
// other than 1 is set up as a file list here; MakeVirtualUrl rejects the invalid ones.
WdGetFileListShared::WdGetFileListShared(const WebDAVShareListParam* request, WebDAVLoginUser user)
    : WdShareForm(request->mode == 1 ? cmdShareGetPhotoList : cmdShareTakerGetFileList,
        request->mode == 1 ? "/Share/GetPhotoList.stovia" : "/Share/GetList.stovia", request, std::move(user))
{
}

// A constructor cannot report failure, so the mode is checked here. As this is the first step of
// MakeRequestHeader, mode 2, for example, yields 0 before any head is written.
bool WdGetFileListShared::MakeVirtualUrl()
{
    if (m_pRequest->mode != 0 && m_pRequest->mode != 1)
        return false;
    return WdShareForm::MakeVirtualUrl();
}

bool WdGetFileListShared::AddFields()
{
    std::string path;
    if (!UrlEncodeUtf8(FolderForm(m_pRequest->folderPath), path))
        return false;
    OwnerFields(*m_pRequest);
    Field("subpath", std::string_view(path));
    Field("type", 0);
    Field("depth", 0);
    Field("sort", std::string_view("name"));
    Field("order", std::string_view("asc"));
    // Paging: the caller moves through a long list by changing startNum, while sort and order stay
    // fixed so that pages follow one sequence.
    Field("startnum", m_pRequest->startNum);
    Field("pagingrow", m_pRequest->pageSize);
    return true;
}

// Fails on a path that cannot be encoded or a notice kind outside 0..3. Both are checked first, so
// no owner fields are added for a request that will not be sent.
bool WdCreateFolderShared::AddFields()
{
    std::string path;
    char letter = 0;
    if (!UrlEncodeUtf8(FolderForm(m_pRequest->folderPath), path) || !NotifyLetter(m_pRequest->notifyKind, letter))
        return false;
    OwnerFields<kWithIdc>(*m_pRequest);
    Field("subpath", std::string_view(path));
    Field("pnotify", letter);
    return true;
}

bool WdDeleteFileShared::AppendHeader(CWebDAVProtocol& protocol)
{
    // Must come before the base call, which sends the header buffer as it is at that moment.
    LockTokenLine(m_pRequest->lockToken);
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdDeleteFileShared::AddFields()
{
    std::string path;
    char letter = 0;
    // Only the value 1 selects the folder form; any other value is treated as a file.
    if (!UrlEncodeUtf8(PathForm(m_pRequest->path, m_pRequest->folder == 1), path)
        || !NotifyLetter(m_pRequest->notifyKind, letter))
        return false;
    OwnerFields<kWithIdc>(*m_pRequest);
    Field("subpath", std::string_view(path));
    Field("pnotify", letter);
    Field("deletetype", std::string_view(m_pRequest->complete ? "complete" : "normal"));
    Field("forcedelete", TF(m_pRequest->forceDelete));
    return true;
}

bool WdCopyMoveFileShared::AppendHeader(CWebDAVProtocol& protocol)
{
    LockTokenLine(m_pRequest->lockToken);
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdCopyMoveFileShared::AddFields()
{
    const WebDAVShareCopyMoveParam& r = *m_pRequest;
    char letter = 0;
    if (!NotifyLetter(r.notifyKind, letter))
        return false;
    // A nonzero prefix goes in front of the encoded path with a bar: prefix 3 and path "abc" give
    // "3|abc", prefix 0 gives "abc". The bar is added after encoding and so stays a literal "|".
    auto pathValue = [&](const std::u16string& path, int32_t prefix) {
        std::string encoded;
        if (!UrlEncodeUtf8(PathForm(path, r.folder != 0), encoded))
            return std::string();
        return prefix ? std::to_string(prefix) + "|" + encoded : encoded;
    };
    Field("pnotify", letter);
    Field("overwrite", TF(r.overwrite));
    Field("frompath", pathValue(r.fromPath, r.fromPrefix));
    Field("topath", pathValue(r.toPath, r.toPrefix));
    // Describes one end of the transfer. An owner index of 0 means the user's own drive, so the
    // login user and m_loginIdc stand in. Copying from the own drive to owner 42 thus sends the
    // login user's index as fromidx and 42 as toidx.
    auto owner = [&](const char* id, const char* idx, const char* idc, const std::u16string& ownerId, int32_t ownerIdx,
                     int32_t ownerIdc) {
        if (ownerIdx) {
            Field(id, Utf16ToUtf8(ownerId));
            Field(idx, ownerIdx);
            Field(idc, ownerIdc);
        } else {
            Field(id, std::string_view(m_user.userId));
            Field(idx, m_user.userIdx);
            Field(idc, m_loginIdc);
        }
    };
    owner("fromid", "fromidx", "fromidcnum", r.fromOwnerId, r.fromOwnerIdx, r.fromOwnerIdcNum);
    owner("toid", "toidx", "toidcnum", r.toOwnerId, r.toOwnerIdx, r.toOwnerIdcNum);
    return true;
}

bool WdGetPropertyShared::AddFields()
{
    std::string path;
    if (!UrlEncodeUtf8(PathForm(m_pRequest->path, m_pRequest->folder == 1), path))
        return false;
    OwnerFields(*m_pRequest);
    Field("subpath", std::string_view(path));
    return true;
}

bool WdSetPropertyShared::AppendHeader(CWebDAVProtocol& protocol)
{
    LockTokenLine(m_pRequest->lockToken);
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdSetPropertyShared::AddFields()
{
    std::string path;
    if (!UrlEncodeUtf8(PathForm(m_pRequest->path, m_pRequest->folder != 0), path))
        return false;
    OwnerFields(*m_pRequest);
    Field("subpath", std::string_view(path));
    std::string date;
    // Each date needs both its flag and a successful conversion; otherwise its field is left out
    // and the request still goes ahead. With neither date the body names only the item.
    if ((m_pRequest->flags & PROPERTY_FLAG_ACCESS_DATE) && WriteGetDateFormatString(m_pRequest->accessTime, date))
        Field("lastaccessed", std::string_view(date));
    if ((m_pRequest->flags & PROPERTY_FLAG_MODIFIED_DATE) && WriteGetDateFormatString(m_pRequest->modifyTime, date))
        Field("getlastmodified", std::string_view(date));
    return true;
}

bool WdGetDiskSpaceShared::AddFields()
{
    OwnerFields(*m_pRequest);
    return true;
}

bool WdShareTakerGetRootLength::AddFields()
{
    OwnerFields(*m_pRequest);
    return true;
}

bool WdShareTakerSendNotify::AddFields()
{
    std::string path;
    char letter = 0;
    if (!UrlEncodeUtf8(ItemForm(m_pRequest->path), path) || !NotifyLetter(m_pRequest->notifyKind, letter))
        return false;
    OwnerFields<kWithIdc>(*m_pRequest);
    Field("subpath", std::string_view(path));
    Field("pnotify", letter);
    return true;
}

// The body has no subpath: owner and share number already identify the shared root, and only its
// new name is sent, in folder form.
bool WdShareTakerRenameSharedRoot::AddFields()
{
    std::string name;
    if (!UrlEncodeUtf8(FolderForm(m_pRequest->newName), name))
        return false;
    OwnerFields(*m_pRequest);
    Field("newname", std::string_view(name));
    return true;
}

bool WdShareTruncateFile::AddFields()
{
    std::string path;
    if (!UrlEncodeUtf8(ItemForm(m_pRequest->path), path))
        return false;
    OwnerFields<kWithIdc>(*m_pRequest);
    Field("subpath", std::string_view(path));
    // Sent as a 64-bit number because sizes such as 5000000000 do not fit in int32_t.
    Field64("size", static_cast<int64_t>(m_pRequest->newSize));
    return true;
}

} // namespace webdav
