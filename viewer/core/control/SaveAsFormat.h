#pragma once

// Formats of the save-as dialog: the imaging library's format code for a file name.

#include "wintypes.h"

#include <memory>
#include <string>

namespace content { class CZPLeadBitmap; }

namespace viewer {

// Format codes of the imaging library.
constexpr int kFormatPcx = 1;
constexpr int kFormatGif = 2;
constexpr int kFormatTiff = 3;
constexpr int kFormatBmp = 6;
constexpr int kFormatJpeg = 10;
constexpr int kFormatPng = 75;

// The format the chosen file name asks for by its extension; JPEG for any other.
int SaveFormatFromName(const std::u16string& path);
// The save quality the format takes (2 for the lossy codes, else 0).
int SaveQualityForFormat(int format);

// The part of a photo a save writes and the size it is written at.
struct SaveAsArea {
    // Photo pixels (upright, full size); empty for the whole photo.
    RECT selection {};
    // 1 writes the part at full size; another positive scale at the size it is shown.
    double scale { 1.0 };
    bool IsWholeAtFullSize() const
    {
        return (selection.right <= selection.left || selection.bottom <= selection.top) && scale == 1.0;
    }
};

// The rectangle of a width x height photo the area covers (its selection clipped to the photo,
// or the whole photo when it has none) and the size that part is written at (each side at
// least 1 pixel). False when the selection lies off the photo or the written size would be
// unreasonably large.
bool ResolveSaveArea(const SaveAsArea& area, int width, int height, RECT* part, SIZE* size);

// The photo file's pixels of the area (orientation applied), ready to be written; null when
// the file cannot be read or the area is not on it.
std::shared_ptr<content::CZPLeadBitmap> LoadSaveArea(const std::u16string& path, const SaveAsArea& area);

} // namespace viewer
