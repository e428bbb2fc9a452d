#pragma once

// Traditional zip encryption, which the system's minizip is built without: the entry's raw
// bytes are decrypted here and inflated with zlib.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace content {

class CZPZipCrypto {
public:
    static constexpr size_t kHeaderSize = 12;

    explicit CZPZipCrypto(std::string_view password);

    void Decrypt(uint8_t* data, size_t size);
    // Decrypts the 12-byte header; true when its last byte matches `check`.
    bool CheckHeader(uint8_t* header, uint8_t check);

private:
    void Update(uint8_t plain);

    uint32_t m_keys[3] { 0x12345678, 0x23456789, 0x34567890 };
};

} // namespace content
