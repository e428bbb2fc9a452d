/*
 * Binds the metadata module's calls into one table on first use and hands out images that close
 * themselves through that same table. When the module did not load, opening gives a null image.
 */
#include "exif/ExifLibrary.h"

#include <string>

namespace exif {

namespace {

std::string g_moduleFileForTests;

std::string ModuleFile()
{
    if (!g_moduleFileForTests.empty())
        return g_moduleFileForTests;
    return win32::OwnModuleFile(GLIMMORA_EXIF_MODULE_NAME, GLIMMORA_EXIF_MODULE);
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

// Must run before the first Module() call, whose static table reads the path once.
void UseModuleFileForTests(const char* path)
{
    g_moduleFileForTests = path;
}

} // namespace exif
