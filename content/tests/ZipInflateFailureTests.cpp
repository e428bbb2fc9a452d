// An encrypted, deflated entry whose inflater cannot start (zlib is out of memory) fails with
// the out-of-memory code and leaves no file, instead of reading through a stream never set up.

#include "ArkTestArchives.h"
#include "content/archive/CZPUnzipper.h"
#include "ZipWriter.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_inflateInitFails { false };

} // namespace

// Stands in for zlib's entry while a case asks it to fail, and hands every other call on.
extern "C" int inflateInit2_(z_streamp stream, int windowBits, const char* version, int streamSize)
{
    if (g_inflateInitFails)
        return Z_MEM_ERROR;
    using Init = int (*)(z_streamp, int, const char*, int);
    static const Init real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "inflateInit2_"));
    return real ? real(stream, windowBits, version, streamSize) : Z_VERSION_ERROR;
}

using namespace content;

namespace {

namespace fs = std::filesystem;

class InflaterFailure {
public:
    InflaterFailure() { g_inflateInitFails = true; }
    ~InflaterFailure() { g_inflateInitFails = false; }
    InflaterFailure(const InflaterFailure&) = delete;
    InflaterFailure& operator=(const InflaterFailure&) = delete;
};

class ZipInflateFailure : public glimmora::test::TempEnvTest { };

TEST_F(ZipInflateFailure, AnEncryptedEntryWhoseInflaterCannotStartIsOutOfMemory)
{
    const std::string secret = ziptest::Payload(20'000);
    const fs::path file = root() / "locked.zip";
    arktest::Write(file,
        { "zip", nullptr, { { "zip:encryption", "zipcrypt" }, { "zip:compression", "deflate" } }, "right" },
        { { "a.jpg", secret } });
    CZPUnzipper reader;
    ASSERT_TRUE(reader.Open(nullptr, win32::FromUtf8(file.string()).c_str(), FALSE));
    ASSERT_TRUE(reader.SetPassword(u"right"));
    const fs::path out = root() / "out.jpg";
    std::vector<BYTE> buffer(secret.size());
    {
        InflaterFailure failing;
        EXPECT_FALSE(reader.ExtractNamedToFile(u"a.jpg", win32::FromUtf8(out.string()).c_str()));
        EXPECT_EQ(reader.GetLastError(), kUnzipNoMemory);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(reader.ExtractNamedToBuffer(u"a.jpg", buffer.data(), static_cast<DWORD>(buffer.size())));
        EXPECT_EQ(reader.GetLastError(), kUnzipNoMemory);
    }
    // With memory back, the same entry comes out whole.
    ASSERT_TRUE(reader.ExtractNamedToFile(u"a.jpg", win32::FromUtf8(out.string()).c_str())) << reader.GetLastError();
    EXPECT_EQ(glimmora::test::ReadFile(out), secret);
}

} // namespace
