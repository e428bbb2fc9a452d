// "Ark32.dll" over libarchive.

#include "ArkLib.h"

#include "fileapi.h"
#include "libloaderapi.h"
#include "stringapiset.h"
#include "winutf.h"

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <locale.h>

namespace fs = std::filesystem;

namespace {

// Bounds on what an archive's headers may claim; beyond them Open refuses the archive rather
// than growing without limit.
constexpr size_t kMaxItems = 1u << 20;
constexpr size_t kMaxNameBytes = 32 * 1024;
constexpr size_t kBlockSize = 64 * 1024;

// libarchive converts names to the thread's locale charset; pin it to UTF-8 so that names do
// not depend on the program's locale (a "C" locale would refuse every Korean name).
class ScopedUtf8Locale {
public:
    ScopedUtf8Locale()
    {
        static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8)
            m_previous = uselocale(utf8);
    }
    ~ScopedUtf8Locale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
    ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

private:
    locale_t m_previous { nullptr };
};

struct ReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadDeleter>;
using DiskWriter = std::unique_ptr<archive, WriteDeleter>;

bool MentionsPassphrase(archive* a)
{
    const char* message = archive_error_string(a);
    return message && std::string_view(message).find("assphrase") != std::string_view::npos;
}

int FormatNumber(int libarchiveFormat)
{
    switch (libarchiveFormat & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP: return ARK_FF_ZIP;
    case ARCHIVE_FORMAT_TAR: return ARK_FF_TAR;
    case ARCHIVE_FORMAT_7ZIP: return ARK_FF_7Z;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: return ARK_FF_RAR;
    case ARCHIVE_FORMAT_CAB: return ARK_FF_CAB;
    case ARCHIVE_FORMAT_ISO9660: return ARK_FF_ISO;
    case ARCHIVE_FORMAT_LHA: return ARK_FF_LHA;
    case ARCHIVE_FORMAT_AR: return ARK_FF_AR;
    case ARCHIVE_FORMAT_CPIO: return ARK_FF_CPIO;
    case ARCHIVE_FORMAT_XAR: return ARK_FF_XAR;
    case ARCHIVE_FORMAT_WARC: return ARK_FF_WARC;
    case ARCHIVE_FORMAT_RAW: return ARK_FF_COMPRESSED_FILE;
    case ARCHIVE_FORMAT_EMPTY:
    case 0: return ARK_FF_UNKNOWN;
    default: return ARK_FF_OTHER;
    }
}

// A single compressed file ("photo.jpg.gz") is read as an archive of one item named like the
// file without its last extension.
std::string RawItemName(const std::string& nativePath)
{
    fs::path p(nativePath);
    std::string stem = p.stem().string();
    return stem.empty() ? std::string("data") : stem;
}

// The parts of an entry path that are safe to join below a folder, or nothing when the path is
// absolute or climbs out ("..").
bool SafeRelativeParts(std::string_view name, std::vector<std::string>& parts)
{
    parts.clear();
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

// A link target is acceptable when, read from the link's own folder, it never leaves the
// extraction folder.
bool LinkStaysInside(const std::vector<std::string>& linkParts, std::string_view target)
{
    if (target.empty() || target.front() == '/' || target.front() == '\\')
        return false;
    long depth = static_cast<long>(linkParts.size()) - 1;
    size_t start = 0;
    while (start <= target.size()) {
        size_t end = target.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = target.size();
        std::string_view part = target.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

struct Item {
    std::u16string name;
    std::string rawName; // as libarchive gave it (UTF-8), for extraction
    SArkFileItem record {};
};

class Ark final : public IArk {
public:
    void Release() override { delete this; }

    int CheckFormat(LPCWSTR path) override
    {
        if (!path)
            return ARK_FF_NOTFOUND;
        ScopedUtf8Locale locale;
        std::string native = win32::NativePath(path);
        std::error_code ec;
        if (!fs::is_regular_file(native, ec))
            return ARK_FF_NOTFOUND;
        bool raw = false;
        return Probe(native, raw);
    }

    BOOL Open(LPCWSTR path, LPCWSTR password) override
    {
        Close();
        if (!path)
            return Fail(ARK_ERR_INVALID_PARAM);
        ScopedUtf8Locale locale;
        std::string native = win32::NativePath(path);
        std::error_code ec;
        if (!fs::is_regular_file(native, ec))
            return Fail(ARK_ERR_CANT_OPEN_FILE);
        bool raw = false;
        if (Probe(native, raw) >= ARK_FF_UNKNOWN)
            return Fail(ARK_ERR_UNKNOWN_FORMAT);
        SetPassword(password);
        m_native = native;
        m_raw = raw;
        if (!ReadItems()) {
            m_items.clear();
            m_native.clear();
            return FALSE;
        }
        m_path = path;
        m_open = true;
        m_lastError = ARK_ERR_NONE;
        return TRUE;
    }

    void Close() override
    {
        m_open = false;
        m_items.clear();
        m_path.clear();
        m_native.clear();
        m_encrypted = false;
    }

    BOOL IsOpened() override { return m_open; }
    LPCWSTR GetFilePathName() override { return m_open ? m_path.c_str() : nullptr; }
    int GetFileItemCount() override { return m_open ? static_cast<int>(m_items.size()) : 0; }

    const SArkFileItem* GetFileItem(int index) override
    {
        if (!m_open || index < 0 || static_cast<size_t>(index) >= m_items.size())
            return nullptr;
        return &m_items[index].record;
    }

    BOOL IsEncrypted() override { return m_open && m_encrypted; }

    void SetPassword(LPCWSTR password) override
    {
        m_passwords.clear();
        if (!password || !*password)
            return;
        // Zip tools write the password's bytes in the system's code page, others in UTF-8;
        // libarchive tries each passphrase in turn.
        std::u16string_view text(password);
        m_passwords.push_back(win32::ToUtf8(text));
        std::string ansi = win32::WideToAnsi(text);
        if (ansi != m_passwords.front())
            m_passwords.push_back(ansi);
    }

    BOOL ExtractOneTo(int index, LPCWSTR destFolder) override
    {
        if (!destFolder || !*destFolder)
            return Fail(ARK_ERR_INVALID_PARAM);
        ScopedUtf8Locale locale;
        Reader reader;
        archive_entry* entry = nullptr;
        if (!SeekTo(index, reader, entry))
            return FALSE;
        return WriteToDisk(reader.get(), entry, m_items[index], win32::NativePath(destFolder));
    }

    BOOL ExtractOneToStream(int index, IArkSimpleOutStream* stream) override
    {
        if (!stream)
            return Fail(ARK_ERR_INVALID_PARAM);
        ScopedUtf8Locale locale;
        Reader reader;
        archive_entry* entry = nullptr;
        if (!SeekTo(index, reader, entry))
            return FALSE;
        return WriteToStream(reader.get(), entry, m_items[index], *stream);
    }

    int GetLastError() override { return m_lastError; }

private:
    BOOL Fail(int error)
    {
        m_lastError = error;
        return FALSE;
    }

    Reader NewReader(const std::string& native, bool raw) const
    {
        Reader a(archive_read_new());
        if (!a)
            return {};
        archive_read_support_filter_all(a.get());
        if (raw) {
            archive_read_support_format_raw(a.get());
        } else {
            archive_read_support_format_all(a.get());
            // Zip names without the UTF-8 flag are in the Korean code page.
            archive_read_set_format_option(a.get(), "zip", "hdrcharset", "CP949");
        }
        for (const auto& p : m_passwords)
            archive_read_add_passphrase(a.get(), p.c_str());
        if (archive_read_open_filename(a.get(), native.c_str(), kBlockSize) != ARCHIVE_OK)
            return {};
        return a;
    }

    // Format of the file; `raw` tells whether it is one compressed file.
    int Probe(const std::string& native, bool& raw) const
    {
        raw = false;
        archive_entry* entry = nullptr;
        if (Reader a = NewReader(native, false)) {
            int r = archive_read_next_header(a.get(), &entry);
            if (r == ARCHIVE_OK || r == ARCHIVE_WARN || r == ARCHIVE_EOF
                || (r == ARCHIVE_FAILED && archive_format(a.get()) != 0)) {
                int format = FormatNumber(archive_format(a.get()));
                if (format < ARK_FF_UNKNOWN)
                    return format;
            }
        }
        // Not an archive format: perhaps one compressed file.
        Reader a = NewReader(native, true);
        if (!a || archive_read_next_header(a.get(), &entry) != ARCHIVE_OK)
            return ARK_FF_UNKNOWN;
        if (archive_filter_code(a.get(), 0) == ARCHIVE_FILTER_NONE)
            return ARK_FF_UNKNOWN;
        raw = true;
        return ARK_FF_COMPRESSED_FILE;
    }

    BOOL ReadItems()
    {
        Reader a = NewReader(m_native, m_raw);
        if (!a)
            return Fail(ARK_ERR_CANT_OPEN_FILE);
        for (;;) {
            archive_entry* entry = nullptr;
            int r = archive_read_next_header(a.get(), &entry);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
                return Fail(MentionsPassphrase(a.get()) ? ARK_ERR_PASSWORD : ARK_ERR_CORRUPTED);
            if (m_items.size() >= kMaxItems)
                return Fail(ARK_ERR_TOO_LARGE);
            const char* name = m_raw ? nullptr : archive_entry_pathname(entry);
            if (!name)
                name = archive_entry_pathname_utf8(entry);
            std::string rawName = m_raw ? RawItemName(m_native) : std::string(name ? name : "");
            if (rawName.size() > kMaxNameBytes)
                return Fail(ARK_ERR_TOO_LARGE);

            Item item;
            item.rawName = rawName;
            item.name = win32::FromUtf8(rawName);
            for (auto& c : item.name)
                if (c == u'/')
                    c = u'\\';
            while (item.name.size() > 1 && item.name.back() == u'\\')
                item.name.pop_back(); // folder entries end with a separator
            auto& rec = item.record;
            rec.fileTime = archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0;
            INT64 size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
            rec.uncompressedSize = size < 0 ? 0 : size;
            // libarchive does not tell an entry's stored size.
            rec.compressedSize = rec.uncompressedSize;
            mode_t type = archive_entry_filetype(entry);
            if (type == AE_IFDIR)
                rec.attrib = ARK_FILEATTR_DIRECTORY;
            else if (type == AE_IFLNK || archive_entry_hardlink(entry))
                rec.attrib = ARK_FILEATTR_LINK;
            else
                rec.attrib = ARK_FILEATTR_FILE;
            if (!(archive_entry_perm(entry) & 0200) && archive_entry_perm(entry) != 0)
                rec.attrib |= ARK_FILEATTR_READONLY;
            rec.isEncrypted = archive_entry_is_encrypted(entry) ? TRUE : FALSE;
            if (rec.isEncrypted)
                m_encrypted = true;
            m_items.push_back(std::move(item));
        }
        if (archive_read_has_encrypted_entries(a.get()) > 0)
            m_encrypted = true;
        for (auto& item : m_items)
            item.record.fileNameW = item.name.c_str();
        return TRUE;
    }

    // Opens the archive afresh and stops at the header of item `index`.
    BOOL SeekTo(int index, Reader& reader, archive_entry*& entry)
    {
        if (!m_open)
            return Fail(ARK_ERR_NOT_OPENED);
        if (index < 0 || static_cast<size_t>(index) >= m_items.size())
            return Fail(ARK_ERR_BAD_INDEX);
        reader = NewReader(m_native, m_raw);
        if (!reader)
            return Fail(ARK_ERR_CANT_OPEN_FILE);
        for (int i = 0; i <= index; ++i) {
            int r = archive_read_next_header(reader.get(), &entry);
            if (r == ARCHIVE_EOF)
                return Fail(ARK_ERR_CORRUPTED); // changed on disk since Open
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
                return Fail(MentionsPassphrase(reader.get()) ? ARK_ERR_PASSWORD : ARK_ERR_CORRUPTED);
        }
        return TRUE;
    }

    int ReadError(archive* a, const Item& item)
    {
        if (MentionsPassphrase(a) || (item.record.isEncrypted && m_passwords.empty()))
            return ARK_ERR_PASSWORD;
        return ARK_ERR_CORRUPTED;
    }

    BOOL WriteToStream(archive* a, archive_entry* entry, const Item& item, IArkSimpleOutStream& stream)
    {
        if (item.record.IsFolder())
            return stream.CreateFolder(item.name.c_str()) ? TRUE : Fail(ARK_ERR_STREAM);
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry))
            return Fail(ARK_ERR_UNSUPPORTED);
        if (!stream.Open(item.name.c_str()))
            return Fail(ARK_ERR_STREAM);
        int error = ARK_ERR_NONE;
        if (!stream.SetSize(item.record.uncompressedSize))
            error = ARK_ERR_STREAM;
        std::vector<char> block(kBlockSize);
        while (error == ARK_ERR_NONE) {
            la_ssize_t n = archive_read_data(a, block.data(), block.size());
            if (n == 0)
                break;
            if (n < 0) {
                error = ReadError(a, item);
                break;
            }
            UINT32 written = 0;
            if (!stream.Write(block.data(), static_cast<UINT32>(n), &written) || written != static_cast<UINT32>(n))
                error = ARK_ERR_STREAM;
        }
        if (!stream.Close() && error == ARK_ERR_NONE)
            error = ARK_ERR_STREAM;
        if (error != ARK_ERR_NONE)
            return Fail(error);
        m_lastError = ARK_ERR_NONE;
        return TRUE;
    }

    BOOL WriteToDisk(archive* a, archive_entry* entry, const Item& item, const std::string& destFolder)
    {
        std::vector<std::string> parts;
        if (!SafeRelativeParts(item.rawName, parts))
            return Fail(ARK_ERR_UNSAFE_PATH);
        const mode_t type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry))
            return Fail(ARK_ERR_UNSUPPORTED);
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (!target || !LinkStaysInside(parts, target))
                return Fail(ARK_ERR_UNSAFE_PATH);
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return Fail(ARK_ERR_UNSUPPORTED); // devices, pipes, sockets
        }

        // The folder itself is resolved once, so that a symbolic link on the way to it is
        // allowed while links inside it are not.
        std::error_code ec;
        fs::create_directories(destFolder, ec);
        fs::path base = fs::canonical(destFolder, ec);
        if (ec)
            return Fail(ARK_ERR_CANT_WRITE);
        fs::path target = base;
        for (const auto& p : parts)
            target /= p;

        DiskWriter disk(archive_write_disk_new());
        if (!disk)
            return Fail(ARK_ERR_CANT_WRITE);
        archive_write_disk_set_options(disk.get(),
            ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_UNLINK | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
        archive_entry* out = archive_entry_clone(entry);
        if (!out)
            return Fail(ARK_ERR_CANT_WRITE);
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> outOwner(out, archive_entry_free);
        archive_entry_set_pathname(out, target.c_str());
        archive_entry_set_perm(out, (type == AE_IFDIR ? 0755 : 0644) | (archive_entry_perm(entry) & 0111));

        if (archive_write_header(disk.get(), out) != ARCHIVE_OK)
            return Fail(ARK_ERR_CANT_WRITE);
        int error = ARK_ERR_NONE;
        if (type == AE_IFREG) {
            std::vector<char> block(kBlockSize);
            for (;;) {
                la_ssize_t n = archive_read_data(a, block.data(), block.size());
                if (n == 0)
                    break;
                if (n < 0) {
                    error = ReadError(a, item);
                    break;
                }
                if (archive_write_data(disk.get(), block.data(), static_cast<size_t>(n)) != n) {
                    error = ARK_ERR_CANT_WRITE;
                    break;
                }
            }
        }
        if (archive_write_finish_entry(disk.get()) != ARCHIVE_OK && error == ARK_ERR_NONE)
            error = ARK_ERR_CANT_WRITE;
        archive_write_close(disk.get());
        if (error != ARK_ERR_NONE) {
            // A half-written file would pass for the real one.
            if (type == AE_IFREG)
                fs::remove(target, ec);
            return Fail(error);
        }
        m_lastError = ARK_ERR_NONE;
        return TRUE;
    }

    bool m_open { false };
    bool m_raw { false };
    bool m_encrypted { false };
    int m_lastError { ARK_ERR_NONE };
    std::u16string m_path;
    std::string m_native;
    std::vector<std::string> m_passwords;
    std::vector<Item> m_items;
};

IArk* CreateArk(UINT32 sdkVersion)
{
    if (sdkVersion != ARK_SDK_VERSION)
        return nullptr;
    return new (std::nothrow) Ark;
}

} // namespace

void vendor::RegisterArkLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { win32::RegisterModule(u"Ark32.dll", { { "CreateArk", &CreateArk } }); });
}
