#pragma once

// A temporary home with the cloud settings pointed at loopback fakes: the album API and the
// gateway at the given base, the service domain 127.0.0.1, the drive look-up on a closed
// loopback port, and a configuration file with a signing key.

#include "ScopedTimeZone.h"
#include "TempEnv.h"

#include <chrono>
#include <string>

namespace glimmora::test {

constexpr const char* kTestSigningKey = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZab";

class CloudTest : public TempEnvTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void SetAlbumBase(const std::string& base);
    void SetGatewayBase(const std::string& base);
    void SetServiceDomain(const std::string& domain);
    // Writes the configuration file with that key line ("" leaves the file without one).
    void WriteSigningKey(const std::string& key);
    // Runs the user-interface thread's messages until `done` or a safety limit.
    template <class Done> bool PumpUntil(Done done);
    void PumpOnce();
};

template <class Done> bool CloudTest::PumpUntil(Done done)
{
    // Waits for posted messages; the 20-second limit is a safety net only.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpOnce();
    }
    return true;
}

} // namespace glimmora::test
