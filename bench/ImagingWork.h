#pragma once

// Test pictures and the timed work shared by imaging_bench and imaging_time.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ltefx.h"
#include "ltfil.h"
#include "winutf.h"

namespace imaging_bench {

// A photo-like picture: smooth gradients, edges and fine noise, so the JPEG carries a
// realistic amount of detail.
inline LTBITMAP MakePicture(int32_t w, int32_t h, uint32_t variant = 0)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, 24, ORDER_BGR, nullptr, TOP_LEFT);
#pragma omp parallel for schedule(static)
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = b.Data + size_t(b.BytesPerLine) * y;
        uint32_t seed = (uint32_t(y) + variant * 7919u) * 2654435761u;
        for (int32_t x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 28) - 8;
            const double fx = double(x) / w + variant * 0.37, fy = double(y) / h;
            const bool stripe = ((x / 97) + (y / 131)) % 5 == 0;
            row[3 * x] = uint8_t(std::clamp(int(120 + 100 * std::sin(fx * 9 + fy * 4)) + n, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(int(stripe ? 40 : 90 + 120 * fy) + n, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp(int(60 + 150 * fx * (1 - fy)) + n, 0, 255));
        }
    }
    return b;
}

inline void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, uint16_t(x));
    Put16(v, uint16_t(x >> 16));
}

// An EXIF segment as cameras write it: orientation, make and model in IFD0, and a JPEG
// preview in IFD1.
inline std::vector<uint8_t> CameraExif(const std::vector<uint8_t>& thumb, int orientation)
{
    static const char make[] = "Glimmora"; // 9 bytes with the zero
    static const char model[] = "Bench Camera"; // 13 bytes: the IFDs stay on even offsets
    std::vector<uint8_t> t { 'I', 'I', 42, 0 };
    Put32(t, 8);
    const uint32_t ifd0 = 8, ifd0Size = 2 + 3 * 12 + 4;
    const uint32_t strings = ifd0 + ifd0Size; // make, then model
    const uint32_t ifd1 = strings + sizeof make + sizeof model;
    const uint32_t ifd1Size = 2 + 3 * 12 + 4;
    const uint32_t data = ifd1 + ifd1Size;
    Put16(t, 3);
    Put16(t, 0x010F);
    Put16(t, 2);
    Put32(t, sizeof make);
    Put32(t, strings);
    Put16(t, 0x0110);
    Put16(t, 2);
    Put32(t, sizeof model);
    Put32(t, strings + sizeof make);
    Put16(t, 0x0112);
    Put16(t, 3);
    Put32(t, 1);
    Put16(t, uint16_t(orientation));
    Put16(t, 0);
    Put32(t, ifd1);
    t.insert(t.end(), make, make + sizeof make);
    t.insert(t.end(), model, model + sizeof model);
    Put16(t, 3);
    Put16(t, 0x0103);
    Put16(t, 3);
    Put32(t, 1);
    Put32(t, 6);
    Put16(t, 0x0201);
    Put16(t, 4);
    Put32(t, 1);
    Put32(t, data);
    Put16(t, 0x0202);
    Put16(t, 4);
    Put32(t, 1);
    Put32(t, uint32_t(thumb.size()));
    Put32(t, 0);
    t.insert(t.end(), thumb.begin(), thumb.end());
    const size_t len = 2 + 6 + t.size();
    const uint8_t head[10] = { 0xFF, 0xE1, uint8_t(len >> 8), uint8_t(len), 'E', 'x', 'i', 'f', 0, 0 };
    std::vector<uint8_t> seg(sizeof head + t.size());
    std::copy(std::begin(head), std::end(head), seg.begin());
    std::copy(t.begin(), t.end(), seg.begin() + sizeof head);
    return seg;
}

// A camera-like JPEG: quality about 92, 4:2:0 (or the heavy 4:4:4), EXIF with the orientation
// and a 160 x 120 preview.
inline bool WriteCameraJpeg(const std::string& path, int32_t w, int32_t h, bool full444, int orientation, uint32_t seed)
{
    LTBITMAP pic = MakePicture(w, h, seed);
    std::vector<uint8_t> main, thumb;
    if (LtSaveMemory(&pic, main, full444 ? FILE_JPEG : FILE_JPEG_411, 24, 22, nullptr) != LT_SUCCESS)
        return false;
    LTBITMAP small;
    LtCreateBitmap(&small, TYPE_CONV, 160, 120, 24, ORDER_BGR, nullptr, TOP_LEFT);
    LtResizeBitmap(&pic, &small, SIZE_RESAMPLE);
    if (LtSaveMemory(&small, thumb, FILE_JPEG_411, 24, 40, nullptr) != LT_SUCCESS)
        return false;
    const auto app1 = CameraExif(thumb, orientation);
    main.insert(main.begin() + 2, app1.begin(), app1.end());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(main.data(), 1, main.size(), f) == main.size();
    return std::fclose(f) == 0 && ok;
}

// A camera-like 4:2:0 JPEG of w x h, upright.
inline bool WriteTestJpeg(const std::string& path, int32_t w, int32_t h)
{
    return WriteCameraJpeg(path, w, h, false, 1, 0);
}

// The fitted size of a w x h picture in a box.
inline void Fit(int32_t w, int32_t h, int32_t box, int32_t* fw, int32_t* fh)
{
    if (w >= h) {
        *fw = box;
        *fh = std::max(1, int32_t(int64_t(h) * box / w));
    } else {
        *fh = box;
        *fw = std::max(1, int32_t(int64_t(w) * box / h));
    }
}

// One run of an operation; the picture (for effects) is made fresh by the caller.
inline int ThumbEmbedded(const std::u16string& path)
{
    LTBITMAP b;
    LTTHUMBOPTIONS t;
    t.Width = 160;
    t.Height = 160;
    return LtLoadFileThumbnail(path.c_str(), &b, &t, nullptr, nullptr);
}

inline int ThumbScaled(const std::u16string& path, int32_t box)
{
    LTFILEINFO info;
    if (LtFileInfo(path.c_str(), &info, 0, nullptr) != LT_SUCCESS)
        return LTERR_FAILURE;
    int32_t w, h;
    Fit(info.Width, info.Height, box, &w, &h);
    LTBITMAP b;
    return LtLoadFileResize(path.c_str(), &b, w, h, 24, SIZE_RESAMPLE, ORDER_BGR, nullptr, nullptr);
}

inline int FullDecode(const std::u16string& path)
{
    LTBITMAP b;
    return LtLoadFile(path.c_str(), &b, 24, ORDER_BGR, nullptr, nullptr);
}

inline int Resample(const LTBITMAP& src, int32_t w, int32_t h)
{
    LTBITMAP dst;
    LtCreateBitmap(&dst, TYPE_CONV, w, h, 24, ORDER_BGR, nullptr, TOP_LEFT);
    return LtResizeBitmap(&src, &dst, SIZE_RESAMPLE);
}

} // namespace imaging_bench

namespace imaging_bench {

// Effect settings, matched by the peers' command lines in imaging-vs-peers.sh.
constexpr int32_t kBlurSize = 5; // gm -blur 0x5 (box of 11 against a Gaussian)
constexpr int32_t kSharpenStrength = 1000; // gm -sharpen 0x1
constexpr int32_t kSaturation = 500; // gm -modulate 100,150

inline int Blur(LTBITMAP& b)
{
    return LtBlurBitmap(&b, kBlurSize);
}
inline int Sharpen(LTBITMAP& b)
{
    return LtSharpenBitmap(&b, kSharpenStrength);
}
inline int Saturate(LTBITMAP& b)
{
    return LtChangeSaturation(&b, kSaturation);
}

} // namespace imaging_bench
