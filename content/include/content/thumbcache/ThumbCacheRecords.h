#pragma once

// The records of the on-disk thumbnail cache: a fixed 548-byte header followed by a payload
// whose layout depends on the class. All numbers are little-endian, texts UTF-16.
//
// Every Read is given the bytes that are left in its buffer: a record whose header or stored
// length runs past them is rejected (0 consumed) and nothing beyond them is read.

#include "wintypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace content {

constexpr int32_t kThumbRecordHeaderSize = 548;
constexpr uint32_t kThumbRecordKind = 7;
// Where a record's header keeps its use time (two 32-bit halves).
constexpr int32_t kThumbRecordUseTimeOffset = 4;
constexpr int32_t kThumbRecordUseTimeSize = 8;
constexpr int32_t kThumbRecordPathChars = 260;
// Thumbnail payload: five 32-bit values before the image bytes.
constexpr int32_t kThumbInfoSize = 20;
// The most image bytes a thumbnail record may hold: far above any encoded image of the 340-pixel
// box, so a larger stored length is damage and is neither read nor written.
constexpr int32_t kThumbImageMaxBytes = 8 << 20;
constexpr int32_t kFolderPayloadSize = 1068;
constexpr int32_t kFolderRecordSize = kThumbRecordHeaderSize + kFolderPayloadSize; // 1616
constexpr int32_t kAppendixPayloadSize = 16;
constexpr int32_t kAppendixRecordSize = kThumbRecordHeaderSize + kAppendixPayloadSize; // 564
constexpr int32_t kAppendixKey = 100;

// Orientation flag of a thumbnail record.
constexpr int32_t kThumbOrientationNormal = 0;
constexpr int32_t kThumbOrientationApplied = 1;
constexpr int32_t kThumbOrientationNotApplied = 2;

// The size the header at `buffer` gives its record; 0 when the header or the record does not
// lie within `available` bytes. Lets a parser step over a record it cannot use.
int64_t StoredRecordExtent(const BYTE* buffer, size_t available);

class IDataObj {
public:
    IDataObj();
    virtual ~IDataObj();
    IDataObj(const IDataObj&) = delete;
    IDataObj& operator=(const IDataObj&) = delete;

    // Bytes consumed; 0 when the record is rejected.
    virtual int64_t Read(const BYTE* buffer, size_t available);
    // Bytes written; the caller's buffer must hold RecordTotalSize() bytes.
    virtual int64_t Write(BYTE* buffer);

    void CreateHeader();
    static int32_t GetHeaderSize() { return kThumbRecordHeaderSize; }
    int32_t GetKey() const;
    void SetKey(int32_t key);
    uint32_t GetKind() const;
    void SetKind(uint32_t kind);
    int32_t GetPayloadLength() const;
    void SetPayloadLength(int32_t length);
    FILETIME GetSourceTime() const;
    void SetSourceTime(DWORD low, DWORD high);
    FILETIME GetUseTime() const;
    void SetUseTime(DWORD low, DWORD high);
    // Cut to 259 characters.
    void SetPath(std::u16string_view path);
    // The part after the last backslash, or the whole text without one.
    void SetFileName(std::u16string_view name);
    std::u16string GetPath() const;
    int64_t RecordTotalSize() const;

protected:
    int64_t ReadHeader(const BYTE* buffer, size_t available);
    int64_t WriteHeader(BYTE* buffer) const;

    std::array<BYTE, kThumbRecordHeaderSize> m_header {};
};

class CThumbnailDataObj : public IDataObj {
public:
    // An empty record to Read into.
    CThumbnailDataObj() = default;
    CThumbnailDataObj(std::u16string_view name, const BYTE* image, int32_t length);

    int64_t Read(const BYTE* buffer, size_t available) override;
    // As Read, but the image bytes stay in `buffer`, which `keepAlive` keeps alive for as long
    // as this record: loading a data file then costs no copy per thumbnail. Without a
    // keep-alive the bytes are copied, as by Read.
    int64_t ReadShared(const BYTE* buffer, size_t available, std::shared_ptr<const void> keepAlive);
    int64_t Write(BYTE* buffer) override;

    const BYTE* GetImageBytes() const { return m_view ? m_view : m_image.data(); }
    int32_t GetImageByteCount() const;
    // What keeps the image bytes alive when they are a view into a loaded data file (they then
    // never change and outlive this record while it is held); null when the record owns them.
    std::shared_ptr<const void> GetImageKeeper() const { return m_view ? m_keepAlive : nullptr; }
    int32_t GetSourceBits() const { return m_info[0]; }
    void SetSourceBits(int32_t value) { m_info[0] = value; }
    int32_t GetInfo1() const { return m_info[1]; }
    void SetInfo1(int32_t width) { m_info[1] = width; }
    int32_t GetInfo2() const { return m_info[2]; }
    void SetInfo2(int32_t height) { m_info[2] = height; }
    int32_t GetOrientationFlag() const { return m_info[3]; }
    void SetOrientationFlag(int32_t flag) { m_info[3] = flag; }
    int32_t GetUserValue() const { return m_info[4]; }
    void SetUserValue(int32_t value) { m_info[4] = value; }
    int32_t IsRead() const { return m_read; }

private:
    void SetImage(const BYTE* image, size_t length, std::shared_ptr<const void> keepAlive);

    // Source bits, width, height, orientation flag, user value.
    std::array<int32_t, 5> m_info { 0, 0, 0, 0, 1 };
    // The image bytes: owned, or a view into a loaded data file that m_keepAlive holds.
    std::vector<BYTE> m_image;
    const BYTE* m_view { nullptr };
    int32_t m_viewCount { 0 };
    std::shared_ptr<const void> m_keepAlive;
    int32_t m_read { 0 };
};

class CFolderDataObj : public IDataObj {
public:
    CFolderDataObj();

    int64_t Read(const BYTE* buffer, size_t available) override;
    int64_t Write(BYTE* buffer) override;

    int32_t GetLargeCount() const;
    void SetLargeCount(int32_t count);
    int64_t GetLargeBytes() const;
    void SetLargeBytes(int32_t bytes);
    int32_t GetSmallCount() const;
    void SetSmallCount(int32_t count);
    int64_t GetSmallBytes() const;
    void SetSmallBytes(int32_t bytes);
    std::u16string GetLargeFile() const;
    void SetLargeFile(std::u16string_view path);
    std::u16string GetSmallFile() const;
    void SetSmallFile(std::u16string_view path);

private:
    std::array<BYTE, kFolderPayloadSize> m_payload {};
};

class CAppendixDataObj : public IDataObj {
public:
    CAppendixDataObj();

    int64_t Read(const BYTE* buffer, size_t available) override;
    int64_t Write(BYTE* buffer) override;

    int32_t GetFolderCount() const;
    void SetFolderCount(int32_t count);
    int32_t GetThumbCount() const;
    void SetThumbCount(int32_t count);
    int64_t GetTotalBytes() const;
    void SetTotalBytes(int64_t bytes);

private:
    std::array<BYTE, kAppendixPayloadSize> m_payload {};
};

} // namespace content
