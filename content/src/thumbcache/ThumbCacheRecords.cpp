/*
 * Converts thumbnail cache records between their stored bytes and objects. A record is a fixed
 * header, held as raw bytes in m_header, followed by a payload for a thumbnail, a folder or an
 * appendix, and the accessors read and write fields in place at fixed offsets. Reading copies the
 * header first, because its kind and payload length decide whether and how the payload is taken.
 * The derived writers set the payload length before they copy the header out, then add the
 * payload. A refused read or write returns 0, and a writer's caller must supply a buffer large
 * enough for the whole record.
 */
#include "content/thumbcache/ThumbCacheRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace content {

static_assert(std::endian::native == std::endian::little, "the cache records are stored little-endian");

namespace {

// Header fields.
constexpr size_t kKeyOffset = 0;
constexpr size_t kUseTimeOffset = kThumbRecordUseTimeOffset;
constexpr size_t kSourceTimeOffset = 12;
constexpr size_t kKindOffset = 20;
constexpr size_t kPayloadLengthOffset = 24;
constexpr size_t kPathOffset = 28;

// Folder payload fields, from the start of the payload.
constexpr size_t kValidOffset = 0;
constexpr size_t kLargeCountOffset = 4;
constexpr size_t kLargeBytesOffset = 8;
constexpr size_t kSmallCountOffset = 16;
// This 64-bit field starts at 20, which is no multiple of 8, so it has to go through Get and Put
// rather than a cast pointer.
constexpr size_t kSmallBytesOffset = 20;
constexpr size_t kLargeFileOffset = 28;
// The large file's text takes 260 characters of two bytes each, so this one starts at 28 + 520 =
// 548.
constexpr size_t kSmallFileOffset = 548;

// Appendix payload fields.
constexpr size_t kFolderCountOffset = 0;
constexpr size_t kThumbCountOffset = 4;
constexpr size_t kTotalBytesOffset = 8;

// Kinds of thumbnail record that are still read and upgraded.
constexpr uint32_t kLegacyKind1 = 1;
constexpr uint32_t kLegacyKind2 = 2;

// Copies the bytes out, so the field may start at any address. The caller makes sure that
// sizeof(T) bytes are there.
template <typename T> T Get(const BYTE* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T> void Put(BYTE* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

// A 260-character text field: zero-filled, then the text cut to 259 characters.
void PutText(BYTE* at, std::u16string_view text)
{
    std::memset(at, 0, kThumbRecordPathChars * sizeof(char16_t));
    // A text of 300 characters is cut to 259, so the last zero from the memset always stays as
    // terminator. After a shorter text the zeros also wipe what a longer earlier one left.
    const size_t length = std::min<size_t>(text.size(), kThumbRecordPathChars - 1);
    std::memcpy(at, text.data(), length * sizeof(char16_t));
}

// Stops at the first null or at the end of the field, so a stored text without a terminator cannot
// lead the loop into the bytes behind it.
std::u16string GetText(const BYTE* at)
{
    std::u16string text;
    for (int32_t i = 0; i < kThumbRecordPathChars; ++i) {
        const char16_t c = Get<char16_t>(at + i * sizeof(char16_t));
        if (!c)
            break;
        text.push_back(c);
    }
    return text;
}

FILETIME GetTime(const BYTE* at)
{
    return { Get<DWORD>(at), Get<DWORD>(at + 4) };
}

void PutTime(BYTE* at, DWORD low, DWORD high)
{
    Put(at, low);
    Put(at + 4, high);
}

} // namespace

// Tells how many bytes the record at the buffer's start covers, from the stored payload length
// alone and without a look at the kind. It gives 0 when the header or the payload does not fit: a
// length of 100 needs 100 bytes after the header.
int64_t StoredRecordExtent(const BYTE* buffer, size_t available)
{
    if (!buffer || available < static_cast<size_t>(kThumbRecordHeaderSize))
        return 0;
    const int32_t length = Get<int32_t>(buffer + kPayloadLengthOffset);
    // The negative test comes first, since a negative length would turn into a huge unsigned one
    // in the cast. The subtraction cannot wrap, because the header is known to fit.
    if (length < 0 || static_cast<uint64_t>(length) > available - kThumbRecordHeaderSize)
        return 0;
    return kThumbRecordHeaderSize + static_cast<int64_t>(length);
}

// --- IDataObj ---

IDataObj::IDataObj()
{
    CreateHeader();
}

IDataObj::~IDataObj() = default;

// Wipes the key, times, path and payload length along with the rest, so the kind has to be set
// after the fill.
void IDataObj::CreateHeader()
{
    m_header.fill(0);
    SetKind(kThumbRecordKind);
}

int64_t IDataObj::Read(const BYTE* buffer, size_t available)
{
    return ReadHeader(buffer, available);
}

int64_t IDataObj::Write(BYTE* buffer)
{
    return WriteHeader(buffer);
}

// Checks only that a whole header is there. The kind and payload length are taken as stored, and
// the callers that use the payload test them afterwards; if they refuse it, the object still holds
// the new header.
int64_t IDataObj::ReadHeader(const BYTE* buffer, size_t available)
{
    if (!buffer || available < m_header.size())
        return 0;
    std::memcpy(m_header.data(), buffer, m_header.size());
    return kThumbRecordHeaderSize;
}

int64_t IDataObj::WriteHeader(BYTE* buffer) const
{
    if (!buffer)
        return 0;
    std::memcpy(buffer, m_header.data(), m_header.size());
    return kThumbRecordHeaderSize;
}

int32_t IDataObj::GetKey() const
{
    return Get<int32_t>(&m_header[kKeyOffset]);
}
void IDataObj::SetKey(int32_t key)
{
    Put(&m_header[kKeyOffset], key);
}
uint32_t IDataObj::GetKind() const
{
    return Get<uint32_t>(&m_header[kKindOffset]);
}
void IDataObj::SetKind(uint32_t kind)
{
    Put(&m_header[kKindOffset], kind);
}
int32_t IDataObj::GetPayloadLength() const
{
    return Get<int32_t>(&m_header[kPayloadLengthOffset]);
}
void IDataObj::SetPayloadLength(int32_t length)
{
    Put(&m_header[kPayloadLengthOffset], length);
}
FILETIME IDataObj::GetSourceTime() const
{
    return GetTime(&m_header[kSourceTimeOffset]);
}
void IDataObj::SetSourceTime(DWORD low, DWORD high)
{
    PutTime(&m_header[kSourceTimeOffset], low, high);
}
FILETIME IDataObj::GetUseTime() const
{
    return GetTime(&m_header[kUseTimeOffset]);
}
void IDataObj::SetUseTime(DWORD low, DWORD high)
{
    PutTime(&m_header[kUseTimeOffset], low, high);
}
void IDataObj::SetPath(std::u16string_view path)
{
    PutText(&m_header[kPathOffset], path);
}
std::u16string IDataObj::GetPath() const
{
    return GetText(&m_header[kPathOffset]);
}

// Keeps what follows the last backslash: "pics\a.jpg" is stored as "a.jpg", and a name without a
// backslash is stored whole.
void IDataObj::SetFileName(std::u16string_view name)
{
    const size_t slash = name.find_last_of(u'\\');
    SetPath(slash == std::u16string_view::npos ? name : name.substr(slash + 1));
}

int64_t IDataObj::RecordTotalSize() const
{
    return kThumbRecordHeaderSize + static_cast<int64_t>(GetPayloadLength());
}

// --- CThumbnailDataObj ---

CThumbnailDataObj::CThumbnailDataObj(std::u16string_view name, const BYTE* image, int32_t length)
{
    // The upper limit keeps the sum given to SetPayloadLength below within 32 bits. Refused input
    // leaves the object with the empty header from the base constructor and no image.
    if (length <= 0 || !image || length > INT32_MAX - kThumbInfoSize)
        return;
    SetFileName(name);
    SetKind(kThumbRecordKind);
    m_image.assign(image, image + length);
    SetPayloadLength(length + kThumbInfoSize);
}

int64_t CThumbnailDataObj::Read(const BYTE* buffer, size_t available)
{
    // Without an owner to hold, the image bytes are copied, and the buffer may go away after the
    // call.
    return ReadShared(buffer, available, nullptr);
}

// Reads a record of the current kind or upgrades one of the two legacy kinds in memory. With
// keepAlive set, the image stays in the caller's buffer and the object shares its ownership;
// otherwise it is copied.
int64_t CThumbnailDataObj::ReadShared(const BYTE* buffer, size_t available, std::shared_ptr<const void> keepAlive)
{
    if (!ReadHeader(buffer, available))
        return 0;
    // Set as soon as the header is in, so it is 1 even when the payload is refused below.
    m_read = 1;
    const int64_t length = GetPayloadLength();
    // The stored length must lie within what is left of the buffer.
    if (length < 0 || static_cast<uint64_t>(length) > available - kThumbRecordHeaderSize)
        return 0;
    const BYTE* payload = buffer + kThumbRecordHeaderSize;
    switch (GetKind()) {
    case kThumbRecordKind:
        // A record without image bytes is refused by the writer, and so by the reader.
        if (length <= kThumbInfoSize || length - kThumbInfoSize > kThumbImageMaxBytes)
            return 0;
        for (size_t i = 0; i < m_info.size(); ++i)
            m_info[i] = Get<int32_t>(payload + i * sizeof(int32_t));
        SetImage(payload + kThumbInfoSize, static_cast<size_t>(length - kThumbInfoSize), std::move(keepAlive));
        break;
    case kLegacyKind1:
    case kLegacyKind2:
        // The old layout had no thumbnail header: the payload is the image alone. The payload
        // length grows by the header now in front of it, so that every image byte is kept.
        if (length <= 0 || length > kThumbImageMaxBytes)
            return 0;
        SetKind(kThumbRecordKind);
        // Reduces the path that came with the old record to its file name, as the constructor does
        // for new records.
        SetFileName(GetPath());
        m_info = { 0, 0, 0, 0, 1 };
        SetImage(payload, static_cast<size_t>(length), std::move(keepAlive));
        // An old payload of 1000 bytes becomes 1000 + kThumbInfoSize here, the length Write will
        // produce.
        SetPayloadLength(static_cast<int32_t>(length) + kThumbInfoSize);
        break;
    default: return 0;
    }
    // Uses the length as it was stored, not the upgraded one, so the result is the extent of the
    // record in this buffer. After an upgrade RecordTotalSize() is larger by kThumbInfoSize.
    return kThumbRecordHeaderSize + length;
}

int64_t CThumbnailDataObj::Write(BYTE* buffer)
{
    if (!buffer)
        return 0;
    // Derived from the image at hand rather than trusted from the header, and set before
    // WriteHeader so that the stored bytes carry it.
    SetPayloadLength(kThumbInfoSize + GetImageByteCount());
    WriteHeader(buffer);
    BYTE* payload = buffer + kThumbRecordHeaderSize;
    for (size_t i = 0; i < m_info.size(); ++i)
        Put(payload + i * sizeof(int32_t), m_info[i]);
    if (GetImageByteCount() > 0)
        std::memcpy(payload + kThumbInfoSize, GetImageBytes(), static_cast<size_t>(GetImageByteCount()));
    return RecordTotalSize();
}

// A set view takes precedence over the object's own copy, and SetImage fills just one of the two.
int32_t CThumbnailDataObj::GetImageByteCount() const
{
    return m_view ? m_viewCount : static_cast<int32_t>(m_image.size());
}

void CThumbnailDataObj::SetImage(const BYTE* image, size_t length, std::shared_ptr<const void> keepAlive)
{
    if (keepAlive) {
        m_image.clear();
        // clear() alone would keep the capacity, so the memory of an earlier copy is given back
        // here.
        m_image.shrink_to_fit();
        m_view = image;
        m_viewCount = static_cast<int32_t>(length);
        m_keepAlive = std::move(keepAlive);
        return;
    }
    // The copy is made before the old hold is dropped, so the image may lie in the very block that
    // was viewed until now.
    m_image.assign(image, image + length);
    m_view = nullptr;
    m_viewCount = 0;
    m_keepAlive.reset();
}

// --- CFolderDataObj ---

CFolderDataObj::CFolderDataObj()
{
    Put(&m_payload[kValidOffset], int32_t { 1 });
}

// Folder records have a fixed size: the whole of it must be available, and it is returned even if
// the stored payload length is shorter. Older kinds with a lower number than the current one are
// accepted.
int64_t CFolderDataObj::Read(const BYTE* buffer, size_t available)
{
    if (available < static_cast<size_t>(kFolderRecordSize) || !ReadHeader(buffer, available))
        return 0;
    const int32_t length = GetPayloadLength();
    // A stored length beyond the payload is damage, not a longer record.
    if (GetKind() > kThumbRecordKind || length < 0 || length > kFolderPayloadSize)
        return 0;
    // Only the stored length is copied; payload bytes beyond it stay as they were in the object.
    std::memcpy(m_payload.data(), buffer + kThumbRecordHeaderSize, static_cast<size_t>(length));
    return kFolderRecordSize;
}

int64_t CFolderDataObj::Write(BYTE* buffer)
{
    if (!buffer)
        return 0;
    SetPayloadLength(kFolderPayloadSize);
    WriteHeader(buffer);
    std::memcpy(buffer + kThumbRecordHeaderSize, m_payload.data(), m_payload.size());
    return kFolderRecordSize;
}

int32_t CFolderDataObj::GetLargeCount() const
{
    return Get<int32_t>(&m_payload[kLargeCountOffset]);
}
void CFolderDataObj::SetLargeCount(int32_t count)
{
    Put(&m_payload[kLargeCountOffset], count);
}
int64_t CFolderDataObj::GetLargeBytes() const
{
    return Get<int64_t>(&m_payload[kLargeBytesOffset]);
}
void CFolderDataObj::SetLargeBytes(int32_t bytes)
{
    // Widened first, so that Put fills all eight bytes. Four bytes alone would leave the upper
    // half of an earlier value in place.
    Put(&m_payload[kLargeBytesOffset], static_cast<int64_t>(bytes));
}
int32_t CFolderDataObj::GetSmallCount() const
{
    return Get<int32_t>(&m_payload[kSmallCountOffset]);
}
void CFolderDataObj::SetSmallCount(int32_t count)
{
    Put(&m_payload[kSmallCountOffset], count);
}
int64_t CFolderDataObj::GetSmallBytes() const
{
    return Get<int64_t>(&m_payload[kSmallBytesOffset]);
}
void CFolderDataObj::SetSmallBytes(int32_t bytes)
{
    Put(&m_payload[kSmallBytesOffset], static_cast<int64_t>(bytes));
}
std::u16string CFolderDataObj::GetLargeFile() const
{
    return GetText(&m_payload[kLargeFileOffset]);
}
void CFolderDataObj::SetLargeFile(std::u16string_view path)
{
    PutText(&m_payload[kLargeFileOffset], path);
}
std::u16string CFolderDataObj::GetSmallFile() const
{
    return GetText(&m_payload[kSmallFileOffset]);
}
void CFolderDataObj::SetSmallFile(std::u16string_view path)
{
    PutText(&m_payload[kSmallFileOffset], path);
}

// --- CAppendixDataObj ---

CAppendixDataObj::CAppendixDataObj() = default;

// Takes the current kind only. The payload is fixed in size and its room is checked up front, so
// the stored length plays no part.
int64_t CAppendixDataObj::Read(const BYTE* buffer, size_t available)
{
    if (available < static_cast<size_t>(kAppendixRecordSize) || !ReadHeader(buffer, available))
        return 0;
    if (GetKind() != kThumbRecordKind)
        return 0;
    std::memcpy(m_payload.data(), buffer + kThumbRecordHeaderSize, m_payload.size());
    return kAppendixRecordSize;
}

int64_t CAppendixDataObj::Write(BYTE* buffer)
{
    if (!buffer)
        return 0;
    SetPayloadLength(kAppendixPayloadSize);
    WriteHeader(buffer);
    std::memcpy(buffer + kThumbRecordHeaderSize, m_payload.data(), m_payload.size());
    return kAppendixRecordSize;
}

int32_t CAppendixDataObj::GetFolderCount() const
{
    return Get<int32_t>(&m_payload[kFolderCountOffset]);
}
void CAppendixDataObj::SetFolderCount(int32_t count)
{
    Put(&m_payload[kFolderCountOffset], count);
}
int32_t CAppendixDataObj::GetThumbCount() const
{
    return Get<int32_t>(&m_payload[kThumbCountOffset]);
}
void CAppendixDataObj::SetThumbCount(int32_t count)
{
    Put(&m_payload[kThumbCountOffset], count);
}
int64_t CAppendixDataObj::GetTotalBytes() const
{
    return Get<int64_t>(&m_payload[kTotalBytesOffset]);
}
void CAppendixDataObj::SetTotalBytes(int64_t bytes)
{
    Put(&m_payload[kTotalBytesOffset], bytes);
}

} // namespace content
