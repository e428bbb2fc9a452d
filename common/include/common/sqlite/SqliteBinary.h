#pragma once

// Raw bytes as text with no zero byte and no apostrophe, so that they can travel inside SQL
// text, and back.

#include <cstdint>

namespace common {

// Writes the encoded text and its terminator to out, which needs 3 + (257 * length) / 254
// bytes. Returns the bytes written before the terminator.
int encodeBinary(const uint8_t* in, int length, uint8_t* out);

// out may be in itself. Returns the bytes written, or -1 when the text does not decode (an
// empty or null text included).
int decodeBinary(const uint8_t* in, uint8_t* out);

class SqliteBinary {
public:
    SqliteBinary() = default;
    SqliteBinary(const SqliteBinary&) = delete;
    SqliteBinary& operator=(const SqliteBinary&) = delete;
    virtual ~SqliteBinary();

    void setBinary(const uint8_t* bytes, int length);
    void setEncoded(const uint8_t* text);

    const uint8_t* encoded();
    const uint8_t* binary();
    int binaryLength();

    uint8_t* allocBuffer(int length);
    void clear();

private:
    bool holds(const uint8_t* p) const;

    uint8_t* m_buffer { nullptr };
    int m_binaryLength { 0 };
    int m_bufferLength { 0 };
    int m_encodedLength { 0 };
    bool m_encoded { false };
};

} // namespace common
