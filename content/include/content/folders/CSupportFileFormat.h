#pragma once

// Which files the programs treat as photos and which as archives.

#include "winreg.h"
#include "wintypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class CArkLib;

namespace content {

struct DefaultFormat {
    const char16_t* extension;
    int32_t value;
};

// The image extensions of a first run, in the order they are added.
inline constexpr std::array<DefaultFormat, 26> kDefaultFormats { {
    { u"jpg", 5 },
    { u"jpeg", 5 },
    { u"jpe", 5 },
    { u"png", 0 },
    { u"gif", 0 },
    { u"bmp", 1 },
    { u"tga", 0 },
    { u"psp", 0 },
    { u"tif", 5 },
    { u"tiff", 5 },
    { u"psd", 4 },
    { u"pcx", 0 },
    { u"cur", 0 },
    { u"ico", 0 },
    { u"ani", 0 },
    { u"cal", 0 },
    { u"fax", 0 },
    { u"hdp", 0 },
    { u"mac", 0 },
    { u"pbm", 0 },
    { u"pcd", 0 },
    { u"pct", 0 },
    { u"pgm", 0 },
    { u"ppm", 0 },
    { u"ras", 0 },
    { u"wmf", 0 },
} };

// Archive extensions, also used to tell which entries inside an archive are archives.
inline constexpr std::array<std::u16string_view, 23> kArchiveExtensions { {
    u"zip",
    u"tar",
    u"gz",
    u"tgz",
    u"7z",
    u"rar",
    u"alz",
    u"egg",
    u"arj",
    u"jar",
    u"lzh",
    u"lha",
    u"cab",
    u"iso",
    u"bh",
    u"bz",
    u"bz2",
    u"img",
    u"wim",
    u"udf",
    u"xz",
    u"z",
    u"lzma",
} };

inline constexpr const char16_t* kProductKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora";
inline constexpr const char16_t* kFormatSubkey = u"Format";

// Format flag bits; their meaning belongs to the callers.
inline constexpr int kFormatFlagBits = 4;

class CSupportFileFormat {
public:
    using FormatMap = std::map<std::u16string, int32_t>;

    CSupportFileFormat();
    virtual ~CSupportFileFormat();
    CSupportFileFormat(const CSupportFileFormat&) = delete;
    CSupportFileFormat& operator=(const CSupportFileFormat&) = delete;

    // An extension already present keeps its value.
    void AddFormat(std::u16string_view extension, int32_t value);
    // Text after the last dot anywhere in the path, unchanged; empty without a dot.
    static std::u16string GetExtension(LPCWSTR path);
    BOOL FindFormat(std::u16string_view extension, int32_t* value = nullptr) const;
    BOOL IsSupportedImage(LPCWSTR path, int32_t* value = nullptr) const;
    // With `useLibrary` the Ark library judges the file's content; otherwise its extension.
    BOOL IsArchiveFile(LPCWSTR path, BOOL useLibrary);
    static BOOL IsAnnotationFile(LPCWSTR path);
    int32_t IsChanged() const { return m_changed; }

    // Supported, and flag bit `bit` (0 to 3) set.
    BOOL TestFormatFlag(LPCWSTR path, int bit) const;
    // Bit 0 of an extension as stored.
    BOOL TestExtensionFlag(std::u16string_view extension) const;
    // Sets or clears bit 0 of an extension as stored; TRUE when the value changed.
    BOOL SetFormatFlag(std::u16string_view extension, BOOL on);
    BOOL FolderHasSupportedFiles(LPCWSTR folderPath) const;

    const FormatMap& Formats() const { return m_formats; }

    static bool IsArchiveExtension(std::u16string_view lowerExtension);

private:
    FormatMap m_formats;
    int32_t m_changed { 0 };
    // Made by the first library-mode test; the lock keeps two loader threads from making two.
    std::unique_ptr<CArkLib> m_ark;
    std::mutex m_arkLock;
};

// The process-wide table, made empty on first use.
CSupportFileFormat& GetSupportFileFormat();

// Iteration in map order.
class SupportFormatIter {
public:
    void Begin(const CSupportFileFormat& table);
    bool AtEnd() const;
    const std::u16string& CurrentExtension() const;
    int32_t CurrentValue() const;
    void Next();

private:
    const CSupportFileFormat* m_table { nullptr };
    CSupportFileFormat::FormatMap::const_iterator m_position {};
};

// Registry persistence; `subkey` is the full path below the root key. The table-less forms
// work on GetSupportFileFormat().
BOOL LoadFormatTable(CSupportFileFormat& table, HKEY root, LPCWSTR subkey, BOOL ensure);
void EnsureFormatTable(CSupportFileFormat& table, LPCWSTR subkey);
BOOL SupportedImageExtensions(CSupportFileFormat& table, LPCWSTR subkey);
BOOL SaveFormatTable(const CSupportFileFormat& table, LPCWSTR subkey, BOOL force);

BOOL LoadFormatTable(HKEY root, LPCWSTR subkey, BOOL ensure);
void EnsureFormatTable(LPCWSTR subkey);
BOOL SupportedImageExtensions(LPCWSTR subkey);
BOOL SaveFormatTable(LPCWSTR subkey, BOOL force);

// "SOFTWARE\Tessaly Corporation\Glimmora\Format", as the programs load it at start-up.
std::u16string FormatTableKey();

// PSD, TIFF and TIF (extension compared without case): layered or multi-page files the editor
// does not open, whatever the format table says.
bool IsLayeredImagePath(const std::u16string& path);
// FALSE only for a supported image the editor can edit: every format but PSD and TIFF
// (extension compared without case). TRUE for anything else, unsupported files included.
BOOL IsUneditableImage(const CSupportFileFormat& table, LPCWSTR path);
BOOL IsUneditableImage(LPCWSTR path);

} // namespace content
