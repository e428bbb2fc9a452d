#pragma once

// The album client joined to the drive's own client: the facade started against the fake album
// server and the loopback drive service, with the real drive factory, transfer session and
// login query installed.

#include "CloudFixture.h"
#include "FakeAlbumServer.h"
#include "FakeDriveService.h"

#include <filesystem>
#include <string>

namespace cloud { class CPhotoAlbumApi; }

namespace glimmora::test {

class JoinedCloudTest : public CloudTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static cloud::CPhotoAlbumApi& api();
    static std::filesystem::path Native(const std::u16string& path);

    FakeAlbumServer m_album;
    FakeDriveService m_drive;
};

} // namespace glimmora::test
