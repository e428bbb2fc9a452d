#pragma once

// What the editor knows of a photo file before it opens it: handed between the lists, the
// canvases, the photo-edit window and the save facade. The header's facts are read once, by
// SetPathAndQuery, and not refreshed.

#include <cstdint>
#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
}

namespace editor {

struct ImageFileInfo {
    std::u16string path;
    // The imaging kit's format number (FILE_JPEG …); 0 until read.
    int formatId { 0 };
    // The picture upright, as the canvas shows it (a quarter-turned file has its sides swapped).
    int width { 0 };
    int height { 0 };
    int bitsPerPixel { 0 };
    // The file's orientation, 1 (top left) to 8; 1 when the file has none.
    int viewPerspective { 1 };
    uint64_t fileSize { 0 };

    // Keeps the path and reads the file's size and its header; false (and zero sizes) for an
    // empty path, a missing or unreadable file, or one that is no picture.
    bool SetPathAndQuery(const std::u16string& file);
    const std::u16string& GetPath() const { return path; }
    // The sides as stored in the file.
    int GetWidth() const { return viewPerspective >= 5 ? height : width; }
    int GetHeight() const { return viewPerspective >= 5 ? width : height; }
    int GetBitsPerPixel() const { return bitsPerPixel; }
    uint64_t GetFileSize() const { return fileSize; }
    // The name part of the path.
    std::u16string FileName() const;

    // The pixels as a 32-bit bitmap, every pixel opaque; turned upright by the file's
    // orientation unless the user switched automatic rotation off, in which case the picture
    // comes as stored and the descriptor's orientation (and sides) become the stored ones.
    // Null when the file cannot be decoded.
    std::unique_ptr<Gdiplus::Bitmap> LoadGdiplusBitmap();
};

} // namespace editor
