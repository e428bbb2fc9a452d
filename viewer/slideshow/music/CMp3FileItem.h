#pragma once

// An MP3 file decoded frame by frame with LAME's decoder into 16-bit PCM blocks, wrapping
// round to the first frame at the end of the file.

#include "slideshow/music/CMediaItem.h"

#include <vector>

namespace viewer {

namespace slideshow {

class CMp3FileItem : public CMediaItem {
public:
    static constexpr int kInputSize = 1024;
    static constexpr int kFrameSamples = 1152;
    // Passes over the whole file that may end without a decoded frame before the item gives
    // up: a file the decoder never accepts ends with an error instead of looping for ever.
    static constexpr int kMaxEmptyPasses = 2;

    explicit CMp3FileItem(const std::u16string& path);
    ~CMp3FileItem() override;

    int Rewind(void** data, int* length) override;
    int ReadBlock(void** data, int* length) override;
    int IsCompressed() override { return 1; }
    const WAVEFORMATEX* GetFormat() override { return &m_format; }
    int IsOpen() override { return m_open; }

    int64_t DataStart() const { return m_dataStart; }
    int SampleRate() const { return m_sampleRate; }

    // Whether the four bytes (big-endian) are an MPEG audio frame header the scan accepts.
    static bool IsFrameHeader(uint32_t h);
    // The sample rate of a header, 0 for a reserved index.
    static int HeaderSampleRate(uint32_t h);

private:
    int ReadChunk();
    int DecodeFrame();

    int m_open { 0 };
    WAVEFORMATEX m_format {};
    MusicFile m_file;
    int64_t m_dataStart { 0 };
    int64_t m_position { 0 };
    int m_version { 0 };
    int m_channelMode { 0 };
    int m_sampleRate { 0 };
    int m_headersParsed { 0 };
    void* m_decoder { nullptr };
    std::vector<uint8_t> m_output;
    std::vector<uint8_t> m_input;
    int m_inputLength { 0 };
    std::vector<short> m_left;
    std::vector<short> m_right;
    int m_emptyPasses { 0 };
};

} // namespace slideshow

} // namespace viewer
