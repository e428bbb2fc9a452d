// "Ark32.dll" over libarchive.

#include "ArkLib.h"

#include "fileapi.h"
#include "libloaderapi.h"
#include "stringapiset.h"
#include "win32/SystemLibrary.h"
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

// libarchive is opened on the first archive: it and the libraries it pulls in stay out of every
// program's start.
#define GLIMMORA_ARCHIVE_CALLS(X)                                                                                      \
    X(archive_entry_clone)                                                                                             \
    X(archive_entry_filetype)                                                                                          \
    X(archive_entry_free)                                                                                              \
    X(archive_entry_hardlink)                                                                                          \
    X(archive_entry_is_encrypted)                                                                                      \
    X(archive_entry_mtime)                                                                                             \
    X(archive_entry_mtime_is_set)                                                                                      \
    X(archive_entry_pathname)                                                                                          \
    X(archive_entry_pathname_utf8)                                                                                     \
    X(archive_entry_perm)                                                                                              \
    X(archive_entry_set_pathname)                                                                                      \
    X(archive_entry_set_perm)                                                                                          \
    X(archive_entry_size)                                                                                              \
    X(archive_entry_size_is_set)                                                                                       \
    X(archive_entry_symlink)                                                                                           \
    X(archive_error_string)                                                                                            \
    X(archive_filter_code)                                                                                             \
    X(archive_format)                                                                                                  \
    X(archive_read_add_passphrase)                                                                                     \
    X(archive_read_data)                                                                                               \
    X(archive_read_free)                                                                                               \
    X(archive_read_has_encrypted_entries)                                                                              \
    X(archive_read_new)                                                                                                \
    X(archive_read_next_header)                                                                                        \
    X(archive_read_open_filename)                                                                                      \
    X(archive_read_set_format_option)                                                                                  \
    X(archive_read_support_filter_all)                                                                                 \
    X(archive_read_support_format_all)                                                                                 \
    X(archive_read_support_format_raw)                                                                                 \
    X(archive_write_close)                                                                                             \
    X(archive_write_data)                                                                                              \
    X(archive_write_disk_new)                                                                                          \
    X(archive_write_disk_set_options)                                                                                  \
    X(archive_write_finish_entry)                                                                                      \
    X(archive_write_free)                                                                                              \
    X(archive_write_header)

// Calls into libarchive go through `Archive()`, so a function used below has to be in the list
// above. NewReader is the one place that tests `loaded`; the other calls run once it has returned
// a reader. Without the library Probe therefore answers kArkFormatUnknown and Open fails.
GLIMMORA_LIBRARY_TABLE(ArchiveApi, Archive, GLIMMORA_ARCHIVE_CALLS, GLIMMORA_ARCHIVE_LIBRARY)

// Bounds on what an archive's headers may claim; beyond them Open refuses the archive rather
// than growing without limit.
constexpr size_t kMaxItems = 1u << 20;
// Counted in UTF-8 bytes, not letters: at three bytes a Korean letter, 10922 letters (32766 bytes)
// still fit and 10923 do not.
constexpr size_t kMaxNameBytes = 32 * 1024;
// Serves both as libarchive's read size on the file and as the buffer for unpacked data. It has to
// stay within UINT32, since WriteToStream casts the byte counts to that.
constexpr size_t kBlockSize = 64 * 1024;

// libarchive converts names to the thread's locale charset; pin it to UTF-8 so that names do
// not depend on the program's locale (a "C" locale would refuse every Korean name).
class ScopedUtf8Locale {
public:
    // Switches the calling thread only. The locale object is made once, shared by later scopes and
    // kept for the life of the program. If the system has no "C.UTF-8", the thread keeps the
    // locale it had.
    ScopedUtf8Locale()
    {
        static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8)
            m_previous = uselocale(utf8);
    }
    ~ScopedUtf8Locale()
    {
        // Null means that the constructor switched nothing. A thread without a locale of its own
        // gets LC_GLOBAL_LOCALE back from uselocale, which is not null, so it is restored too.
        if (m_previous)
            uselocale(m_previous);
    }
    ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
    ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

private:
    locale_t m_previous { nullptr };
};

// unique_ptr calls its deleter for a non-null pointer only, so an empty Reader does not touch the
// library.
struct ReadDeleter {
    void operator()(archive* a) const { Archive().archive_read_free(a); }
};
// Freeing also closes a writer that is still open, which covers the early returns in WriteToDisk.
struct WriteDeleter {
    void operator()(archive* a) const { Archive().archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadDeleter>;
using DiskWriter = std::unique_ptr<archive, WriteDeleter>;

// Tells a password problem from other failures by libarchive's message text, as its return codes
// do not separate them. The first letter is left out of the search so that "Passphrase" and
// "passphrase" both match.
bool MentionsPassphrase(archive* a)
{
    const char* message = Archive().archive_error_string(a);
    return message && std::string_view(message).find("assphrase") != std::string_view::npos;
}

int FormatNumber(int libarchiveFormat)
{
    // The mask drops the variant bits: ustar, 0x30001, becomes 0x30000, which is
    // ARCHIVE_FORMAT_TAR.
    switch (libarchiveFormat & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP: return kArkFormatZip;
    case ARCHIVE_FORMAT_TAR: return kArkFormatTar;
    case ARCHIVE_FORMAT_7ZIP: return kArkFormat7z;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: return kArkFormatRar;
    case ARCHIVE_FORMAT_CAB: return kArkFormatCab;
    case ARCHIVE_FORMAT_ISO9660: return kArkFormatIso;
    case ARCHIVE_FORMAT_LHA: return kArkFormatLha;
    case ARCHIVE_FORMAT_AR: return kArkFormatAr;
    case ARCHIVE_FORMAT_CPIO: return kArkFormatCpio;
    case ARCHIVE_FORMAT_XAR: return kArkFormatXar;
    case ARCHIVE_FORMAT_WARC: return kArkFormatWarc;
    case ARCHIVE_FORMAT_RAW: return kArkFormatCompressedFile;
    // An empty file and a file with no format found yet both count as no archive, so Open refuses
    // them.
    case ARCHIVE_FORMAT_EMPTY:
    case 0: return kArkFormatUnknown;
    // Still below kArkFormatUnknown (20 against 255), so Open accepts formats that have no number
    // of their own here.
    default: return kArkFormatOther;
    }
}

// A single compressed file ("photo.jpg.gz") is read as an archive of one item named like the
// file without its last extension.
std::string RawItemName(const std::string& nativePath)
{
    fs::path p(nativePath);
    // "photo.jpg.gz" gives "photo.jpg". For std::filesystem a leading dot starts no extension, so
    // ".gz" stays ".gz".
    std::string stem = p.stem().string();
    return stem.empty() ? std::string("data") : stem;
}

// The parts of an entry path that are safe to join below a folder, or nothing when the path is
// absolute or climbs out ("..").
bool SafeRelativeParts(std::string_view name, std::vector<std::string>& parts)
{
    // "a\./b//c" gives a, b and c. "a/../b" is refused even though it would end inside the folder.
    // After a refusal `parts` may hold the parts read so far, so callers must look at the result
    // first.
    parts.clear();
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    // Refuses "c:x" as well as "c:\x". A colon further on, as in "ab:c", passes.
    if (name.size() >= 2 && name[1] == ':')
        return false; // drive letter
    size_t start = 0;
    // `start` may equal the size after a trailing separator: "a/" yields "a" and then an empty
    // part, which is dropped. When the last part ends at the end of the name, `start` becomes size
    // + 1 and the loop stops.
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
    // A name of dots and separators alone, such as "./", leaves no parts and is refused, because
    // it would name the destination folder itself.
    return !parts.empty();
}

// Compares whole parts, so "/x/ab" is not within "/x/a", while a path is within itself. It looks
// at the text only, so links must be resolved in both paths beforehand.
bool IsWithin(const fs::path& base, const fs::path& p)
{
    auto b = base.begin(), q = p.begin();
    for (; b != base.end(); ++b, ++q)
        if (q == p.end() || *b != *q)
            return false;
    return true;
}

// A link target is acceptable when, followed from the link's own folder through what is
// already on disk, it never leaves the extraction folder. Links made earlier are followed by
// their real targets, so a chain (a/l -> .., then a/l2 -> l/..) is judged by where it really
// lands. ".." is only taken after parts that exist: a part made later could be a link.
bool LinkStaysInside(const fs::path& base, const std::vector<std::string>& linkParts, std::string_view target)
{
    if (target.empty() || target.front() == '/' || target.front() == '\\')
        return false;
    // `base` has to be canonical, as WriteToDisk passes it; the comparisons with resolved paths
    // below depend on that.
    fs::path at = base;
    bool real = true; // `at` exists on disk with every link on the way resolved
    // The link's own folders are made as plain folders when missing (a link on the way is
    // refused by the writer), so only the target's parts can be links.
    for (size_t i = 0; i + 1 < linkParts.size(); ++i) {
        // For a link "a/b/l" this visits base/a and base/a/b. The last part is the link itself and
        // is left out, since a relative target starts from the folder that holds the link.
        at /= linkParts[i];
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(at, ec)))
            return false;
    }
    // Takes one part of the target and moves `at`; false refuses the whole link. With a link
    // "a/l", the target "../b" goes from base/a to base and then to base/b and is accepted.
    // "../../b" is refused at its second "..", where `at` is already the base.
    auto step = [&](const std::string& part) {
        if (part == "..") {
            if (!real || at == base)
                return false;
            // parent_path only cuts the text. That equals the real parent because `at` has its
            // links resolved whenever `real` is true.
            at = at.parent_path();
            return IsWithin(base, at);
        }
        at /= part;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(at, ec);
        // Once a part is missing, `real` stays false for the rest of the target. Plain names after
        // it are accepted, but a later ".." is refused: with no "new" on disk, "new/x" passes and
        // "new/../x" does not.
        if (!real || ec || !fs::exists(st)) {
            real = false;
            return true;
        }
        if (fs::is_symlink(st)) {
            // canonical follows a whole chain of links, and the IsWithin test below then judges
            // the place where it ends.
            at = fs::canonical(at, ec);
            if (ec) {
                real = false; // dangling: nothing may climb out of it
                return true;
            }
        }
        return IsWithin(base, at);
    };
    size_t start = 0;
    while (start <= target.size()) {
        size_t end = target.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = target.size();
        const std::string part(target.substr(start, end - start));
        // Empty parts and "." do not move `at`, so a target of "." is accepted and leads to the
        // link's own folder.
        if (!part.empty() && part != "." && !step(part))
            return false;
        start = end + 1;
    }
    return true;
}

// `record.path` points into `name`. Short strings are kept inside the string object, so moving an
// Item can leave that pointer dangling; ReadItems sets it once the list has stopped growing.
struct Item {
    std::u16string name;
    std::string rawName; // as libarchive gave it (UTF-8), for extraction
    ArkItemRecord record {};
};

// Keeps the item list between calls but no open reader. libarchive reads forwards only, so each
// extraction opens the file again and walks to its item. Open fills the list and the saved path,
// SeekTo uses both, and Close drops them. The object has no lock around this state.
class Ark final : public IArk {
public:
    // The object must have come from `new`, as in CreateArk. The interface's destructor is
    // protected, so this is how a holder of an IArk pointer frees it.
    void Release() override { delete this; }

    // Leaves the open archive and the last error as they are. A folder counts as not found, just
    // as a missing path does.
    int CheckFormat(LPCWSTR path) override
    {
        if (!path)
            return kArkFormatNotFound;
        ScopedUtf8Locale locale;
        std::string native = win32::NativePath(path);
        std::error_code ec;
        if (!fs::is_regular_file(native, ec))
            return kArkFormatNotFound;
        bool raw = false;
        return Probe(native, raw);
    }

    BOOL Open(LPCWSTR path, LPCWSTR password) override
    {
        // Closing comes first, so a failed Open leaves no archive open, not even the one before
        // it.
        Close();
        if (!path)
            return Fail(kArkErrInvalidParam);
        ScopedUtf8Locale locale;
        std::string native = win32::NativePath(path);
        std::error_code ec;
        if (!fs::is_regular_file(native, ec))
            return Fail(kArkErrCantOpenFile);
        bool raw = false;
        if (Probe(native, raw) >= kArkFormatUnknown)
            return Fail(kArkErrUnknownFormat);
        // Has to come before ReadItems, because NewReader hands `m_passwords` to the reader it
        // makes. A null password clears the one set earlier.
        SetPassword(password);
        m_native = native;
        m_raw = raw;
        // ReadItems has already set the error. It may have stopped halfway, so the partial list is
        // dropped.
        if (!ReadItems()) {
            m_items.clear();
            m_native.clear();
            return FALSE;
        }
        m_path = path;
        m_open = true;
        m_lastError = kArkOk;
        return TRUE;
    }

    void Close() override
    {
        // The passwords and the last error outlive Close. Pointers handed out by GetItem and
        // GetArchivePath do not.
        m_open = false;
        m_items.clear();
        m_path.clear();
        m_native.clear();
        m_encrypted = false;
    }

    BOOL IsOpen() override { return m_open; }
    LPCWSTR GetArchivePath() override { return m_open ? m_path.c_str() : nullptr; }
    // The cast cannot overflow, since ReadItems stops at kMaxItems, 1048576.
    int GetItemCount() override { return m_open ? static_cast<int>(m_items.size()) : 0; }

    const ArkItemRecord* GetItem(int index) override
    {
        if (!m_open || index < 0 || static_cast<size_t>(index) >= m_items.size())
            return nullptr;
        return &m_items[index].record;
    }

    BOOL IsEncrypted() override { return m_open && m_encrypted; }

    void SetPassword(LPCWSTR password) override
    {
        // The change reaches the next reader that NewReader makes; the list already read stays as
        // it is.
        m_passwords.clear();
        if (!password || !*password)
            return;
        // Zip tools write the password's bytes in the system's code page, others in UTF-8;
        // libarchive tries each passphrase in turn.
        std::u16string_view text(password);
        m_passwords.push_back(win32::ToUtf8(text));
        std::string ansi = win32::WideToAnsi(text);
        // A plain ASCII password has the same bytes in both forms and is stored once, which spares
        // libarchive a second try with the same passphrase.
        if (ansi != m_passwords.front())
            m_passwords.push_back(ansi);
    }

    BOOL ExtractItem(int index, LPCWSTR destFolder) override
    {
        // An empty folder name is an error here and does not stand for the current folder.
        if (!destFolder || !*destFolder)
            return Fail(kArkErrInvalidParam);
        ScopedUtf8Locale locale;
        Reader reader;
        archive_entry* entry = nullptr;
        // The entry belongs to the reader, so `reader` has to live until the writing is done.
        // Success also means that the index was checked, which makes `m_items[index]` valid below.
        if (!SeekTo(index, reader, entry))
            return FALSE;
        return WriteToDisk(reader.get(), entry, m_items[index], win32::NativePath(destFolder));
    }

    BOOL ExtractItemToStream(int index, IArkSimpleOutStream* stream) override
    {
        if (!stream)
            return Fail(kArkErrInvalidParam);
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

    // Gives an empty Reader on failure and sets no error; the caller picks the one that fits. On
    // the early returns the unique_ptr frees a reader that was already made.
    Reader NewReader(const std::string& native, bool raw) const
    {
        if (!Archive().loaded)
            return {};
        Reader a(Archive().archive_read_new());
        if (!a)
            return {};
        // Filters undo the compression around a format, so a .tar.gz is read as a tar with its own
        // items.
        Archive().archive_read_support_filter_all(a.get());
        // The raw format takes any bytes as one item and is not part of "format_all". It is asked
        // for only when Probe found no real archive format.
        if (raw) {
            Archive().archive_read_support_format_raw(a.get());
        } else {
            Archive().archive_read_support_format_all(a.get());
            // Zip names without the UTF-8 flag are in the Korean code page.
            Archive().archive_read_set_format_option(a.get(), "zip", "hdrcharset", "CP949");
        }
        // Passphrases have to be in place before headers are read, as some formats can encrypt the
        // headers too.
        for (const auto& p : m_passwords)
            Archive().archive_read_add_passphrase(a.get(), p.c_str());
        if (Archive().archive_read_open_filename(a.get(), native.c_str(), kBlockSize) != ARCHIVE_OK)
            return {};
        return a;
    }

    // Format of the file; `raw` tells whether it is one compressed file.
    int Probe(const std::string& native, bool& raw) const
    {
        raw = false;
        archive_entry* entry = nullptr;
        // The reader lives only within this `if`, so the first one is closed before the file is
        // opened again as raw.
        if (Reader a = NewReader(native, false)) {
            int r = Archive().archive_read_next_header(a.get(), &entry);
            // A warning still gives a usable entry, and end of file means an archive without
            // items. A failed header also counts when the format was recognised, so such a file is
            // not taken for an unknown one.
            if (r == ARCHIVE_OK || r == ARCHIVE_WARN || r == ARCHIVE_EOF
                || (r == ARCHIVE_FAILED && Archive().archive_format(a.get()) != 0)) {
                int format = FormatNumber(Archive().archive_format(a.get()));
                if (format < kArkFormatUnknown)
                    return format;
            }
        }
        // Not an archive format: perhaps one compressed file.
        Reader a = NewReader(native, true);
        if (!a || Archive().archive_read_next_header(a.get(), &entry) != ARCHIVE_OK)
            return kArkFormatUnknown;
        // The raw format would accept a plain text file as well. Only a file that went through a
        // decompression filter, such as gzip, counts as a compressed file.
        if (Archive().archive_filter_code(a.get(), 0) == ARCHIVE_FILTER_NONE)
            return kArkFormatUnknown;
        raw = true;
        return kArkFormatCompressedFile;
    }

    // Walks the headers to the end without unpacking data for the caller. Each header must give
    // exactly one item, in order, because SeekTo finds an item by counting headers.
    BOOL ReadItems()
    {
        Reader a = NewReader(m_native, m_raw);
        if (!a)
            return Fail(kArkErrCantOpenFile);
        for (;;) {
            archive_entry* entry = nullptr;
            int r = Archive().archive_read_next_header(a.get(), &entry);
            if (r == ARCHIVE_EOF)
                break;
            // One header that cannot be read fails the whole listing; the items before it are not
            // offered on their own.
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
                return Fail(MentionsPassphrase(a.get()) ? kArkErrPassword : kArkErrCorrupted);
            if (m_items.size() >= kMaxItems)
                return Fail(kArkErrTooLarge);
            // The raw format has no stored name to use, so RawItemName supplies one. For the
            // others, pathname is null when the name cannot be converted to the locale, and the
            // UTF-8 form is tried next.
            const char* name = m_raw ? nullptr : Archive().archive_entry_pathname(entry);
            if (!name)
                name = Archive().archive_entry_pathname_utf8(entry);
            // An entry without a usable name still gets an item, with an empty name, to keep the
            // indexes in step. ExtractItem later refuses it through SafeRelativeParts.
            std::string rawName = m_raw ? RawItemName(m_native) : std::string(name ? name : "");
            if (rawName.size() > kMaxNameBytes)
                return Fail(kArkErrTooLarge);

            Item item;
            item.rawName = rawName;
            item.name = win32::FromUtf8(rawName);
            // Only the name shown to callers is changed: "dir/sub/" becomes "dir\sub". `rawName`
            // keeps its separators for WriteToDisk.
            for (auto& c : item.name)
                if (c == u'/')
                    c = u'\\';
            while (item.name.size() > 1 && item.name.back() == u'\\')
                item.name.pop_back(); // folder entries end with a separator
            auto& rec = item.record;
            rec.time = Archive().archive_entry_mtime_is_set(entry) ? Archive().archive_entry_mtime(entry) : 0;
            // An entry that does not state its size is listed with 0, so 0 does not prove that the
            // item is empty.
            INT64 size = Archive().archive_entry_size_is_set(entry) ? Archive().archive_entry_size(entry) : 0;
            rec.uncompressedSize = size < 0 ? 0 : size;
            // libarchive does not tell an entry's stored size.
            rec.compressedSize = rec.uncompressedSize;
            mode_t type = Archive().archive_entry_filetype(entry);
            // A hard link can carry the file type of a regular file, so it is asked for separately
            // from symbolic links.
            if (type == AE_IFDIR)
                rec.attributes = kArkAttrFolder;
            else if (type == AE_IFLNK || Archive().archive_entry_hardlink(entry))
                rec.attributes = kArkAttrLink;
            else
                rec.attributes = kArkAttrFile;
            // 0200 is the owner's write bit: 0444 is marked read-only and 0644 is not. Permissions
            // of 0 are taken as not recorded and set no mark.
            if (!(Archive().archive_entry_perm(entry) & 0200) && Archive().archive_entry_perm(entry) != 0)
                rec.attributes |= kArkAttrReadOnly;
            rec.encrypted = Archive().archive_entry_is_encrypted(entry) ? TRUE : FALSE;
            if (rec.encrypted)
                m_encrypted = true;
            m_items.push_back(std::move(item));
        }
        // The call gives negative values when the format cannot tell, hence the test for more than
        // 0. It comes after the last header, when libarchive has seen them all.
        if (Archive().archive_read_has_encrypted_entries(a.get()) > 0)
            m_encrypted = true;
        // Done after the loop because growing the vector moves the items and their names. Nothing
        // may be added to `m_items` after this.
        for (auto& item : m_items)
            item.record.path = item.name.c_str();
        return TRUE;
    }

    // Opens the archive afresh and stops at the header of item `index`.
    BOOL SeekTo(int index, Reader& reader, archive_entry*& entry)
    {
        if (!m_open)
            return Fail(kArkErrNotOpened);
        if (index < 0 || static_cast<size_t>(index) >= m_items.size())
            return Fail(kArkErrBadIndex);
        reader = NewReader(m_native, m_raw);
        if (!reader)
            return Fail(kArkErrCantOpenFile);
        // Reads index + 1 headers, so item 2 takes three. Extracting 100 items one by one reads 1
        // + 2 + ... + 100 = 5050 headers, and libarchive has to pass over the data in between.
        for (int i = 0; i <= index; ++i) {
            int r = Archive().archive_read_next_header(reader.get(), &entry);
            if (r == ARCHIVE_EOF)
                return Fail(kArkErrCorrupted); // changed on disk since Open
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
                return Fail(MentionsPassphrase(reader.get()) ? kArkErrPassword : kArkErrCorrupted);
        }
        return TRUE;
    }

    // An encrypted entry that fails to read was most likely given a wrong password: zip's
    // encryption checks a password against one byte only, so one wrong password in 256 gets past
    // the check and shows only as broken data.
    int ReadError(archive* a, const Item& item)
    {
        if (MentionsPassphrase(a) || item.record.encrypted)
            return kArkErrPassword;
        return kArkErrCorrupted;
    }

    // After a successful stream Open, the paths below all reach Close, and the first error is the
    // one reported.
    BOOL WriteToStream(archive* a, archive_entry* entry, const Item& item, IArkSimpleOutStream& stream)
    {
        if (item.record.IsFolder())
            return stream.CreateFolder(item.name.c_str()) ? TRUE : Fail(kArkErrStream);
        // The entry is asked again because the record marks devices and pipes as kArkAttrFile too.
        if (Archive().archive_entry_filetype(entry) != AE_IFREG || Archive().archive_entry_hardlink(entry))
            return Fail(kArkErrUnsupported);
        if (!stream.Open(item.name.c_str()))
            return Fail(kArkErrStream);
        int error = kArkOk;
        // A refusal here skips the loop but not the Close. The size is the one the header claims,
        // or 0 when it states none.
        if (!stream.SetSize(item.record.uncompressedSize))
            error = kArkErrStream;
        std::vector<char> block(kBlockSize);
        while (error == kArkOk) {
            la_ssize_t n = Archive().archive_read_data(a, block.data(), block.size());
            if (n == 0)
                break;
            if (n < 0) {
                error = ReadError(a, item);
                break;
            }
            UINT32 written = 0;
            // A short write counts as a refusal; the rest of the block is not offered again.
            if (!stream.Write(block.data(), static_cast<UINT32>(n), &written) || written != static_cast<UINT32>(n))
                error = kArkErrStream;
        }
        // Close stands on the left so that it also runs after an error. With the operands swapped,
        // a failed item would leave the stream open.
        if (!stream.Close() && error == kArkOk)
            error = kArkErrStream;
        if (error != kArkOk)
            return Fail(error);
        m_lastError = kArkOk;
        return TRUE;
    }

    // Checks come first and nothing in the archive's own path is created until they have passed.
    // The path is built from `rawName`, while `name` serves only the callers.
    BOOL WriteToDisk(archive* a, archive_entry* entry, const Item& item, const std::string& destFolder)
    {
        std::vector<std::string> parts;
        if (!SafeRelativeParts(item.rawName, parts))
            return Fail(kArkErrUnsafePath);
        const mode_t type = Archive().archive_entry_filetype(entry);
        if (Archive().archive_entry_hardlink(entry))
            return Fail(kArkErrUnsupported);
        if (type != AE_IFLNK && type != AE_IFREG && type != AE_IFDIR)
            return Fail(kArkErrUnsupported); // devices, pipes, sockets

        // The folder itself is resolved once, so that a symbolic link on the way to it is
        // allowed while links inside it are not.
        std::error_code ec;
        // The result is not tested here, since canonical fails in turn when the folder could not
        // be made, and overwrites `ec`.
        fs::create_directories(destFolder, ec);
        fs::path base = fs::canonical(destFolder, ec);
        if (ec)
            return Fail(kArkErrCantWrite);
        // "/out" with "a/b.txt" gives "/out/a/b.txt". The parts hold no separator, which matters
        // because joining an absolute path with `/=` would replace the base.
        fs::path target = base;
        for (const auto& p : parts)
            target /= p;
        if (type == AE_IFLNK) {
            const char* linkTarget = Archive().archive_entry_symlink(entry);
            if (!linkTarget || !LinkStaysInside(base, parts, linkTarget))
                return Fail(kArkErrUnsafePath);
            // Replacing what is there by a link would change where links checked earlier lead;
            // only the very same link may be made again.
            const fs::file_status existing = fs::symlink_status(target, ec);
            // The usual case, nothing at the target yet, passes. For an existing link the stored
            // target text is compared, not the place it leads to.
            if (!ec && fs::exists(existing)
                && !(fs::is_symlink(existing) && fs::read_symlink(target, ec) == fs::path(linkTarget) && !ec))
                return Fail(kArkErrUnsafePath);
        }

        DiskWriter disk(Archive().archive_write_disk_new());
        if (!disk)
            return Fail(kArkErrCantWrite);
        // UNLINK replaces an existing file by a new one instead of writing into it.
        // ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS must stay out, as `target` is an absolute path
        // and would be refused. Without ARCHIVE_EXTRACT_PERM the umask still applies to the mode.
        Archive().archive_write_disk_set_options(disk.get(),
            ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_UNLINK | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
        // The new path and mode go into a copy, so the entry that belongs to the reader stays as
        // it was read.
        archive_entry* out = Archive().archive_entry_clone(entry);
        if (!out)
            return Fail(kArkErrCantWrite);
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> outOwner(out, Archive().archive_entry_free);
        Archive().archive_entry_set_pathname(out, target.c_str());
        // Only the execute bits are taken from the archive: 0600 becomes 0644, 0711 becomes 0755,
        // and set-user-ID bits are dropped. A read-only 0444 also becomes 0644, so that mark is
        // not carried to the disk.
        Archive().archive_entry_set_perm(
            out, (type == AE_IFDIR ? 0755 : 0644) | (Archive().archive_entry_perm(entry) & 0111));

        // Anything but ARCHIVE_OK stops here, a warning included.
        if (Archive().archive_write_header(disk.get(), out) != ARCHIVE_OK)
            return Fail(kArkErrCantWrite);
        int error = kArkOk;
        // Folders and links are complete with their header and have no data to copy.
        if (type == AE_IFREG) {
            std::vector<char> block(kBlockSize);
            for (;;) {
                la_ssize_t n = Archive().archive_read_data(a, block.data(), block.size());
                if (n == 0)
                    break;
                if (n < 0) {
                    error = ReadError(a, item);
                    break;
                }
                if (Archive().archive_write_data(disk.get(), block.data(), static_cast<size_t>(n)) != n) {
                    error = kArkErrCantWrite;
                    break;
                }
            }
        }
        // Runs after a failed copy as well, and keeps the earlier error. This step also sets the
        // file's time.
        if (Archive().archive_write_finish_entry(disk.get()) != ARCHIVE_OK && error == kArkOk)
            error = kArkErrCantWrite;
        // Closing applies what libarchive puts off to the end, such as folder times, and comes
        // before a broken file is removed.
        Archive().archive_write_close(disk.get());
        if (error != kArkOk) {
            // A half-written file would pass for the real one.
            if (type == AE_IFREG)
                fs::remove(target, ec);
            return Fail(error);
        }
        m_lastError = kArkOk;
        return TRUE;
    }

    // Set as the last state of a successful Open. While it is false, GetItem, GetItemCount and
    // SeekTo ignore the list.
    bool m_open { false };
    // Found by Probe and needed again for each new reader, so that SeekTo reads the file the same
    // way ReadItems did.
    bool m_raw { false };
    bool m_encrypted { false };
    // A successful Open or extraction sets it back to kArkOk; Close and CheckFormat leave it
    // alone.
    int m_lastError { kArkOk };
    std::u16string m_path;
    std::string m_native;
    // At most two forms of one password, UTF-8 first.
    std::vector<std::string> m_passwords;
    // In header order, so an index here is also the number of headers before the item.
    std::vector<Item> m_items;
};

// Returns null for another interface version and also when memory runs out, so the caller has to
// test the result. The object is given back through Release.
IArk* CreateArk(UINT32 sdkVersion)
{
    if (sdkVersion != kArkInterfaceVersion)
        return nullptr;
    return new (std::nothrow) Ark;
}

} // namespace

void vendor::RegisterArkLibrary()
{
    static std::once_flag once;
    // The export name is the text a program looks up at run time, and the function's signature has
    // to match CreateArkFunction, as the lookup itself cannot check types.
    std::call_once(once, [] { win32::RegisterModule(u"Ark32.dll", { { "CreateArk", &CreateArk } }); });
}
