#pragma once

// Zip files made by the tests with minizip's writer, so that names and flags are exactly what
// a test needs. The system's minizip cannot encrypt: an entry with a password is encrypted here
// and written raw, with the check byte taken from its CRC.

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
    const char* password { nullptr }; // stored, encrypted here, no data descriptor
};

// Traditional zip encryption, written from the format's description.
class Encryptor {
public:
    explicit Encryptor(const char* password)
    {
        for (const char* p = password; *p; ++p)
            Update(static_cast<uint8_t>(*p));
    }
    uint8_t Encrypt(uint8_t plain)
    {
        uint32_t temp = (m_keys[2] | 2) & 0xFFFF;
        uint8_t cipher = static_cast<uint8_t>(plain ^ ((temp * (temp ^ 1)) >> 8));
        Update(plain);
        return cipher;
    }

private:
    void Update(uint8_t c)
    {
        m_keys[0] = Crc(m_keys[0], c);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = Crc(m_keys[2], static_cast<uint8_t>(m_keys[1] >> 24));
    }
    static uint32_t Crc(uint32_t crc, uint8_t c)
    {
        crc ^= c;
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        return crc;
    }
    uint32_t m_keys[3] { 0x12345678, 0x23456789, 0x34567890 };
};

struct ZipEntry;
inline void WriteEncryptedStored(zipFile zip, const ZipEntry& e);

inline void WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries)
{
    std::filesystem::create_directories(file.parent_path());
    zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("zipOpen failed");
    for (const auto& e : entries) {
        if (e.password) {
            WriteEncryptedStored(zip, e);
            continue;
        }
        zip_fileinfo info {};
        info.dosDate = e.dosDate;
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        int r = zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.method,
            e.method ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, crc, 0,
            e.utf8Flag ? 0x0800 : 0);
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

inline void WriteEncryptedStored(zipFile zip, const ZipEntry& e)
{
    zip_fileinfo info {};
    info.dosDate = e.dosDate;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
    std::string bytes;
    Encryptor encryptor(e.password);
    for (int i = 0; i < 11; ++i)
        bytes += static_cast<char>(encryptor.Encrypt(static_cast<uint8_t>(i * 37 + 5)));
    bytes += static_cast<char>(encryptor.Encrypt(static_cast<uint8_t>(crc >> 24)));
    for (char c : e.data)
        bytes += static_cast<char>(encryptor.Encrypt(static_cast<uint8_t>(c)));
    if (zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, -MAX_WBITS,
            DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0x0001 | (e.utf8Flag ? 0x0800 : 0))
        != ZIP_OK)
        throw std::runtime_error("zipOpenNewFileInZip4 failed");
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZipRaw(zip, e.data.size(), crc);
}

} // namespace ziptest
