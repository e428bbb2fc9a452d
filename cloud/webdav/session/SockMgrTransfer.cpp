// The three transfers of the session manager: a file up to the own drive, up into a shared
// folder, and down into a local file, each in chunks of 320 KiB with progress after every
// chunk and a cancel test before each.

#include "webdav/session/CSockMgr.h"

#include "webdav/records/FileSize.h"
#include "webdav/tree/CTransItem.h"
#include "webdav/tree/DriveMirror.h"
#include "webdav/util/TextRoutines.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace webdav {

namespace {

// The clock of one item's progress notices; each transfer starts its own.
class ProgressClock {
public:
    // Each call moves the mark, so the result is the time since the previous notice, not since the
    // start: calls 120 ms and 300 ms after the start return 120 and 180. The steady clock keeps a
    // change of the system time from giving a negative gap.
    uint32_t Lap()
    {
        auto now = std::chrono::steady_clock::now();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last).count();
        m_last = now;
        return static_cast<uint32_t>(ms);
    }

private:
    std::chrono::steady_clock::time_point m_last { std::chrono::steady_clock::now() };
};

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Backslashes in the item's path become forward slashes before the open. The result is empty when
// the file can't be opened, and both uploads test for that.
File OpenFile(const std::u16string& path, const char* mode)
{
    return File(std::fopen(Utf16ToUtf8(ReplaceAll(path, u"\\", u"/")).c_str(), mode));
}

// The classes that LogRequestError sorts an outcome into, as the transfers and MapClass read them.
// kClassHttp has no case of its own in MapClass and ends as kTransferUnexpected.
constexpr int32_t kClassOk = 0;
constexpr int32_t kClassConnection = 1;
constexpr int32_t kClassController = 2;
constexpr int32_t kClassHttp = 3;
constexpr int32_t kClassServer = 4;
constexpr int32_t kDiskFullCode = 3;
constexpr int32_t kStatusPartialContent = 206;

bool IsSuccessStatus(int32_t status)
{
    return status >= 200 && status <= 299;
}

std::filesystem::path LocalPath(const std::u16string& path)
{
    return std::filesystem::path(Utf16ToUtf8(ReplaceAll(path, u"\\", u"/")));
}

} // namespace

// Writes serverCode only when the server itself refused; otherwise the -1 set at the start of the
// transfer stays. Reply code 3 on an upload gives kTransferDiskFull, the same code on a download
// gives kTransferRefused, and both hand 3 back in serverCode.
int32_t CSockMgr::MapClass(int32_t resultClass, int32_t replyCode, int32_t& serverCode, bool upload) const
{
    switch (resultClass) {
    case kClassOk: return kTransferDone;
    case kClassConnection: return kTransferConnectionLost;
    case kClassController: return kTransferControllerFailed;
    case kClassServer:
        serverCode = replyCode;
        return upload && replyCode == kDiskFullCode ? kTransferDiskFull : kTransferRefused;
    default: return kTransferUnexpected;
    }
}

// Sends the file as a run of RequestUpload calls that share one request and one reply record. The
// result is kTransferDone only if every chunk was accepted and the local file ended exactly at the
// recorded size.
int32_t CSockMgr::UploadFile(CTransItem* item, int32_t overwrite, int32_t& serverCode)
{
    serverCode = -1;
    if (item->errorCode != 0)
        return kTransferItemError;
    // Without this test a size of 0 would skip the loop and count as done, although nothing was
    // sent.
    if (item->size == 0)
        return kTransferEmpty;
    // Only the drive's own local copies go up once the mirror is known.
    if (!InMirror(item->sourcePath))
        return kTransferLocalOpen;
    WebDAVFileParam request;
    WebDAVFileResult reply;
    request.bOverwrite = overwrite;
    request.szTargetPath = item->destinationPath.substr(0, kPathFieldChars);
    request.ftModified = item->lastWrite;
    File file = OpenFile(item->sourcePath, "rb");
    if (!file)
        return kTransferLocalOpen;
    std::vector<uint8_t> buffer(kTransferChunkBytes, 0);
    // The size is fixed here, so the loop's end, the announced total and the test for the last
    // chunk agree even if item->size changes meanwhile.
    const int64_t size = item->size;
    int64_t sent = 0;
    bool first = true;
    int32_t result = kTransferDone;
    bool grew = false;
    ProgressClock clock;
    item->SetBytesDone(0);
    while (sent < size) {
        // Tested before each read, so a cancel takes effect between chunks and not in the middle
        // of one. A session that is no longer initialised ends the transfer the same way.
        if (!item->IsTransferable() || !m_initialised) {
            item->state = kItemCancelled;
            if (CFileTransCallback* c = Callback(true))
                c->OnProgress(item, request.dwChunkLength, 0);
            result = kTransferCancelled;
            break;
        }
        // Never more than the recorded size: the server was told that length.
        size_t want = static_cast<size_t>(std::min<int64_t>(kTransferChunkBytes, size - sent));
        // A read may return less than asked; that part is still sent. If the file is shorter than
        // recorded, a later read returns 0 without an error and the transfer ends as
        // kTransferReadShort.
        size_t read = std::fread(buffer.data(), 1, want, file.get());
        if (std::ferror(file.get())) {
            result = kTransferReadFailed;
            break;
        }
        if (read == 0) {
            result = kTransferReadShort;
            break;
        }
        request.dwChunkLength = static_cast<uint32_t>(read);
        request.pChunkData = buffer.data();
        request.ullRangeStart = 0;
        request.ullRangeEnd = 0;
        // The total goes with the first chunk only. A file of 700000 bytes goes up as 327680,
        // 327680 and 44640 bytes with totals of 700000, 0 and 0, and only the third call has last
        // set.
        request.ullTotalFileSize = first ? static_cast<uint64_t>(size) : 0;
        bool last = sent + static_cast<int64_t>(read) == size;
        WebDAVHttpStatus status;
        int32_t r = m_controller.RequestUpload(&request, &reply, &status, last ? 1 : 0, kRequestTimeoutMs);
        // The HTTP status is left out of this judgement, hence the 0 and the true; it is tested
        // separately below, and only for the last chunk.
        int32_t resultClass = LogRequestError(r, "UploadFile", 0, reply.header.resultCode, true);
        // The server's last answer is a success only with a success status, whatever its code says.
        if (resultClass == kClassOk && last && !IsSuccessStatus(status.statusCode))
            resultClass = kClassHttp;
        result = MapClass(resultClass, reply.header.resultCode, serverCode, true);
        if (result != kTransferDone)
            break;
        sent += static_cast<int64_t>(read);
        item->SetBytesDone(sent);
        // The file is closed before the final notice, so a callback that touches the local file
        // doesn't meet this open handle.
        if (sent == size) {
            // A file that grew since its size was taken did not go up whole.
            grew = std::fgetc(file.get()) != EOF;
            file.reset();
        }
        if (CFileTransCallback* c = Callback(true))
            c->OnProgress(item, static_cast<int64_t>(read), clock.Lap());
        first = false;
    }
    file.reset();
    // The write time is set only after the whole file has been accepted. What ChangeWriteTime
    // returns doesn't alter the result of the transfer.
    if (result == kTransferDone && sent == size && !grew) {
        ChangeWriteTime(item);
        return kTransferDone;
    }
    // The loop ends with kTransferDone only when sent has reached size, so this return is reached
    // only for a file that grew.
    if (result == kTransferDone)
        return kTransferSizeChanged;
    // With part of the announced length sent, the server still expects the rest, so the connection
    // is given up instead of being used for another request. If no chunk was accepted it is left
    // as it is.
    if (sent > 0)
        DisconnectCMS(5);
    return result;
}

// Works like UploadFile, but asks the server with a check request first. A cancel returns its own
// code, leaves item->state alone and sends no closing notice.
int32_t CSockMgr::UploadShareFile(CTransItem* item, int32_t overwrite, int32_t& serverCode)
{
    serverCode = -1;
    if (item->errorCode != 0)
        return kTransferItemError;
    if (item->size == 0)
        return kTransferEmpty;
    if (!InMirror(item->sourcePath))
        return kTransferLocalOpen;
    WebDAVShareFileParam request;
    ParseShareDescriptor(item->shareDescriptor, request);
    const int64_t size = item->size;
    request.overwrite = overwrite;
    request.path = item->destinationPath;
    request.modifyTime = item->lastWrite;
    request.rangeStart = 0;
    request.rangeEnd = static_cast<uint64_t>(size);
    request.totalSize = static_cast<uint64_t>(size);
    request.chunkLength = static_cast<uint32_t>(size);
    // The check describes the file as a single piece, with header and end both set. The loop
    // rewrites these fields for every chunk before the same record is used again.
    request.makeHeader = 1;
    request.bEndOfFile = 1;
    File file = OpenFile(item->sourcePath, "rb");
    if (!file)
        return kTransferLocalOpen;
    std::vector<uint8_t> buffer(kTransferChunkBytes, 0);
    WebDAVFileResult checkReply;
    WebDAVUploadSharedResult reply;
    int32_t r = m_controller.RequestShareTakerCheckUpload(&request, &checkReply, nullptr, kRequestTimeoutMs);
    // A failed check doesn't return here. Its class is carried into the loop, where the first
    // chunk is read but not sent and MapClass reports the failure. A cancel or read error met
    // before that point is reported instead.
    int32_t resultClass = LogRequestError(r, "UploadShareFile", 0, checkReply.header.resultCode, true);
    int32_t replyCode = checkReply.header.resultCode;
    int64_t sent = 0;
    int32_t result = kTransferDone;
    bool grew = false;
    ProgressClock clock;
    item->SetBytesDone(0);
    while (sent < size) {
        if (!item->IsTransferable() || !m_initialised) {
            result = kTransferSharedCancelled;
            break;
        }
        size_t want = static_cast<size_t>(std::min<int64_t>(kTransferChunkBytes, size - sent));
        size_t read = std::fread(buffer.data(), 1, want, file.get());
        if (std::ferror(file.get())) {
            result = kTransferReadFailed;
            break;
        }
        if (read == 0) {
            result = kTransferReadShort;
            break;
        }
        request.chunkLength = static_cast<uint32_t>(read);
        request.chunkData = buffer.data();
        // A file of 400000 bytes goes as 327680 bytes with makeHeader 1 and bEndOfFile 0, then
        // 72320 bytes with 0 and 1. A file that fits in one chunk has both set at once.
        request.makeHeader = sent == 0 ? 1 : 0;
        request.bEndOfFile = sent + static_cast<int64_t>(read) == size ? 1 : 0;
        if (resultClass == kClassOk) {
            WebDAVHttpStatus status;
            r = m_controller.RequestShareTakerUpload(&request, &reply, &status, kRequestTimeoutMs);
            resultClass = LogRequestError(r, "UploadShareFile", 0, reply.header.resultCode, true);
            replyCode = reply.header.resultCode;
            if (resultClass == kClassOk && request.bEndOfFile && !IsSuccessStatus(status.statusCode))
                resultClass = kClassHttp;
        }
        result = MapClass(resultClass, replyCode, serverCode, true);
        if (result != kTransferDone)
            break;
        sent += static_cast<int64_t>(read);
        item->SetBytesDone(sent);
        // As for the own drive: a file that grew since its size was taken did not go up whole.
        if (sent == size)
            grew = std::fgetc(file.get()) != EOF;
        if (CFileTransCallback* c = Callback(true))
            c->OnProgress(item, static_cast<int64_t>(read), clock.Lap());
    }
    file.reset();
    if (result == kTransferDone && sent == size && !grew) {
        ChangeWriteTime(item);
        return kTransferDone;
    }
    if (result == kTransferDone)
        return kTransferSizeChanged;
    if (sent > 0)
        DisconnectCMS(6);
    return result;
}

// Asks for the size, opens the local file, then fetches one range after another until that size is
// reached. Unlike the uploads it lets the HTTP status count in the result.
int32_t CSockMgr::DownloadFile(CTransItem* item, int32_t, int32_t& serverCode)
{
    serverCode = -1;
    if (item->errorCode != 0)
        return kTransferItemError;
    if (!InMirror(item->destinationPath))
        return kTransferLocalOpen;
    // The size first: a failed query is a failed download, not an empty file.
    WebDAVPropertyParam property { kAllPropertyFlags, 0, item->sourcePath };
    WebDAVPropertyResult propertyReply;
    WebDAVHttpStatus propertyStatus;
    // A reply without the item leaves its size unknown, not 0.
    propertyReply.item.contentLength = kUnknownSize;
    int32_t r = m_controller.RequestProperty(&property, &propertyReply, &propertyStatus, kRequestTimeoutMs);
    int32_t result = MapClass(
        LogRequestError(r, "DownloadFile", propertyStatus.statusCode, propertyReply.header.resultCode, false),
        propertyReply.header.resultCode, serverCode, false);
    // Returning before the local file is opened keeps an existing copy intact when the query
    // fails.
    if (result != kTransferDone)
        return result;
    const int64_t size = propertyReply.item.contentLength;
    // An unknown or impossible size fails the download instead of making an empty file.
    if (!IsKnownSize(size))
        return kTransferUnexpected;
    // Ancestors that already counted this item grow only by the difference.
    int64_t difference = SubtractSizes(size, item->size);
    item->size = size;
    // If the item was counted with 200 bytes and the server reports 260, a parent holding 500
    // becomes 560, and so on up to the root.
    for (CTransItem* p = item->parent(); p; p = p->parent())
        p->size = AddSizes(p->size, difference);

    const std::filesystem::path localPath = LocalPath(item->destinationPath);
    // Opening truncates, so it waits until the size is known. A size of 0 skips the loop and
    // leaves an empty file, as it should be.
    MirrorFile file = OpenForDownload(localPath);
    if (!file)
        return kTransferLocalOpen;
    WebDAVFileParam request;
    WebDAVFileResult reply;
    request.szSourcePath = item->sourcePath.substr(0, kPathFieldChars);
    int64_t received = 0;
    int32_t lastLength = 0;
    ProgressClock clock;
    item->SetBytesDone(0);
    while (received < size) {
        if (!item->IsTransferable() || !m_initialised) {
            item->state = kItemCancelled;
            if (CFileTransCallback* c = Callback(false))
                c->OnProgress(item, lastLength, 0);
            result = kTransferCancelled;
            break;
        }
        request.ullRangeStart = static_cast<uint64_t>(received);
        // Both ends of the range are inclusive. For 700000 bytes the requests are 0 to 327679,
        // 327680 to 655359 and 655360 to 699999.
        request.ullRangeEnd = static_cast<uint64_t>(std::min<int64_t>(received + kTransferChunkBytes - 1, size - 1));
        // No capacity: the reply brings its own buffer, so a reply without data shows as none.
        reply.dataLength = 0;
        // The reply record is reused, so the header is cleared to keep an earlier result code from
        // being taken for this one.
        reply.header = {};
        WebDAVHttpStatus status;
        r = m_controller.RequestDownload(&request, &reply, &status, kRequestTimeoutMs);
        int32_t resultClass = LogRequestError(r, "DownloadFile", status.statusCode, reply.header.resultCode, false);
        // Data comes with 200 (class 0) or as a range (206); an error page with an attachment is none.
        bool data = resultClass == kClassOk || (resultClass == kClassHttp && status.statusCode == kStatusPartialContent);
        if (data) {
            // A reply longer than the remainder is cut, so the file can't outgrow size. A shorter
            // one is accepted, and the next range starts where it ended.
            int64_t length = std::min<int64_t>(reply.dataLength, size - received);
            // An empty piece would leave received unchanged and the loop would ask for the same
            // range again without end.
            if (length <= 0 || !reply.dataBuffer) {
                result = kTransferUnexpected;
                break;
            }
            if (std::fwrite(reply.dataBuffer.get(), 1, static_cast<size_t>(length), file.get())
                != static_cast<size_t>(length)) {
                result = kTransferWriteFailed;
                break;
            }
            received += length;
            lastLength = static_cast<int32_t>(length);
            item->SetBytesDone(received);
            if (CFileTransCallback* c = Callback(false)) {
                // The last piece is flushed and the file closed before the notice, so the listener
                // finds it complete on disk. If the flush fails, the file stays open for the close
                // after the loop.
                if (received == size && std::fflush(file.get()) == 0)
                    file.reset();
                c->OnProgress(item, length, clock.Lap());
            }
            continue;
        }
        result = MapClass(resultClass, reply.header.resultCode, serverCode, false);
        break;
    }
    // Buffered bytes may fail to reach the disk only at the close, so its result counts too.
    // release() gives up ownership first, which prevents a second close, and an earlier failure
    // keeps its own code.
    if (file && std::fclose(file.release()) != 0 && result == kTransferDone)
        result = kTransferWriteFailed;
    // The file is closed by now, which Windows generally needs before it can be removed. The
    // error_code form doesn't throw, so a failed removal leaves the transfer's result as it was.
    if (result != kTransferDone) {
        // A download that did not finish leaves no partial file behind (cancelled ones included).
        std::error_code error;
        std::filesystem::remove(localPath, error);
    }
    return result;
}

// Works on a copy of the mirror taken under the lock, so SetMirror on another thread neither waits
// for the file to open nor changes the root halfway through.
MirrorFile CSockMgr::OpenForDownload(const std::filesystem::path& localPath) const
{
    std::optional<DriveMirror> mirror;
    {
        std::lock_guard lock(m_mirrorLock);
        mirror = m_mirror;
    }
    // Without a mirror the file's own folder is the limit: the file itself is still never a link.
    if (!mirror)
        mirror.emplace(localPath.parent_path());
    return mirror->OpenForWriting(localPath, DriveMirror::Write::Truncate, false);
}

} // namespace webdav
