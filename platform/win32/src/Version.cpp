/*
 * Finds the version block of an executable on disk, serves it through the Windows version calls,
 * and builds such blocks from scratch. ReadBlock looks at the first bytes of the file and picks
 * the PE resource walk or the ELF section search; both end in TrimmedBlock, which cuts the data to
 * the length its root node states. A block is a tree of nodes with 4-byte aligned parts: ParseNode
 * reads a node for VerQueryValueW and MakeNode writes one for BuildVersionResource, so the two
 * must agree on the layout. The size call and the data call each read the file anew.
 */
#include "winver.h"

#include "fileapi.h"
#include "winstring.h"
#include "wformat.h"

#include <cstring>
#include <fstream>
#include <optional>

namespace {

// The type field of a node decides the unit of its value length: UTF-16 characters for text, bytes
// for binary.
constexpr WORD kTextValue = 1;
constexpr WORD kBinaryValue = 0;
constexpr DWORD kResourceTypeVersion = 16;
constexpr DWORD kSubdirectoryBit = 0x80000000;
// Three WORDs open each node: total length, value length and type. The key follows directly.
constexpr size_t kNodeHeader = 6;
constexpr char kElfSection[] = ".glimmora.version";

// Rounds up to a multiple of 4, so 38 becomes 40 and 40 stays 40.
size_t Align4(size_t offset)
{
    return (offset + 3) & ~size_t { 3 };
}

// Copies instead of casting the pointer, because fields in file data may sit at addresses that are
// not aligned for T.
template <class T> T Load(const BYTE* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Reads exactly `size` bytes at `offset`.
bool ReadAt(std::ifstream& file, uint64_t offset, size_t size, std::vector<BYTE>& out)
{
    out.resize(size);
    // An earlier short read leaves the stream in a failed state, and the seek would then fail too.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    if (!file)
        return false;
    file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    // A short read counts as failure, so after success callers may index all `size` bytes without
    // further checks.
    return static_cast<size_t>(file.gcount()) == size;
}

// The version block must start with a node whose length fits what was read.
std::optional<std::vector<BYTE>> TrimmedBlock(std::vector<BYTE> block)
{
    if (block.size() < kNodeHeader)
        return std::nullopt;
    WORD length = Load<WORD>(block.data());
    if (length < kNodeHeader || length > block.size())
        return std::nullopt;
    // Drops whatever follows the root node, so the size reported to callers is the node's own
    // length.
    block.resize(length);
    return block;
}

// Follows the PE headers to the resource directory, walks its tree down to the version entry and
// reads the data that entry points to. A field that is missing or out of range ends the search
// with nullopt; ReadBlock turns that into an error code.
std::optional<std::vector<BYTE>> FromPe(std::ifstream& file)
{
    std::vector<BYTE> bytes;
    // The DOS header keeps the file offset of the PE header at 0x3C.
    if (!ReadAt(file, 0x3C, 4, bytes))
        return std::nullopt;
    uint32_t peOffset = Load<uint32_t>(bytes.data());
    // The 24 bytes are the 4-byte signature plus the 20-byte COFF header, which is why the section
    // count is at 6 and the optional header size at 20.
    if (!ReadAt(file, peOffset, 24, bytes) || std::memcmp(bytes.data(), "PE\0\0", 4) != 0)
        return std::nullopt;
    WORD sectionCount = Load<WORD>(bytes.data() + 6);
    WORD optionalSize = Load<WORD>(bytes.data() + 20);
    std::vector<BYTE> optional;
    if (!ReadAt(file, uint64_t { peOffset } + 24, optionalSize, optional) || optionalSize < 2)
        return std::nullopt;
    WORD magic = Load<WORD>(optional.data());
    // The directory count sits at 108 in a PE32+ optional header and at 92 in a PE32 one; 0 marks
    // an unknown magic.
    size_t countAt = magic == 0x20B ? 108 : magic == 0x10B ? 92 : 0;
    if (countAt == 0 || optionalSize < countAt + 4)
        return std::nullopt;
    uint32_t directoryCount = Load<uint32_t>(optional.data() + countAt);
    // The resource directory is the third entry, so two 8-byte entries are skipped after the
    // 4-byte count. For PE32+ that gives 108 + 4 + 16 = 128.
    size_t resourceAt = countAt + 4 + 2 * 8;
    if (directoryCount < 3 || optionalSize < resourceAt + 8)
        return std::nullopt;
    uint32_t resourceRva = Load<uint32_t>(optional.data() + resourceAt);
    if (resourceRva == 0)
        return std::nullopt;

    std::vector<BYTE> sections;
    if (!ReadAt(file, uint64_t { peOffset } + 24 + optionalSize, size_t { sectionCount } * 40, sections))
        return std::nullopt;
    // Turns an address in the loaded image into a file offset. The whole range must lie in the raw
    // data of one section, since bytes beyond it exist only in memory. With address 0x2000, raw
    // offset 0x600 and raw size 0x400, rva 0x2010 maps to 0x610. The sums are done in 64 bits so
    // that they cannot wrap.
    auto fileOffset = [&](uint32_t rva, uint32_t size) -> std::optional<uint64_t> {
        for (WORD i = 0; i < sectionCount; ++i) {
            const BYTE* s = sections.data() + size_t { i } * 40;
            uint32_t virtualSize = Load<uint32_t>(s + 8);
            uint32_t address = Load<uint32_t>(s + 12);
            uint32_t rawSize = Load<uint32_t>(s + 16);
            uint32_t rawOffset = Load<uint32_t>(s + 20);
            uint64_t extent = std::max(virtualSize, rawSize);
            if (rva >= address && uint64_t { rva } + size <= address + extent
                && uint64_t { rva - address } + size <= rawSize)
                return uint64_t { rawOffset } + (rva - address);
        }
        return std::nullopt;
    };

    // Three directory levels (type, name, language): take the version type, then the first entry.
    std::optional<uint64_t> base = fileOffset(resourceRva, 16);
    if (!base)
        return std::nullopt;
    // Offsets inside the tree count from the root table, not from the table that holds them, so
    // each one is added to the same base.
    uint32_t directory = 0;
    for (int level = 0; level < 3; ++level) {
        std::vector<BYTE> header;
        if (!ReadAt(file, *base + directory, 16, header))
            return std::nullopt;
        // Named entries and numbered entries are counted separately but stored as one list of
        // 8-byte records.
        size_t entries = size_t { Load<WORD>(header.data() + 12) } + Load<WORD>(header.data() + 14);
        std::vector<BYTE> list;
        if (entries == 0 || !ReadAt(file, *base + directory + 16, entries * 8, list))
            return std::nullopt;
        std::optional<uint32_t> next;
        for (size_t i = 0; i < entries && !next; ++i) {
            uint32_t name = Load<uint32_t>(list.data() + i * 8);
            uint32_t target = Load<uint32_t>(list.data() + i * 8 + 4);
            if (level == 0 && name != kResourceTypeVersion)
                continue;
            next = target;
        }
        if (!next)
            return std::nullopt;
        bool subdirectory = (*next & kSubdirectoryBit) != 0;
        // The first two levels must lead to another table and the third to a data entry; anything
        // else is rejected before the offset is used.
        if (subdirectory != (level < 2))
            return std::nullopt;
        directory = *next & ~kSubdirectoryBit;
    }
    std::vector<BYTE> entry;
    if (!ReadAt(file, *base + directory, 8, entry))
        return std::nullopt;
    uint32_t dataRva = Load<uint32_t>(entry.data());
    uint32_t dataSize = Load<uint32_t>(entry.data() + 4);
    // A node stores its length in a WORD, so bytes past 65535 can never belong to the root node.
    if (dataSize > 0xFFFF)
        dataSize = 0xFFFF;
    // Unlike the offsets in the tree, the data address is relative to the image and has to be
    // mapped through the sections again.
    std::optional<uint64_t> dataOffset = fileOffset(dataRva, dataSize);
    std::vector<BYTE> block;
    if (!dataOffset || !ReadAt(file, *dataOffset, dataSize, block))
        return std::nullopt;
    return TrimmedBlock(std::move(block));
}

// Looks through the section headers for the one named kElfSection, whose content has the same node
// layout as a PE version resource. `ident` must hold at least the first six bytes of the file.
std::optional<std::vector<BYTE>> FromElf(std::ifstream& file, const std::vector<BYTE>& ident)
{
    bool is64 = ident[4] == 2;
    // Byte 4 is the class, 1 for 32-bit and 2 for 64-bit. Byte 5 must be 1, little-endian, because
    // Load does no byte swapping.
    if ((ident[4] != 1 && !is64) || ident[5] != 1)
        return std::nullopt;
    std::vector<BYTE> header;
    if (!ReadAt(file, 0, is64 ? 64 : 52, header))
        return std::nullopt;
    uint64_t sectionTable = is64 ? Load<uint64_t>(header.data() + 0x28) : Load<uint32_t>(header.data() + 0x20);
    WORD entrySize = Load<WORD>(header.data() + (is64 ? 0x3A : 0x2E));
    WORD count = Load<WORD>(header.data() + (is64 ? 0x3C : 0x30));
    WORD namesIndex = Load<WORD>(header.data() + (is64 ? 0x3E : 0x32));
    // Header entries may be larger than the fields read here but not smaller. The index check also
    // rejects a file with no sections, as 0 >= 0.
    if (entrySize < (is64 ? 64 : 40) || namesIndex >= count)
        return std::nullopt;
    std::vector<BYTE> table;
    if (!ReadAt(file, sectionTable, size_t { count } * entrySize, table))
        return std::nullopt;
    auto offsetOf = [&](WORD i) {
        const BYTE* s = table.data() + size_t { i } * entrySize;
        return is64 ? Load<uint64_t>(s + 0x18) : uint64_t { Load<uint32_t>(s + 0x10) };
    };
    auto sizeOf = [&](WORD i) {
        const BYTE* s = table.data() + size_t { i } * entrySize;
        return is64 ? Load<uint64_t>(s + 0x20) : uint64_t { Load<uint32_t>(s + 0x14) };
    };
    std::vector<BYTE> names;
    // The size comes from the file, so it is capped at 16 MiB before a buffer of that size is
    // allocated.
    if (sizeOf(namesIndex) > (1u << 24) || !ReadAt(file, offsetOf(namesIndex), sizeOf(namesIndex), names))
        return std::nullopt;
    for (WORD i = 0; i < count; ++i) {
        uint32_t nameAt = Load<uint32_t>(table.data() + size_t { i } * entrySize);
        if (nameAt >= names.size())
            continue;
        const char* name = reinterpret_cast<const char*>(names.data() + nameAt);
        size_t room = names.size() - nameAt;
        // strnlen returning `room` means the name has no terminator in the table, and strcmp would
        // run past its end.
        if (strnlen(name, room) == room || std::strcmp(name, kElfSection) != 0)
            continue;
        uint64_t size = std::min<uint64_t>(sizeOf(i), 0xFFFF);
        std::vector<BYTE> block;
        if (!ReadAt(file, offsetOf(i), size, block))
            return std::nullopt;
        return TrimmedBlock(std::move(block));
    }
    return std::nullopt;
}

// The file's version block, or nullopt with the last error set.
std::optional<std::vector<BYTE>> ReadBlock(LPCWSTR fileName)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    DWORD attributes = GetFileAttributesW(fileName);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt; // GetFileAttributesW set the error
    std::ifstream file(win32::NativePath(fileName), std::ios::binary);
    std::vector<BYTE> ident;
    // Opening a directory as a stream can succeed on some systems, hence the attribute test. The
    // 16 bytes read here cover both the signature tests below and the ident fields FromElf needs.
    if (!file || (attributes & FILE_ATTRIBUTE_DIRECTORY) || !ReadAt(file, 0, 16, ident)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return std::nullopt;
    }
    std::optional<std::vector<BYTE>> block;
    if (std::memcmp(ident.data(), "MZ", 2) == 0)
        block = FromPe(file);
    else if (std::memcmp(ident.data(),
                 "\x7F"
                 "ELF",
                 4)
        == 0)
        block = FromElf(file, ident);
    if (!block)
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return block;
}

// One parsed node. The positions are byte offsets from the start of the block, not from the node.
// `valueLength` keeps the stored number, while `valueBytes` is the same length in bytes.
// `children` equals `end` when there are none.
struct Node {
    size_t start;
    size_t end;
    std::u16string key;
    size_t value;
    size_t valueBytes;
    UINT valueLength;
    size_t children;
};

// The node at `start`, which must lie within [start, limit).
std::optional<Node> ParseNode(const BYTE* block, size_t start, size_t limit)
{
    if (start + kNodeHeader > limit)
        return std::nullopt;
    WORD length = Load<WORD>(block + start);
    WORD valueLength = Load<WORD>(block + start + 2);
    WORD type = Load<WORD>(block + start + 4);
    if (length < kNodeHeader || start + length > limit)
        return std::nullopt;
    Node node { start, start + length, {}, 0, 0, valueLength, 0 };
    size_t at = start + kNodeHeader;
    // Each character is bounds-checked before it is read, so a key without a terminator fails
    // instead of running out of the node.
    for (;; at += 2) {
        if (at + 2 > node.end)
            return std::nullopt;
        char16_t c = Load<char16_t>(block + at);
        if (c == 0)
            break;
        node.key += c;
    }
    // The value starts at the next 4-byte boundary after the key. For the key VS_VERSION_INFO at
    // offset 0 the terminator ends at 6 + 30 + 2 = 38, so the value is at 40. The clamp covers a
    // node that ends without padding.
    node.value = std::min(Align4(at + 2), node.end);
    node.valueBytes = type == kTextValue ? size_t { valueLength } * 2 : size_t { valueLength };
    if (node.value + node.valueBytes > node.end)
        return std::nullopt;
    node.children = std::min(Align4(node.value + node.valueBytes), node.end);
    return node;
}

void Append(std::vector<BYTE>& out, const void* data, size_t size)
{
    // Nodes without a value pass a null pointer with size 0, which must not reach memcpy.
    if (size == 0)
        return;
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

void PadTo4(std::vector<BYTE>& out)
{
    while (out.size() % 4)
        out.push_back(0);
}

// Builds a node bottom-up: children are finished nodes copied in after the value. Each starts on a
// multiple of 4, so the alignment it was built with from offset 0 still holds inside the parent.
// `valueLength` is in characters for text and in bytes for binary, and the whole node must fit a
// WORD length.
std::vector<BYTE> MakeNode(const std::u16string& key, WORD type, WORD valueLength, const void* value, size_t valueBytes,
    const std::vector<std::vector<BYTE>>& children)
{
    std::vector<BYTE> out(kNodeHeader, 0);
    Append(out, key.c_str(), (key.size() + 1) * 2);
    PadTo4(out);
    Append(out, value, valueBytes);
    for (const auto& child : children) {
        PadTo4(out);
        Append(out, child.data(), child.size());
    }
    // Known only once all children are in. Padding after a node is added by its parent and is not
    // part of this length.
    WORD length = static_cast<WORD>(out.size());
    std::memcpy(out.data(), &length, 2);
    std::memcpy(out.data() + 2, &valueLength, 2);
    std::memcpy(out.data() + 4, &type, 2);
    return out;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    std::optional<std::vector<BYTE>> block = ReadBlock(fileName);
    if (!block)
        return 0;
    // Clears an error left by earlier calls, so that a caller who checks it does not take an old
    // one for a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(block->size());
}

// Copies the block only if it fits whole; a smaller buffer is left untouched. Bytes beyond the
// block's length are not written either.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data)
{
    if (!data)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    std::optional<std::vector<BYTE>> block = ReadBlock(fileName);
    if (!block)
        return FALSE;
    if (size < block->size())
        return win32::FailWith(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(data, block->data(), block->size());
    return TRUE;
}

// Walks down from the root, one path component at a time, and returns a pointer into the caller's
// own block, valid only as long as that block. No size is passed in, so the block's first WORD is
// the bound for all reads.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length)
{
    if (!block || !subBlock || !buffer || !length)
        return FALSE;
    const BYTE* bytes = static_cast<const BYTE*>(block);
    std::optional<Node> node = ParseNode(bytes, 0, Load<WORD>(bytes));
    if (!node)
        return FALSE;
    std::u16string path = subBlock;
    size_t position = 0;
    while (position <= path.size()) {
        size_t separator = path.find(u'\\', position);
        if (separator == std::u16string::npos)
            separator = path.size();
        std::u16string component = path.substr(position, separator - position);
        position = separator + 1;
        // Leading, trailing and doubled backslashes yield empty components. A path of a single
        // backslash therefore stays at the root and returns its fixed info.
        if (component.empty())
            continue;
        std::optional<Node> found;
        for (size_t at = node->children; at < node->end && !found;) {
            std::optional<Node> child = ParseNode(bytes, at, node->end);
            // Without a valid length the next sibling cannot be located, so the search ends here.
            if (!child)
                break;
            if (_wcsicmp(child->key.c_str(), component.c_str()) == 0)
                found = child;
            // ParseNode rejects lengths under the 6-byte header, so this always moves forward.
            at = Align4(child->end);
        }
        if (!found)
            return FALSE;
        node = found;
    }
    if (node->valueBytes == 0)
        return FALSE;
    *buffer = const_cast<BYTE*>(bytes + node->value);
    *length = node->valueLength;
    return TRUE;
}

namespace win32 {

// Assembles the tree VerQueryValueW walks: fixed info at the root, then the string table and the
// translation list. The table key and the translation value come from the same language and code
// page, so a reader can form the key from the value.
std::vector<BYTE> BuildVersionResource(const VS_FIXEDFILEINFO& fixed, WORD language, WORD codePage,
    const std::vector<std::pair<std::u16string, std::u16string>>& strings)
{
    std::vector<std::vector<BYTE>> stringNodes;
    for (const auto& [name, text] : strings) {
        // Both lengths include the terminator: the text 1.0 is stored as 4 characters in 8 bytes.
        stringNodes.push_back(
            MakeNode(name, kTextValue, static_cast<WORD>(text.size() + 1), text.c_str(), (text.size() + 1) * 2, {}));
    }
    std::u16string tableKey = FormatW(u"%04x%04x", language, codePage);
    std::vector<BYTE> table = MakeNode(tableKey, kTextValue, 0, nullptr, 0, stringNodes);
    std::vector<BYTE> stringInfo = MakeNode(u"StringFileInfo", kTextValue, 0, nullptr, 0, { table });
    // Language goes in the low word: 0x0409 and 0x04B0 give 0x04B00409, and the matching table key
    // is 040904b0.
    DWORD translation = DWORD { language } | (DWORD { codePage } << 16);
    std::vector<BYTE> var = MakeNode(u"Translation", kBinaryValue, 4, &translation, 4, {});
    std::vector<BYTE> varInfo = MakeNode(u"VarFileInfo", kTextValue, 0, nullptr, 0, { var });
    return MakeNode(u"VS_VERSION_INFO", kBinaryValue, sizeof fixed, &fixed, sizeof fixed, { stringInfo, varInfo });
}

} // namespace win32
