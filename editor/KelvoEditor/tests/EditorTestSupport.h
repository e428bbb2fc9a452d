#pragma once

#include "TempEnv.h"
#include "common/files/AppFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace editor::test {

// Each test gets its own home, data and runtime folders; the data folder is worked out once
// per process, so it is forgotten on both sides of the test.
class EditorTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { glimmora::detail::ResetUserDataFolderForTests(); }
    void TearDown() override { glimmora::detail::ResetUserDataFolderForTests(); }

    std::u16string MakeFile(const std::string& name, const std::string& bytes = "photo") const
    {
        const std::filesystem::path path = tempDir() / "photos" / name;
        glimmora::test::WriteFile(path, bytes);
        return path.u16string();
    }
};

} // namespace editor::test
