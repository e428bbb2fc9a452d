/*
 * Finds and parses the data block that follows the player's ELF image in the same file.
 * ElfImageEnd works out where the image stops, ReadShowData reads the block from there in strict
 * sequence, and ReadShowItem later fetches the bytes of one item by the offset noted then. All
 * reading goes through File::ReadAt, which refuses a range that leaves the file.
 */
#include "slideshow/playerprogram/ShowData.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fstream>

namespace viewer {

namespace slideshow {

namespace {

struct File {
    std::ifstream in;
    uint64_t size { 0 };
    explicit File(const std::string& path)
        : in(path, std::ios::binary)
    {
        if (in) {
            in.seekg(0, std::ios::end);
            size = uint64_t(in.tellg());
        }
    }
    bool ReadAt(uint64_t at, void* data, uint64_t length)
    {
        // The order avoids wrap-around: once at is known to be within the size, size - at cannot
        // underflow, while at + length could overflow.
        if (!in || at > size || length > size - at)
            return false;
        in.seekg(std::streamoff(at));
        return bool(in.read(static_cast<char*>(data), std::streamsize(length)));
    }
};

} // namespace

uint64_t ElfImageEnd(const std::string& path)
{
    File f(path);
    Elf64_Ehdr eh {};
    if (!f.ReadAt(0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0
        || eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
        return 0;
    // The end is the furthest byte reached by a header, table, segment or section. A section table
    // at 5000 with 30 entries of 64 bytes gives 6920, and the block starts there if nothing lies
    // beyond.
    uint64_t end = sizeof eh;
    if (eh.e_phentsize == sizeof(Elf64_Phdr)) {
        end = std::max<uint64_t>(end, eh.e_phoff + uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr));
        for (uint16_t i = 0; i < eh.e_phnum; ++i) {
            Elf64_Phdr ph {};
            if (!f.ReadAt(eh.e_phoff + uint64_t(i) * sizeof ph, &ph, sizeof ph))
                return 0;
            end = std::max<uint64_t>(end, ph.p_offset + ph.p_filesz);
        }
    }
    if (eh.e_shentsize == sizeof(Elf64_Shdr)) {
        end = std::max<uint64_t>(end, eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr));
        for (uint16_t i = 0; i < eh.e_shnum; ++i) {
            Elf64_Shdr sh {};
            if (!f.ReadAt(eh.e_shoff + uint64_t(i) * sizeof sh, &sh, sizeof sh))
                return 0;
            // A NOBITS section such as .bss has a size in memory but no bytes in the file;
            // counting it would push the end into or past the block.
            if (sh.sh_type != SHT_NOBITS)
                end = std::max<uint64_t>(end, sh.sh_offset + sh.sh_size);
        }
    }
    return end <= f.size ? end : 0;
}

ShowDataError ReadShowData(const std::string& path, ShowData* out)
{
    *out = ShowData {};
    File f(path);
    if (!f.in)
        return ShowDataError::Unreadable;
    const uint64_t start = ElfImageEnd(path);
    if (start == 0)
        return ShowDataError::NotElf;
    if (start == f.size)
        return ShowDataError::NoData;
    uint64_t at = start;
    bool ok = true;
    // Reads the next little-endian number and moves on, so the calls must follow the block's
    // layout. After one failure ok stays false and each further call gives 0, which lets the code
    // below test ok after several reads.
    auto u32 = [&]() {
        uint8_t b[4] {};
        ok = ok && f.ReadAt(at, b, 4);
        at += 4;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    out->version = u32();
    if (!ok)
        return ShowDataError::Truncated;
    if (out->version != kShowDataVersion)
        return ShowDataError::BadVersion;
    out->themeId = int(u32());
    const uint32_t paramCount = u32();
    for (uint32_t i = 0; ok && i < paramCount; ++i) {
        ShowParam p;
        p.id = int32_t(u32());
        // at may already lie past the end after a failed read; min keeps the subtraction from
        // wrapping to a huge allowance.
        const uint32_t length = u32();
        // Checked before allocating: a damaged length must not ask for gigabytes.
        if (!ok || length > f.size - std::min(at, f.size))
            return ShowDataError::Truncated;
        p.bytes.resize(length);
        ok = f.ReadAt(at, p.bytes.data(), length);
        at += length;
        out->params.push_back(std::move(p));
    }
    const uint32_t itemCount = u32();
    for (uint32_t i = 0; ok && i < itemCount; ++i) {
        ShowItem item;
        item.type = int(u32());
        item.size = u32();
        item.index = int(u32());
        item.offset = at;
        if (!ok || item.size > f.size - std::min(at, f.size))
            return ShowDataError::Truncated;
        // Only the place of the bytes is noted and they are stepped over, so large photos are not
        // loaded here.
        at += item.size;
        out->items.push_back(item);
    }
    if (!ok)
        return ShowDataError::Truncated;
    return ShowDataError::None;
}

std::vector<uint8_t> ReadShowItem(const std::string& path, const ShowItem& item)
{
    File f(path);
    std::vector<uint8_t> bytes(item.size);
    if (!f.ReadAt(item.offset, bytes.data(), item.size))
        return {};
    return bytes;
}

} // namespace slideshow

} // namespace viewer
