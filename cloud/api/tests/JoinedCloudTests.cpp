/*
 * Runs the album facade against two loopback servers, once for each joined test. SetUp points the
 * album address and the drive settings at the fakes and installs the drive, session and login
 * hooks before it starts the facade. TearDown stops the facade and destroys the singletons before
 * it empties those hooks, which are static and would otherwise carry over into the next test.
 */
#include "JoinedCloudTest.h"

#include "api/album/AlbumApi.h"
#include "api/facade/CPhotoAlbumApi.h"
#include "api/filemgr/CStoviaFileMgr.h"
#include "api/stovia/StoviaApi.h"
#include "api/transfer/FileTransferMgr.h"
#include "api/transfer/SockMgrSession.h"

#include "common/files/AppFolders.h"
#include "winutf.h"

#include <gtest/gtest.h>

using namespace common;

using namespace cloud;

namespace glimmora::test {

void JoinedCloudTest::SetUp()
{
    CloudTest::SetUp();
    glimmora::detail::ResetUserDataFolderForTests();
    SetAlbumBase(m_album.Base());
    m_album.AnswerAllKinds();
    m_drive.UseFromSettings();
    m_drive.AddFolder("/photos/");
    StoviaApi::SetDriveFactory(StoviaApi::WebDavDriveFactory());
    FileTransferMgr::SetSessionFactory(SockMgrSession::DefaultFactory());
    CStoviaFileMgr::SetLoginQuery(CStoviaFileMgr::AlbumClientLogin);
    // A fatal failure here skips the test body, but gtest still runs TearDown.
    ASSERT_TRUE(api().Start());
}

void JoinedCloudTest::TearDown()
{
    m_drive.drive().Release();
    api().Stop();
    CPhotoAlbumApi::DestroyInstance();
    CStoviaFileMgr::DestroyInstance();
    CStoviaFileMgr::SetLoginQuery({});
    StoviaApi::SetDriveFactory({});
    FileTransferMgr::SetSessionFactory({});
    AlbumApi::SetCookies({});
    glimmora::detail::ResetUserDataFolderForTests();
    CloudTest::TearDown();
}

CPhotoAlbumApi& JoinedCloudTest::api()
{
    return *CPhotoAlbumApi::GetInstance();
}

std::filesystem::path JoinedCloudTest::Native(const std::u16string& path)
{
    return std::filesystem::path(win32::ToUtf8(path));
}

} // namespace glimmora::test
