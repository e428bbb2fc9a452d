#pragma once

// What receives a show's rendered data: video frames and seconds of music.

namespace viewer {

namespace slideshow {

class IZPEDataCallBack {
public:
    // One second of PCM audio in the music's format.
    static constexpr int kAudio = 1;
    // One frame, width x height x 4 bytes, B G R and a fourth byte, bottom row first.
    static constexpr int kVideoFrame = 2;

    virtual ~IZPEDataCallBack() = default;
    // 1 when the data was taken.
    virtual int OnData(const void* data, int length, int type) = 0;
};

} // namespace slideshow

} // namespace viewer
