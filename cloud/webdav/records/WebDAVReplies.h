/*
 * Plain data with default member values, so a newly made record reads as zero or empty wherever a
 * reply had nothing to store. List results hold their items in a vector, and those item types have
 * no header of their own. Numbers often hold mapped codes instead of the reply's text, and times
 * are kept as FILETIME, apart from the calendar form used for sync paths.
 */
#pragma once

// Reply records of the cloud drive's commands. Each begins with a WebDAVResultHeader; the
// parser fills them, the caller owns them for the length of one request. Texts that the
// protocol gives a fixed size are cut to it (capacity - 1 characters) when filled.

#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace webdav {

constexpr size_t kStatusTextCapacity = 512;
constexpr size_t kMessageCapacity = 512;
// Passed as the capacity to the text readers, where 0 would mean uncut; a field listed without a
// capacity is not held to this size.
constexpr size_t kNameCapacity = 64;
constexpr size_t kPathCapacity = 260;

struct WebDAVHttpStatus {
    std::u16string version;
    int32_t statusCode { 0 };
    std::u16string reason; // keeps the line's CR LF
};

// CWebDAVProtocol::GetProtocol relies on resultCode: if reading fails while it is still 0, it
// becomes -1 with the message "error parser".
struct WebDAVResultHeader {
    int32_t resultCode { 0 };
    std::u16string message;
};

// Reached through a pointer from CWebDAVProtocol::GetNotify and held by the parser, so it has no
// result header and the caller copies what it wants to keep.
struct WebDAVNotifyRecord {
    int32_t type { 0 };
    int32_t ownership { 0 };
    int32_t targetNo { 0 };
    int32_t msgNo { 0 };
    std::u16string writerNickname;
    std::u16string previousWriterNickname;
    int32_t isFolder { 0 };
    FILETIME created {};
    FILETIME accessed {};
    FILETIME modified {};
    int64_t size { 0 };
    std::u16string userId;
    int32_t ownerIdx { 0 };
    int32_t ownerIdc { 0 };
    std::u16string ownerId;
    std::u16string ownerNickname;
    std::u16string action;
    std::u16string path;
    int32_t shareNo { 0 };
    std::u16string sharedPath;
    int32_t sharedInfo { 0 };
    int32_t resourceNo { 0 };
    std::u16string sourcePath;
    std::u16string destinationPath;
    std::string clientType;
};

struct WebDAVCmsInfoResult {
    WebDAVResultHeader header;
    std::u16string serverDomain;
    std::u16string serverId;
    std::u16string serverIp;
    int32_t serverPort { 0 };
    int32_t mode { 0 };
    int32_t noticePresent { 0 };
    std::u16string noticeText;
};

struct WebDAVTextResult {
    WebDAVResultHeader header;
    std::u16string text;
};

struct WebDAVUserInfoResult {
    WebDAVResultHeader header;
    std::u16string userId;
    int32_t userIdx { 0 };
    int32_t setIdc { 0 };
    std::u16string cmsDomain;
    std::u16string registeredUserId;
};

struct WebDAVLoginResult {
    WebDAVResultHeader header;
    int32_t setIdc { 0 };
    int32_t userIdx { 0 };
    std::u16string userId;
};

struct WebDAVDiskSpaceResult {
    WebDAVResultHeader header;
    int64_t totalSpace { 0 };
    int64_t usedSpace { 0 };
    int64_t unusedSpace { 0 };
    int64_t fileMaxSize { 0 };
    int64_t expandableSpace { 0 };
};

struct WebDAVCountResult {
    WebDAVResultHeader header;
    int32_t value { 0 };
};

struct WebDAVWasteInfoResult {
    WebDAVResultHeader header;
    int64_t size { 0 };
    int32_t cycle { 0 };
};

struct WebDAVServerTimeResult {
    WebDAVResultHeader header;
    FILETIME serverTime {};
};

struct WebDAVFolderPropertyResult {
    WebDAVResultHeader header;
    int32_t isFolder { 0 };
    int32_t isProtected { 0 };
    int32_t resourceNo { 0 };
    int32_t fileCount { 0 };
    int32_t folderCount { 0 };
    int64_t contentLength { 0 };
    FILETIME created {};
    FILETIME lastAccessed {};
    FILETIME lastModified {};
    std::u16string href;
};

// Used both as a list element and, by value, as the single item of WebDAVPropertyResult, so a
// change here reaches both.
struct WebDAVItem {
    int32_t uploadStatus { 0 };
    int32_t ownership { 0 };
    int32_t sharedInfo { 0 };
    int32_t flags { 0 };
    int32_t reserved1 { 0 };
    int32_t shareNo { 0 };
    int32_t subfolderCount { 0 };
    int32_t reserved2 { 0 };
    int32_t reserved3 { 0 };
    int64_t contentLength { 0 };
    FILETIME created {};
    FILETIME lastAccessed {};
    FILETIME lastModified {};
    FILETIME reservedTime {};
    std::u16string href;
    std::u16string resourceType;
    std::u16string reservedPath;
    std::u16string lastModifiedBy;
    std::u16string masterNickname;
};

struct WebDAVListResult {
    WebDAVResultHeader header;
    std::vector<WebDAVItem> items;
};

struct WebDAVPropertyResult {
    WebDAVResultHeader header;
    WebDAVItem item;
};

// One record for a whole transfer. dataLength is the capacity of dataBuffer on entry and the
// bytes in it on return.
struct WebDAVFileResult {
    WebDAVResultHeader header;
    int32_t dataLength { 0 };
    std::u16string lockToken;
    int64_t uploadOffset { 0 };
    // Owned by the record, which makes the record movable but not copyable.
    std::unique_ptr<uint8_t[]> dataBuffer;
};

struct WebDAVUploadSharedResult {
    WebDAVResultHeader header;
    std::u16string lockToken;
};

// The data buffer is the caller's and is never grown by the parser.
struct WebDAVDownloadSharedResult {
    WebDAVResultHeader header;
    int32_t dataLength { 0 };
    // A copy of the record points at the same buffer, and destroying the record does not free it.
    uint8_t* dataBuffer { nullptr };
};

struct WebDAVLockResult {
    WebDAVResultHeader header;
    std::u16string lockToken;
    std::u16string holderNickname;
};

struct WebDAVSharingFolderItem {
    int32_t shareNo { 0 };
    int32_t subfolderCount { 0 };
    int32_t fileCount { 0 };
    int32_t shareUserCount { 0 };
    // One of the SharedInfoCode values 4, 8, 12 or 32; 0 covers both an unknown letter and a
    // missing element.
    int32_t sharedInfo { 0 };
    int32_t isNew { 0 };
    int32_t lastUpdate { 0 };
    int32_t isProtected { 0 };
    FILETIME shareCreated {};
    FILETIME modified {};
    FILETIME expires {};
    // Kept as text here, whereas WebDAVSyncUpdateItem holds its resourceNo as a 64-bit number.
    std::u16string resourceNo;
    std::u16string sharedFolderPath;
    std::u16string href;
};

struct WebDAVSharingFolderListResult {
    WebDAVResultHeader header;
    std::vector<WebDAVSharingFolderItem> items;
};

struct WebDAVSharedFolderItem {
    int32_t shareNo { 0 };
    int32_t subfolderCount { 0 };
    // 7 or 1 once an ownership element has been read, so 0 means there was none.
    int32_t ownership { 0 };
    int32_t ownerIdx { 0 };
    int32_t ownerIdc { 0 };
    // Filled from getlastmodified, modifydate or modifytime, whichever the reply carries.
    FILETIME modified {};
    std::u16string ownerId;
    std::u16string href;
    std::u16string ownerNickname;
};

struct WebDAVSharedFolderListResult {
    WebDAVResultHeader header;
    std::vector<WebDAVSharedFolderItem> items;
};

struct WebDAVGiverItem {
    int32_t ownerIdx { 0 };
    int32_t ownerIdc { 0 };
    std::u16string ownerId;
    std::u16string ownerNickname;
};

struct WebDAVGiverListResult {
    WebDAVResultHeader header;
    std::vector<WebDAVGiverItem> items;
};

struct WebDAVLoginEntry {
    std::u16string clientIp;
    FILETIME loginTime {};
    int32_t domainId { 0 };
    int32_t serverId { 0 };
    int32_t sessionId { 0 };
};

struct WebDAVLoginListResult {
    WebDAVResultHeader header;
    // Replaced as a whole by a successful read, unlike the items of the giver and shared-folder
    // lists, which are appended to.
    std::vector<WebDAVLoginEntry> entries;
};

// The parser stops adding pairs at this number, so code that walks paths can count on no more than
// five from one reply.
constexpr size_t kSyncPathEntries = 5;

struct WebDAVSyncPathEntry {
    // Starts at 1, so an entry whose reply leaves out autosync counts as on; only a single
    // character other than "A" turns it off.
    int32_t autoSync { 1 };
    int32_t syncNo { 0 };
    // Wall-clock time in this machine's zone, unlike the FILETIME fields; all zero when the reply
    // had no readable date.
    SYSTEMTIME configured {};
    std::u16string localPath;
    std::u16string cloudPath;
};

struct WebDAVSyncPathListResult {
    WebDAVResultHeader header;
    std::u16string hostName;
    std::u16string hostIp;
    std::vector<WebDAVSyncPathEntry> paths;
};

struct WebDAVSyncUpdateItem {
    int32_t isFolder { 0 };
    int32_t flags { 0 };
    // Stays 0 without a size element but becomes -1 when the text is not a plain number or exceeds
    // 2^62, so check IsKnownSize before adding it up.
    int64_t contentLength { 0 };
    int64_t resourceNo { 0 };
    FILETIME modified {};
    // Uses backslashes. An empty path element gives a lone backslash; an empty string means the
    // item had no such element.
    std::u16string relativePath;
    std::u16string modifiedBy;
};

struct WebDAVSyncUpdateListResult {
    WebDAVResultHeader header;
    // The number announced by the reply, not the number of items read; it is also set when the
    // reader then refuses it as out of range.
    int32_t totalCount { 0 };
    std::vector<WebDAVSyncUpdateItem> items;
};

} // namespace webdav
