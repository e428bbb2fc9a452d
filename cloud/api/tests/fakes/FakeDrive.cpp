/*
 * Plays back results from a FakeDriveState that the test shares with the drive. The query calls
 * note their argument, copy the scripted data out and finish in Answer, which also applies the
 * effect of a timeout. Login has its own result and can block on the state's condition variable
 * until Release.
 */
#include "FakeDrive.h"

using namespace cloud;

namespace glimmora::test {

void FakeDriveState::Release()
{
    {
        std::lock_guard guard(lock);
        holdLogin = false;
    }
    changed.notify_all();
}

void FakeDriveState::WaitUntilLoginEntered()
{
    std::unique_lock guard(lock);
    // The flag is tested before sleeping, so a login that began earlier is not missed; Login never
    // clears it.
    changed.wait(guard, [this] { return loginEntered; });
}

int FakeDrive::LookupServer(const std::u16string&, std::u16string& address, uint16_t& port)
{
    ++m_state->lookups;
    address = u"127.0.0.1";
    port = 80;
    return m_state->lookupCode;
}

void FakeDrive::Disconnect()
{
    ++m_state->disconnects;
    m_connected = false;
}

DriveCall FakeDrive::Login(const std::u16string&, const std::u16string&)
{
    std::unique_lock guard(m_state->lock);
    ++m_state->logins;
    m_state->loginEntered = true;
    m_state->changed.notify_all();
    // The wait gives up the lock, so Release can take it. Entry is announced before this point,
    // otherwise a test waiting for a held login would never wake.
    m_state->changed.wait(guard, [this] { return !m_state->holdLogin; });
    return m_state->loginCall;
}

DriveCall FakeDrive::Answer()
{
    // Like the drive's client, a wait that ran out closes the connection.
    if (m_state->call.returnValue == DriveCall::kTimedOut)
        m_connected = false;
    return m_state->call;
}

DriveCall FakeDrive::UserInfo(const std::u16string& userId, DriveUserInfo& info)
{
    m_state->askedPaths.push_back(userId);
    // Filled in even when the scripted call reports a failure.
    info = m_state->userInfo;
    return Answer();
}

DriveCall FakeDrive::List(const std::u16string& folderPath, std::vector<DriveItemProperty>& items)
{
    m_state->askedPaths.push_back(folderPath);
    items = m_state->items;
    return Answer();
}

DriveCall FakeDrive::Property(const std::u16string& path, DriveItemProperty& item)
{
    m_state->askedPaths.push_back(path);
    item = m_state->property;
    return Answer();
}

DriveCall FakeDrive::DiskSpace(int32_t word, DiskSpaceInfo& space)
{
    m_state->diskSpaceWord = word;
    space = m_state->space;
    return Answer();
}

DriveCall FakeDrive::CreateFolder(const std::u16string& folderPath)
{
    // Recorded only on full success: with an httpStatus of 500 the list stays unchanged.
    if (m_state->call.returnValue == 0 && m_state->call.httpStatus == 200 && m_state->call.resultCode == 0)
        m_state->createdFolders.push_back(folderPath);
    return Answer();
}

} // namespace glimmora::test
