#pragma once

// What a self-running show's player reads back from its own file: the data block that
// CZPEExportExeFile appends after the player's bytes. The block starts where the player's ELF
// image ends, so the player needs no marker or trailer to find it.

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

namespace slideshow {

// The data block's layout version; the exporter writes the same (checked where it is written).
constexpr uint32_t kShowDataVersion = 1;

struct ShowParam {
    int32_t id { 0 };
    std::vector<uint8_t> bytes;
};

// An item's bytes stay in the file; `offset` is where they start.
struct ShowItem {
    int type { 0 };
    uint32_t size { 0 };
    int index { 0 };
    uint64_t offset { 0 };
};

struct ShowData {
    uint32_t version { 0 };
    int themeId { 0 };
    std::vector<ShowParam> params;
    std::vector<ShowItem> items;
};

enum class ShowDataError { None, Unreadable, NotElf, NoData, BadVersion, Truncated };

// The end of the ELF image at the start of the file (headers, sections and segments), or 0 when
// the file does not start with a 64-bit little-endian ELF header.
uint64_t ElfImageEnd(const std::string& path);

// Reads the block appended to the program at `path`. Every length is checked against the file.
ShowDataError ReadShowData(const std::string& path, ShowData* out);

// An item's bytes, read from the file; empty when they cannot be read whole.
std::vector<uint8_t> ReadShowItem(const std::string& path, const ShowItem& item);

} // namespace slideshow

} // namespace viewer
