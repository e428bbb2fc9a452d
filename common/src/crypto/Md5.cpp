#include "common/crypto/Md5.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/md5.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

void BufferMd5(const uint8_t* data, size_t length, uint8_t digest[16])
{
    CryptoPP::Weak1::MD5 md5;
    if (length > 0)
        md5.Update(data, length);
    md5.Final(digest);
}

int32_t FileMd5(const char* fileName, uint8_t digest[16])
{
    if (!fileName)
        return 1;
    std::string path(fileName);
    std::replace(path.begin(), path.end(), '\\', '/');

    // A folder opens like a file but reads nothing; it must not pass for an empty file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return 1;

    std::string result;
    try {
        CryptoPP::Weak1::MD5 md5;
        CryptoPP::FileSource source(
            path.c_str(), true, new CryptoPP::HashFilter(md5, new CryptoPP::StringSinkTemplate<std::string>(result)));
    } catch (const CryptoPP::Exception&) {
        // Unreadable or gone since the caller looked: no digest.
        return 1;
    }
    if (result.size() < 16)
        return 1;
    std::memcpy(digest, result.data(), 16);
    return 0;
}
