#pragma once

// Our exiv2 module, opened the first time a process reads or writes metadata, and its calls.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "exif/ExifModule.h"
#include "win32/SystemLibrary.h"

namespace exif {

#define GLIMMORA_EXIF_CALLS(X)                                                                                         \
    X(GlimmoraExifOpen)                                                                                                \
    X(GlimmoraExifClose)                                                                                               \
    X(GlimmoraExifComment)                                                                                             \
    X(GlimmoraExifSetComment)                                                                                          \
    X(GlimmoraExifBlock)                                                                                               \
    X(GlimmoraExifSetBlock)                                                                                            \
    X(GlimmoraExifTags)                                                                                                \
    X(GlimmoraExifSetTag)                                                                                              \
    X(GlimmoraExifMakeUpright)                                                                                         \
    X(GlimmoraExifWrite)

struct Calls {
    GLIMMORA_EXIF_CALLS(GLIMMORA_LIBRARY_CALL)
    bool loaded { false };
};

// The module's calls, looked up on first use from the module file beside the executable, else
// where the build put it. `loaded` is false when the module or one of its calls is missing.
const Calls& Module();

struct ImageCloser {
    void operator()(GlimmoraExifImage* image) const;
};
using Image = std::unique_ptr<GlimmoraExifImage, ImageCloser>;

// The metadata of an encoded file; null when it cannot be read or the module is missing, so
// that a process without the module sees files without metadata. `data` must outlive it.
Image Open(const uint8_t* data, size_t size);

// For tests, before the first metadata call of a process: open `path` as the module instead.
void UseModuleFileForTests(const char* path);

} // namespace exif
