/*
 * Runs the stream cipher of traditional zip encryption: the password seeds three keys and every
 * decrypted byte changes them, so one object must see the data in stored order, header first.
 */
#include "archive/CZPZipCrypto.h"

#include <zlib.h>

namespace content {

namespace {

uint32_t Crc32Byte(uint32_t crc, uint8_t byte)
{
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

} // namespace

CZPZipCrypto::CZPZipCrypto(std::string_view password)
{
    for (char c : password)
        Update(static_cast<uint8_t>(c));
}

void CZPZipCrypto::Update(uint8_t plain)
{
    m_keys[0] = Crc32Byte(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = Crc32Byte(m_keys[2], static_cast<uint8_t>(m_keys[1] >> 24));
}

void CZPZipCrypto::Decrypt(uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        uint32_t temp = (m_keys[2] | 2) & 0xFFFF;
        uint8_t plain = static_cast<uint8_t>(data[i] ^ static_cast<uint8_t>((temp * (temp ^ 1)) >> 8));
        // The keys advance on the plain byte, so it must be recovered first.
        Update(plain);
        data[i] = plain;
    }
}

bool CZPZipCrypto::CheckHeader(uint8_t* header, uint8_t check)
{
    Decrypt(header, kHeaderSize);
    // One byte is compared, so about one wrong password in 256 passes.
    return header[kHeaderSize - 1] == check;
}

} // namespace content
