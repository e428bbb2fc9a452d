/*
 * Reads zip archives from a seekable byte source. Open finds the end record, derives from it where
 * the central directory lies and makes the first entry current; the walking and locating methods
 * then move that current entry. To get data, make an entry current, call OpenCurrentFile, call
 * ReadCurrentFile until nothing more comes, then call CloseCurrentFile, which compares the
 * checksum. Index, directory position and entry info describe the same entry and have to change
 * together. Headers, names and entry data share the source's single position, so the methods that
 * parse them seek first.
 */
#include "xamlui/CZPUnzipFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace XamlUi {

namespace {

constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
// The comment length is a 16-bit field, so the end record begins no more than 65535 + 22 = 65557
// bytes before the end of the source.
constexpr uint64_t kMaxCommentReach = 65535;
constexpr size_t kMaxNameBytes = 512;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr int kInputBufferSize = 16384;

// Changes A to Z and nothing else, so the bytes of multi-byte characters pass unaltered and the
// locale has no influence.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(const std::string& name)
{
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), FoldAscii);
    return out;
}

} // namespace

// Holds what one open entry needs between ReadCurrentFile calls. It lives on the heap and is not
// moved, because zlib's internal state points back to the z_stream it was set up with.
struct CZPUnzipFile::ReadState {
    std::vector<uint8_t> input = std::vector<uint8_t>(kInputBufferSize);
    // Zeroed, which makes inflateInit2 use zlib's default allocators.
    z_stream stream {};
    // Kept apart from the source's own position, since other reads may move that one between two
    // calls.
    uint64_t nextInputPosition { 0 };
    bool inflateStarted { false };
    uint32_t crc { 0 };
    uint32_t expectedCrc { 0 };
    // Drops when a block is loaded into the input buffer, not when its bytes are consumed.
    uint64_t compressedLeft { 0 };
    // Bytes still owed to the caller. Reaching zero is what lets CloseCurrentFile judge the
    // checksum.
    uint64_t uncompressedLeft { 0 };
    uint16_t method { 0 };
    // Stored entries: bytes of `input` not yet handed out, from `inputOffset`.
    uint32_t inputAvailable { 0 };
    uint32_t inputOffset { 0 };

    ~ReadState()
    {
        // inflateEnd may run only on a stream that inflateInit2 has set up.
        if (inflateStarted)
            inflateEnd(&stream);
    }
};

// ---- directory tree ----------------------------------------------------------------------

ZipDirectoryNode::ZipDirectoryNode(const char* name)
{
    SetName(name);
}

void ZipDirectoryNode::SetName(const char* name)
{
    // Zeroing first supplies the terminator that strncpy leaves out when it cuts a long name. A
    // null name gives an empty one.
    std::memset(m_name, 0, sizeof(m_name));
    if (name)
        std::strncpy(m_name, name, kNameCapacity - 1);
}

ZipDirectoryNode* ZipDirectoryNode::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    // The node keeps ownership. The pointer survives later AddChild calls, because the vector
    // moves the owning pointers and not the nodes.
    return m_children[static_cast<size_t>(index)].get();
}

// The result is not an index: the new child is the last one, and its parent is left for the caller
// to set.
int ZipDirectoryNode::AddChild(const char* name)
{
    m_children.push_back(std::make_unique<ZipDirectoryNode>(name));
    return 1;
}

// ---- reader ------------------------------------------------------------------------------

CZPUnzipFile::CZPUnzipFile() = default;

CZPUnzipFile::~CZPUnzipFile()
{
    Close();
}

bool CZPUnzipFile::Readable(uint64_t position, uint64_t length) const
{
    if (!m_source)
        return false;
    uint64_t size = m_source->GetSize();
    // Subtracting after the first test avoids a sum that could wrap. With size 100 and position
    // 90, length 10 passes and 11 fails.
    return position <= size && length <= size - position;
}

// Searches backwards from the end of the source for the end record signature. The source must be
// set.
bool CZPUnzipFile::FindEndRecord(uint64_t& position)
{
    uint64_t size = m_source->GetSize();
    if (size < kEndRecordSize)
        return false;
    // For a source of 100000 bytes the tail is 65557 bytes long and starts at 34443; a source of
    // 1000 bytes is loaded whole.
    uint64_t reach = std::min(size, kMaxCommentReach + kEndRecordSize);
    std::vector<uint8_t> tail(static_cast<size_t>(reach));
    uint64_t start = size - reach;
    m_source->Seek(start);
    if (m_source->Read(tail.data(), static_cast<int>(reach)) != static_cast<int>(reach))
        return false;
    // The last signature that leaves room for a whole record wins.
    for (uint64_t i = reach - kEndRecordSize + 1; i-- > 0;) {
        // The counter is tested before it is decremented, so index 0 is tried too. With a tail of
        // 22 bytes, that is the one index checked.
        if (tail[i] == 0x50 && tail[i + 1] == 0x4B && tail[i + 2] == 0x05 && tail[i + 3] == 0x06) {
            position = start + i;
            return true;
        }
    }
    return false;
}

// Takes ownership of the source. A null source leaves the archive that was open untouched; any
// other call closes it first, even if the new source then proves not to be a zip.
bool CZPUnzipFile::Open(std::unique_ptr<IZPZipData> source, bool useNameCache)
{
    if (!source)
        return false;
    Close();
    m_source = std::move(source);

    uint64_t endPosition = 0;
    if (!FindEndRecord(endPosition))
        return false;
    m_source->Seek(endPosition);
    uint32_t signature = 0, disk = 0, directoryDisk = 0, entriesHere = 0, entriesTotal = 0, directorySize = 0,
             directoryOffset = 0, commentLength = 0;
    if (!m_source->ReadUInt32(signature) || signature != kEndRecordSignature || !m_source->ReadUInt16(disk)
        || !m_source->ReadUInt16(directoryDisk) || !m_source->ReadUInt16(entriesHere)
        || !m_source->ReadUInt16(entriesTotal) || !m_source->ReadUInt32(directorySize)
        || !m_source->ReadUInt32(directoryOffset) || !m_source->ReadUInt16(commentLength))
        return false;
    // Archives split over several disks are refused.
    if (entriesHere != entriesTotal || disk != 0 || directoryDisk != 0)
        return false;
    // The directory has to end at or before the end record; this also keeps the subtraction for
    // m_bytesBefore from wrapping.
    if (endPosition < static_cast<uint64_t>(directoryOffset) + directorySize)
        return false;

    m_endRecordPosition = endPosition;
    m_entryCount = static_cast<int>(entriesHere);
    m_commentLength = static_cast<int>(commentLength);
    m_directorySize = directorySize;
    m_directoryOffset = directoryOffset;
    // Offsets in the records count from the start of the archive, which may follow other data.
    // With the end record at 1500, directory offset 900 and size 100, 500 bytes come before, and
    // the directory starts at 500 + 900 = 1400.
    m_bytesBefore = endPosition - directoryOffset - directorySize;
    // Must be set before GoToFirstFile, because ReadDirectoryEntry refuses to work without it. An
    // archive with no entries still opens, with no current entry.
    m_isZip = true;
    GoToFirstFile();
    m_useNameCache = useNameCache;
    return true;
}

// Returns the object to its empty state. An entry still open is dropped without a checksum test,
// and the name caches go because their positions belong to this archive.
void CZPUnzipFile::Close()
{
    m_read.reset();
    m_source.reset();
    m_exactNames.clear();
    m_foldedNames.clear();
    m_scannedUpTo = -1;
    m_lastScanned = { -1, 0 };
    m_useNameCache = false;
    m_isZip = false;
    m_currentValid = false;
    m_entryCount = 0;
    m_commentLength = 0;
    m_bytesBefore = 0;
    m_currentIndex = 0;
    m_directoryPosition = 0;
    m_endRecordPosition = 0;
    m_directorySize = 0;
    m_directoryOffset = 0;
    m_localHeaderOffset = 0;
    m_info = {};
}

// Loads the central header at m_directoryPosition. Validity is cleared first and set last, so
// after a failure there is no current entry, while m_info still holds the earlier one.
bool CZPUnzipFile::ReadDirectoryEntry()
{
    m_currentValid = false;
    if (!m_source || !m_isZip)
        return false;
    uint64_t position = m_bytesBefore + m_directoryPosition;
    uint64_t directoryEnd = m_bytesBefore + m_directoryOffset + m_directorySize;
    if (position + kCentralHeaderSize > directoryEnd || !Readable(position, kCentralHeaderSize))
        return false;
    m_source->Seek(position);
    uint32_t signature = 0, localOffset = 0;
    ZipEntryInfo info {};
    if (!m_source->ReadUInt32(signature) || signature != kCentralHeaderSignature)
        return false;
    // The struct is filled straight from the file, so its layout must match the header without
    // padding: 46 bytes less the signature and the local offset, 4 each, leaves 38.
    if (m_source->Read(&info, sizeof(info)) != static_cast<int>(sizeof(info)) || !m_source->ReadUInt32(localOffset))
        return false;
    // Name, extra field and comment follow the fixed part and must also end inside the directory.
    uint64_t recordSize = kCentralHeaderSize + info.fileNameLength + info.extraFieldLength + info.commentLength;
    if (position + recordSize > directoryEnd)
        return false;
    m_info = info;
    m_localHeaderOffset = localOffset;
    m_currentValid = true;
    return true;
}

int CZPUnzipFile::GoToFirstFile()
{
    if (!m_source)
        return kNoSource;
    m_currentIndex = 0;
    m_directoryPosition = m_directoryOffset;
    if (m_entryCount == 0) {
        m_currentValid = false;
        return kNoCurrentEntry;
    }
    return ReadDirectoryEntry() ? kOk : kNotFound;
}

int CZPUnzipFile::GoToNextFile()
{
    // At the last entry nothing changes, so that entry stays current.
    if (!m_source || !m_currentValid || m_currentIndex + 1 >= m_entryCount)
        return kEndOfList;
    // Uses the lengths of the entry being left, so it has to come before ReadDirectoryEntry
    // replaces m_info. An 8-byte name with no extra field or comment gives a step of 46 + 8 = 54.
    m_directoryPosition += kCentralHeaderSize + m_info.fileNameLength + m_info.extraFieldLength + m_info.commentLength;
    ++m_currentIndex;
    return ReadDirectoryEntry() ? kOk : kEndOfList;
}

// Reads the name from the source on each call, which moves the source position. Names are cut at
// 512 bytes and at the first zero byte.
std::string CZPUnzipFile::GetCurrentFileName()
{
    if (!m_currentValid)
        return {};
    size_t length = std::min<size_t>(m_info.fileNameLength, kMaxNameBytes);
    std::string name(length, '\0');
    m_source->Seek(m_bytesBefore + m_directoryPosition + kCentralHeaderSize);
    if (length && m_source->Read(name.data(), static_cast<int>(length)) != static_cast<int>(length))
        return {};
    name.resize(std::strlen(name.c_str()));
    return name;
}

// Orders names by unsigned byte value, so bytes from 0x80 up sort after ASCII. Neither pointer may
// be null.
int CZPUnzipFile::CompareNames(const char* first, const char* second, int caseSensitive)
{
    for (;; ++first, ++second) {
        unsigned char a = static_cast<unsigned char>(caseSensitive ? *first : FoldAscii(*first));
        unsigned char b = static_cast<unsigned char>(caseSensitive ? *second : FoldAscii(*second));
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
}

// Walks the directory from the start; the first match in directory order becomes the current
// entry.
int CZPUnzipFile::ScanForName(const char* name, int caseSensitive)
{
    int savedIndex = m_currentIndex;
    uint64_t savedPosition = m_directoryPosition;
    for (int result = GoToFirstFile(); result == kOk; result = GoToNextFile()) {
        if (CompareNames(GetCurrentFileName().c_str(), name, caseSensitive) == 0)
            return kOk;
    }
    m_currentIndex = savedIndex;
    m_directoryPosition = savedPosition;
    // The walk has overwritten m_info, so restoring the index and position is not enough: the
    // header has to be read again.
    ReadDirectoryEntry();
    return kNotFound;
}

// Records the current entry under both spellings, so one scan serves searches with and without
// case.
void CZPUnzipFile::Remember(const std::string& name)
{
    CachedPosition position { m_currentIndex, m_directoryPosition };
    m_exactNames.emplace(name, position);
    m_foldedNames.emplace(Folded(name), position);
    m_scannedUpTo = m_currentIndex;
    m_lastScanned = position;
}

// The caches hold positions only, so the header is read again to refresh m_info.
bool CZPUnzipFile::RestoreEntry(const CachedPosition& position)
{
    m_currentIndex = position.index;
    m_directoryPosition = position.directoryPosition;
    return ReadDirectoryEntry();
}

// Looks in the cache first and scans just as far as needed. With entries a, b, c, a first search
// for b records a and b; a later one for c reads on from b, and one for a needs no scan.
int CZPUnzipFile::CachedSearch(const char* name, int caseSensitive)
{
    const auto& names = caseSensitive ? m_exactNames : m_foldedNames;
    std::string key = caseSensitive ? std::string(name) : Folded(name);
    if (auto it = names.find(key); it != names.end())
        return RestoreEntry(it->second) ? kOk : kNotFound;

    // Go on from the entry after the last one scanned: the earlier ones are all recorded.
    int result = kOk;
    if (m_scannedUpTo < 0) {
        result = GoToFirstFile();
    } else {
        // Once the last entry is recorded, a name missing from the cache is not in the archive.
        // Otherwise the last scanned entry is made current again, since GoToNextFile steps from
        // wherever the caller has moved.
        if (m_lastScanned.index + 1 >= m_entryCount || !RestoreEntry(m_lastScanned))
            return kNotFound;
        result = GoToNextFile();
    }
    for (; result == kOk; result = GoToNextFile()) {
        std::string stored = GetCurrentFileName();
        Remember(stored);
        if (CompareNames(stored.c_str(), name, caseSensitive) == 0)
            return kOk;
    }
    return kNotFound;
}

int CZPUnzipFile::LocateFile(const char* name, int caseSensitive)
{
    if (!m_source)
        return kNoSource;
    // Stored names are read up to 512 bytes, so a search name must be shorter than that to be
    // compared whole.
    if (!name || std::strlen(name) >= kMaxNameBytes)
        return kBadName;
    if (!m_currentValid)
        return kNoCurrentEntry;
    return m_useNameCache ? CachedSearch(name, caseSensitive) : ScanForName(name, caseSensitive);
}

int CZPUnzipFile::GetCurrentFileInfo(ZipEntryInfo* info)
{
    if (!m_source)
        return kNoSource;
    if (!m_currentValid || !info)
        return kNotFound;
    *info = m_info;
    return kOk;
}

// Checks the local header against the central one and prepares the read state. That state is
// stored in m_read only after every check has passed; an entry opened earlier is closed before
// them.
int CZPUnzipFile::OpenCurrentFile()
{
    if (!m_source)
        return kNoSource;
    if (!m_currentValid)
        return kNoCurrentEntry;
    if (m_read)
        CloseCurrentFile();

    uint64_t header = m_bytesBefore + m_localHeaderOffset;
    if (!Readable(header, kLocalHeaderSize))
        return kBadLocalHeader;
    m_source->Seek(header);
    uint32_t signature = 0, version = 0, flags = 0, method = 0, time = 0, date = 0, crc = 0, compressed = 0,
             uncompressed = 0, nameLength = 0, extraLength = 0;
    if (!m_source->ReadUInt32(signature) || signature != kLocalHeaderSignature)
        return kBadLocalHeader;
    // These results can go unchecked because Readable has already covered all 30 bytes of the
    // header.
    m_source->ReadUInt16(version);
    m_source->ReadUInt16(flags);
    m_source->ReadUInt16(method);
    if (method != m_info.compressionMethod || (method != kMethodStored && method != kMethodDeflate))
        return kBadMethod;
    if ((flags & kFlagEncrypted) || (m_info.flags & kFlagEncrypted))
        return kBadMethod;
    m_source->ReadUInt16(time);
    m_source->ReadUInt16(date);
    m_source->ReadUInt32(crc);
    m_source->ReadUInt32(compressed);
    m_source->ReadUInt32(uncompressed);
    // With a data descriptor the checksum and sizes follow the data, and the local fields need not
    // hold them. The central values are used from here on in both cases.
    if (!(flags & kFlagDataDescriptor)) {
        if (crc != m_info.crc32)
            return kBadCrc;
        if (compressed != m_info.compressedSize)
            return kBadCompressedSize;
        if (uncompressed != m_info.uncompressedSize)
            return kBadUncompressedSize;
    }
    // The local extra field may differ in length from the central one, so the local length decides
    // where data starts. A name of 8 and an extra field of 20 put it 30 + 8 + 20 = 58 bytes after
    // the header start.
    m_source->ReadUInt16(nameLength);
    if (!m_source->ReadUInt16(extraLength))
        return kBadLocalHeader;
    if (nameLength != m_info.fileNameLength)
        return kBadName;

    // The data must lie between their header and the central directory.
    uint64_t dataStart = header + kLocalHeaderSize + nameLength + extraLength;
    uint64_t dataLimit = m_bytesBefore + m_directoryOffset;
    // The first test keeps the subtraction in the second from wrapping.
    if (dataStart > dataLimit || m_info.compressedSize > dataLimit - dataStart)
        return kBadCompressedSize;
    if (m_info.uncompressedSize > kMaxEntrySize)
        return kBadUncompressedSize;
    if (method == kMethodStored && m_info.compressedSize != m_info.uncompressedSize)
        return kBadCompressedSize;

    auto state = std::make_unique<ReadState>();
    state->expectedCrc = m_info.crc32;
    // This zlib call returns the starting value for a running checksum.
    state->crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    state->method = static_cast<uint16_t>(method);
    state->compressedLeft = m_info.compressedSize;
    state->uncompressedLeft = m_info.uncompressedSize;
    state->nextInputPosition = dataStart;
    if (method == kMethodDeflate) {
        // Raw deflate: no zlib header in zip entries.
        int result = inflateInit2(&state->stream, -MAX_WBITS);
        if (result != Z_OK)
            return result;
        state->inflateStarted = true;
    }
    m_read = std::move(state);
    return kOk;
}

// Returns the number of bytes written, which may be less than asked, and 0 once the entry has been
// delivered in full.
int CZPUnzipFile::ReadCurrentFile(void* buffer, unsigned count)
{
    if (!m_source)
        return kNoSource;
    if (!m_read)
        return kNotOpen;
    if (!buffer || count == 0)
        return kBadBuffer;
    ReadState& s = *m_read;
    // Limited by the buffer, by what the entry still owes, and by the largest int, because the
    // count is returned as one. With a buffer of 4096 and 1000 bytes left, room is 1000.
    uint64_t room = std::min<uint64_t>({ count, s.uncompressedLeft, 0x7FFFFFFF });
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;

    // Loads the next block of at most 16384 bytes and points both the stored and the deflate path
    // at it.
    auto refill = [&]() -> bool {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kInputBufferSize, s.compressedLeft));
        m_source->Seek(s.nextInputPosition);
        // A source may ignore a seek past its end, as CZPMemoryData does, so the position is
        // compared before its bytes are trusted to be the right ones.
        if (n == 0 || m_source->GetPosition() != s.nextInputPosition
            || m_source->Read(s.input.data(), static_cast<int>(n)) != static_cast<int>(n))
            return false;
        s.nextInputPosition += n;
        s.compressedLeft -= n;
        s.inputOffset = 0;
        s.inputAvailable = n;
        s.stream.next_in = s.input.data();
        s.stream.avail_in = n;
        return true;
    };

    while (delivered < room) {
        bool inputEmpty = s.method == kMethodStored ? s.inputAvailable == 0 : s.stream.avail_in == 0;
        // New input is loaded only when the old is used up. Deflate may still have output pending
        // after the last input byte, so it goes on without a refill.
        if (inputEmpty && s.compressedLeft > 0 && !refill())
            break;
        if (s.method == kMethodStored) {
            if (s.inputAvailable == 0)
                break;
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(room - delivered, s.inputAvailable));
            std::memcpy(out + delivered, s.input.data() + s.inputOffset, n);
            s.crc = static_cast<uint32_t>(crc32(s.crc, out + delivered, n));
            s.inputOffset += n;
            s.inputAvailable -= n;
            s.uncompressedLeft -= n;
            delivered += n;
            continue;
        }
        s.stream.next_out = out + delivered;
        // Capping the output at room keeps inflate inside the caller's buffer and within the size
        // the directory declares.
        s.stream.avail_out = static_cast<uInt>(room - delivered);
        int result = inflate(&s.stream, Z_SYNC_FLUSH);
        // With 800 bytes offered and 300 still free afterwards, 500 were produced.
        uint64_t produced = (room - delivered) - s.stream.avail_out;
        s.crc = static_cast<uint32_t>(crc32(s.crc, out + delivered, static_cast<uInt>(produced)));
        s.uncompressedLeft -= produced;
        delivered += produced;
        if (result == Z_STREAM_END)
            break;
        // Bytes already produced are handed over before any error is reported. Z_BUF_ERROR with
        // none produced means the input ran out too early, so it is reported as damaged data.
        if (result != Z_OK)
            return delivered > 0 ? static_cast<int>(delivered) : (result == Z_BUF_ERROR ? Z_DATA_ERROR : result);
    }
    return static_cast<int>(delivered);
}

int CZPUnzipFile::CloseCurrentFile()
{
    if (!m_read)
        return kBadLocalHeader;
    // The checksum covers the whole entry, so it is compared only when all bytes were delivered;
    // closing after a partial read gives kOk.
    int result = (m_read->uncompressedLeft == 0 && m_read->crc != m_read->expectedCrc) ? kBadCrc : kOk;
    m_read.reset();
    return result;
}

bool CZPUnzipFile::ReadByte(uint32_t& out)
{
    return m_source && m_source->ReadByte(out);
}

bool CZPUnzipFile::ReadUInt16(uint32_t& out)
{
    return m_source && m_source->ReadUInt16(out);
}

bool CZPUnzipFile::ReadUInt32(uint32_t& out)
{
    return m_source && m_source->ReadUInt32(out);
}

// Like the integer readers above, this works at the source's current position, which directory,
// name and entry reads also move.
int CZPUnzipFile::Read(void* destination, int count)
{
    return m_source ? m_source->Read(destination, count) : kNoSource;
}

// Searches direct children only, ignoring ASCII case, and returns the first match.
ZipDirectoryNode* CZPUnzipFile::FindChild(ZipDirectoryNode* node, const char* name)
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        ZipDirectoryNode* child = node->GetChild(i);
        if (CompareNames(child->GetName(), name, 0) == 0)
            return child;
    }
    return nullptr;
}

// Walks the path one piece at a time, reusing nodes that exist and adding those that don't.
// "UI/Fonts/" yields UI with Fonts below it; empty pieces from doubled or trailing slashes add
// nothing.
void CZPUnzipFile::AddPath(ZipDirectoryNode* node, const char* path)
{
    if (!node || !path)
        return;
    std::string rest(path);
    size_t start = 0;
    // After a trailing slash, start equals the length; substr accepts that and gives an empty
    // piece, and the loop then ends.
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        std::string piece = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!piece.empty()) {
            ZipDirectoryNode* child = FindChild(node, piece.c_str());
            if (!child) {
                node->AddChild(piece.c_str());
                child = node->GetChild(node->GetChildCount() - 1);
                child->SetParent(node);
            }
            node = child;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
}

// Builds a tree of folders; files add no nodes of their own, just the folders in their names.
// Nodes already under root are kept and reused. The walk moves the current entry.
int CZPUnzipFile::BuildDirectoryTree(ZipDirectoryNode* root)
{
    if (!m_source || !root)
        return 0;
    root->SetName("root");
    std::string rememberedFolder;
    for (int result = GoToFirstFile(); result == kOk; result = GoToNextFile()) {
        std::string name = GetCurrentFileName();
        // Node names are cut to this length, so cutting here keeps FindChild's comparison
        // consistent with what AddPath stored.
        if (name.size() > ZipDirectoryNode::kNameCapacity - 1)
            name.resize(ZipDirectoryNode::kNameCapacity - 1);
        // An entry with further attribute bits set goes on below, where a name ending in a slash
        // yields the same folders.
        if (m_info.externalAttributes == kDirectoryAttribute) {
            AddPath(root, name.c_str());
            rememberedFolder.clear();
            continue;
        }
        size_t slash = name.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        // Files of one folder often stand together, so a repeat of the last folder is skipped.
        // This saves work only, as AddPath would find the existing nodes. Files at the top level
        // give an empty folder, which adds nothing.
        if (CompareNames(folder.c_str(), rememberedFolder.c_str(), 0) != 0) {
            rememberedFolder = folder;
            AddPath(root, folder.c_str());
        }
    }
    return 1;
}

} // namespace XamlUi
