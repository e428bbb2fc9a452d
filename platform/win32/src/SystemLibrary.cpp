/*
 * Looks for a file beside the running executable and returns its path, or the caller's builtPath
 * when the executable's link cannot be read or no such file exists there.
 */
#include "win32/SystemLibrary.h"

#include <filesystem>

namespace win32 {

std::string OwnModuleFile(const char* fileName, const char* builtPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path beside = program.parent_path() / fileName;
        if (fs::exists(beside, error))
            return beside.string();
    }
    return builtPath;
}

} // namespace win32
