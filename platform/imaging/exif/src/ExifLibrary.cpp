#include "exif/ExifLibrary.h"

#include <filesystem>
#include <string>

namespace exif {

namespace {

namespace fs = std::filesystem;

std::string g_moduleFileForTests;

// An installed program finds the module beside itself; tests and programs run from the build
// tree find it where it was built.
std::string ModuleFile()
{
    if (!g_moduleFileForTests.empty())
        return g_moduleFileForTests;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path beside = program.parent_path() / GLIMMORA_EXIF_MODULE_NAME;
        if (fs::exists(beside, error))
            return beside.string();
    }
    return GLIMMORA_EXIF_MODULE;
}

} // namespace

const Calls& Module()
{
    static const Calls& calls
        = win32::LibraryCalls<Calls>(ModuleFile().c_str(), [](const win32::SystemLibrary& library, Calls& table) {
              bool found = true;
              GLIMMORA_EXIF_CALLS(GLIMMORA_LIBRARY_BIND)
              return found;
          });
    return calls;
}

void ImageCloser::operator()(GlimmoraExifImage* image) const
{
    Module().GlimmoraExifClose(image);
}

Image Open(const uint8_t* data, size_t size)
{
    const Calls& module = Module();
    return Image(module.loaded ? module.GlimmoraExifOpen(data, size) : nullptr);
}

void UseModuleFileForTests(const char* path)
{
    g_moduleFileForTests = path;
}

} // namespace exif
