#pragma once

// The imaging kit's file side: file information, decoding (whole, scaled, thumbnail, pages,
// with a row callback), encoding to files and memory, comments and EXIF, lossless JPEG
// transforms. Results: LT_SUCCESS (or a positive count) or a negative LTERR_* code.

#include <cstdint>
#include <string>
#include <vector>

#include "ltkrn.h"

// Format ids.
constexpr int FILE_PCX = 1;
constexpr int FILE_GIF = 2;
constexpr int FILE_TIF = 3;
constexpr int FILE_BMP = 6;
constexpr int FILE_JPEG = 10; // 4:4:4 (8 x 8 blocks) and grey
constexpr int FILE_JPEG_411 = 21; // 4:2:0, blocks of 16 x 16
constexpr int FILE_JPEG_422 = 23; // 4:2:2, blocks of 16 wide, 8 high
constexpr int FILE_PSD = 30;
constexpr int FILE_TGA = 31;
constexpr int FILE_ICO = 32;
constexpr int FILE_CUR = 33;
constexpr int FILE_ANI = 34;
constexpr int FILE_CALS = 35;
constexpr int FILE_FAX = 36;
constexpr int FILE_MAC = 37;
constexpr int FILE_PBM = 38;
constexpr int FILE_PGM = 39;
constexpr int FILE_PPM = 40;
constexpr int FILE_PCD = 41;
constexpr int FILE_PCT = 42;
constexpr int FILE_RAS = 43;
constexpr int FILE_WMF = 44;
constexpr int FILE_PSP = 45;
constexpr int FILE_HDP = 46;
constexpr int FILE_PNG = 75;
constexpr int FILE_EXIF_JPEG_422 = 98;
constexpr int FILE_EXIF_JPEG_411 = 101;

bool LtIsJpegFormat(int format);
// Width and height of the JPEG's coding blocks for the format, false for other formats.
bool LtJpegBlockSize(int format, int32_t* width, int32_t* height);

// LTFILEINFO::Flags
constexpr uint32_t FILEINFO_INTERLACED = 0x1;
constexpr uint32_t FILEINFO_NOT_TRANSFORMABLE = 0x2; // JPEG the lossless transforms refuse
constexpr uint32_t FILEINFO_HAS_ALPHA = 0x4;
constexpr uint32_t FILEINFO_HAS_STAMP = 0x8; // embedded thumbnail present

// Flags of the information calls.
constexpr uint32_t FILEINFO_TOTALPAGES = 0x1;

struct LTFILEINFO {
    uint32_t StructSize { sizeof(LTFILEINFO) };
    int32_t Format { 0 };
    char16_t Name[260] {}; // the file's name as it was read (empty for memory)
    int32_t Width { 0 };
    int32_t Height { 0 };
    int32_t BitsPerPixel { 0 }; // bits per pixel stored in the file
    int64_t SizeDisk { 0 };
    int64_t SizeMem { 0 }; // bytes needed for the decoded pixels
    int32_t ViewPerspective { TOP_LEFT }; // the file's orientation, 1 to 8
    int32_t Order { ORDER_BGR };
    int32_t PageNumber { 1 };
    int32_t TotalPages { 0 }; // with FILEINFO_TOTALPAGES
    uint32_t Flags { 0 };
    COLORREF BackgroundColor { 0 };
    int32_t NoAlphaTest { 0 }; // non-zero: the pixels carry no alpha worth testing
    int32_t XResolution { 0 };
    int32_t YResolution { 0 };
    int32_t AnimationLoop { 0 }; // GIF loop count (0 forever)
    int32_t AnimationWidth { 0 }; // logical screen of an animation
    int32_t AnimationHeight { 0 };
    int32_t Quality { 0 }; // JPEG quality estimate, else 0
    char Compression[32] {};
};

// LTLOADOPTIONS::Flags
constexpr uint32_t ELO_IGNORE_ORIENTATION = 0x1; // hand back the pixels as stored
// For callers that show pictures: a JPEG whose data runs out after some rows is answered with
// what was decoded, marked BITMAP_PARTIAL, instead of LTERR_BAD_DATA. One that decodes no
// row still fails.
constexpr uint32_t ELO_ALLOW_PARTIAL = 0x2;

struct LTLOADOPTIONS {
    uint32_t StructSize { sizeof(LTLOADOPTIONS) };
    int32_t PageNumber { 1 };
    uint32_t Flags { 0 };
};

// LTSAVEOPTIONS::Flags
constexpr uint32_t ESO_INTERLACED = 0x10; // GIF interlaced, JPEG progressive
constexpr uint32_t ESO_WRITE_COMMENTS = 0x1000; // carry the pending comments into the file
// LTSAVEOPTIONS::Flags2
constexpr uint32_t ESO2_PNG_LEVEL = 0x10; // PNG quality is the zlib level 0..9

struct LTSAVEOPTIONS {
    uint32_t StructSize { sizeof(LTSAVEOPTIONS) };
    uint32_t Flags { 0 };
    int32_t PageNumber { 1 };
    std::vector<LTRGBQUAD> Palette; // 8-bit saves: palette to use
    int32_t AnimationLoop { 0 };
    COLORREF AnimationBackground { 0 };
    uint32_t Flags2 { 0 };
};

int LtGetDefaultLoadOptions(LTLOADOPTIONS* options);
int LtGetDefaultSaveOptions(LTSAVEOPTIONS* options);

// File information without decoding pixels.
int LtFileInfo(const char16_t* path, LTFILEINFO* info, uint32_t flags, const LTLOADOPTIONS* options);
int LtFileInfoMemory(
    const uint8_t* buffer, LTFILEINFO* info, size_t size, uint32_t flags, const LTLOADOPTIONS* options);

// Row callback of the decodes: called for each group of rows stored into the bitmap.
// Answer LT_SUCCESS to go on; any other value stops the decode, which then fails.
// The last group of a one-pass decode has exactly FIRSTPASS | LASTPASS | LASTROW (11).
constexpr uint32_t FILEREAD_FIRSTPASS = 0x1;
constexpr uint32_t FILEREAD_LASTPASS = 0x2;
constexpr uint32_t FILEREAD_FIRSTROW = 0x4; // first group of several
constexpr uint32_t FILEREAD_LASTROW = 0x8;
constexpr uint32_t FILEREAD_BOTTOMUP = 0x10; // the rows run bottom up
using LTROWCALLBACK = int (*)(
    LTFILEINFO* info, LTBITMAP* bitmap, uint8_t* rows, uint32_t flags, int32_t firstRow, int32_t rowCount, void* user);

// Decodes at the bits asked for (0 = the file's, 8, 24 or 32) in the order asked for. The
// bitmap's view perspective is the file's orientation unless ELO_IGNORE_ORIENTATION is set
// or the information record passed in has its ViewPerspective set to TOP_LEFT.
int LtLoadFile(
    const char16_t* path, LTBITMAP* bitmap, int32_t bits, int order, const LTLOADOPTIONS* options, LTFILEINFO* info);
int LtLoadFileCallback(const char16_t* path, LTBITMAP* bitmap, int32_t bits, int order, uint32_t flags,
    LTROWCALLBACK callback, void* user, const LTLOADOPTIONS* options, LTFILEINFO* info);
int LtLoadMemory(const uint8_t* buffer, LTBITMAP* bitmap, int32_t bits, int order, uint32_t flags,
    LTROWCALLBACK callback, void* user, size_t size, const LTLOADOPTIONS* options, LTFILEINFO* info);
// Decodes at the strongest reduction the format decodes at directly (JPEG: 1/2, 1/4 or 1/8 through
// DCT scaling) that keeps at least minWidth x minHeight of the stored rows; other types whole.
int LtLoadMemoryAtLeast(const uint8_t* buffer, size_t size, LTBITMAP* bitmap, int32_t minWidth, int32_t minHeight,
    int32_t bits, int order, const LTLOADOPTIONS* options, LTFILEINFO* info);
// Decodes straight at a reduced size (JPEG through DCT scaling, then resampled).
int LtLoadFileResize(const char16_t* path, LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits,
    uint32_t sizeFlags, int order, const LTLOADOPTIONS* options, LTFILEINFO* info);
int LtLoadMemoryResize(const uint8_t* buffer, size_t size, LTBITMAP* bitmap, int32_t width, int32_t height,
    int32_t bits, uint32_t sizeFlags, int order, const LTLOADOPTIONS* options, LTFILEINFO* info);

struct LTTHUMBOPTIONS {
    uint32_t StructSize { sizeof(LTTHUMBOPTIONS) };
    int32_t Width { 0 };
    int32_t Height { 0 };
    int32_t BitsPerPixel { 24 };
    uint32_t CRFlags { 0 };
    int32_t MaintainAspect { 1 };
    int32_t ForceSize { 0 }; // pad to exactly Width x Height with the background
    COLORREF BackColor { 0xFFFFFF };
    int32_t LoadStamp { 1 }; // use the embedded thumbnail
    int32_t Resample { 1 };
};
// Embedded thumbnail (EXIF) when asked for and present, else LTERR_NO_THUMBNAIL.
int LtLoadFileThumbnail(const char16_t* path, LTBITMAP* bitmap, const LTTHUMBOPTIONS* thumb,
    const LTLOADOPTIONS* options, LTFILEINFO* info);

// A picture file opened for one decode: its header is parsed once, at the open, and the
// decode that follows goes on from there. A JPEG is streamed through a buffer the thread
// reuses, read no further than the decode needs (the header alone for an embedded
// thumbnail); other types are read whole, once. Pixel buffers that the decode overwrites
// whole are not cleared first. A reader serves one pixel decode (after an embedded
// thumbnail was taken, one more); close it with LtCloseFileReader.
struct LTFILEREADER;
int LtOpenFileReader(
    const char16_t* path, LTFILEREADER** reader, LTFILEINFO* info, uint32_t flags, const LTLOADOPTIONS* options);
void LtCloseFileReader(LTFILEREADER* reader);
// As LtLoadFileThumbnail, LtLoadFileCallback and LtLoadFileResize, on the opened file.
int LtReaderLoadThumbnail(LTFILEREADER* reader, LTBITMAP* bitmap, const LTTHUMBOPTIONS* thumb,
    const LTLOADOPTIONS* options, LTFILEINFO* info);
int LtReaderLoad(LTFILEREADER* reader, LTBITMAP* bitmap, int32_t bits, int order, LTROWCALLBACK callback, void* user,
    const LTLOADOPTIONS* options, LTFILEINFO* info);
int LtReaderLoadResize(LTFILEREADER* reader, LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits,
    uint32_t sizeFlags, int order, const LTLOADOPTIONS* options, LTFILEINFO* info);

// Every page of a multi-page file (GIF frames with delay, disposal, position, transparency).
struct LTPAGELIST {
    std::vector<LTBITMAP> Pages;
    int32_t Width { 0 }; // logical canvas of an animation
    int32_t Height { 0 };
    int32_t Loop { 0 };
    COLORREF Background { 0 };
};
int LtLoadFilePages(const char16_t* path, LTPAGELIST* list, int32_t bits, int order);
int LtLoadMemoryPages(const uint8_t* buffer, size_t size, LTPAGELIST* list, int32_t bits, int order);

// Encoding. Quality: for the JPEG family the quality factor (2 best .. 255 smallest);
// for PNG the zlib level; ignored elsewhere. Files are written in full to a temporary file
// beside the target and renamed over it, so a failed save leaves the old file intact.
int LtSaveFile(const char16_t* path, const LTBITMAP* bitmap, int format, int32_t bits, int32_t quality,
    const LTSAVEOPTIONS* options);
int LtSaveMemory(const LTBITMAP* bitmap, std::vector<uint8_t>& out, int format, int32_t bits, int32_t quality,
    const LTSAVEOPTIONS* options);
// Into a new movable global memory block the caller frees with GlobalFree.
int LtSaveMemoryGlobal(
    const LTBITMAP* bitmap, HGLOBAL* memory, int format, int32_t bits, int32_t quality, size_t* size);
int LtSaveFilePages(const char16_t* path, const LTPAGELIST* list, int format, int32_t bits, int32_t quality,
    const LTSAVEOPTIONS* options);

// Save whose rows come from a callback: it fills `rows` (stored order, the bitmap's layout)
// for rows firstRow .. firstRow + rowCount - 1 and answers LT_SUCCESS, or stops the save.
using LTSAVECALLBACK = int (*)(const LTBITMAP* bitmap, uint8_t* rows, int32_t firstRow, int32_t rowCount, void* user);
int LtSaveFileCallback(const char16_t* path, const LTBITMAP* bitmap, int format, int32_t bits, int32_t quality,
    uint32_t flags, LTSAVECALLBACK callback, void* user, const LTSAVEOPTIONS* options);

// JPEG compression into memory by strips: the output goes to the callback as it is produced.
using LTCOMPRESSCALLBACK = int (*)(const uint8_t* data, size_t size, void* user);
struct LTCOMPRESSOR;
// The layout (size, bits 8/24/32, order) comes from the bitmap; its pixels are not read.
int LtStartCompressBuffer(
    LTCOMPRESSOR** compressor, const LTBITMAP* layout, int32_t qualityFactor, LTCOMPRESSCALLBACK callback, void* user);
// Feeds rows top to bottom (rowCount rows of the layout's BytesPerLine each).
int LtCompressBuffer(LTCOMPRESSOR* compressor, const uint8_t* rows, int32_t rowCount);
int LtEndCompressBuffer(LTCOMPRESSOR** compressor);

// JPEG quality factor (2..255) to the 1..100 scale of the encoder.
int LtJpegQualityFromFactor(int32_t factor);
// A 0..100 quality as the factor of the smallest file that keeps it (the factor scale is coarser).
int32_t LtJpegFactorFromQuality(int quality);

// Comments: the kit's numbered metadata fields (EXIF tags, the JPEG comment, the whole
// EXIF block). Values are the raw EXIF value bytes, little-endian; texts end with a zero.
constexpr int CMNT_DATETIME = 2;
constexpr int CMNT_SZDESC = 3;
constexpr int CMNT_SZMAKE = 5;
constexpr int CMNT_SZMODEL = 6;
constexpr int CMNT_SZSOFTWARE = 7;
constexpr int CMNT_SZARTIST = 8;
constexpr int CMNT_SZCOPYRIGHT = 9;
constexpr int CMNT_SZDATETIMEORIGINAL = 22;
constexpr int CMNT_SZDATETIMEDIGITIZED = 23;
constexpr int CMNT_EXPOSUREBIAS = 27;
constexpr int CMNT_FLASH = 32;
constexpr int CMNT_FOCALLENGTH = 33;
constexpr int CMNT_EXPOSURETIME = 34;
constexpr int CMNT_FNUMBER = 35;
constexpr int CMNT_ISOSPEED = 162;
constexpr int CMNT_JPEG_COMMENT = 200; // the JPEG COM / PNG text "Comment"
constexpr int CMNT_EXIF_BLOCK = 246; // the whole EXIF block, maker notes and GPS included
constexpr int CMNT_LAST = 247;

// Size of the comment (with buffer null), else the bytes copied; 0 when absent.
int LtReadFileComment(const char16_t* path, int id, uint8_t* buffer, uint32_t size);
int LtReadMemoryComment(const uint8_t* data, int id, uint8_t* buffer, uint32_t size, size_t dataSize);
// Sets (data null: clears) the comment carried into the next save; answers the size set.
int LtSetComment(int id, const uint8_t* data, uint32_t size);
void LtClearComments();
// Every comment with an id in [firstId, endId) that the file holds, read with one pass over
// the file. Answers the number of comments found, or a negative code.
struct LTCOMMENT {
    int Id { 0 };
    std::vector<uint8_t> Data;
};
int LtReadFileComments(const char16_t* path, int firstId, int endId, std::vector<LTCOMMENT>& comments);

// EXIF tags of a JPEG, TIFF or PNG file, read and written through the metadata library.
constexpr int EXIF_GROUP_IMAGE = 0; // IFD0
constexpr int EXIF_GROUP_PHOTO = 1; // EXIF sub-IFD
constexpr int EXIF_GROUP_GPS = 2;
constexpr int EXIF_GROUP_THUMBNAIL = 3; // IFD1

struct LTEXIFTAG {
    uint16_t Id { 0 };
    int Group { EXIF_GROUP_IMAGE };
    uint16_t Type { 0 }; // TIFF type: 1 byte, 2 ASCII, 3 short, 4 long, 5 rational, 7 undefined, 9 slong, 10 srational
    std::vector<uint8_t> Value; // little-endian bytes
};
int LtReadExifTags(const char16_t* path, std::vector<LTEXIFTAG>& tags);
// Sets the given tags (and keeps every other tag, maker notes included) and rewrites the file.
int LtWriteExifTags(const char16_t* path, const std::vector<LTEXIFTAG>& tags);
int LtReadFileOrientation(const char16_t* path); // 1..8, 0 when none
int LtWriteFileOrientation(const char16_t* path, int orientation);

// Lossless JPEG transforms; the result's orientation tag is reset to 1.
constexpr uint32_t FILE_TRANSFORM_FLIP = 0x1; // top to bottom
constexpr uint32_t FILE_TRANSFORM_REVERSE = 0x2; // left to right
constexpr uint32_t FILE_TRANSFORM_ROTATE90 = 0x4;
constexpr uint32_t FILE_TRANSFORM_ROTATE180 = 0x8;
constexpr uint32_t FILE_TRANSFORM_ROTATE270 = 0xC;
int LtTransformJpeg(const char16_t* source, const char16_t* destination, uint32_t transform);
