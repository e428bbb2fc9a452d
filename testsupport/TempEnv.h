#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace glimmora::test {

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR at a fresh
// temporary folder for the lifetime of the object, and restores them afterwards.
class ScopedTempEnv {
public:
    ScopedTempEnv();
    ~ScopedTempEnv();
    ScopedTempEnv(const ScopedTempEnv&) = delete;
    ScopedTempEnv& operator=(const ScopedTempEnv&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path home() const { return m_root / "home"; }
    std::filesystem::path dataHome() const { return m_root / "data"; }
    std::filesystem::path configHome() const { return m_root / "config"; }
    std::filesystem::path runtimeDir() const { return m_root / "runtime"; }
    std::filesystem::path tempDir() const { return m_root / "tmp"; }

private:
    struct Saved {
        const char* name;
        bool present;
        std::string value;
    };
    std::filesystem::path m_root;
    Saved m_saved[6];
};

// A GoogleTest fixture that gives each test its own ScopedTempEnv.
class TempEnvTest : public ::testing::Test {
protected:
    ScopedTempEnv m_env;
    const std::filesystem::path& root() const { return m_env.root(); }
    std::filesystem::path tempDir() const { return m_env.tempDir(); }
};

// Writes the bytes to the file, creating folders on the way.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

} // namespace glimmora::test
