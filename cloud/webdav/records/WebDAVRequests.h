/*
 * Plain aggregates that carry the arguments of one request each: paths, owners, property flags,
 * byte ranges and lock tokens. A caller fills a record, often with positional braces as CSockMgr
 * does, and passes its address to a request call of the controller. Numbers start at 0, pointers
 * at null and strings empty, so a caller sets just the fields that matter to it. Because of the
 * positional braces, field order is part of the contract: neighbours of the same type can be
 * swapped without a compile error, and the values then land in the wrong fields.
 */
#pragma once

// Request records of the cloud drive's commands, filled by the caller and read by the command
// while its request runs.

#include "wintypes.h"

#include <cstdint>
#include <string>

namespace webdav {

// The signed-in user, copied into each command that needs it. The id is UTF-8.
struct WebDAVLoginUser {
    int32_t userIdx { 0 };
    std::string userId;
};

constexpr uint32_t PROPERTY_FLAG_ACCESS_DATE = 2;
constexpr uint32_t PROPERTY_FLAG_MODIFIED_DATE = 4;
// Has every bit set, so it includes the two date flags above; RequestProperty queries with it. A
// change request names single bits instead, such as 4 for the modified date.
constexpr uint32_t kAllPropertyFlags = 0xFFFFFFFF;

struct WebDAVUserInfoParam {
    std::u16string userId;
    int32_t option { 0 };
};

// The cookie comes first and the user id second, the reverse of WebDAVLoginParam. Both are UTF-16
// strings, so braces in the wrong order still compile and send the cookie as the id.
struct WebDAVRegisterParam {
    std::u16string cookie;
    std::u16string userId;
};

// CMSLogin fills this by position as { 0, userId, cookie }; moving a field here changes what it
// sends.
struct WebDAVLoginParam {
    int32_t forceLogin { 0 };
    std::u16string userId;
    std::u16string cookie;
};

struct WebDAVLoginListParam {
    std::u16string userId;
    std::u16string cookie;
    int32_t userIdx { 0 };
    int32_t svcType { 0 };
    int32_t kickoutAll { 0 };
    int32_t targetServerId { 0 };
    int32_t targetConnectionId { 0 };
};

struct WebDAVListParam {
    int32_t mode { 0 };
    std::u16string folderPath;
    int32_t startNum { 0 };
    int32_t count { 0 };
    std::u16string startPath;
};

struct WebDAVPropertyParam {
    uint32_t flags { 0 };
    int32_t folder { 0 };
    std::u16string path;
};

struct WebDAVFolderPropertyParam {
    std::u16string path;
    std::u16string ownerId;
    int32_t ownerIdx { 0 };
    int32_t shareNo { 0 };
};

// ChangeWriteTime sets flag 4 with modifyTime and leaves accessTime zero, so the flags have to
// match the times that were really filled. ChangeProtectMode sets folder to 1 for a folder and
// ends its path with a slash.
struct WebDAVChangePropertyParam {
    uint32_t flags { 0 };
    int32_t folder { 0 };
    FILETIME accessTime {};
    FILETIME modifyTime {};
    std::u16string path;
    std::u16string lockToken;
};

struct WebDAVCreateFolderParam {
    int32_t notifyKind { 0 };
    std::u16string folderPath;
};

struct WebDAVLockParam {
    int32_t timeout { 0 };
    std::u16string path;
    std::u16string lockToken;
};

struct WebDAVVersionFileParam {
    std::u16string path;
    std::u16string lockToken;
};

struct WebDAVTruncateParam {
    uint64_t newSize { 0 };
    std::u16string path;
};

struct WebDAVFileParam {
    int32_t bOverwrite { 0 };
    int32_t bForceDelete { 0 };
    int32_t bAppendFile { 0 };
    int32_t bResume { 0 };
    int32_t bMakeHeader { 0 };
    int32_t bWaitReply { 0 };
    int32_t bFolder { 0 };
    int32_t bWithLock { 0 };
    int32_t nNotifyKind { 0 };
    int32_t nDeleteType { 0 };
    uint32_t dwChunkLength { 0 };
    // Borrowed bytes, dwChunkLength of them. The record neither copies nor frees them, so the
    // buffer must outlive the request, and a copied record points at the same buffer.
    const uint8_t* pChunkData { nullptr };
    FILETIME ftModified {};
    // Offsets and the total are 64-bit while a chunk's length is 32-bit: a file may exceed 4 GiB,
    // a single chunk may not.
    uint64_t ullRangeStart { 0 };
    uint64_t ullRangeEnd { 0 };
    uint64_t ullTotalFileSize { 0 };
    std::u16string szTargetPath;
    std::u16string szSourcePath;
    std::u16string strLockToken;
    std::u16string strResourceNo;
};

struct WebDAVShareListParam {
    int32_t mode { 0 };
    int32_t shareNo { 0 };
    int32_t ownerIdx { 0 };
    int32_t startNum { 0 };
    int32_t pageSize { 0 };
    std::u16string ownerId;
    std::u16string folderPath;
};

// The owner numbers run ownerIdcNum, shareNo, ownerIdx here, but shareNo, ownerIdx, ownerIdcNum in
// WebDAVShareNotifyParam. They share one type, so a positional fill carried over from the other
// record compiles with the numbers mixed up.
struct WebDAVShareCreateFolderParam {
    int32_t notifyKind { 0 };
    int32_t ownerIdcNum { 0 };
    int32_t shareNo { 0 };
    int32_t ownerIdx { 0 };
    std::u16string ownerId;
    std::u16string folderPath;
};

struct WebDAVShareNotifyParam {
    int32_t notifyKind { 0 };
    int32_t shareNo { 0 };
    int32_t ownerIdx { 0 };
    int32_t ownerIdcNum { 0 };
    std::u16string ownerId;
    std::u16string path;
};

struct WebDAVShareDeleteParam {
    int32_t forceDelete { 0 };
    int32_t complete { 0 };
    int32_t folder { 0 };
    int32_t notifyKind { 0 };
    int32_t ownerIdcNum { 0 };
    int32_t shareNo { 0 };
    int32_t ownerIdx { 0 };
    std::u16string ownerId;
    std::u16string path;
    std::u16string lockToken;
};

struct WebDAVShareCopyMoveParam {
    int32_t notifyKind { 0 };
    int32_t overwrite { 0 };
    int32_t folder { 0 };
    int32_t fromPrefix { 0 };
    int32_t fromOwnerIdx { 0 };
    int32_t fromOwnerIdcNum { 0 };
    int32_t toPrefix { 0 };
    int32_t toOwnerIdx { 0 };
    int32_t toOwnerIdcNum { 0 };
    std::u16string fromOwnerId;
    std::u16string toOwnerId;
    std::u16string fromPath;
    std::u16string toPath;
    std::u16string lockToken;
};

struct WebDAVSharePropertyParam {
    uint32_t flags { 0 };
    int32_t shareNo { 0 };
    int32_t ownerIdx { 0 };
    int32_t folder { 0 };
    FILETIME accessTime {};
    FILETIME modifyTime {};
    std::u16string ownerId;
    std::u16string path;
    std::u16string lockToken;
};

struct WebDAVShareOwnerParam {
    int32_t shareNo { 0 };
    int32_t ownerIdx { 0 };
    std::u16string ownerId;
};

struct WebDAVShareRenameParam {
    int32_t shareNo { 0 };
    int32_t ownerIdx { 0 };
    std::u16string ownerId;
    std::u16string newName;
};

struct WebDAVShareTruncateParam {
    int32_t ownerIdcNum { 0 };
    int32_t ownerIdx { 0 };
    int32_t shareNo { 0 };
    uint64_t newSize { 0 };
    std::u16string ownerId;
    std::u16string path;
};

// Also the result record of CSockMgr::ParseShareDescriptor, which writes the owner fields, shareNo
// and path and leaves the rest at their defaults.
struct WebDAVShareFileParam {
    int32_t shareNo { 0 };
    int32_t ownerIdx { 0 };
    int32_t ownerIdcNum { 0 };
    int32_t notifyKind { 0 };
    uint32_t chunkLength { 0 };
    int32_t overwrite { 0 };
    int32_t resume { 0 };
    int32_t uploadMode { 0 };
    int32_t makeHeader { 0 };
    int32_t bEndOfFile { 0 };
    int32_t withLock { 0 };
    FILETIME modifyTime {};
    uint64_t rangeStart { 0 };
    uint64_t rangeEnd { 0 };
    uint64_t totalSize { 0 };
    const uint8_t* chunkData { nullptr };
    std::u16string ownerId;
    std::u16string path;
    std::u16string lockToken;
    std::u16string resourceNo;
    std::u16string albumId;
};

struct WebDAVShareLockParam {
    int32_t timeout { 0 };
    int32_t pathPrefix { 0 };
    int32_t ownerIdx { 0 };
    std::u16string ownerId;
    std::u16string path;
    std::u16string lockToken;
};

struct WebDAVSyncHostParam {
    int32_t clientKey { 0 };
    std::u16string hostName;
};

struct WebDAVSyncPathParam {
    int32_t autoSync { 0 };
    int32_t clientKey { 0 };
    std::u16string localFolder;
    std::u16string cloudFolder;
};

struct WebDAVSyncUpdateParam {
    int32_t syncNo { 0 };
    FILETIME baseTime {};
    std::u16string ownerId;
    int32_t ownerIdx { 0 };
    int32_t shareNo { 0 };
};

struct WebDAVNotiParam {
    int32_t notifyKind { 0 };
    std::u16string path;
};

struct WebDAVAutoSyncParam {
    int32_t syncNo { 0 };
    int32_t autoSync { 0 };
};

} // namespace webdav
