/*
 * Carries out the drive calls through a CWebDAVController. Init registers this object with the
 * controller, LookupServer and Connect find and open the connection, and the request methods
 * follow one pattern: fill a parameter record, wait for the reply and pack the result with
 * Outcome. Convert and Ticks turn the controller's items into the plain records that StoviaApi
 * reads. There is no locking here; StoviaApi keeps calls apart with its m_driveLock.
 */
#include "api/stovia/WebDavDrive.h"

#include "webdav/lookup/CmsInfoLookup.h"
#include "webdav/transport/CDnsQuery.h"
#include "webdav/util/TextRoutines.h"

namespace cloud {

namespace {

using namespace webdav;

constexpr uint32_t kControllerKey = 0;
// Passed both to InitWebDAV and to the server look-up.
constexpr int32_t kClientMode = 7;
// StoviaApi::OnRequest cuts the id to the same 63 characters, so a change must be made in both
// places.
constexpr size_t kUserIdChars = 63;

// Joins the two 32-bit halves: high 1 and low 5 give 4294967301. The cast comes before the shift
// because shifting a 32-bit value by 32 is undefined.
uint64_t Ticks(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Packs one exchange for StoviaApi::Classify, which looks at returnValue first. The HTTP status is
// copied in either case.
DriveCall Outcome(int32_t returned, const WebDAVHttpStatus& status, const WebDAVResultHeader& header)
{
    DriveCall call;
    call.returnValue = returned;
    call.httpStatus = status.statusCode;
    // A reply that never came leaves the code and message empty.
    if (returned == 0) {
        call.resultCode = header.resultCode;
        call.message = header.message;
    }
    return call;
}

} // namespace

// Runs before m_controller and the callback base are destroyed, while both can still be used.
WebDavDrive::~WebDavDrive()
{
    m_controller.UninitWebDAV();
}

bool WebDavDrive::Init()
{
    // The controller is given `this` as its callback, so the object must stay at one address until
    // UninitWebDAV.
    return m_controller.InitWebDAV(this, kControllerKey, kClientMode) == 1;
}

// On failure the look-up's own code is returned and address and port stay unchanged; the caller
// takes anything but 0 as a failure.
int WebDavDrive::LookupServer(const std::u16string& cookie, std::u16string& address, uint16_t& port)
{
    WebDAVCmsInfoResult info;
    const int32_t result = SVAPI_GetCmsInfoFromEms(kClientMode, cookie, &info);
    if (result != kLookupOk)
        return result;
    address = info.serverIp;
    port = static_cast<uint16_t>(info.serverPort);
    return 0;
}

bool WebDavDrive::IsConnected()
{
    return m_controller.IsConnected() == 1;
}

bool WebDavDrive::Connect(const std::u16string& address, uint16_t port)
{
    // ConnectServer takes an array of ports; the look-up gives one, and that port alone decides
    // whether TLS is used.
    const uint16_t ports[1] = { port };
    return m_controller.ConnectServer(
               Utf16ToUtf8(address), ports, 1, 1, 1, kDnsQueryStandard, ServerWantsTls(port) ? 1 : 0)
        == 1;
}

void WebDavDrive::Disconnect()
{
    m_controller.DisconnectServer();
}

DriveCall WebDavDrive::Login(const std::u16string& userId, const std::u16string& cookie)
{
    WebDAVLoginParam request { 0, userId, cookie };
    WebDAVLoginResult reply;
    WebDAVHttpStatus status;
    const int32_t r = m_controller.RequestLogin(&request, &reply, &status, kRequestWaitMs);
    return Outcome(r, status, reply.header);
}

DriveCall WebDavDrive::UserInfo(const std::u16string& userId, DriveUserInfo& info)
{
    WebDAVUserInfoParam request { userId.substr(0, kUserIdChars), 0 };
    WebDAVUserInfoResult reply;
    WebDAVHttpStatus status;
    const int32_t r = m_controller.RequestUserInfo(&request, &reply, &status, kRequestWaitMs);
    // Filled even after a failed request, so the caller must check the returned DriveCall before
    // using it. The same holds for List, Property and DiskSpace.
    info = { reply.userId, reply.userIdx, reply.registeredUserId };
    return Outcome(r, status, reply.header);
}

DriveCall WebDavDrive::List(const std::u16string& folderPath, std::vector<DriveItemProperty>& items)
{
    WebDAVListParam request;
    request.folderPath = folderPath;
    WebDAVListResult reply;
    WebDAVHttpStatus status;
    const int32_t r = m_controller.RequestList(&request, &reply, &status, kRequestWaitMs);
    // Whatever the caller had in the vector is replaced, also when the request fails.
    items.clear();
    for (const WebDAVItem& item : reply.items)
        items.push_back(Convert(item));
    return Outcome(r, status, reply.header);
}

DriveCall WebDavDrive::Property(const std::u16string& path, DriveItemProperty& item)
{
    WebDAVPropertyParam request { kAllPropertyFlags, 0, path };
    WebDAVPropertyResult reply;
    WebDAVHttpStatus status;
    const int32_t r = m_controller.RequestProperty(&request, &reply, &status, kRequestWaitMs);
    item = Convert(reply.item);
    return Outcome(r, status, reply.header);
}

DriveCall WebDavDrive::DiskSpace(int32_t word, DiskSpaceInfo& space)
{
    WebDAVDiskSpaceResult reply;
    WebDAVHttpStatus status;
    // `word` is sent from this function's own parameter, which lives until the waiting call
    // returns.
    const int32_t r = m_controller.RequestDiskSpace(&word, &reply, &status, kRequestWaitMs);
    // Takes the result code and message straight from the header, while Outcome copies them only
    // if the call returned 0.
    space = { reply.header.resultCode, reply.header.message, reply.totalSpace, reply.usedSpace, reply.unusedSpace,
        reply.fileMaxSize, reply.expandableSpace };
    return Outcome(r, status, reply.header);
}

DriveCall WebDavDrive::CreateFolder(const std::u16string& folderPath)
{
    WebDAVCreateFolderParam request { 0, folderPath };
    // The reply to this request is a bare header with no data after it, so it goes to Outcome as
    // it is.
    WebDAVResultHeader reply;
    WebDAVHttpStatus status;
    const int32_t r = m_controller.RequestCreateFolder(&request, &reply, &status, kRequestWaitMs);
    return Outcome(r, status, reply);
}

// First of two conversions: times become 64-bit tick counts here and text in
// StoviaApi::ConvertItem. The controller's reserved fields travel on under `extra` names:
// reserved1 as extraValue, reserved2 as extraCount, reservedTime as extraTime and reservedPath as
// extraText. Being static, it needs no connection.
DriveItemProperty WebDavDrive::Convert(const WebDAVItem& item)
{
    DriveItemProperty out;
    out.uploadStatus = item.uploadStatus;
    out.ownership = item.ownership;
    out.sharedInfo = item.sharedInfo;
    out.flags = item.flags;
    out.extraValue = item.reserved1;
    out.shareNo = item.shareNo;
    out.subfolderCount = item.subfolderCount;
    out.extraCount = item.reserved2;
    out.contentLength = item.contentLength;
    out.creationTime = Ticks(item.created);
    out.lastAccessTime = Ticks(item.lastAccessed);
    out.lastModifiedTime = Ticks(item.lastModified);
    out.extraTime = Ticks(item.reservedTime);
    out.href = item.href;
    out.resourceType = item.resourceType;
    out.extraText = item.reservedPath;
    out.lastModifiedUser = item.lastModifiedBy;
    return out;
}

} // namespace cloud
