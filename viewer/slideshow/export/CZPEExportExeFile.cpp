/*
 * Builds a self-running show by appending a data block to a copy of the player program. Open takes
 * copies of the theme parameters and lists the readable media files with their sizes; Begin then
 * starts a worker whose Run copies and hashes the player, writes the header, the listed files and
 * the re-encoded photos, and last fills in the item count. The worker reads the lists without a
 * lock, so Open must not be called while it runs. Progress, failure and the notify window are
 * atomics shared with the caller, and End waits for the worker.
 */
#include "slideshow/export/CZPEExportExeFile.h"

#include "slideshow/export/CZPEExportRegistry.h"
#include "slideshow/playerprogram/ShowData.h"
#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "common/crypto/Sha2.h"
#include "fileapi.h"
#include "gdiplus.h"
#include "shlwapi.h"
#include "winstring.h"
#include "winuser.h"
#include "winutf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;

// The digest of the player built with the suite, hex. Defined by a source generated after the
// player links, which the programs that bundle it link in; absent (null) elsewhere.
extern "C" const char* GlimmoraPlayerSha256() __attribute__((weak));

namespace viewer {

namespace slideshow {

namespace {

// The version is the first field after the player's bytes, so a change of layout has to raise both
// constants together.
static_assert(uint32_t(CZPEExportExeFile::kVersion) == kShowDataVersion, "the player reads this layout");

// The size checks use >=, so a file of exactly this many bytes is refused as well.
constexpr uint64_t kLargestItem = 0xFFFFFFFFull; // sizes are 32-bit in the file

// Guards the two values below, since a worker may ask for the digest while another thread replaces
// it.
std::mutex g_digestLock;
bool g_digestOverridden { false };
std::array<uint8_t, 32> g_digestForTests {};

// Appends the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03
// 02 01.
void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The encoder whose file-name extensions include the extension ("*.JPG;*.JPEG;..."), case ignored.
bool EncoderForExtension(const std::u16string& extension, CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (extension.empty() || Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    // GDI+ puts the strings the entries point to behind the array in the same block, so the buffer
    // takes the reported size rather than count times the structure size, and must outlive the
    // search.
    std::vector<uint8_t> buffer(size);
    auto* list = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, list) != Gdiplus::Ok)
        return false;
    const std::u16string wanted = u"*" + extension;
    for (UINT i = 0; i < count; ++i) {
        std::u16string patterns = list[i].FilenameExtension ? list[i].FilenameExtension : u"";
        size_t start = 0;
        while (start <= patterns.size()) {
            // For ".jpeg" and "*.JPG;*.JPEG", the first piece ends at 5 and differs; the second
            // starts at 6 and matches. After the last piece, start becomes size + 1, which ends
            // the loop.
            const size_t end = std::min(patterns.find(u';', start), patterns.size());
            if (_wcsicmp(patterns.substr(start, end - start).c_str(), wanted.c_str()) == 0) {
                *clsid = list[i].Clsid;
                return true;
            }
            start = end + 1;
        }
    }
    return false;
}

uint64_t FileSize(const std::u16string& path, bool* ok)
{
    struct stat st {};
    *ok = ::stat(win32::NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return *ok ? uint64_t(st.st_size) : 0;
}

} // namespace

std::array<uint8_t, 32> CZPEExportExeFile::ExpectedPlayerDigest()
{
    std::lock_guard lock(g_digestLock);
    if (g_digestOverridden)
        return g_digestForTests;
    std::array<uint8_t, 32> digest {};
    const char* hex = GlimmoraPlayerSha256 ? GlimmoraPlayerSha256() : nullptr;
    // A text that is not 64 characters long gives the all-zero digest, which Run treats as having
    // no player.
    if (!hex || std::strlen(hex) != 2 * digest.size())
        return {};
    // Each pair of hex digits makes one byte: "a3" becomes 163.
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = uint8_t(std::strtoul(std::string(hex + 2 * i, 2).c_str(), nullptr, 16));
    return digest;
}

// Null removes the override, so the built digest counts again.
void CZPEExportExeFile::SetPlayerDigestForTests(const std::array<uint8_t, 32>* digest)
{
    std::lock_guard lock(g_digestLock);
    g_digestOverridden = digest != nullptr;
    g_digestForTests = digest ? *digest : std::array<uint8_t, 32> {};
}

CZPEExportExeFile::CZPEExportExeFile()
{
    m_settings.blocks = { { kBlockExeSource, &m_source } };
}

CZPEExportExeFile::~CZPEExportExeFile()
{
    // The worker uses the members, and destroying a joinable std::thread would terminate the
    // program, so it is joined first.
    End();
}

int CZPEExportExeFile::GetTypeId() { return kExporterExe; }

SIZE* CZPEExportExeFile::GetFrameSize(SIZE* out)
{
    // This exporter stores photos instead of rendered frames; CSlideShowHelpWnd refuses to render
    // a job of this size.
    out->cx = 0;
    out->cy = 0;
    return out;
}

int CZPEExportExeFile::Open(ExportSettings* settings)
{
    m_items.clear();
    m_params.clear();
    m_tooLarge = false;
    m_themeId = settings->themeId;
    for (const SlideThemeParam* p : settings->themeParams) {
        // A record with a negative length, or with a length but no data, is left out; one of
        // length 0 is kept with no bytes.
        if (!p || p->len < 0 || (p->len > 0 && !p->data))
            continue;
        const auto* bytes = static_cast<const uint8_t*>(p->data);
        m_params.push_back({ p->id, std::vector<uint8_t>(bytes, bytes + p->len) });
    }
    ReplaceExportExtension(settings->targetPath, u".exe");
    for (const ExeMediaEntry& e : m_source.media) {
        bool ok = false;
        const uint64_t size = FileSize(e.path, &ok);
        // A missing or unreadable media file is left out without failing the job. The size found
        // here is what the item header states and what CopyFile must later deliver.
        if (!ok || ::access(win32::NativePath(e.path).c_str(), R_OK) != 0)
            continue;
        // An item of 4 GiB or more cannot be described: the job refuses it when it runs.
        if (size >= kLargestItem)
            m_tooLarge = true;
        // For an oversized file the cast cuts the size, but the value is never written because Run
        // stops on m_tooLarge first.
        m_items.push_back({ e.type, uint32_t(size), e.index, e.path });
    }
    return 1;
}

int CZPEExportExeFile::Begin()
{
    // A worker that has finished still counts until End joins it, so End must come between two
    // jobs.
    if (m_worker.joinable())
        return 0;
    m_progress = 0;
    m_failed = false;
    m_error = ExportError::None;
    m_target = win32::NativePath(m_settings.targetPath);
    m_worker = std::thread([this] { Run(); });
    return 1;
}

int CZPEExportExeFile::End()
{
    // Waits for the job to run to its end and does not cancel it. The result is 1 even after a
    // failure; Failed and GetError tell the outcome.
    if (m_worker.joinable())
        m_worker.join();
    return 1;
}

void CZPEExportExeFile::Fail(ExportError error)
{
    if (m_error == ExportError::None)
        m_error = error;
    // Set after m_error, so a thread that sees Failed() return true also sees the reason.
    m_failed = true;
}

bool CZPEExportExeFile::Write(int fd, const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // write may take only part of the data, so the loop continues from where it stopped. An
        // interrupted call is repeated, and a result of 0 counts as failure because it would
        // otherwise loop forever.
        const ssize_t n = ::write(fd, p, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

// Copies exactly `expected` bytes of the file; a file that is shorter now, or unreadable, fails.
bool CZPEExportExeFile::CopyFile(int fd, const std::u16string& path, uint64_t expected)
{
    const int in = ::open(win32::NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        Fail(ExportError::ItemUnreadable);
        return false;
    }
    std::vector<uint8_t> chunk(kBufferSize);
    uint64_t left = expected;
    bool ok = true;
    while (ok && left > 0) {
        // Never asks for more than is left, so a file that has grown since Open still yields
        // exactly the size in its header.
        const ssize_t n = ::read(in, chunk.data(), size_t(std::min<uint64_t>(left, chunk.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Fail(ExportError::ItemUnreadable);
            ok = false;
        } else if (!Write(fd, chunk.data(), size_t(n))) {
            Fail(ExportError::WriteFailed);
            ok = false;
        } else {
            left -= uint64_t(n);
        }
    }
    ::close(in);
    return ok;
}

// Runs on the worker thread. Every way out posts kMsgExportFinished once, either directly while no
// target is open or through finish afterwards.
void CZPEExportExeFile::Run()
{
    auto notify = [this](UINT message) {
        if (const HWND window = m_notify)
            PostMessageW(window, message, 0, 0);
    };
    notify(kMsgExportProgress);
    if (m_tooLarge) {
        Fail(ExportError::ItemTooLarge);
        return notify(kMsgExportFinished);
    }

    // The player: read once, hashed as it is copied, so the bytes checked are the bytes written.
    const std::u16string playerPath = m_source.playerPath;
    const int player = ::open(win32::NativePath(playerPath).c_str(), O_RDONLY | O_CLOEXEC);
    const std::array<uint8_t, 32> expected = ExpectedPlayerDigest();
    if (player < 0 || expected == std::array<uint8_t, 32> {}) {
        if (player >= 0)
            ::close(player);
        Fail(ExportError::NoPlayer);
        return notify(kMsgExportFinished);
    }
    // Opened only after the player and its digest are found, so a job without a player does not
    // empty an existing file. Mode 0755 asks for an executable file.
    const int out = ::open(m_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (out < 0) {
        ::close(player);
        Fail(ExportError::CannotCreate);
        return notify(kMsgExportFinished);
    }
    std::error_code noTemp;
    std::string workPattern = (std::filesystem::temp_directory_path(noTemp) / "glimmora-slideexe-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so workPattern then holds the name of the new
    // folder.
    const bool haveWork = !noTemp && ::mkdtemp(workPattern.data()) != nullptr;
    const std::string work = haveWork ? workPattern : std::string();
    // The single exit once the target is open. It closes the file, whose close can still report a
    // write error, removes the work folder, and deletes the target on failure. Progress reaches
    // 100 before the message that announces it.
    auto finish = [&](bool ok) {
        if (::close(out) != 0)
            ok = false, Fail(ExportError::WriteFailed);
        if (haveWork) {
            std::error_code ignored;
            std::filesystem::remove_all(work, ignored);
        }
        if (!ok) {
            ::unlink(m_target.c_str());
        } else {
            m_progress = 100;
            notify(kMsgExportProgress);
        }
        notify(kMsgExportFinished);
    };

    Sha256Context hash;
    Sha256Begin(hash);
    std::vector<uint8_t> chunk(kBufferSize);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(player, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Fail(ExportError::NoPlayer);
            ok = false;
        }
        if (n <= 0)
            break;
        Sha256Update(chunk.data(), size_t(n), hash);
        if (!Write(out, chunk.data(), size_t(n))) {
            Fail(ExportError::WriteFailed);
            ok = false;
            break;
        }
    }
    ::close(player);
    std::array<uint8_t, 32> digest {};
    Sha256End(digest.data(), hash);
    // The digest is known only after the last byte has been copied; on a mismatch finish(false)
    // deletes the copy.
    if (ok && digest != expected) {
        Fail(ExportError::NoPlayer);
        ok = false;
    }
    if (!ok)
        return finish(false);

    // The header; the item count is filled in once the items are written.
    m_buffer.clear();
    PutLe32(m_buffer, kVersion);
    PutLe32(m_buffer, uint32_t(m_themeId));
    PutLe32(m_buffer, uint32_t(m_params.size()));
    for (const auto& [id, bytes] : m_params) {
        PutLe32(m_buffer, uint32_t(id));
        PutLe32(m_buffer, uint32_t(bytes.size()));
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    }
    // The header is still in memory, so the file offset equals the player's length. One parameter
    // of 8 bytes makes 12 + 8 + 8 = 28 header bytes, and the count then lies 28 bytes after the
    // player. It is written as 0 until the items are known.
    const off_t countAt = ::lseek(out, 0, SEEK_CUR) + off_t(m_buffer.size());
    PutLe32(m_buffer, 0);
    if (!Write(out, m_buffer.data(), m_buffer.size())) {
        Fail(ExportError::WriteFailed);
        return finish(false);
    }
    uint32_t written = 0;
    // Writes type, size and index as 12 bytes, then the content. The header is already in the file
    // when a copy fails, so callers have to give up the whole target.
    auto writeItem = [&](int type, uint32_t size, int index, const std::u16string& path) {
        m_buffer.clear();
        PutLe32(m_buffer, uint32_t(type));
        PutLe32(m_buffer, size);
        PutLe32(m_buffer, uint32_t(index));
        if (!Write(out, m_buffer.data(), m_buffer.size())) {
            Fail(ExportError::WriteFailed);
            return false;
        }
        if (!CopyFile(out, path, size))
            return false;
        ++written;
        return true;
    };
    for (const ExeItem& item : m_items) {
        if (!writeItem(item.type, item.size, item.index, item.path))
            return finish(false);
    }

    IZPEPhotoResouce* photos = m_settings.photoSource;
    // The index is the photo's place in the show, not a running item number: if the second of
    // three cannot be loaded, the file holds 1 and 3.
    for (int i = 1; photos && haveWork && i <= photos->GetPhotoCount(); ++i) {
        PhotoItem* item = i == 1 ? photos->LoadCurrentPhoto() : photos->LoadNextPhoto();
        if (!item || !item->image)
            continue;
        // Takes the image over from the item and clears its pointer, so the item does not keep the
        // address of an image deleted at the end of this pass.
        std::unique_ptr<Gdiplus::Image> image(item->image);
        item->image = nullptr;
        if (image->GetWidth() == 0 || image->GetHeight() == 0)
            continue;
        std::u16string extension = ::PathFindExtensionW(item->path.c_str());
        CLSID encoder {};
        if (!EncoderForExtension(extension, &encoder)) {
            // A photo of a type no encoder writes goes in as PNG.
            extension = u".png";
            if (!EncoderForExtension(extension, &encoder))
                continue;
        }
        // Photos with the same extension reuse one work file, so each must be copied into the
        // target before the next is saved.
        const std::u16string file = win32::FromUtf8(work) + u"/photo" + extension;
        if (image->Save(file.c_str(), &encoder) != Gdiplus::Ok)
            continue;
        bool exists = false;
        const uint64_t size = FileSize(file, &exists);
        if (!exists || size >= kLargestItem)
            continue;
        if (!writeItem(kPhotoItem, uint32_t(size), i, file))
            return finish(false);
        // Stays at 99 at most until the target is closed: photo 3 of 8 gives 37, and the last
        // gives 99 instead of 100.
        m_progress = std::min(99, i * 100 / std::max(1, photos->GetPhotoCount()));
        notify(kMsgExportProgress);
    }

    uint8_t count[4];
    for (int k = 0; k < 4; ++k)
        count[k] = uint8_t(written >> (8 * k));
    // Overwrites the placeholder at its own offset, in the byte order PutLe32 uses, with the
    // number of items fully written.
    if (::pwrite(out, count, sizeof count, countAt) != ssize_t(sizeof count)) {
        Fail(ExportError::WriteFailed);
        return finish(false);
    }
    finish(true);
}

} // namespace slideshow

} // namespace viewer
