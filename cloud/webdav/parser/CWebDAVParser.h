#pragma once

// Reads the cloud drive's replies: the stream half splits the HTTP head and gathers exactly
// Content-Length bytes of body; the interpretation half reads the XML body into the caller's
// reply record. One parser per connection, reset after each reply.

#include "webdav/records/WebDAVReplies.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace webdav {

enum ParseCode : int32_t {
    kParseNotHttp = -987,
    kParseReplyComplete = -988,
    kParseBodyComplete = -989,
    kParseHeadComplete = -990,
    kParseBodyIncomplete = -991,
    kParseHeadIncomplete = -992,
    kParseBadSize = -993,
    kParseNoMemory = -994,
};

template <typename Record> struct ReplyField;

// Where a reply's result element comes from: a document of its own (form A), or the parser's
// document, kept for the caller (form B).
enum class ReplyDocument { Fresh, Own };
// Where the fields stand: in the "response" element after the result, or in its next element.
enum class ReplyGroup { Response, NextElement };
struct ReplyShape {
    ReplyDocument document;
    ReplyGroup group;
    bool needsChild; // a group without child elements is a failed reply
};

class CWebDAVParser {
public:
    static constexpr int32_t kBodyCapacity = 1048576;
    // Larger bodies are refused rather than allocated: no reply of the drive comes near it
    // (downloads travel in 320 KiB ranges), and a damaged Content-Length must not take memory.
    static constexpr int64_t kMaxBodyBytes = 64LL * 1024 * 1024;
    // Entries of one listing; a listing with more is refused (its items would take many times
    // the reply's memory).
    static constexpr size_t kMaxListItems = 100000;

    CWebDAVParser();
    virtual ~CWebDAVParser();
    CWebDAVParser(const CWebDAVParser&) = delete;
    CWebDAVParser& operator=(const CWebDAVParser&) = delete;

    void ParserReset();
    int32_t ParseHeader(const char* data, int32_t length, int32_t& consumed);
    int32_t ParseContent(const char* data, int32_t length, int32_t& position);

    bool headerComplete() const { return m_headerComplete; }
    void GetHttpStatus(WebDAVHttpStatus* status) const;
    const std::u16string& connection() const { return m_connection; }
    int32_t contentLength() const { return m_contentLength; }
    const std::u16string& contentType() const { return m_contentType; }
    const std::u16string& lockToken() const { return m_lockToken; }
    bool isNotify() const { return m_notify; }
    bool isAttachment() const { return m_attachment; }
    const WebDAVNotifyRecord& notification() const { return m_notification; }
    const char* body() const { return m_body.data(); }
    int32_t bodyReceived() const { return m_bodyReceived; }
    int32_t bodyCapacity() const { return m_bodyCapacity; }

    int32_t ParseNotifyBody();

    int32_t InterpretResponseCmsInfo(WebDAVCmsInfoResult* record);
    int32_t InterpretResponseClientVersion(WebDAVTextResult* record);
    int32_t InterpretResponseClientInfo(WebDAVTextResult* record);
    int32_t InterpretResponseUserInfo(WebDAVUserInfoResult* record);
    int32_t InterpretResponseRegister(WebDAVUserInfoResult* record);
    int32_t InterpretResponseLogin(WebDAVLoginResult* record);
    int32_t InterpretResponseGetDiskSpace(WebDAVDiskSpaceResult* record);
    int32_t InterpretResponseShareTakerGetDiskSpace(WebDAVDiskSpaceResult* record);
    int32_t InterpretResponseGetWasteCount(WebDAVCountResult* record);
    int32_t InterpretResponseAddSyncPath(WebDAVCountResult* record);
    int32_t InterpretResponseShareTakerGetRootLength(WebDAVCountResult* record);
    int32_t InterpretResponseGetWasteInfo(WebDAVWasteInfoResult* record);
    int32_t InterpretResponseGetServerTime(WebDAVServerTimeResult* record);
    int32_t InterpretResponseGetFolderProperty(WebDAVFolderPropertyResult* record);
    int32_t InterpretResponseGetList(WebDAVListResult* record);
    int32_t InterpretResponseShareTakerGetFileList(WebDAVListResult* record);
    int32_t InterpretResponseGetProperty(WebDAVPropertyResult* record);
    int32_t InterpretResponseShareTakerGetProperty(WebDAVPropertyResult* record);
    int32_t InterpretResponseChangeProperty(WebDAVPropertyResult* record);
    int32_t InterpretResponseShareTakerSetProperty(WebDAVPropertyResult* record);
    int32_t InterpretResponseUpload(WebDAVFileResult* record);
    int32_t InterpretResponseShareTakerDoUpload(WebDAVUploadSharedResult* record);
    int32_t InterpretResponseCheckUpload(WebDAVFileResult* record);
    int32_t InterpretResponseShareTakerCheckUpload(WebDAVFileResult* record);
    int32_t InterpretResponseDownload(WebDAVFileResult* record);
    int32_t InterpretResponseShareTakerGetFileDown(WebDAVDownloadSharedResult* record);
    int32_t InterpretResponseLock(WebDAVLockResult* record);
    int32_t InterpretResponseShareTakerLockFile(WebDAVLockResult* record);
    int32_t InterpretResponseMakeVerFile(WebDAVResultHeader* record);
    // Result-only replies: form A reads `result` on a fresh document, form B on the own one.
    int32_t InterpretResultFormA(WebDAVResultHeader* record);
    int32_t InterpretResultFormB(WebDAVResultHeader* record);

    int32_t InterpretResponseShareGiverGetSharingFolder(WebDAVSharingFolderListResult* record);
    int32_t InterpretResponseShareTakerGetFolderList(WebDAVSharedFolderListResult* record);
    int32_t InterpretResponseShareTakerGetInvitedList(WebDAVSharedFolderListResult* record);
    int32_t InterpretResponseShareTakerGetGiverList(WebDAVGiverListResult* record);
    int32_t InterpretResponseGetLoginList(WebDAVLoginListResult* record);
    int32_t InterpretResponseGetSyncPathList(WebDAVSyncPathListResult* record);
    int32_t InterpretResponseGetSyncUpdateList(WebDAVSyncUpdateListResult* record);

private:
    enum class ItemMode { Propstat, Proppatch };

    // The result element, its code and message copied into `header`; null when the body has none.
    TiXmlElement* OpenReply(TiXmlDocument& fresh, WebDAVResultHeader& header, ReplyDocument document);
    template <typename Record, size_t N>
    int32_t ReadGroupReply(Record* record, ReplyShape shape, const ReplyField<Record> (&fields)[N]);
    template <typename Record> int32_t ReadLockTokenReply(Record* record);
    int32_t ReadTextReply(WebDAVTextResult* record, const char* element);

    int32_t ParseHeaderLine(const char* line, int32_t length, bool first);
    TiXmlElement* ParseResultElement(TiXmlDocument& document, int mode);
    TiXmlElement* ParseResultElementAndCopyResponse(WebDAVResultHeader* record);
    void ReadResultChildren(const TiXmlElement* result);
    int32_t ReadPropertyReply(WebDAVPropertyResult* record, ItemMode mode);
    int32_t ReadListReply(WebDAVListResult* record);

    bool m_headerComplete { false };
    int32_t m_headerLength { 0 };
    int32_t m_bodyReceived { 0 };
    int32_t m_bodyCapacity { kBodyCapacity };
    std::vector<char> m_body; // capacity + 1: the XML reader always finds a terminator
    std::unique_ptr<TiXmlDocument> m_document;
    std::u16string m_connection;
    int32_t m_contentLength { 0 };
    std::u16string m_contentType;
    WebDAVHttpStatus m_status;
    WebDAVResultHeader m_result;
    WebDAVNotifyRecord m_notification;
    bool m_notify { false };
    bool m_attachment { false };
    bool m_firstLineSeen { false };
    std::u16string m_lockToken;
};

// Reads one item of a list or property reply; false when the response lacks its parts.
bool ParseResourceItem(const TiXmlElement* response, const char* statName, WebDAVItem& item);

} // namespace webdav
