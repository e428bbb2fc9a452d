/*
 * Walks the chunks of a RIFF/WAVE file until it has a playable format and the audio data, then
 * serves that data as an endless ring of blocks. The constructor sets m_open as its last step, so
 * an early return leaves an item that reports itself closed. After that ReadBlock and Rewind keep
 * the file position and m_position in step, both between m_dataStart and m_dataStart + m_dataSize.
 * All blocks share m_buffer, so each call overwrites the one before.
 */
#include "slideshow/music/CWaveFileItem.h"

#include <algorithm>
#include <cstring>

namespace viewer {

namespace slideshow {
namespace {

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// The block alignment and byte rate must agree with the other fields: 2 channels of 16 bits at
// 44100 give 4 and 176400. An accepted format has an alignment of at least 1, which the
// constructor relies on when it divides by it.
bool CWaveFileItem::IsPlayableFormat(const WAVEFORMATEX& f)
{
    if (f.wFormatTag != WAVE_FORMAT_PCM || f.nChannels < 1 || f.nChannels > 8)
        return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return false;
    if (f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 192000)
        return false;
    const uint32_t align = f.nChannels * f.wBitsPerSample / 8u;
    return f.nBlockAlign == align && f.nAvgBytesPerSec == align * f.nSamplesPerSec;
}

CWaveFileItem::CWaveFileItem(const std::u16string& path)
    : m_file(path)
    , m_buffer(kBlockSize)
{
    if (!m_file.IsOpen())
        return;
    uint8_t riff[12];
    if (m_file.Read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return;
    bool haveFormat = false;
    int64_t offset = 12;
    for (;;) {
        uint8_t header[8];
        if (m_file.Read(header, 8) != 8)
            return;
        offset += 8;
        const uint32_t size = Le32(header + 4);
        if (std::memcmp(header, "data", 4) == 0) {
            // Music needs its format first, audio to play, and a size the file really has.
            const int64_t available = m_file.Size() - offset;
            m_dataSize = std::min<int64_t>(size, available);
            if (!haveFormat || m_dataSize < m_format.nBlockAlign)
                return;
            // A cut-off last sample group is dropped, so that a wrap joins whole groups: with an
            // alignment of 4, 10003 bytes become 10000.
            m_dataSize -= m_dataSize % m_format.nBlockAlign;
            m_dataStart = m_position = offset;
            m_open = 1;
            return;
        }
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // Only the record's 18 bytes are taken; a longer chunk's rest is skipped.
            const size_t take = std::min<size_t>(size, sizeof(WAVEFORMATEX));
            // Cleared first, because a 16-byte "fmt " chunk does not fill cbSize.
            m_format = WAVEFORMATEX {};
            if (m_file.Read(&m_format, take) != take || !IsPlayableFormat(m_format))
                return;
            haveFormat = true;
        }
        // Any other chunk, and the rest of a long "fmt ", is skipped; chunks are padded to an
        // even size.
        offset += size + (size & 1);
        // The seek counts from the chunk's start, so it does not matter how much of the chunk was
        // read above.
        if (!m_file.Seek(offset))
            return;
    }
}

int CWaveFileItem::ReadBlock(void** data, int* length)
{
    if (!m_open)
        return kError;
    *data = m_buffer.data();
    *length = kBlockSize;
    const int64_t end = m_dataStart + m_dataSize;
    // Exactly one block left already counts as the end: it is returned whole with kWrapped, and
    // the position goes back to the start.
    if (m_position + kBlockSize < end) {
        const size_t got = m_file.Read(m_buffer.data(), kBlockSize);
        if (got > 0) {
            m_position += static_cast<int64_t>(got);
            *length = static_cast<int>(got);
            return 1;
        }
        // The file shrank under us: start over.
        m_file.Seek(m_dataStart);
        const size_t again = m_file.Read(m_buffer.data(), std::min<int64_t>(kBlockSize, m_dataSize));
        m_position = m_dataStart + static_cast<int64_t>(again);
        *length = static_cast<int>(again);
        return kWrapped;
    }
    // The end of the audio, then the block completed from its start (never past its end).
    const size_t tail = m_file.Read(m_buffer.data(), static_cast<size_t>(end - m_position));
    m_file.Seek(m_dataStart);
    // With audio from 44 to 12044 and the position at 10284, the tail is 1760 bytes and 3360 more
    // come from the start, which leaves the position at 3404. Audio shorter than a block is not
    // repeated to fill it: 1000 bytes read from the start give 2000, and the next call 1000.
    const size_t want = std::min<int64_t>(kBlockSize - static_cast<int64_t>(tail), m_dataSize);
    const size_t head = m_file.Read(m_buffer.data() + tail, want);
    m_position = m_dataStart + static_cast<int64_t>(head);
    *length = static_cast<int>(tail + head);
    return kWrapped;
}

int CWaveFileItem::Rewind(void** data, int* length)
{
    if (!m_open || !m_file.Seek(m_dataStart))
        return kError;
    m_position = m_dataStart;
    // Here the caller's length is an input: the number of bytes wanted, cut to one block and to
    // the audio there is. Zero or less reads nothing and so ends in kError.
    const int64_t want = std::clamp<int64_t>(*length, 0, std::min<int64_t>(kBlockSize, m_dataSize));
    const size_t got = m_file.Read(m_buffer.data(), static_cast<size_t>(want));
    m_position += static_cast<int64_t>(got);
    *data = m_buffer.data();
    *length = static_cast<int>(got);
    return got > 0 ? 1 : kError;
}

} // namespace slideshow

} // namespace viewer
