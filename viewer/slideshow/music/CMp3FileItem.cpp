/*
 * Finds the first MPEG frame header in a file, then feeds the file in 1024-byte chunks to LAME's
 * hip decoder and interleaves the two channel arrays it fills into little-endian 16-bit PCM.
 * ReadBlock first lets the decoder see a header, then takes one frame from DecodeFrame, which
 * calls ReadChunk while the decoder asks for more bytes. ReadChunk notices the end of the file: it
 * goes back to the first frame and clears m_headersParsed, so the next ReadBlock starts with the
 * headers again.
 */
#include "slideshow/music/CMp3FileItem.h"

#include <lame/lame.h>

namespace viewer {

namespace slideshow {
namespace {

// One full stereo frame: 1152 samples times 2 channels times 2 bytes is 4608.
constexpr int kOutputSize = 4608;

hip_t Hip(void* decoder)
{
    return static_cast<hip_t>(decoder);
}

} // namespace

// Wants all 11 sync bits set, then turns down version 1, layer bits 0, bitrate index 0 or 15 and
// rate index 3. In 0xFFFB9064 these fields are 3, 1, 9 and 0, so it passes. FF FE is refused as
// well: these two bytes are also the UTF-16 byte order mark, which tag text can hold.
bool CMp3FileItem::IsFrameHeader(uint32_t h)
{
    return (h & 0xFFE00000u) == 0xFFE00000u && ((h >> 19) & 3) != 1 && ((h >> 17) & 3) != 0
        && ((h >> 12) & 15) != 0 && ((h >> 12) & 15) != 15 && ((h >> 10) & 3) != 3
        && (h & 0xFFFF0000u) != 0xFFFE0000u;
}

int CMp3FileItem::HeaderSampleRate(uint32_t h)
{
    static constexpr int kRates[4][3] = {
        { 11025, 12000, 8000 }, // MPEG-2.5
        { 0, 0, 0 }, // reserved
        { 22050, 24000, 16000 }, // MPEG-2
        { 44100, 48000, 32000 }, // MPEG-1
    };
    const int index = static_cast<int>((h >> 10) & 3);
    return index < 3 ? kRates[(h >> 19) & 3][index] : 0;
}

CMp3FileItem::CMp3FileItem(const std::u16string& path)
    : m_file(path)
    , m_output(kOutputSize)
    , m_input(kInputSize)
    , m_left(kFrameSamples)
    , m_right(kFrameSamples)
{
    if (!m_file.IsOpen())
        return;
    // The first frame header, past any tag data in front of it.
    uint8_t window[4];
    if (m_file.Read(window, 4) != 4)
        return;
    int64_t offset = 0;
    uint32_t h = uint32_t(window[0]) << 24 | uint32_t(window[1]) << 16 | uint32_t(window[2]) << 8 | window[3];
    while (!IsFrameHeader(h)) {
        uint8_t next;
        if (m_file.Read(&next, 1) != 1)
            return;
        // The four-byte window slides on by one byte and offset stays the position of its first
        // byte: a header behind 10 bytes of tag is found after 10 more reads, with offset 10.
        h = h << 8 | next;
        ++offset;
    }
    if (!m_file.Seek(offset))
        return;
    m_dataStart = m_position = offset;
    m_version = static_cast<int>((h >> 19) & 3);
    m_sampleRate = HeaderSampleRate(h);
    m_channelMode = static_cast<int>((h >> 6) & 3);
    m_decoder = hip_decode_init();
    if (!m_decoder)
        return;
    const uint16_t channels = m_channelMode == 3 ? 1 : 2;
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = channels;
    m_format.nSamplesPerSec = static_cast<uint32_t>(m_sampleRate);
    m_format.wBitsPerSample = 16;
    m_format.nBlockAlign = static_cast<uint16_t>(channels * 2);
    m_format.nAvgBytesPerSec = m_format.nBlockAlign * m_format.nSamplesPerSec;
    m_format.cbSize = 0;
    m_open = 1;
}

CMp3FileItem::~CMp3FileItem()
{
    m_open = 0;
    if (m_decoder)
        hip_decode_exit(Hip(m_decoder));
}

int CMp3FileItem::ReadChunk()
{
    if (!m_open)
        return kError;
    const size_t got = m_file.Read(m_input.data(), kInputSize);
    if (got > 0) {
        m_position += static_cast<int64_t>(got);
        m_inputLength = static_cast<int>(got);
        return 1;
    }
    m_file.Seek(m_dataStart);
    m_position = m_dataStart;
    m_headersParsed = 0;
    m_inputLength = 0;
    return kWrapped;
}

int CMp3FileItem::DecodeFrame()
{
    // A frame the decoder still holds from earlier input comes first.
    int n = hip_decode1(Hip(m_decoder), m_input.data(), 0, m_left.data(), m_right.data());
    // The decoder answers a sample count, 0 when it needs more input or -1 on an error, so just 0
    // goes on to read the file.
    if (n != 0)
        return n;
    for (;;) {
        const int r = ReadChunk();
        if (r <= 0)
            return r;
        n = hip_decode1(Hip(m_decoder), m_input.data(), static_cast<size_t>(m_inputLength), m_left.data(),
            m_right.data());
        if (n != 0)
            return n;
    }
}

int CMp3FileItem::ReadBlock(void** data, int* length)
{
    if (!m_open)
        return kError;
    if (!m_decoder)
        return kNoDecoder;
    while (!m_headersParsed) {
        const int r = ReadChunk();
        if (r < 0)
            return r;
        if (r == kWrapped) {
            // A whole pass without a header the decoder accepts: not music.
            if (++m_emptyPasses >= kMaxEmptyPasses)
                return kError;
            continue;
        }
        mp3data_struct info {};
        if (hip_decode1_headers(Hip(m_decoder), m_input.data(), static_cast<size_t>(m_inputLength), m_left.data(),
                m_right.data(), &info)
            == -1)
            return kError;
        if (info.header_parsed)
            m_headersParsed = 1;
    }
    const int n = DecodeFrame();
    if (n < 1) {
        // The normal end of a song counts as an empty pass too, and the next decoded frame sets
        // the count back to 0. Two ends with no frame between them give kError.
        if (n == kWrapped && ++m_emptyPasses >= kMaxEmptyPasses)
            return kError;
        return n;
    }
    m_emptyPasses = 0;
    const int channels = m_format.nChannels;
    // The cap keeps the loop inside m_output, which holds 1152 stereo samples.
    const int samples = std::min(n, kFrameSamples);
    auto* out = reinterpret_cast<uint8_t*>(m_output.data());
    int at = 0;
    for (int i = 0; i < samples; ++i) {
        const short l = m_left[i];
        out[at++] = static_cast<uint8_t>(l & 0xFF);
        out[at++] = static_cast<uint8_t>((l >> 8) & 0xFF);
        if (channels == 2) {
            const short r = m_right[i];
            out[at++] = static_cast<uint8_t>(r & 0xFF);
            out[at++] = static_cast<uint8_t>((r >> 8) & 0xFF);
        }
    }
    *data = m_output.data();
    *length = at;
    return 1;
}

int CMp3FileItem::Rewind(void** data, int* length)
{
    m_file.Seek(m_dataStart);
    m_position = m_dataStart;
    m_headersParsed = 0;
    // A wrap is no failure here; a negative answer is.
    return ReadBlock(data, length) < 0 ? kError : 1;
}

} // namespace slideshow

} // namespace viewer
