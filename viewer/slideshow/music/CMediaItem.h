#pragma once

// A music source: a file turned into a stream of PCM blocks that wraps round at its end, and
// the factory that picks the kind by the file's extension.

#include "mmreg.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace viewer {

namespace slideshow {

class CMediaItem {
public:
    // What ReadBlock answers besides a block (1).
    static constexpr int kWrapped = 0; // the end was reached; the block continues from the start
    static constexpr int kError = -1;
    static constexpr int kNoDecoder = -2;

    virtual ~CMediaItem() = default;
    virtual int Rewind(void** data, int* length) = 0;
    // The block belongs to the item until its next call.
    virtual int ReadBlock(void** data, int* length) = 0;
    virtual int IsCompressed() = 0;
    virtual const WAVEFORMATEX* GetFormat() = 0;
    virtual int IsOpen() = 0;
};

// A file opened for reading, closed with the object.
struct MusicFile {
    explicit MusicFile(const std::u16string& path);
    ~MusicFile();
    MusicFile(const MusicFile&) = delete;
    MusicFile& operator=(const MusicFile&) = delete;
    bool IsOpen() const { return m_file != nullptr; }
    size_t Read(void* buffer, size_t length);
    bool Seek(int64_t offset);
    int64_t Size() const { return m_size; }

private:
    std::FILE* m_file { nullptr };
    int64_t m_size { 0 };
};

class CMediaItemFactory {
public:
    static CMediaItemFactory& GetInstance();
    // A WAV or MP3 item that opened, else null; every other extension gives null.
    std::unique_ptr<CMediaItem> Create(const std::u16string& path);
};

} // namespace slideshow

} // namespace viewer
