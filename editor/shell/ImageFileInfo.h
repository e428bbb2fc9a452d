#pragma once

// What the editor knows of a photo file before it opens it: handed between the lists, the
// canvases, the photo-edit window and the save facade.

#include <cstdint>
#include <string>

namespace editor {

struct ImageFileInfo {
    std::u16string path;
    int width { 0 };
    int height { 0 };
    int bitsPerPixel { 0 };
    uint64_t fileSize { 0 };

    // Reads the file's size and its picture's size from its header; false (and zero sizes) when
    // the file cannot be read or decoded.
    bool Read(const std::u16string& file);
    // The name part of the path.
    std::u16string FileName() const;
};

} // namespace editor
