/*
 * Runs the poppler tools through a shell and turns their results into values a test can compare.
 * Text comes back through a pipe, while a rendered page passes through a temporary PPM file beside
 * the PDF. That file's name is fixed, so renders of PDFs in one folder must not overlap.
 */
#pragma once

// Printed PDF files read back for tests: page count and size from pdfinfo, a page's pixels
// rendered by pdftoppm (poppler-utils).

#include "wingdi.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace glimmora::test {

inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, f))
            out.append(buf, n);
        pclose(f);
    }
    return out;
}

inline std::string PdfInfo(const std::filesystem::path& pdf)
{
    return RunCommand("pdfinfo '" + pdf.string() + "'");
}

inline int PdfPageCount(const std::filesystem::path& pdf)
{
    std::string info = PdfInfo(pdf);
    size_t at = info.find("Pages:");
    // Skips the six characters of the label; stoi passes over the padding, so "Pages:   3" gives
    // 3.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// One page rendered at `dpi`, as 8-bit RGB.
struct PdfPage {
    int width { 0 }, height { 0 };
    std::vector<uint8_t> rgb;
    COLORREF At(int x, int y) const
    {
        // Rows are packed top-down without padding: at width 10, pixel (2, 1) starts at (10 + 2) *
        // 3 = 36.
        size_t i = (size_t(y) * width + x) * 3;
        return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

inline PdfPage RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi)
{
    std::filesystem::path out = pdf.parent_path() / "pdfpage";
    // -singlefile keeps the page number out of the output name, so the name is known beforehand.
    RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page)
        + " -singlefile '" + pdf.string() + "' '" + out.string() + "'");
    std::ifstream in(out.string() + ".ppm", std::ios::binary);
    PdfPage p;
    std::string magic;
    int max = 0;
    in >> magic >> p.width >> p.height >> max;
    // Exactly one whitespace byte ends the PPM header; left unread, it would shift every sample by
    // one.
    in.get();
    p.rgb.resize(size_t(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
    std::error_code ec;
    std::filesystem::remove(out.string() + ".ppm", ec);
    return p;
}

} // namespace glimmora::test
