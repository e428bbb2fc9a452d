#pragma once

// Formats of the save-as dialog: the imaging library's format code for a file name.

#include <string>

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
