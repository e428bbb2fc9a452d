/*
 * Build writes a local header and the data of each entry to the output while it gathers the
 * central directory in a second string, then appends that directory and the end record. Layout
 * hands back where these parts landed, and Patch16 and Patch32 overwrite fields at those
 * positions. All numbers are little-endian, as the zip format requires.
 */
#pragma once

// Builds zip archives in memory for the reader's tests: stored or deflated entries, with
// hooks to damage what the reader must notice.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

// The name is written byte for byte with the flags left at 0, so a test can give it in code page
// 949. The external attributes go into the central header alone.
struct Entry {
    std::string name;
    std::string data;
    bool deflate { false };
    uint32_t externalAttributes { 0 };
};

inline void Put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first: 0x04034B50 comes out as 50 4B 03 04.
inline void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::string RawDeflate(const std::string& data)
{
    z_stream s {};
    // Negative window bits make zlib leave out its own header and checksum, since zip method 8
    // holds the bare deflate stream.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound leaves room for the worst case, so one call with Z_FINISH completes the stream.
    std::string out(deflateBound(&s, data.size()) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Positions of the parts of a built archive, so tests can damage them.
struct Layout {
    std::vector<size_t> localHeaders;
    std::vector<size_t> dataStarts;
    std::vector<size_t> centralHeaders;
    size_t endRecord { 0 };
};

inline std::string Build(const std::vector<Entry>& entries, Layout* layout = nullptr, const std::string& prefix = "",
    const std::string& comment = "")
{
    std::string out = prefix;
    std::string central;
    Layout l;
    for (const auto& e : entries) {
        std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        // Offsets in the archive do not count the prefix, but Layout positions do: behind a prefix
        // of 10 bytes the first entry has offset 0 and position 10.
        size_t local = out.size() - prefix.size();
        l.localHeaders.push_back(out.size());
        Put32(out, 0x04034B50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, e.deflate ? 8 : 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, crc);
        Put32(out, static_cast<uint32_t>(stored.size()));
        Put32(out, static_cast<uint32_t>(e.data.size()));
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, 0);
        out += e.name;
        l.dataStarts.push_back(out.size());
        out += stored;

        std::string c;
        Put32(c, 0x02014B50);
        Put16(c, 20);
        Put16(c, 20);
        Put16(c, 0);
        Put16(c, e.deflate ? 8 : 0);
        Put16(c, 0);
        Put16(c, 0);
        Put32(c, crc);
        Put32(c, static_cast<uint32_t>(stored.size()));
        Put32(c, static_cast<uint32_t>(e.data.size()));
        Put16(c, static_cast<uint32_t>(e.name.size()));
        Put16(c, 0);
        Put16(c, 0);
        Put16(c, 0);
        Put16(c, 0);
        Put32(c, e.externalAttributes);
        Put32(c, static_cast<uint32_t>(local));
        c += e.name;
        l.centralHeaders.push_back(central.size());
        central += c;
    }
    size_t directoryOffset = out.size() - prefix.size();
    // Positions were noted relative to the directory. They must be shifted before it is appended,
    // while out.size() is still its start.
    for (auto& c : l.centralHeaders)
        c += out.size();
    out += central;
    l.endRecord = out.size();
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, static_cast<uint32_t>(directoryOffset));
    Put16(out, static_cast<uint32_t>(comment.size()));
    out += comment;
    if (layout)
        *layout = l;
    return out;
}

// Replaces exactly as many bytes as it writes, so the other positions in Layout stay right.
inline void Patch32(std::string& archive, size_t at, uint32_t v)
{
    std::string b;
    Put32(b, v);
    archive.replace(at, 4, b);
}

inline void Patch16(std::string& archive, size_t at, uint32_t v)
{
    std::string b;
    Put16(b, v);
    archive.replace(at, 2, b);
}

} // namespace ziptest
