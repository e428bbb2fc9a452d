#pragma once

// The calls of our exiv2 module (libglimmora_exif.so). exiv2's interface is C++, so the module
// wraps what the imaging kit and GDI+ need in plain C calls that can be looked up with dlsym;
// exiv2 and the libraries it pulls in are then mapped only by a process that reads metadata.
// No exception leaves a call: each answers one of the results below.

#include <stddef.h>
#include <stdint.h>

#define GLIMMORA_EXIF_EXPORT __attribute__((visibility("default")))

extern "C" {

// The metadata of an encoded file (JPEG, PNG, TIFF…) as exiv2 parsed it. It reads the caller's
// bytes, which must stay alive and unchanged until it is closed.
struct GlimmoraExifImage;

enum GlimmoraExifResult {
    GLIMMORA_EXIF_OK = 0,
    GLIMMORA_EXIF_NONE = 1, // nothing of the kind asked for
    GLIMMORA_EXIF_REFUSED = 2, // a value's bytes do not read as its type
    GLIMMORA_EXIF_FAILED = -1, // exiv2 failed: damaged data, a setting the file type cannot hold
};

// The caller's calls below must not throw.
// Takes a result of `size` bytes: answers where to write them, or null to refuse them.
typedef uint8_t* (*GlimmoraExifBuffer)(void* context, size_t size);
// Takes one EXIF tag: its group as exiv2 names it ("Image", "Photo", "GPSInfo", "Thumbnail", maker
// note groups…), number, type and value bytes in little-endian order.
typedef void (*GlimmoraExifTagSink)(
    void* context, const char* group, uint16_t tag, uint16_t type, const uint8_t* value, size_t size);

// Null when exiv2 does not know the file type or cannot read its metadata.
GLIMMORA_EXIF_EXPORT GlimmoraExifImage* GlimmoraExifOpen(const uint8_t* data, size_t size);
GLIMMORA_EXIF_EXPORT void GlimmoraExifClose(GlimmoraExifImage* image);

// The file's comment (JPEG COM, PNG "Comment") without a terminator; NONE when it is empty.
GLIMMORA_EXIF_EXPORT int GlimmoraExifComment(GlimmoraExifImage* image, GlimmoraExifBuffer buffer, void* context);
GLIMMORA_EXIF_EXPORT int GlimmoraExifSetComment(GlimmoraExifImage* image, const char* text, size_t size);

// The whole EXIF block (TIFF structure, little-endian); NONE when the file has no EXIF tags.
GLIMMORA_EXIF_EXPORT int GlimmoraExifBlock(GlimmoraExifImage* image, GlimmoraExifBuffer buffer, void* context);
// Adds the tags of an EXIF block to the file's, replacing those it also has.
GLIMMORA_EXIF_EXPORT int GlimmoraExifSetBlock(GlimmoraExifImage* image, const uint8_t* block, size_t size);

// Every EXIF tag in the file's order; on FAILED some may already have been handed out.
GLIMMORA_EXIF_EXPORT int GlimmoraExifTags(GlimmoraExifImage* image, GlimmoraExifTagSink sink, void* context);
// Sets a tag of an EXIF group (`type` below 0: the tag's usual type) from little-endian bytes.
GLIMMORA_EXIF_EXPORT int GlimmoraExifSetTag(
    GlimmoraExifImage* image, const char* group, uint16_t tag, int type, const uint8_t* value, size_t size);
// For a picture saved upright: orientation 1 and no embedded thumbnail (it shows the old
// picture). Nothing is added to a file without EXIF tags.
GLIMMORA_EXIF_EXPORT int GlimmoraExifMakeUpright(GlimmoraExifImage* image);

// The whole file rewritten with the metadata as it now stands.
GLIMMORA_EXIF_EXPORT int GlimmoraExifWrite(GlimmoraExifImage* image, GlimmoraExifBuffer buffer, void* context);

} // extern "C"
