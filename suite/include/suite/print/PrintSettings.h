#pragma once

// The page settings of a print run and the photo sizes of the layouts.

namespace suite {

namespace printlayout {

// Layout values: 0 actual size, 1 to 7 a photo size of the table, 8 fit to paper.
constexpr int kLayoutActualSize = 0;
constexpr int kLayoutFirstSize = 1;
constexpr int kLayoutLastSize = 7;
constexpr int kLayoutFit = 8;

struct PhotoSize {
    const char16_t* name;
    double widthInches;
    double heightInches;
};

// Index = layout; row 0 is unused.
constexpr PhotoSize kPhotoSizes[] = {
    { u"", 0, 0 },
    { u"3.5x4", 3.5, 4 },
    { u"3.5x5", 3.5, 5 },
    { u"3.75x5", 3.75, 5 },
    { u"4x5.33", 4, 5.33 },
    { u"4x6", 4, 6 },
    { u"5x7", 5, 7 },
    { u"8x10", 8, 10 },
};

// Millimetres per inch as the cells are measured (2.5399, not 2.54).
constexpr double kCellMmPerInch = 2.5399 * 10;
constexpr int kCellGapMm = 5;

} // namespace printlayout

struct PrintSettings {
    int leftMargin { 5 }; // millimetres
    int topMargin { 5 };
    int rightMargin { 5 };
    int bottomMargin { 5 };
    int paperWidthMm { 0 }; // HORZSIZE
    int paperHeightMm { 0 }; // VERTSIZE
    int paperWidthPx { 0 }; // HORZRES
    int paperHeightPx { 0 }; // VERTRES
    int position { 4 }; // 0..8, row by row from the top left
    int layout { printlayout::kLayoutFit };

    // A printer that reports no size gives no scale: nothing is laid out or drawn.
    bool HasMetrics() const { return paperWidthMm > 0 && paperHeightMm > 0 && paperWidthPx > 0 && paperHeightPx > 0; }
    double PixelsPerMm() const { return HasMetrics() ? double(paperWidthPx) / paperWidthMm : 0.0; }
};

} // namespace suite
