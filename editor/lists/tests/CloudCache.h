#pragma once

// Photos in the cloud drive's local cache of the test's data folder ("Stovia/kim/").

#include "PhotoFiles.h"
#include "common/files/AppFolders.h"

#include <filesystem>

namespace listtest {

inline std::filesystem::path WriteCloudPhoto(const char* name, COLORREF colour)
{
    const std::filesystem::path folder = std::filesystem::path(common::GetUserDataFolder()) / "Stovia" / "kim";
    std::filesystem::create_directories(folder);
    phototest::WritePhoto(folder / name, 30, 20, colour, colour);
    return folder / name;
}

} // namespace listtest
