/*
 * Builds the URLs, header lines and bodies for transfers and file operations from one
 * WebDAVFileParam. The AppendHeader methods that can fail do so before adding their first line, so
 * a false return leaves no half-written set of lines from them. The upload commands turn size,
 * range and flags into Content-Length and Content-Range; the file's bytes are not sent here.
 * WdUpload and WdUploadEx can also skip the whole head, so that a later chunk continues under an
 * earlier one.
 */
#include "webdav/commands/FileCommands.h"

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

namespace webdav {

namespace {

// Type 0 and any unknown number fall back to "normal".
const char* DeleteTypeText(int32_t type)
{
    switch (type) {
    case 1: return "complete";
    case 2: return "waste";
    default: return "normal";
    }
}

} // namespace

bool WdCheckUpload::MakeVirtualUrl()
{
    std::string path;
    std::string date;
    if (!UrlEncodeUtf8(PathForm(m_pRequest->szTargetPath, m_pRequest->bFolder != 0), path))
        return false;
    // Path and date are both prepared before the URL is put together, so a failure in either
    // leaves m_virtualUrl as it was.
    if (!WriteGetDateFormatString(m_pRequest->ftModified, date))
        return false;
    m_virtualUrl = "/CheckUpload.stovia?userid=" + m_user.userId + "&useridx=" + std::to_string(m_user.userIdx)
        + "&dstresource=" + path + "&uploadsize=" + std::to_string(static_cast<int64_t>(m_pRequest->ullTotalFileSize))
        + "&overwrite=" + TF(m_pRequest->bOverwrite) + "&getlastmodified=" + date;
    return true;
}

bool WdCheckUpload::AppendHeader(CWebDAVProtocol& protocol)
{
    LockTokenLine(m_pRequest->strLockToken);
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdCreateFile::MakeVirtualUrl()
{
    return UrlEncodeUtf8(m_pRequest->szTargetPath, m_virtualUrl);
}

bool WdCreateFile::AppendHeader(CWebDAVProtocol& protocol)
{
    const WebDAVFileParam& r = *m_pRequest;
    char letter = 0;
    std::string date;
    if (!NotifyLetter(r.nNotifyKind, letter) || !WriteGetDateFormatString(r.ftModified, date))
        return false;
    // A range end of 0 means the request covers the file to its end; otherwise it describes one
    // chunk.
    if (r.ullRangeEnd == 0) {
        uint64_t length = r.ullTotalFileSize;
        // A resumed upload announces only what is left: with 1000 bytes in total and a start of
        // 400, the length is 600 and the range 400 to 999 of 1000. With overwrite set, the start
        // is ignored and the range is 0 to 999.
        if (!r.bOverwrite && r.bResume)
            length = r.ullTotalFileSize - r.ullRangeStart;
        HeaderLine64("Content-Length: ", static_cast<int64_t>(length));
        uint64_t start = r.bOverwrite ? 0 : r.ullRangeStart;
        RangeLine("Content-Range: ", start, r.ullTotalFileSize - 1, r.ullTotalFileSize);
    } else {
        HeaderLine("Content-Length: ", static_cast<int32_t>(r.dwChunkLength));
        // ullRangeEnd is passed on unchanged, so here it is the last byte of the chunk, while
        // WdUploadEx takes it as one past the last. An append leaves out the total.
        if (r.bAppendFile)
            RangeLine("Content-Range: ", r.ullRangeStart, r.ullRangeEnd);
        else
            RangeLine("Content-Range: ", r.ullRangeStart, r.ullRangeEnd, r.ullTotalFileSize);
    }
    HeaderLine("Overwrite: ", TF(r.bOverwrite));
    HeaderLine("Pnotify: ", letter);
    HeaderLine("modifydate: ", std::string_view(date));
    HeaderLine("resume: ", TF(r.bResume));
    HeaderLine("Content-Type: ", std::string_view("binary"));
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

int32_t WdUpload::MakeRequestHeader(CWebDAVProtocol& protocol)
{
    // Returns 1 without building a head, the same value WdUploadEx uses when it skips one.
    if (m_pRequest->ullTotalFileSize == 0 && m_pRequest->bAppendFile == 0)
        return 1;
    return WdCreateFile::MakeRequestHeader(protocol);
}

int32_t WdUploadEx::MakeRequestHeader(CWebDAVProtocol& protocol)
{
    // The caller decides through bMakeHeader whether a head is due, where WdUpload works it out
    // from the total and the append flag.
    if (m_pRequest->bMakeHeader == 0)
        return 1;
    return HttpCommandGenerator::MakeRequestHeader(protocol);
}

bool WdUploadEx::MakeVirtualUrl()
{
    return UrlEncodeUtf8(ItemForm(m_pRequest->szTargetPath), m_virtualUrl);
}

bool WdUploadEx::AppendHeader(CWebDAVProtocol& protocol)
{
    const WebDAVFileParam& r = *m_pRequest;
    char letter = 0;
    std::string date;
    if (!NotifyLetter(r.nNotifyKind, letter) || !WriteGetDateFormatString(r.ftModified, date))
        return false;
    HeaderLine("Pnotify: ", letter);
    // An append is announced as an overwrite even when bOverwrite is not set.
    HeaderLine("Overwrite: ", (r.bOverwrite || r.bAppendFile == 1) ? 'T' : 'F');
    HeaderLine("modifydate: ", std::string_view(date));
    HeaderLine("resume: ", TF(r.bResume));
    HeaderLine("Content-Type: ", std::string_view("binary"));
    // The end is exclusive: a start of 0 and an end of 4096 give a length of 4096 and, below, a
    // range of 0 to 4095.
    HeaderLine64("Content-Length: ", static_cast<int64_t>(r.ullRangeEnd - r.ullRangeStart));
    LockTokenLine(r.strLockToken);
    if (r.bWithLock)
        HeaderLine("WITH-LOCK: ", 'T');
    // An empty chunk has no last byte to name; with start and end both 0, the end less 1 would
    // wrap round. So the range line is left out.
    if (r.dwChunkLength) {
        if (r.bAppendFile == 1)
            RangeLine("Content-Range: ", r.ullRangeStart, r.ullRangeEnd - 1);
        else
            RangeLine("Content-Range: ", r.ullRangeStart, r.ullRangeEnd - 1, r.ullTotalFileSize);
    }
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

// A resource number turns the download into an album request sent by POST; without one it is a
// plain GET. The choice is made here and again in the three methods below, so strResourceNo must
// not change between construction and sending. The request is read at once and must not be null.
WdDownload::WdDownload(const WebDAVFileParam* request, WebDAVLoginUser user)
    : WdRequest(request->strResourceNo.empty() ? cmdDownload : cmdAlbumDownload,
        request->strResourceNo.empty() ? "GET" : "POST", request, std::move(user))
{
}

bool WdDownload::MakeVirtualUrl()
{
    if (!m_pRequest->strResourceNo.empty()) {
        m_virtualUrl = "/GetAlbumFileDown.stovia";
        return true;
    }
    std::string path;
    if (!UrlEncodeUtf8(ItemForm(m_pRequest->szSourcePath), path))
        return false;
    // The plain download names the user in the query, where the album request puts the login
    // fields in its body.
    m_virtualUrl = path + "?userid=" + m_user.userId + "&useridx=" + std::to_string(m_user.userIdx) + "&attachment=1";
    return true;
}

bool WdDownload::AppendHeader(CWebDAVProtocol& protocol)
{
    // Only the plain download sends a range and ends its headers here; the album request still has
    // a form body to follow.
    if (m_pRequest->strResourceNo.empty()) {
        RangeLine("Range: ", m_pRequest->ullRangeStart, m_pRequest->ullRangeEnd);
        EndHeaders();
    }
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdDownload::AppendContent(CWebDAVProtocol& protocol)
{
    // A GET has no body, and having nothing to send counts as success.
    if (m_pRequest->strResourceNo.empty())
        return true;
    LoginFields(m_user);
    Field("resourceno", Utf16ToUtf8(m_pRequest->strResourceNo));
    Field("attachment", 1);
    return SendContent(protocol, kFormContentType);
}

bool WdMove::MakeVirtualUrl()
{
    return UrlEncodeUtf8(PathForm(m_pRequest->szSourcePath, m_pRequest->bFolder != 0), m_virtualUrl);
}

bool WdMove::AppendHeader(CWebDAVProtocol& protocol)
{
    char letter = 0;
    if (!NotifyLetter(m_pRequest->nNotifyKind, letter))
        return false;
    // Source and target go through PathForm with the same folder flag, so both take the same form.
    // The destination is passed as UTF-8 without the URL encoding used for the source.
    HeaderLine("Destination: ", Utf16ToUtf8(PathForm(m_pRequest->szTargetPath, m_pRequest->bFolder != 0)));
    HeaderLine("Overwrite: ", TF(m_pRequest->bOverwrite));
    HeaderLine("Pnotify: ", letter);
    LockTokenLine(m_pRequest->strLockToken);
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdCopy::MakeVirtualUrl()
{
    // Unlike WdMove, the paths are used as the caller gives them, without PathForm, and no lock
    // token is sent.
    return UrlEncodeUtf8(m_pRequest->szSourcePath, m_virtualUrl);
}

bool WdCopy::AppendHeader(CWebDAVProtocol& protocol)
{
    char letter = 0;
    if (!NotifyLetter(m_pRequest->nNotifyKind, letter))
        return false;
    HeaderLine("Destination: ", Utf16ToUtf8(m_pRequest->szTargetPath));
    HeaderLine("Overwrite: ", TF(m_pRequest->bOverwrite));
    HeaderLine("Pnotify: ", letter);
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

bool WdDelete::MakeVirtualUrl()
{
    return UrlEncodeUtf8(PathForm(m_pRequest->szSourcePath, m_pRequest->bFolder == 1), m_virtualUrl);
}

bool WdDelete::AppendHeader(CWebDAVProtocol& protocol)
{
    char letter = 0;
    if (!NotifyLetter(m_pRequest->nNotifyKind, letter))
        return false;
    HeaderLine("delete-type: ", std::string_view(DeleteTypeText(m_pRequest->nDeleteType)));
    HeaderLine("force-delete: ", TF(m_pRequest->bForceDelete));
    HeaderLine("Pnotify: ", letter);
    LockTokenLine(m_pRequest->strLockToken);
    EndHeaders();
    return HttpCommandGenerator::AppendHeader(protocol);
}

int32_t WdDelete::Interpret(CWebDAVParser& parser, WebDAVFileResult* reply)
{
    // InterpretResultFormA fills a bare WebDAVResultHeader, so it is called here on the header
    // part instead of being bound as a template argument. The other fields of the reply are not
    // passed to it.
    return parser.InterpretResultFormA(&reply->header);
}

} // namespace webdav
