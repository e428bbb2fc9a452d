/*
 * Converts binary data to and from a text form without zero bytes or apostrophes, so that it can
 * stand inside a quoted SQL string. One buffer holds either form and m_encoded tells which;
 * encoded() and binary() convert it in place when the other form is asked for. A pointer returned
 * earlier therefore sees its contents change after such a call, and is dangling once the object is
 * given new data.
 */
#include "common/sqlite/SqliteBinary.h"

#include "common/sqlite/SqliteException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace common {

namespace {

constexpr uint8_t kEscape = 1;
constexpr uint8_t kApostrophe = '\'';

} // namespace

int encodeBinary(const uint8_t* in, int length, uint8_t* out)
{
    // Empty input is written as "x", an offset with no data after it, which decodes back to zero
    // bytes.
    if (!in || length <= 0) {
        out[0] = 'x';
        out[1] = 0;
        return 1;
    }

    int count[256] = {};
    for (int i = 0; i < length; ++i)
        ++count[in[i]];

    // The offset that leaves the fewest bytes needing an escape; ties go to the first one.
    int offset = 0;
    // Some offset from 1 to 255 beats this starting value: the sums of the 254 candidates total at
    // most 3 * length, so they cannot all reach length. The first output byte is therefore not
    // zero, which would end the text at once.
    int best = length;
    for (int e = 1; e < 256; ++e) {
        if (e == kApostrophe)
            continue;
        // These are the three input values that become 0, 1 or an apostrophe once e is subtracted,
        // the same cases the loop below escapes.
        int sum = count[e] + count[(e + 1) & 0xff] + count[(e + kApostrophe) & 0xff];
        if (sum < best) {
            best = sum;
            offset = e;
            if (sum == 0)
                break;
        }
    }

    int j = 0;
    out[j++] = static_cast<uint8_t>(offset);
    for (int i = 0; i < length; ++i) {
        // The subtraction wraps modulo 256. The single byte 0 gets offset 1 and is stored as 255,
        // so the output is 1, 255, 0 and the returned length is 2.
        auto x = static_cast<uint8_t>(in[i] - offset);
        if (x == 0 || x == 1 || x == kApostrophe) {
            out[j++] = kEscape;
            x = x == 0 ? 1 : x == 1 ? 2 : 3;
        }
        out[j++] = x;
    }
    out[j] = 0;
    return j;
}

int decodeBinary(const uint8_t* in, uint8_t* out)
{
    if (!in || in[0] == 0)
        return -1;
    uint8_t offset = *in++;
    int i = 0;
    for (uint8_t c; (c = *in++) != 0;) {
        if (c == kEscape) {
            // A text ending right after an escape reads its terminator here and is rejected, so
            // the scan does not run past the end.
            switch (*in++) {
            case 1: c = 0; break;
            case 2: c = 1; break;
            case 3: c = kApostrophe; break;
            default: return -1;
            }
        }
        // Each output byte uses up at least one input byte and the offset was read before, so
        // writing stays behind reading and both arguments may be the same buffer.
        out[i++] = static_cast<uint8_t>(c + offset);
    }
    return i;
}

SqliteBinary::~SqliteBinary()
{
    clear();
}

void SqliteBinary::clear()
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_binaryLength = 0;
    m_bufferLength = 0;
    m_encodedLength = 0;
}

uint8_t* SqliteBinary::allocBuffer(int length)
{
    clear();
    if (length < 0)
        length = 0;
    // Room for the worst encoding: three escapes per 254 bytes, the offset and the terminator.
    int64_t size = 3 + (int64_t { 257 } * length) / 254;
    // The size is computed in 64 bits because 257 * length can overflow an int long before the
    // buffer itself would.
    if (size > INT32_MAX)
        throw SqliteException(SQLWRAP_ERROR, "Cannot allocate memory");
    m_buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!m_buffer)
        throw SqliteException(SQLWRAP_ERROR, "Cannot allocate memory");
    m_binaryLength = length;
    m_bufferLength = static_cast<int>(size);
    m_encoded = false;
    return m_buffer;
}

bool SqliteBinary::holds(const uint8_t* p) const
{
    return m_buffer && p >= m_buffer && p < m_buffer + m_bufferLength;
}

void SqliteBinary::setBinary(const uint8_t* bytes, int length)
{
    // Bytes from this object's own buffer are kept aside before it is freed.
    std::vector<uint8_t> own;
    if (holds(bytes) && length > 0) {
        own.assign(bytes, bytes + length);
        bytes = own.data();
    }
    uint8_t* buffer = allocBuffer(length);
    if (bytes && m_binaryLength > 0)
        std::memcpy(buffer, bytes, m_binaryLength);
}

void SqliteBinary::setEncoded(const uint8_t* text)
{
    std::string own;
    if (holds(text)) {
        own = reinterpret_cast<const char*>(text);
        text = reinterpret_cast<const uint8_t*>(own.c_str());
    }
    clear();
    const char* source = text ? reinterpret_cast<const char*>(text) : "";
    size_t length = std::strlen(source);
    // The limit leaves room for the terminator, as length + 1 is stored in an int.
    if (length >= INT32_MAX)
        throw SqliteException(SQLWRAP_ERROR, "Cannot allocate memory");
    m_buffer = static_cast<uint8_t*>(std::malloc(length + 1));
    if (!m_buffer)
        throw SqliteException(SQLWRAP_ERROR, "Cannot allocate memory");
    std::memcpy(m_buffer, source, length + 1);
    m_encodedLength = static_cast<int>(length);
    m_bufferLength = static_cast<int>(length + 1);
    m_encoded = true;
}

const uint8_t* SqliteBinary::encoded()
{
    if (!m_encoded) {
        if (!m_buffer)
            allocBuffer(0);
        // Encoding can grow the data and would overwrite bytes not yet read, so it works from a
        // copy.
        std::vector<uint8_t> raw(m_buffer, m_buffer + m_binaryLength);
        m_encodedLength = encodeBinary(raw.data(), m_binaryLength, m_buffer);
        m_encoded = true;
    }
    return m_buffer;
}

const uint8_t* SqliteBinary::binary()
{
    if (m_encoded) {
        m_binaryLength = decodeBinary(m_buffer, m_buffer);
        if (m_binaryLength == -1)
            throw SqliteException(SQLWRAP_ERROR, "Cannot decode binary");
        m_encoded = false;
    }
    return m_buffer;
}

int SqliteBinary::binaryLength()
{
    // The length of encoded data is unknown until it is decoded, so this call may convert the
    // buffer and may throw.
    binary();
    return m_binaryLength;
}

} // namespace common
