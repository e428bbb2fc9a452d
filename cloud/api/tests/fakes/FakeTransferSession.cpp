/*
 * Plays a drive session in memory from answers a test sets beforehand. Downloads and uploads both
 * run through Move, which reports chunk after chunk to the sink registered for that direction and
 * sends no bytes anywhere. One mutex guards the login state, the sinks, the hold flags and the
 * recorded calls. To catch a transfer midway, a test calls Hold, starts the transfer, calls
 * WaitUntilHeld, then either Release or stops the record.
 */
#include "FakeTransferSession.h"

#include <algorithm>

using namespace cloud;

namespace glimmora::test {

int FakeTransferSession::GetLoginState()
{
    std::lock_guard guard(lock);
    return loginState;
}

int FakeTransferSession::Login(const std::u16string&, const std::u16string&, int)
{
    std::lock_guard guard(lock);
    ++logins;
    if (loginAnswer == 0)
        loginState = LoggedIn;
    return loginAnswer;
}

void FakeTransferSession::SetTransCallback(ITransferProgressSink* sink, int direction)
{
    std::lock_guard guard(lock);
    m_sinks[direction == Upload ? 1 : 0] = sink;
}

// Clearing m_held makes WaitUntilHeld wait for the next transfer instead of returning at once for
// an earlier one.
void FakeTransferSession::Hold()
{
    std::lock_guard guard(lock);
    m_hold = true;
    m_held = false;
}

void FakeTransferSession::Release()
{
    {
        std::lock_guard guard(lock);
        m_hold = false;
    }
    m_changed.notify_all();
}

void FakeTransferSession::WaitUntilHeld()
{
    std::unique_lock guard(lock);
    m_changed.wait(guard, [this] { return m_held; });
}

int FakeTransferSession::Move(TransferRecord& record, int direction)
{
    ITransferProgressSink* sink = nullptr;
    {
        // The sink is copied here and called after the lock is gone, so a callback may use this
        // session without deadlocking on the non-recursive mutex.
        std::unique_lock guard(lock);
        sink = m_sinks[direction == Upload ? 1 : 0];
        if (m_hold) {
            m_held = true;
            m_changed.notify_all();
            // Polls the stop flag the way the drive client does between chunks.
            while (m_hold && record.state != TransferRecord::kStopped)
                m_changed.wait_for(guard, std::chrono::milliseconds(5));
        }
    }
    if (record.state == TransferRecord::kStopped) {
        if (sink)
            sink->OnProgress(record, 0, 0);
        return kStopped;
    }
    // With the default downloadSize of 655460 the sink gets 327680, 327680 and 100; a size of 0
    // gives no progress call.
    for (int64_t moved = 0; moved < record.size;) {
        const int64_t chunk = std::min(kChunk, record.size - moved);
        moved += chunk;
        if (sink)
            sink->OnProgress(record, chunk, 1);
    }
    return 0;
}

int FakeTransferSession::DownloadFile(TransferRecord& record, int& serverCode)
{
    serverCode = 0;
    if (downloadAnswer != 0)
        return downloadAnswer;
    record.size = downloadSize;
    const int answer = Move(record, Download);
    // Taken only after Move, which locks the same mutex itself.
    std::lock_guard guard(lock);
    if (answer == 0)
        downloaded.push_back(record.destinationPath);
    return answer;
}

int FakeTransferSession::UploadFile(TransferRecord& record, bool, int& serverCode)
{
    serverCode = 0;
    {
        std::lock_guard guard(lock);
        uploadSizes.push_back(record.size);
        uploadModes.push_back(record.transMode);
    }
    return Move(record, Upload);
}

int FakeTransferSession::CreateFolder(const std::u16string& remoteFolder, int& serverCode)
{
    std::lock_guard guard(lock);
    folders.push_back(remoteFolder);
    serverCode = createFolderCode;
    return createFolderAnswer;
}

int FakeTransferSession::AddLocalPath(const std::u16string&, const std::u16string&, int64_t)
{
    return addLocalPathAnswer;
}

} // namespace glimmora::test
