#pragma once

// Zip files made by the tests with minizip's writer, so that names and flags are exactly what
// a test needs. (The system's minizip cannot encrypt: encrypted zips come from libarchive.)

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ziptest {

struct ZipEntry {
    std::string name {}; // bytes as stored; a folder ends with '/'
    std::string data {};
    bool utf8Flag { false };
    int method { Z_DEFLATED };
    uint32_t dosDate { 0x3C8F'6000 }; // 2010-04-15 12:00:00
};

inline void WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries)
{
    std::filesystem::create_directories(file.parent_path());
    zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("zipOpen failed");
    for (const auto& e : entries) {
        zip_fileinfo info {};
        info.dosDate = e.dosDate;
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        int r = zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.method,
            e.method ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, crc,
            0, e.utf8Flag ? 0x0800 : 0);
        if (r != ZIP_OK)
            throw std::runtime_error("zipOpenNewFileInZip4 failed");
        if (!e.data.empty())
            zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Text made of many distinct lines, so that it compresses but not to nothing.
inline std::string Payload(size_t size)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += std::to_string(i * 2654435761u % 1000003) + ",";
    text.resize(size);
    return text;
}

} // namespace ziptest
