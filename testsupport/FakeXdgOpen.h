#pragma once

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Puts an "xdg-open" that records its arguments, one a line, first on PATH while it lives.
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(const std::filesystem::path& folder)
        : m_log(folder / "opened.log")
    {
        const std::filesystem::path bin = folder / "bin";
        glimmora::test::WriteFile(bin / "xdg-open",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OPENED_LOG.part\"\n"
            "mv \"$OPENED_LOG.part\" \"$OPENED_LOG\"\n");
        chmod((bin / "xdg-open").c_str(), 0755);
        const char* path = getenv("PATH");
        m_savedPath = path ? path : "";
        setenv("PATH", (bin.string() + ":" + m_savedPath).c_str(), 1);
        setenv("OPENED_LOG", m_log.c_str(), 1);
    }
    ~FakeXdgOpen()
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        unsetenv("OPENED_LOG");
    }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    // What xdg-open was given, once it has written it (it runs as a child of ours), and forgets it.
    std::string Opened()
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(m_log); ++i)
            usleep(10000); // safety net only: the child usually has finished long before
        std::string opened = std::filesystem::exists(m_log) ? glimmora::test::ReadFile(m_log) : std::string();
        std::filesystem::remove(m_log);
        return opened;
    }

private:
    std::filesystem::path m_log;
    std::string m_savedPath;
};

class FakeXdgOpenTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { m_xdgOpen.emplace(tempDir()); }
    void TearDown() override { m_xdgOpen.reset(); }

    std::string Opened() { return m_xdgOpen->Opened(); }

    std::optional<FakeXdgOpen> m_xdgOpen;
};
