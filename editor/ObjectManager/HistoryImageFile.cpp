/*
 * Stores one step's image as a BMP file in a folder private to the process, and hands it back from
 * memory or disk. Write saves before returning; WriteInBackground keeps the image in m_kept and
 * starts a thread that clears m_kept once the file is whole, so Read takes m_kept first and the
 * file otherwise. m_lock guards m_kept. Both ways of writing, the destructor and GetPath first
 * wait for a thread still running.
 */
#include "ObjectManager/HistoryImageFile.h"

#include "common/files/AppFolders.h"
#include "common/log/CLogEntry.h"
#include "ltkrn.h"
#include "winutf.h"
#include "workspace/CSurface.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <csignal>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace common;

namespace editor {

namespace {

constexpr char16_t kHistoryFolder[] = u"HistoryImageFile";
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kPixelsPerMetre = 3780; // 96 dpi

std::atomic<uint64_t> g_counter { 0 };
std::atomic<CHistoryImageFile::BmpWriter> g_writer { nullptr };

bool WriteImageFile(const std::string& path, const CSurface& image)
{
    const CHistoryImageFile::BmpWriter writer = g_writer.load();
    return writer ? writer(path, image) : CHistoryImageFile::WriteBmp(path, image);
}

// The process's folder; removed with everything in it when the process ends normally.
struct ProcessFolder {
    std::mutex lock;
    std::string dataFolder; // the data folder the folder was made under
    std::string path;
    std::vector<std::string> made; // every folder made, for the end of the process
    ~ProcessFolder()
    {
        std::error_code ec;
        for (const std::string& folder : made)
            std::filesystem::remove_all(folder, ec);
    }
};

// Folders "<pid>.XXXXXX" of processes that no longer run (a crash leaves them behind).
void RemoveAbandonedFolders(const std::filesystem::path& parent)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        const size_t dot = name.find('.');
        // Accepts only digits, a dot and six characters: "1234.a1B2c3" has its dot at 4 and a
        // length of 11.
        if (dot == 0 || dot == std::string::npos || name.size() != dot + 7
            || name.find_first_not_of("0123456789") != dot)
            continue;
        const long pid = std::strtol(name.c_str(), nullptr, 10);
        // Signal 0 delivers nothing and only tests for the process. ESRCH alone means it is gone;
        // a process of another user fails with EPERM and keeps its folder.
        if (pid > 0 && pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), ec);
    }
}

ProcessFolder& Folder()
{
    static ProcessFolder folder;
    return folder;
}

void Put16(uint8_t*& p, uint16_t v)
{
    std::memcpy(p, &v, 2);
    p += 2;
}

void Put32(uint8_t*& p, uint32_t v)
{
    std::memcpy(p, &v, 4);
    p += 4;
}

uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

CHistoryImageFile::~CHistoryImageFile()
{
    // The thread uses this object, and could otherwise still be writing the file while it is
    // removed below.
    WaitForWriter();
    if (!m_path.empty())
        std::remove(win32::ToUtf8(m_path).c_str());
}

std::u16string CHistoryImageFile::PrepareFolder()
{
    const std::u16string data = GetUserDataFolder();
    if (data.empty())
        return {};
    ProcessFolder& folder = Folder();
    std::lock_guard<std::mutex> hold(folder.lock);
    const std::string dataUtf8 = win32::ToUtf8(data);
    // The folder is reused while the data folder is the same and it still exists. Otherwise a new
    // one is made, and the old one stays listed in made for removal at the end.
    if (!folder.path.empty() && folder.dataFolder == dataUtf8 && std::filesystem::is_directory(folder.path))
        return win32::FromUtf8(folder.path);
    const std::filesystem::path parent = std::filesystem::path(dataUtf8) / win32::ToUtf8(kHistoryFolder);
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (!std::filesystem::is_directory(parent))
        return {};
    RemoveAbandonedFolders(parent);
    std::string pattern = (parent / (std::to_string(getpid()) + ".XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    folder.dataFolder = dataUtf8;
    folder.path = pattern;
    folder.made.push_back(pattern);
    return win32::FromUtf8(folder.path);
}

bool CHistoryImageFile::WriteBmp(const std::string& path, const CSurface& image)
{
    if (image.IsEmpty())
        return false;
    const uint32_t w = uint32_t(image.GetWidth()), h = uint32_t(image.GetHeight());
    const uint64_t pixelBytes = uint64_t(w) * h * 4;
    uint8_t header[kFileHeaderBytes + kInfoHeaderBytes];
    uint8_t* p = header;
    Put16(p, 0x4D42); // "BM"
    // A 100 by 50 image has 20000 pixel bytes, so 20054 goes here. Larger sums are capped at the
    // field's limit; ReadBmp does not use the two size fields.
    Put32(p, uint32_t(std::min<uint64_t>(pixelBytes + sizeof(header), UINT32_MAX)));
    Put32(p, 0);
    Put32(p, sizeof(header));
    Put32(p, kInfoHeaderBytes);
    Put32(p, w);
    Put32(p, uint32_t(-int32_t(h))); // top-down rows
    Put16(p, 1);
    Put16(p, 32);
    Put32(p, 0); // BI_RGB
    Put32(p, uint32_t(std::min<uint64_t>(pixelBytes, UINT32_MAX)));
    Put32(p, kPixelsPerMetre);
    Put32(p, kPixelsPerMetre);
    Put32(p, 0);
    Put32(p, 0);
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    bool ok = std::fwrite(header, 1, sizeof(header), file.get()) == sizeof(header);
    // Rows without padding go out in one piece; otherwise each row is written alone, so that the
    // padding stays out of the file.
    if (ok && image.GetStride() == image.GetWidth() * 4) {
        ok = std::fwrite(image.GetBits(), 1, size_t(pixelBytes), file.get()) == pixelBytes;
    } else {
        for (uint32_t y = 0; ok && y < h; ++y)
            ok = std::fwrite(image.GetRow(int(y)), 4, w, file.get()) == w;
    }
    ok = std::fclose(file.release()) == 0 && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

std::unique_ptr<CSurface> CHistoryImageFile::ReadBmp(const std::string& path)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return nullptr;
    uint8_t header[kFileHeaderBytes + kInfoHeaderBytes];
    if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header) || header[0] != 'B' || header[1] != 'M')
        return nullptr;
    const uint8_t* info = header + kFileHeaderBytes;
    const int32_t w = int32_t(Get32(info + 4)), rawHeight = int32_t(Get32(info + 8));
    const uint16_t bits = uint16_t(info[14] | info[15] << 8);
    // Accepts just the layout WriteBmp produces, with rows in either direction. INT32_MIN is
    // refused because its absolute value does not fit an int32_t.
    if (Get32(header + 10) != sizeof(header) || Get32(info) != kInfoHeaderBytes || bits != 32 || Get32(info + 16) != 0
        || w <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        return nullptr;
    const int32_t h = std::abs(rawHeight);
    auto surface = std::make_unique<CSurface>();
    CSurface::Storage storage;
    try {
        // Multiplied in 64 bits and compared before the allocation, so dimensions over the limit
        // never reach resize.
        if (int64_t(w) * h > LtGetMaxPixels())
            return nullptr;
        storage.resize(size_t(w) * size_t(h) * 4);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (std::fread(storage.data(), 1, storage.size(), file.get()) != storage.size())
        return nullptr;
    if (rawHeight > 0) {
        // Bottom-up rows: turn them the right way round.
        std::vector<uint8_t> row(size_t(w) * 4);
        // With 5 rows this swaps 0 with 4 and 1 with 3; row 2 stays.
        for (int32_t y = 0; y < h / 2; ++y) {
            uint8_t* a = storage.data() + size_t(y) * row.size();
            uint8_t* b = storage.data() + size_t(h - 1 - y) * row.size();
            std::memcpy(row.data(), a, row.size());
            std::memcpy(a, b, row.size());
            std::memcpy(b, row.data(), row.size());
        }
    }
    return CSurface::Adopt(std::move(storage), w, h);
}

void CHistoryImageFile::SetBmpWriter(BmpWriter writer)
{
    g_writer = writer;
}

bool CHistoryImageFile::NextPath(std::u16string& path, uint64_t& serial) const
{
    const std::u16string folder = PrepareFolder();
    if (folder.empty()) {
        ZP_LOG() << u"history image folder unavailable";
        return false;
    }
    // Counts across the whole process, so no two records share a serial, and one spent on a failed
    // write is not used again.
    serial = ++g_counter;
    path = folder + u"/" + win32::FromUtf8(std::to_string(serial));
    return true;
}

void CHistoryImageFile::WaitForWriter() const
{
    // Keeps two threads from joining at once. It is not m_lock, because the writing thread takes
    // that one at its end and would block against a joiner holding it.
    std::lock_guard<std::mutex> hold(m_joinLock);
    if (m_writer.joinable())
        m_writer.join();
}

bool CHistoryImageFile::Write(const CSurface& image)
{
    WaitForWriter();
    std::u16string path;
    uint64_t serial = 0;
    if (!NextPath(path, serial))
        return false;
    if (!WriteImageFile(win32::ToUtf8(path), image)) {
        ZP_LOG() << u"history image not written: " << path.c_str();
        return false;
    }
    // The old file goes only after the new one is whole, so a failed write leaves the previous
    // image readable.
    if (!m_path.empty())
        std::remove(win32::ToUtf8(m_path).c_str());
    m_path = path;
    m_serial = serial;
    std::lock_guard<std::mutex> hold(m_lock);
    m_kept.reset();
    return true;
}

bool CHistoryImageFile::WriteInBackground(std::shared_ptr<const CSurface> image)
{
    // Assigning to a std::thread that is still joinable ends the program, so the previous writer
    // must be joined before m_writer is set again.
    WaitForWriter();
    std::u16string path;
    uint64_t serial = 0;
    if (!image || image->IsEmpty() || !NextPath(path, serial))
        return false;
    if (!m_path.empty())
        std::remove(win32::ToUtf8(m_path).c_str());
    m_path = path;
    m_serial = serial;
    const std::shared_ptr<const CSurface> kept = std::move(image);
    {
        // Set before the thread starts, so that Read finds the image at once and the thread's
        // reset cannot come before it.
        std::lock_guard<std::mutex> hold(m_lock);
        m_kept = kept;
    }
    const std::string file = win32::ToUtf8(path);
    // Captures this, so the object has to live until the join, which the destructor sees to. kept
    // is captured by value and holds the pixels for the write.
    auto write = [this, kept, file] {
        if (!WriteImageFile(file, *kept)) {
            // The kept picture stays: it is the record's only copy now.
            ZP_LOG() << u"history image not written: " << win32::FromUtf8(file).c_str();
            return;
        }
        std::lock_guard<std::mutex> hold(m_lock);
        m_kept.reset();
    };
    try {
        m_writer = std::thread(write);
    } catch (const std::system_error&) {
        // When no thread can be started the write runs here, with m_lock free again as write takes
        // it itself. The result is true even if writing fails, since the image then stays in
        // memory.
        write();
    }
    return true;
}

std::unique_ptr<CSurface> CHistoryImageFile::Read() const
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Cloned under the lock so that the thread cannot let go of the image midway.
        if (m_kept)
            return m_kept->Clone();
    }
    if (m_path.empty())
        return nullptr;
    return ReadBmp(win32::ToUtf8(m_path));
}

bool CHistoryImageFile::KeepsPixelsOf(const CSurface& image) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Compares buffer addresses, not contents: an equal copy gives false.
    return m_kept && !image.IsEmpty() && m_kept->GetBits() == image.GetBits();
}

const std::u16string& CHistoryImageFile::GetPath() const
{
    WaitForWriter();
    return m_path;
}

} // namespace editor
