#pragma once

// The base of every cloud-drive command: builds its request through the protocol object
// (request head, its own header lines, its body) and reads its reply through the parser.

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/records/WebDAVReplies.h"
#include "webdav/records/WebDAVRequests.h"
#include "webdav/util/TextRoutines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace webdav {

class CWebDAVProtocol;

// Command types the controller and the protocol switch on.
enum CommandType : int32_t {
    cmdNotWebdav = 0,
    cmdCmsInfo = 1,
    cmdClientVersion = 2,
    cmdClientInfo = 3,
    cmdUserInfo = 4,
    cmdRegister = 5,
    cmdLogin = 6,
    cmdLogout = 7,
    cmdGetDiskSpace = 8,
    cmdGetList = 9,
    cmdGetProperty = 10,
    cmdChangeProperty = 11,
    cmdCreateFolder = 12,
    cmdCreateFile = 13,
    cmdMove = 14,
    cmdCopy = 15,
    cmdDelete = 16,
    cmdCheckUpload = 17,
    cmdUpload = 18,
    cmdDownload = 19,
    cmdPing = 20,
    cmdLock = 22,
    cmdUnlock = 23,
    cmdGetWasteCount = 24,
    cmdGetWasteInfo = 26,
    cmdSetWasteInfo = 27,
    cmdGetLoginList = 28,
    cmdDoKickout = 29,
    cmdSetSyncHost = 30,
    cmdChangeSyncHost = 31,
    cmdAddSyncPath = 32,
    cmdRemoveSyncPath = 33,
    cmdClearSyncPath = 34,
    cmdGetSyncPathList = 35,
    cmdGetServerTime = 36,
    cmdSendNoti = 37,
    cmdShareGiverGetSharingFolder = 47,
    cmdShareGiverGetSharingUrl = 48,
    cmdShareTakerGetGiverList = 49,
    cmdShareTakerGetFolderList = 50,
    cmdShareTakerGetFileList = 51,
    cmdShareTakerCreateFolder = 52,
    cmdShareTakerDeleteFile = 53,
    cmdShareTakerCopyFile = 54,
    cmdShareTakerMoveFile = 55,
    cmdShareTakerCheckUpload = 56,
    cmdShareTakerDoUpload = 57,
    cmdShareTakerGetFileDown = 58,
    cmdShareTakerGetProperty = 59,
    cmdShareTakerSetProperty = 60,
    cmdShareTakerGetDiskSpace = 61,
    cmdShareTakerGetRootLength = 62,
    cmdShareTakerLockFile = 63,
    cmdShareTakerUnlockFile = 64,
    cmdShareTakerSendNotify = 65,
    cmdShareTakerGetInvitedList = 66,
    cmdShareTakerRenameSharedRoot = 67,
    cmdMakeVersionFile = 68,
    cmdGetPhotoList = 69,
    cmdShareGetPhotoList = 70,
    cmdAlbumDownload = 71,
    cmdShareAlbumDownload = 72,
    cmdGetFolderProperty = 101,
    cmdTruncateFile = 102,
    cmdGetSyncUpdateList = 131,
    cmdGetSyncUpdateListShared = 132,
    cmdSetAutoSync = 133,
    cmdShareTruncateFile = 161,
    cmdGetSharedFolderProperty = 162,
    cmdFinWebdav = 200,
};

// The trace name of a command type ("Unknown" for types without one).
const char* GetCommandName(int32_t type);

// Notify kinds 0..3 go on the wire as "A", "O", "P", "N".
bool NotifyLetter(int32_t kind, char& letter);
inline char TF(int32_t flag)
{
    return flag ? 'T' : 'F';
}

// Whether a page wants the owner's data-centre number beside the owner.
enum OwnerIdc { kWithoutIdc, kWithIdc };

class HttpCommandGenerator {
public:
    HttpCommandGenerator(int32_t type, const char* method);
    virtual ~HttpCommandGenerator();
    HttpCommandGenerator(const HttpCommandGenerator&) = delete;
    HttpCommandGenerator& operator=(const HttpCommandGenerator&) = delete;

    virtual int32_t MakeRequestHeader(CWebDAVProtocol& protocol);
    // Reads the reply into the record the controller holds for this command.
    virtual int32_t InterpretResponse(CWebDAVParser& parser, void* reply);
    // The result header at the start of that record.
    virtual WebDAVResultHeader* ResultHeader(void* reply) const = 0;
    virtual bool MakeVirtualUrl() = 0;
    virtual bool HasExtraHeaders() const = 0;
    virtual bool AppendHeader(CWebDAVProtocol& protocol);
    virtual bool AppendContent(CWebDAVProtocol& protocol);

    int32_t type() const { return m_type; }
    const std::string& method() const { return m_method; }
    const std::string& virtualUrl() const { return m_virtualUrl; }
    const std::string& extraHeader() const { return m_extraHeader; }
    const std::string& content() const { return m_content; }

protected:
    void SetType(int32_t type, const char* method);
    // Header lines: the name with its colon and blank, then the value and CR LF.
    void HeaderLine(const char* name, std::string_view value);
    void HeaderLine(const char* name, char letter);
    void HeaderLine(const char* name, int32_t value);
    void HeaderLine64(const char* name, int64_t value);
    void RangeLine(const char* name, uint64_t start, uint64_t end);
    void RangeLine(const char* name, uint64_t start, uint64_t end, uint64_t total);
    // "If: <token>" when the item is held under a lock.
    void LockTokenLine(const std::u16string& token);
    void EndHeaders() { m_extraHeader += "\r\n"; }
    // Form fields, "&" between them.
    void Field(const char* key, std::string_view value);
    void Field(const char* key, char letter);
    void Field(const char* key, int32_t value);
    void Field64(const char* key, int64_t value);
    void LoginFields(const WebDAVLoginUser& user);
    // The shared folder as most pages name it: its owner, then its share number.
    template <OwnerIdc Idc = kWithoutIdc, typename Request> void OwnerFields(const Request& r)
    {
        Field("ownerid", Utf16ToUtf8(r.ownerId));
        Field("owneridx", r.ownerIdx);
        if constexpr (Idc == kWithIdc)
            Field("owneridcnum", r.ownerIdcNum);
        Field("shareno", r.shareNo);
    }

    bool SendContent(CWebDAVProtocol& protocol, const char* contentType);

    int32_t m_traceFlag { 1 };
    int32_t m_type;
    std::string m_method;
    std::string m_virtualUrl;
    std::string m_extraHeader; // UTF-8
    std::string m_content; // UTF-8
};

// A command whose reply goes into a record of type Reply, read by the parser routine Read
// (without one, the command's own Interpret decides).
template <typename Reply, auto Read = nullptr> class WdCommand : public HttpCommandGenerator {
public:
    using HttpCommandGenerator::HttpCommandGenerator;
    using ReplyType = Reply;

    int32_t InterpretResponse(CWebDAVParser& parser, void* reply) override
    {
        return Interpret(parser, static_cast<Reply*>(reply));
    }
    WebDAVResultHeader* ResultHeader(void* reply) const override
    {
        if constexpr (std::is_same_v<Reply, WebDAVResultHeader>)
            return static_cast<Reply*>(reply);
        else
            return &static_cast<Reply*>(reply)->header;
    }

protected:
    virtual int32_t Interpret(CWebDAVParser& parser, Reply* reply)
    {
        if constexpr (!std::is_same_v<decltype(Read), std::nullptr_t>)
            return (parser.*Read)(reply);
        else
            return 0;
    }
};

// The shape every command shares: the request record it is built from (Param void: none), the
// signed-in user where the drive asks for it, and a fixed page for those that always post to one.
template <typename Param, typename Reply, auto Read = nullptr> class WdRequest : public WdCommand<Reply, Read> {
public:
    WdRequest(
        int32_t type, const char* method, const Param* request, WebDAVLoginUser user = {}, const char* page = nullptr)
        : WdCommand<Reply, Read>(type, method)
        , m_pRequest(request)
        , m_user(std::move(user))
        , m_page(page)
    {
    }
    bool MakeVirtualUrl() override
    {
        if (!m_page)
            return false;
        this->m_virtualUrl = m_page;
        return true;
    }
    bool HasExtraHeaders() const override { return true; }

protected:
    const Param* m_pRequest;
    WebDAVLoginUser m_user;
    const char* m_page;
};

// Form bodies go out with this one-word content type, XML with the two below.
constexpr const char* kFormContentType = "application";
constexpr const char* kXmlContentType = "text/xml; charset=utf-8";
constexpr const char* kLockContentType = "application/xml; charset=utf-8";
extern const char* const kLockInfoBody;

} // namespace webdav
