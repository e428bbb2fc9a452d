/*
 * Reads ZIP archives with minizip: lists their entries as a tree and extracts single entries to
 * files or buffers. Open must come first, then ReadEntries, which also finds out whether the
 * archive has encrypted entries and so whether extraction needs a password. An extraction moves
 * minizip to an entry by key or name, opens it through OpenCurrentEntry as a plain or decrypting
 * reader, and lets Pump copy blocks from that reader into a sink. All of this shares minizip's
 * single current entry, so moving it affects whatever reads next. TestPassword must accept a
 * password before encrypted archives can be extracted.
 */
#include "archive/CZPZIPExtractor.h"

#include "archive/CZPZipCrypto.h"

#include "fileapi.h"
#include "stringapiset.h"
#include "synchapi.h"
#include "winstring.h"
#include "wintime.h"
#include "winutf.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace content {

namespace {

constexpr uLong kNameBufferBytes = 260;
// One less than the buffer, which leaves room for the terminator that is written after a cut name.
constexpr size_t kMaxNameBytes = 259;
constexpr size_t kMaxAnsiBytes = 519; // 520-byte buffers
constexpr size_t kMaxNamedEntryChars = 519;
constexpr unsigned kBlockSize = 40960;
constexpr unsigned kPasswordProbeBytes = 256;
constexpr uLong kFlagEncrypted = 0x0001;
constexpr uLong kFlagUtf8Name = 0x0800;
constexpr UINT kKoreanCodePage = 949;
constexpr size_t kMaxProgressNameChars = 259;

unzFile Zip(void* handle)
{
    return static_cast<unzFile>(handle);
}

std::string ToAnsi(std::u16string_view text)
{
    std::string bytes = win32::WideToAnsi(text);
    if (bytes.size() > kMaxAnsiBytes)
        bytes.resize(kMaxAnsiBytes);
    return bytes;
}

// Entry names are in the Korean code page unless the entry says UTF-8.
std::u16string DecodeName(const char* bytes, size_t length, bool utf8)
{
    if (length == 0)
        return {};
    if (utf8)
        return win32::FromUtf8(std::string_view(bytes, length));
    // The first call only measures. The length is passed explicitly, so the count holds no
    // terminator and the string gets exactly the decoded characters.
    int count = MultiByteToWideChar(kKoreanCodePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (count <= 0)
        return {};
    std::u16string text(static_cast<size_t>(count), u'\0');
    MultiByteToWideChar(kKoreanCodePage, 0, bytes, static_cast<int>(length), text.data(), count);
    return text;
}

FILETIME DosTimeToFileTime(uLong dosDate)
{
    FILETIME time {};
    // The high 16 bits hold the DOS date and the low 16 bits the time. A date that cannot be
    // converted gives a zero FILETIME instead of failing the entry.
    if (!DosDateTimeToFileTime(static_cast<WORD>(dosDate >> 16), static_cast<WORD>(dosDate & 0xFFFF), &time))
        return FILETIME {};
    return time;
}

bool HasZipExtension(const std::u16string& path)
{
    return path.size() >= 4 && _wcsicmp(path.c_str() + path.size() - 4, u".zip") == 0;
}

DWORD OpenError(int code)
{
    switch (code) {
    case UNZ_INTERNALERROR: return kUnzipInternal;
    case UNZ_BADZIPFILE: return kUnzipDamaged;
    case UNZ_PARAMERROR: return kUnzipBadParameter;
    default: return kUnzipInternal;
    }
}

// The current entry's information and its name as wide text (cut to 259 bytes).
bool CurrentEntry(unzFile zip, unz_file_info& info, std::u16string* name)
{
    char bytes[kNameBufferBytes] {};
    if (unzGetCurrentFileInfo(zip, &info, bytes, kNameBufferBytes, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // minizip leaves a name that fills the buffer unterminated.
    size_t length = std::min<size_t>(info.size_filename, kMaxNameBytes);
    bytes[length] = '\0';
    // The length is taken again because a name may hold a zero byte, which ends it early.
    length = std::strlen(bytes);
    if (name) {
        *name = DecodeName(bytes, length, (info.flag & kFlagUtf8Name) != 0);
        if (name->size() > kMaxProgressNameChars)
            name->resize(kMaxProgressNameChars);
    }
    return true;
}

// Where an extraction's blocks go.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool Put(const char* data, size_t size) = 0;
};

} // namespace

CZPUnZip::~CZPUnZip()
{
    Close();
}

BOOL CZPUnZip::Open(IZPUnzipProgress* progress, LPCWSTR archivePath)
{
    // An open archive is not replaced; Close has to come first. The path must not be null, since
    // it is copied into m_archivePath below.
    if (m_zip) {
        SetUnZipLastError(kUnzipAlreadyOpen);
        return FALSE;
    }
    // Native file names are UTF-8; the system's code page would lose Korean names here.
    m_zip = unzOpen(win32::NativePath(archivePath).c_str());
    if (!m_zip) {
        SetUnZipLastError(kUnzipOpenFailed);
        return FALSE;
    }
    unz_global_info global {};
    if (unzGetGlobalInfo(Zip(m_zip), &global) != UNZ_OK) {
        // Releases the handle, as a later Open would otherwise be refused as already open.
        Close();
        SetUnZipLastError(kUnzipReadListFailed);
        return FALSE;
    }
    m_entryCount = static_cast<uint32_t>(global.number_entry);
    m_progress = progress;
    m_archivePath = archivePath;
    SetUnZipLastError(kUnzipOk);
    return TRUE;
}

BOOL CZPUnZip::Close()
{
    if (m_zip) {
        unzClose(Zip(m_zip));
        m_zip = nullptr;
    }
    m_progress = nullptr;
    m_entryCount = 0;
    m_encrypted = false;
    // The password and the encryption flag belong to one archive, so neither carries over to the
    // next one opened.
    m_password.clear();
    m_archivePath.clear();
    return TRUE;
}

BOOL CZPUnZip::ReadEntries(CZPZIPFolderItem& root, BOOL flat)
{
    m_flat = flat != 0;
    if (!m_zip) {
        SetUnZipLastError(kUnzipReadListFailed);
        return FALSE;
    }
    // The loop starts at minizip's current entry and does not rewind, so it has to run right after
    // Open, before an extraction or password test moves the position. An archive with no entries
    // succeeds with an empty tree.
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        unz_file_info info {};
        char bytes[kNameBufferBytes] {};
        if (unzGetCurrentFileInfo(Zip(m_zip), &info, bytes, kNameBufferBytes, nullptr, 0, nullptr, 0) != UNZ_OK) {
            SetUnZipLastError(kUnzipReadListFailed);
            return FALSE;
        }
        size_t length = std::min<size_t>(info.size_filename, kMaxNameBytes);
        bytes[length] = '\0';
        length = std::strlen(bytes);
        // The bytes can be changed before decoding because '/' is never the second byte of a
        // character in code page 949, nor part of a longer one in UTF-8.
        for (size_t c = 0; c < length; ++c)
            if (bytes[c] == '/')
                bytes[c] = '\\';
        // A directory entry "photos/" becomes "photos". A name that was cut at 259 bytes keeps its
        // last byte, because that is not the real end of the name.
        if (info.size_filename <= kMaxNameBytes && length > 0 && bytes[length - 1] == '\\')
            bytes[--length] = '\0';

        auto entry = std::make_unique<CZPZIPEntryInfo>();
        std::u16string path = DecodeName(bytes, length, (info.flag & kFlagUtf8Name) != 0);
        entry->compressedSize = static_cast<uint32_t>(info.compressed_size);
        entry->uncompressedSize = static_cast<uint32_t>(info.uncompressed_size);
        // The key is the entry's offset in the central directory. SeekEntry hands it back to
        // minizip, so an entry can be reached without walking the list.
        entry->key = static_cast<int32_t>(unzGetOffset(Zip(m_zip)));
        entry->method = static_cast<int32_t>(info.compression_method);
        entry->modificationTime = DosTimeToFileTime(info.dosDate);
        // A single encrypted entry marks the whole archive, and from then on every extraction
        // needs a password, even for entries that are not encrypted.
        if (info.flag & kFlagEncrypted)
            m_encrypted = true;

        if (!path.empty()) {
            if (m_flat) {
                // An entry with either size at zero is listed as a folder. In a flat tree each
                // item hangs directly under the root, with its whole path as its name.
                const bool hasData = entry->compressedSize != 0 && entry->uncompressedSize != 0;
                std::u16string zipForm = path;
                for (auto& c : zipForm)
                    if (c == u'\\')
                        c = u'/';
                entry->storedName = zipForm;
                if (hasData)
                    root.AddChild(std::make_unique<CZPZIPFileItem>(
                        &root, path, HasZipExtension(path) ? kZipItemArchive : kZipItemFile, std::move(entry)));
                else
                    root.AddChild(std::make_unique<CZPZIPFolderItem>(&root, path, std::move(entry)));
            } else {
                AddEntryToTree(root, std::move(entry), path);
            }
        }

        // The count read by Open drives the loop, so a list that ends earlier is reported as a
        // failure rather than as a shorter tree. No step is made after the last entry.
        if (i + 1 < m_entryCount && unzGoToNextFile(Zip(m_zip)) != UNZ_OK) {
            SetUnZipLastError(kUnzipReadListFailed);
            return FALSE;
        }
    }
    SetUnZipLastError(kUnzipOk);
    return TRUE;
}

void CZPUnZip::AddEntryToTree(CZPZIPFolderItem& root, std::unique_ptr<CZPZIPEntryInfo> info, const std::u16string& path)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty())
        return;

    CZPZIPFolderItem* folder = &root;
    std::u16string zipPath;
    for (size_t p = 0; p + 1 < parts.size(); ++p) {
        // Stored names of folders end in a slash. The entry "a/b/c.txt" arrives with backslashes
        // and gives folder a stored as "a/", folder b stored as "a/b/" and the file c.txt stored
        // as "a/b/c.txt".
        zipPath += parts[p] + u"/";
        // A file of the same name cannot hold children; a folder is made beside it.
        if (CZPZIPFolderItem* existing = folder->FindChildFolder(parts[p])) {
            folder = existing;
            continue;
        }
        auto folderInfo = std::make_unique<CZPZIPEntryInfo>();
        folderInfo->storedName = zipPath;
        auto child = std::make_unique<CZPZIPFolderItem>(folder, parts[p], std::move(folderInfo));
        CZPZIPFolderItem* made = child.get();
        folder->AddChild(std::move(child));
        folder = made;
    }
    const std::u16string& name = parts.back();
    info->storedName = zipPath + name;
    const bool hasData = info->compressedSize != 0 && info->uncompressedSize != 0;
    if (hasData)
        folder->AddChild(std::make_unique<CZPZIPFileItem>(
            folder, name, HasZipExtension(path) ? kZipItemArchive : kZipItemFile, std::move(info)));
    else
        folder->AddChild(std::make_unique<CZPZIPFolderItem>(folder, name, std::move(info)));
}

BOOL CZPUnZip::SeekEntry(int32_t key)
{
    // Going through uint32_t undoes the signed storage of the key. An offset of 3000000000 is kept
    // as -1294967296 and becomes 3000000000 again; widening the negative value directly would give
    // a wrong offset where uLong has 64 bits.
    if (!m_zip || unzSetOffset(Zip(m_zip), static_cast<uLong>(static_cast<uint32_t>(key))) != UNZ_OK) {
        SetUnZipLastError(kUnzipEntryMissing);
        return FALSE;
    }
    return TRUE;
}

BOOL CZPUnZip::LocateEntry(LPCWSTR entryPath)
{
    if (!m_zip || !entryPath || wcslen(entryPath) > kMaxNamedEntryChars) {
        SetUnZipLastError(kUnzipEntryMissing);
        return FALSE;
    }
    std::u16string name(entryPath);
    for (auto& c : name)
        if (c == u'\\')
            c = u'/';
    // Names are stored in the Korean code page, or in UTF-8 by newer tools.
    constexpr int kIgnoreAsciiCase = 2;
    // minizip refuses to search after a failed seek left no current entry.
    unzGoToFirstFile(Zip(m_zip));
    std::string ansi = ToAnsi(name);
    if (unzLocateFile(Zip(m_zip), ansi.c_str(), kIgnoreAsciiCase) == UNZ_OK)
        return TRUE;
    std::string utf8 = win32::ToUtf8(name);
    // For a plain ASCII name both forms are the same bytes, so the second search is skipped.
    if (utf8 != ansi && unzLocateFile(Zip(m_zip), utf8.c_str(), kIgnoreAsciiCase) == UNZ_OK)
        return TRUE;
    SetUnZipLastError(kUnzipEntryMissing);
    return FALSE;
}

BOOL CZPUnZip::ExtractToFile(int32_t key, LPCWSTR destinationFile)
{
    // A failed seek has already set the last error, and the short circuit keeps it from being
    // overwritten.
    return SeekEntry(key) && ExtractCurrentToFile(destinationFile);
}

BOOL CZPUnZip::ExtractNamedToFile(LPCWSTR entryPath, LPCWSTR destinationFile)
{
    return LocateEntry(entryPath) && ExtractCurrentToFile(destinationFile);
}

BOOL CZPUnZip::ExtractToBuffer(int32_t key, BYTE* buffer, DWORD bufferSize)
{
    return SeekEntry(key) && ExtractCurrentToBuffer(buffer, bufferSize);
}

BOOL CZPUnZip::ExtractNamedToBuffer(LPCWSTR entryPath, BYTE* buffer, DWORD bufferSize)
{
    return LocateEntry(entryPath) && ExtractCurrentToBuffer(buffer, bufferSize);
}

namespace {

// The bytes of the current entry, decoded.
class EntryReader {
public:
    virtual ~EntryReader() = default;
    // Bytes read, 0 at the end, negative on error.
    virtual int Read(char* buffer, unsigned size) = 0;
    // Closes the entry: UNZ_OK when it was read whole and its CRC matched.
    virtual int Close() = 0;
};

class PlainReader final : public EntryReader {
public:
    // The entry must already be open; from here on the reader is responsible for closing it.
    explicit PlainReader(unzFile zip)
        : m_zip(zip)
    {
    }
    ~PlainReader() override
    {
        if (m_open)
            unzCloseCurrentFile(m_zip);
    }
    int Read(char* buffer, unsigned size) override { return unzReadCurrentFile(m_zip, buffer, size); }
    int Close() override
    {
        // Cleared first, so that the destructor does not close the entry a second time.
        m_open = false;
        return unzCloseCurrentFile(m_zip);
    }

private:
    unzFile m_zip;
    bool m_open { true };
};

// An encrypted entry: minizip hands over the raw bytes, which are decrypted here and, when
// deflated, inflated with zlib. Output stops at the size the entry's header gives.
class DecryptingReader final : public EntryReader {
public:
    DecryptingReader(unzFile zip, const unz_file_info& info, std::string_view password)
        : m_zip(zip)
        , m_info(info)
        , m_crypto(password)
    {
    }
    ~DecryptingReader() override
    {
        if (m_inflating)
            inflateEnd(&m_stream);
        if (m_open)
            unzCloseCurrentFile(m_zip);
    }

    // kUnzipOk, the password error, or the code of what else failed.
    DWORD Open(DWORD passwordError)
    {
        int method = 0;
        int level = 0;
        // The last argument asks for raw data: minizip neither decrypts nor inflates, but still
        // reports the compression method.
        int result = unzOpenCurrentFile2(m_zip, &method, &level, 1);
        if (result != UNZ_OK)
            return OpenError(result);
        // Set before the checks below, so that the destructor closes the entry when one of them
        // fails.
        m_open = true;
        if (method != 0 && method != Z_DEFLATED)
            return kUnzipInternal;
        uint8_t header[CZPZipCrypto::kHeaderSize];
        // The encryption header counts towards the compressed size and precedes the data. Reading
        // it here leaves minizip at the first byte of the entry's own data.
        if (m_info.compressed_size < sizeof(header)
            || unzReadCurrentFile(m_zip, header, sizeof(header)) != static_cast<int>(sizeof(header)))
            return kUnzipDamaged;
        // With a trailing data descriptor the check byte comes from the time, else from the CRC.
        const uint8_t check = (m_info.flag & kFlagDataDescriptor) ? static_cast<uint8_t>(m_info.dosDate >> 8)
                                                                  : static_cast<uint8_t>(m_info.crc >> 24);
        // A DOS time of 0x9C40 gives the check byte 0x9C, and a CRC of 0x12345678 gives 0x12. The
        // cipher's keys advance with each byte, so the header has to pass through it before any
        // data does.
        if (!m_crypto.CheckHeader(header, check))
            return passwordError;
        m_deflated = method == Z_DEFLATED;
        if (m_deflated) {
            // Negative window bits select raw deflate, since ZIP entries carry no zlib header or
            // trailer.
            if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
                return kUnzipNoMemory;
            m_inflating = true;
        }
        return kUnzipOk;
    }

    int Read(char* buffer, unsigned size) override
    {
        // Limits the read to what the header still promises: with 100 bytes in all and 40 done, a
        // request for 40960 becomes 60. The inner minimum keeps the unsigned subtraction from
        // wrapping.
        const uint64_t remaining = m_info.uncompressed_size - std::min<uint64_t>(m_done, m_info.uncompressed_size);
        const unsigned wanted = static_cast<unsigned>(std::min<uint64_t>(size, remaining));
        if (wanted == 0)
            return 0;
        int produced = m_deflated ? Inflate(buffer, wanted) : ReadRaw(buffer, wanted);
        if (produced > 0) {
            // The CRC covers the decrypted and inflated bytes, as the one in the entry's header
            // does.
            m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(produced));
            m_done += static_cast<uint64_t>(produced);
        }
        return produced;
    }

    int Close() override
    {
        m_open = false;
        unzCloseCurrentFile(m_zip);
        // Raw reading gets no CRC check from minizip, so its result is ignored and the check is
        // made here. Closing before all bytes are read also counts as a CRC error.
        return m_done == m_info.uncompressed_size && m_crc == m_info.crc ? UNZ_OK : UNZ_CRCERROR;
    }

private:
    static constexpr uLong kFlagDataDescriptor = 0x0008;

    int ReadRaw(char* buffer, unsigned size)
    {
        int read = unzReadCurrentFile(m_zip, buffer, size);
        if (read > 0)
            m_crypto.Decrypt(reinterpret_cast<uint8_t*>(buffer), static_cast<size_t>(read));
        return read;
    }

    int Inflate(char* buffer, unsigned size)
    {
        m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
        m_stream.avail_out = size;
        // Inflate can take in input without giving any output. Returning 0 then would look like
        // the end of the entry, so the loop goes on until there is at least one byte, the stream
        // ends or the input runs out.
        while (m_stream.avail_out == size && !m_ended) {
            // Refilled only when used up: m_stream still points into m_input between calls, and
            // reading earlier would overwrite bytes not yet inflated.
            if (m_stream.avail_in == 0) {
                int read = ReadRaw(m_input, sizeof(m_input));
                if (read < 0)
                    return read;
                if (read == 0)
                    break; // truncated; Close tells
                m_stream.next_in = reinterpret_cast<Bytef*>(m_input);
                m_stream.avail_in = static_cast<uInt>(read);
            }
            int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                m_ended = true;
            else if (result != Z_OK && result != Z_BUF_ERROR)
                return Z_DATA_ERROR;
        }
        return static_cast<int>(size - m_stream.avail_out);
    }

    unzFile m_zip;
    unz_file_info m_info;
    CZPZipCrypto m_crypto;
    z_stream m_stream {};
    bool m_open { false };
    bool m_inflating { false };
    bool m_deflated { false };
    bool m_ended { false };
    uint64_t m_done { 0 };
    uLong m_crc { crc32(0L, Z_NULL, 0) };
    char m_input[16384];
};

// Opens the current entry; null with the last error set on failure. An archive with
// encrypted entries needs an accepted password for every entry.
std::unique_ptr<EntryReader> OpenCurrentEntry(
    unzFile zip, bool encrypted, const std::u16string& password, DWORD passwordError)
{
    // The flag speaks for the archive, not for this entry. TestPassword passes false because it
    // brings a candidate that has not been accepted yet.
    if (encrypted && password.empty()) {
        SetUnZipLastError(kUnzipPasswordNeeded);
        return nullptr;
    }
    unz_file_info info {};
    if (!CurrentEntry(zip, info, nullptr)) {
        SetUnZipLastError(kUnzipReadListFailed);
        return nullptr;
    }
    if (info.flag & kFlagEncrypted) {
        auto reader = std::make_unique<DecryptingReader>(zip, info, ToAnsi(password));
        // When this fails, the reader is destroyed on return and closes the entry if it had been
        // opened.
        DWORD error = reader->Open(passwordError);
        if (error != kUnzipOk) {
            SetUnZipLastError(error);
            return nullptr;
        }
        return reader;
    }
    int result = unzOpenCurrentFile(zip);
    if (result != UNZ_OK) {
        SetUnZipLastError(OpenError(result));
        return nullptr;
    }
    return std::make_unique<PlainReader>(zip);
}

// Reads the open entry block by block into `sink`, reporting progress; closes the entry and
// sets the last error.
BOOL Pump(EntryReader& reader, IZPUnzipProgress* progress, const std::u16string& name, uint64_t total, Sink& sink)
{
    std::unique_ptr<char[]> block(new (std::nothrow) char[kBlockSize]);
    if (!block) {
        reader.Close();
        SetUnZipLastError(kUnzipNoMemory);
        return FALSE;
    }
    uint64_t done = 0;
    DWORD error = kUnzipOk;
    for (;;) {
        int read = reader.Read(block.get(), kBlockSize);
        if (read < 0) {
            error = kUnzipReadFailed;
            break;
        }
        if (read > 0) {
            done += static_cast<uint64_t>(read);
            BYTE cancel = 0;
            if (progress)
                progress->OnProgress(name.c_str(), done, total, &cancel);
            // Progress is reported before the block is stored, so a cancelled block is counted but
            // not written. Only the value 1 cancels.
            if (cancel == 1) {
                error = kUnzipCancelled;
                break;
            }
            if (!sink.Put(block.get(), static_cast<size_t>(read))) {
                error = kUnzipWriteFailed;
                break;
            }
        }
        // Keeps a long extraction from taking the whole processor.
        Sleep(1);
        if (read == 0)
            break;
    }
    int closed = reader.Close(); // checks the CRC after a complete read
    // An earlier error is kept: stopping midway can make the close fail as well, and that would
    // hide a cancellation or a failed write.
    if (error == kUnzipOk && closed != UNZ_OK)
        error = kUnzipEntryFailed;
    SetUnZipLastError(error);
    return error == kUnzipOk;
}

class FileSink final : public Sink {
public:
    // The file is only borrowed; whoever opened it closes it.
    explicit FileSink(FILE* file)
        : m_file(file)
    {
    }
    bool Put(const char* data, size_t size) override { return std::fwrite(data, 1, size, m_file) == size; }

private:
    FILE* m_file;
};

class BufferSink final : public Sink {
public:
    BufferSink(BYTE* buffer, size_t size)
        : m_buffer(buffer)
        , m_size(size)
    {
    }
    // Never past the caller's buffer, whatever the entry's header promised.
    bool Put(const char* data, size_t size) override
    {
        // Comparing with the space left cannot overflow, as m_used + size might. With 100 bytes
        // and 60 used, a block of 40 fits and one of 41 is refused whole.
        if (size > m_size - m_used)
            return false;
        std::memcpy(m_buffer + m_used, data, size);
        m_used += size;
        return true;
    }

private:
    BYTE* m_buffer;
    size_t m_size;
    size_t m_used { 0 };
};

} // namespace

BOOL CZPUnZip::ExtractCurrentToFile(LPCWSTR destinationFile)
{
    if (!m_zip || !destinationFile) {
        SetUnZipLastError(kUnzipBadParameter);
        return FALSE;
    }
    // The entry is opened before the destination is created, because creating it empties an
    // existing file. A missing or wrong password found here leaves that file untouched.
    auto reader = OpenCurrentEntry(Zip(m_zip), m_encrypted, m_password, kUnzipInternal);
    if (!reader)
        return FALSE;
    const std::string native = win32::NativePath(destinationFile);
    FILE* file = std::fopen(native.c_str(), "wb+");
    if (!file) {
        SetUnZipLastError(kUnzipCreateFailed);
        return FALSE;
    }
    unz_file_info info {};
    std::u16string name;
    BOOL ok = FALSE;
    if (CurrentEntry(Zip(m_zip), info, &name)) {
        FileSink sink(file);
        ok = Pump(*reader, m_progress, name, info.uncompressed_size, sink);
    } else {
        SetUnZipLastError(kUnzipReadListFailed);
    }
    // Closing flushes buffered data, so a full disk may show only now. An error set earlier is not
    // replaced.
    if (std::fclose(file) != 0 && ok) {
        SetUnZipLastError(kUnzipWriteFailed);
        ok = FALSE;
    }
    // A file cut short by a damaged entry would pass for the real one. A cancelled extraction
    // keeps what it wrote: the user stopped it, and the file is known to be partial.
    if (!ok && GetUnZipLastError() != kUnzipCancelled)
        std::remove(native.c_str());
    return ok;
}

BOOL CZPUnZip::ExtractCurrentToBuffer(BYTE* buffer, DWORD bufferSize)
{
    if (!m_zip || !buffer) {
        SetUnZipLastError(kUnzipBadParameter);
        return FALSE;
    }
    auto reader = OpenCurrentEntry(Zip(m_zip), m_encrypted, m_password, kUnzipBadPassword);
    if (!reader)
        return FALSE;
    unz_file_info info {};
    std::u16string name;
    if (!CurrentEntry(Zip(m_zip), info, &name)) {
        SetUnZipLastError(kUnzipReadListFailed);
        return FALSE;
    }
    // The size is checked before anything is decoded, so a buffer that is too small stays
    // unchanged. On this return the reader's destructor closes the entry.
    if (bufferSize < info.uncompressed_size) {
        SetUnZipLastError(kUnzipBadParameter);
        return FALSE;
    }
    BufferSink sink(buffer, bufferSize);
    if (!Pump(*reader, m_progress, name, info.uncompressed_size, sink)) {
        if (GetUnZipLastError() == kUnzipWriteFailed)
            SetUnZipLastError(kUnzipBadParameter); // more data than the header said
        return FALSE;
    }
    return TRUE;
}

BOOL CZPUnZip::TestPassword(LPCWSTR password)
{
    if (!password) {
        SetUnZipLastError(kUnzipBadPassword);
        return FALSE;
    }
    if (!m_zip) {
        SetUnZipLastError(kUnzipInternal);
        return FALSE;
    }
    // After a seek minizip no longer knows the entry's number and reports position 0; the
    // first entry stands in then.
    const uLong saved = unzGetOffset(Zip(m_zip));
    // Puts minizip back where it was, since the test moves the current entry. It runs on each way
    // out after this point, and before the last error is set.
    auto restore = [&] {
        if (saved == 0 || unzSetOffset(Zip(m_zip), saved) != UNZ_OK)
            unzGoToFirstFile(Zip(m_zip));
    };

    if (unzGoToFirstFile(Zip(m_zip)) != UNZ_OK) {
        restore();
        SetUnZipLastError(kUnzipInternal);
        return FALSE;
    }
    // The first encrypted entry with data decides; the first entry only when none is
    // encrypted. A folder, or an entry that is not encrypted, would take any password.
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        unz_file_info info {};
        if (!CurrentEntry(Zip(m_zip), info, nullptr))
            break;
        // With a folder, a plain file and an encrypted file in that order, the loop stops at the
        // third.
        if ((info.flag & kFlagEncrypted) && info.uncompressed_size > 0)
            break;
        if (i + 1 == m_entryCount || unzGoToNextFile(Zip(m_zip)) != UNZ_OK) {
            unzGoToFirstFile(Zip(m_zip));
            break;
        }
    }
    auto reader = OpenCurrentEntry(Zip(m_zip), false, password, kUnzipBadPassword);
    if (!reader) {
        restore();
        // Replaces the code set by OpenCurrentEntry, so a test that cannot open its entry is
        // reported as a bad password whatever the cause.
        SetUnZipLastError(kUnzipBadPassword);
        return FALSE;
    }
    std::unique_ptr<char[]> block(new (std::nothrow) char[kPasswordProbeBytes]);
    if (!block) {
        reader.reset();
        restore();
        SetUnZipLastError(kUnzipNoMemory);
        return FALSE;
    }
    // Decode the whole entry, so that its CRC also catches the one wrong password in 256 that
    // passes the header check.
    uint64_t total = 0;
    int read;
    while ((read = reader->Read(block.get(), kPasswordProbeBytes)) > 0)
        total += static_cast<uint64_t>(read);
    const int closed = reader->Close();
    reader.reset();
    restore();
    // At least one decoded byte is required, because an entry without data proves nothing about
    // the password.
    if (read < 0 || total < 1 || closed != UNZ_OK) {
        SetUnZipLastError(kUnzipBadPassword);
        return FALSE;
    }
    // Stored only after a full pass, so a failed test leaves a password accepted earlier in place.
    m_password = password;
    SetUnZipLastError(kUnzipOk);
    return TRUE;
}

} // namespace content
