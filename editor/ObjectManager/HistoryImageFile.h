#pragma once

// Where undo images live: one BMP file per record (32 bits, rows top-down, no conversion), in a
// private folder of this process under the data folder's "HistoryImageFile". File names come
// from a counter; nothing is written or removed while the data folder is unknown.

#include <cstdint>
#include <memory>
#include <string>

namespace editor {

class CSurface;

class CHistoryImageFile {
public:
    CHistoryImageFile() = default;
    CHistoryImageFile(const CHistoryImageFile&) = delete;
    CHistoryImageFile& operator=(const CHistoryImageFile&) = delete;
    // Removes the file.
    ~CHistoryImageFile();

    // Writes the image to a new file of this process's folder; false (and no path) when the
    // folder cannot be had or the file cannot be written whole.
    bool Write(const CSurface& image);
    // The image read back, or null when the file is gone or damaged.
    std::unique_ptr<CSurface> Read() const;
    const std::u16string& GetPath() const { return m_path; }
    uint64_t GetSerial() const { return m_serial; }

    // This process's folder, made (mode 0700) on first use; empty while the data folder is
    // unknown or the folder cannot be made.
    static std::u16string PrepareFolder();
    // Writes and reads the file format on its own (for tests and the benchmark).
    static bool WriteBmp(const std::string& path, const CSurface& image);
    static std::unique_ptr<CSurface> ReadBmp(const std::string& path);

private:
    std::u16string m_path;
    uint64_t m_serial { 0 };
};

} // namespace editor
