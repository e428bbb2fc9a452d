#pragma once

// The byte source the package reader reads through, and its in-memory implementation.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace XamlUi {

class IZPZipData {
public:
    virtual ~IZPZipData() = default;
    // A position at or beyond the size is ignored (the position stays where it was).
    virtual void Seek(uint64_t position) = 0;
    // Copies up to count bytes from the position and advances; returns how many were copied,
    // fewer than count at the end of the data (never reads past it).
    virtual int Read(void* destination, int count) = 0;
    // Little-endian; false (and `out` untouched) when the data end first.
    virtual bool ReadUInt32(uint32_t& out) = 0;
    virtual bool ReadUInt16(uint32_t& out) = 0;
    virtual bool ReadByte(uint32_t& out) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetPosition() const = 0;
};

// Bytes held in memory. Immutable once made, so several readers may share one buffer through
// their own CZPMemoryData views.
class CZPMemoryData : public IZPZipData {
public:
    // Takes the bytes over.
    explicit CZPMemoryData(std::vector<uint8_t>&& bytes);
    // Copies `length` bytes.
    CZPMemoryData(const void* data, size_t length);
    CZPMemoryData(const CZPMemoryData& other) = default;
    CZPMemoryData& operator=(const CZPMemoryData& other) = default;

    void Seek(uint64_t position) override;
    int Read(void* destination, int count) override;
    bool ReadUInt32(uint32_t& out) override;
    bool ReadUInt16(uint32_t& out) override;
    bool ReadByte(uint32_t& out) override;
    uint64_t GetSize() const override { return m_bytes.size(); }
    uint64_t GetPosition() const override { return m_position; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_position { 0 };
};

} // namespace XamlUi
