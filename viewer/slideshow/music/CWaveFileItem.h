#pragma once

// A WAV file's PCM, read in 5120-byte blocks that wrap round to the start of the audio.

#include "slideshow/music/CMediaItem.h"

#include <vector>

namespace viewer {

namespace slideshow {

class CWaveFileItem : public CMediaItem {
public:
    static constexpr int kBlockSize = 5120;

    explicit CWaveFileItem(const std::u16string& path);

    int Rewind(void** data, int* length) override;
    int ReadBlock(void** data, int* length) override;
    int IsCompressed() override { return 0; }
    const WAVEFORMATEX* GetFormat() override { return &m_format; }
    int IsOpen() override { return m_open; }

    int64_t DataStart() const { return m_dataStart; }
    int64_t DataSize() const { return m_dataSize; }

    // Whether a format is one the player can play: PCM, 1 to 8 channels, 8 or 16 bits,
    // 1000 to 192000 samples a second, the block alignment and byte rate that follow.
    static bool IsPlayableFormat(const WAVEFORMATEX& format);

private:
    MusicFile m_file;
    WAVEFORMATEX m_format {};
    int m_open { 0 };
    std::vector<uint8_t> m_buffer;
    int64_t m_dataStart { 0 };
    int64_t m_dataSize { 0 };
    int64_t m_position { 0 };
};

} // namespace slideshow

} // namespace viewer
