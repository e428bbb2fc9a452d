#pragma once

// Where undo images live: one BMP file per record (32 bits, rows top-down, no conversion), in a
// private folder of this process under the data folder's "HistoryImageFile". File names come
// from a counter; nothing is written or removed while the data folder is unknown.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace editor {

class CSurface;

class CHistoryImageFile {
public:
    CHistoryImageFile() = default;
    CHistoryImageFile(const CHistoryImageFile&) = delete;
    CHistoryImageFile& operator=(const CHistoryImageFile&) = delete;
    // Waits for a write still running, then removes the file.
    ~CHistoryImageFile();

    // Writes the image to a new file of this process's folder; false (and no path) when the
    // folder cannot be had or the file cannot be written whole.
    bool Write(const CSurface& image);
    // Keeps the image (shared, not copied: nobody may change its pixels) and writes it on a
    // thread of its own, so that a large picture does not hold up its caller. Until the file is
    // whole, and for good when it cannot be written, Read answers from the image kept here.
    // False when the folder cannot be had.
    bool WriteInBackground(std::shared_ptr<const CSurface> image);
    // Whether the image kept here (until its file is whole) is those very pixels.
    bool KeepsPixelsOf(const CSurface& image) const;
    // The image read back, or null when the file is gone or damaged.
    std::unique_ptr<CSurface> Read() const;
    // The file's path; waits for a write still running, since only then does the path name it.
    const std::u16string& GetPath() const;
    uint64_t GetSerial() const { return m_serial; }

    // This process's folder, made (mode 0700) on first use; empty while the data folder is
    // unknown or the folder cannot be made.
    static std::u16string PrepareFolder();
    // Writes and reads the file format on its own (for tests and the benchmark).
    static bool WriteBmp(const std::string& path, const CSurface& image);
    static std::unique_ptr<CSurface> ReadBmp(const std::string& path);
    // Replaces the file writer of both writes (null puts WriteBmp back); for tests that need a
    // write to fail or to be held.
    using BmpWriter = bool (*)(const std::string& path, const CSurface& image);
    static void SetBmpWriter(BmpWriter writer);

private:
    // A new name in the process's folder, or false.
    bool NextPath(std::u16string& path, uint64_t& serial) const;
    void WaitForWriter() const;

    std::u16string m_path;
    uint64_t m_serial { 0 };
    mutable std::thread m_writer;
    // Whoever waits first joins the writer; the others wait for that.
    mutable std::mutex m_joinLock;
    mutable std::mutex m_lock;
    // The picture of a background write that is not on disk (yet).
    std::shared_ptr<const CSurface> m_kept;
};

} // namespace editor
