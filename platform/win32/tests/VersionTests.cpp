/*
 * Tests the version-resource functions from both ends: blocks come from BuildVersionResource, get
 * wrapped in a hand-built PE file or added to a Linux program as a section, and are read back
 * through the Windows-style calls. The fixture carries the shared path: Block makes the input,
 * Save puts it in the temporary folder, ReadBlock asks for the size and then the data, and
 * ExpectContents queries the result. Damaged files are made by patching the bytes of a good one,
 * so those tests depend on the exact offsets MakePe lays out. The last test needs no files and
 * queries altered blocks in memory.
 */
#include "winver.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

VS_FIXEDFILEINFO Fixed(WORD a, WORD b, WORD c, WORD d)
{
    VS_FIXEDFILEINFO fixed {};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    // Widening to DWORD comes before the shift, so a high part of 0x8000 or more does not overflow
    // a signed int. Parts 2 and 3 give 0x00020003.
    fixed.dwFileVersionMS = DWORD { a } << 16 | b;
    fixed.dwFileVersionLS = DWORD { c } << 16 | d;
    fixed.dwProductVersionMS = fixed.dwFileVersionMS;
    fixed.dwProductVersionLS = fixed.dwFileVersionLS;
    return fixed;
}

// Writes the value at a byte offset, growing the buffer with zeros when it is too short, so
// callers may skip fields that should stay zero. The copy needs no alignment but uses the host's
// byte order, which must be little-endian for the PE fields to come out right.
template <class T> void Put(std::vector<BYTE>& out, size_t at, T value)
{
    if (out.size() < at + sizeof value)
        out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

// A minimal PE32 file whose only section holds a resource tree with one version resource.
std::vector<BYTE> MakePe(const std::vector<BYTE>& block)
{
    constexpr uint32_t kPe = 0x40;
    constexpr uint32_t kOptional = kPe + 24;
    constexpr uint16_t kOptionalSize = 224;
    // The section table lands at 0x40 + 24 + 224 = 0x138. Its one 40-byte header ends at 0x160,
    // before the raw data at 0x200.
    constexpr uint32_t kSections = kOptional + kOptionalSize;
    constexpr uint32_t kRaw = 0x200;
    constexpr uint32_t kRva = 0x1000;
    std::vector<BYTE> file(kRaw, 0);
    file[0] = 'M';
    file[1] = 'Z';
    Put<uint32_t>(file, 0x3C, kPe);
    std::memcpy(file.data() + kPe, "PE\0\0", 4);
    Put<uint16_t>(file, kPe + 4, 0x14C);
    Put<uint16_t>(file, kPe + 6, 1);
    Put<uint16_t>(file, kPe + 20, kOptionalSize);
    Put<uint16_t>(file, kOptional, 0x10B);
    // Sixteen data directories of 8 bytes after the first 96 bytes fill the 224 bytes declared as
    // the optional header's size.
    Put<uint32_t>(file, kOptional + 92, 16);
    std::vector<BYTE> rsrc;
    // Root: one id entry, type 16 → directory at 24.
    Put<uint16_t>(rsrc, 14, 1);
    Put<uint32_t>(rsrc, 16, 16);
    // The high bit marks the target as another directory; the language entry below leaves it clear
    // because it points at data.
    Put<uint32_t>(rsrc, 20, 0x80000000 | 24);
    // Names: id 1 → directory at 48.
    Put<uint16_t>(rsrc, 24 + 14, 1);
    Put<uint32_t>(rsrc, 24 + 16, 1);
    Put<uint32_t>(rsrc, 24 + 20, 0x80000000 | 48);
    // Languages: 1042 → data entry at 72.
    Put<uint16_t>(rsrc, 48 + 14, 1);
    Put<uint32_t>(rsrc, 48 + 16, 1042);
    Put<uint32_t>(rsrc, 48 + 20, 72);
    // The data entry holds an address in the loaded image, not a file offset. A reader must map it
    // through the section header: 0x1000 + 88 becomes 0x200 + 88 in the file.
    Put<uint32_t>(rsrc, 72, kRva + 88);
    Put<uint32_t>(rsrc, 76, static_cast<uint32_t>(block.size()));
    // Completes the 16-byte data entry with zeros, so the block starts at exactly 88.
    rsrc.resize(88);
    rsrc.insert(rsrc.end(), block.begin(), block.end());
    // Index 2 is the resource directory, hence the 2 * 8 bytes past the start of the table.
    Put<uint32_t>(file, kOptional + 96 + 2 * 8, kRva);
    Put<uint32_t>(file, kOptional + 96 + 2 * 8 + 4, static_cast<uint32_t>(rsrc.size()));
    std::memcpy(file.data() + kSections, ".rsrc\0\0\0", 8);
    Put<uint32_t>(file, kSections + 8, static_cast<uint32_t>(rsrc.size()));
    Put<uint32_t>(file, kSections + 12, kRva);
    Put<uint32_t>(file, kSections + 16, static_cast<uint32_t>(rsrc.size()));
    Put<uint32_t>(file, kSections + 20, kRaw);
    file.insert(file.end(), rsrc.begin(), rsrc.end());
    return file;
}

void Save(const fs::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class VersionInfo : public glimmora::test::TempEnvTest {
protected:
    std::vector<BYTE> Block()
    {
        return win32::BuildVersionResource(Fixed(2, 3, 4, 5), 0x0412, 0x04B0,
            { { u"CompanyName", u"Tessaly" }, { u"ProductVersion", u"2, 3, 4, 5" } });
    }
    std::u16string Wide(const fs::path& path) { return win32::FromUtf8(path.string()); }

    // Reads the whole block of a file.
    std::vector<BYTE> ReadBlock(const fs::path& path)
    {
        std::u16string name = Wide(path);
        // Starts non-zero so the check below proves that the call itself clears the handle.
        DWORD handle = 9;
        DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
        EXPECT_EQ(handle, 0u);
        std::vector<BYTE> block(size);
        // A size of zero returns an empty block, which ExpectContents rejects before querying it.
        if (size) {
            EXPECT_TRUE(GetFileVersionInfoW(name.c_str(), 0, size, block.data()));
        }
        return block;
    }

    void ExpectContents(const std::vector<BYTE>& block)
    {
        ASSERT_FALSE(block.empty());
        void* data = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &data, &length));
        ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        VS_FIXEDFILEINFO fixed {};
        // Copied out rather than read through a cast, so the test does not rely on the block's
        // alignment.
        std::memcpy(&fixed, data, sizeof fixed);
        EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
        EXPECT_EQ(fixed.dwFileVersionMS, 0x00020003u);
        EXPECT_EQ(fixed.dwFileVersionLS, 0x00040005u);

        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &data, &length));
        ASSERT_EQ(length, 4u);
        WORD pair[2];
        std::memcpy(pair, data, 4);
        EXPECT_EQ(pair[0], 0x0412);
        EXPECT_EQ(pair[1], 0x04B0);

        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041204b0\\ProductVersion", &data, &length));
        // The length counts characters with the terminator, not bytes: ten for "2, 3, 4, 5" plus
        // one.
        EXPECT_EQ(length, 11u);
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(data)), u"2, 3, 4, 5");
        // Keys compare without case.
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\stringfileinfo\\041204B0\\companyname", &data, &length));
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(data)), u"Tessaly");
        EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041204b0\\Missing", &data, &length));
        // The string exists, but under another language and code page; the lookup must not fall
        // back to it.
        EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\04090000\\ProductVersion", &data, &length));
    }
};

TEST_F(VersionInfo, ReadsTheVersionResourceOfWindowsFiles)
{
    Save(tempDir() / "Setup.exe", MakePe(Block()));
    ExpectContents(ReadBlock(tempDir() / "Setup.exe"));

    std::u16string name = Wide(tempDir() / "Setup.exe");
    std::vector<BYTE> small(10);
    // Ten bytes cannot hold the block, and the call must refuse rather than return part of it.
    EXPECT_FALSE(GetFileVersionInfoW(name.c_str(), 0, 10, small.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(VersionInfo, ReadsTheStampOfLinuxPrograms)
{
    fs::path program = tempDir() / "KelvoViewer";
    fs::path blob = tempDir() / "version.bin";
    Save(blob, Block());
    std::string command = "objcopy --add-section .glimmora.version=\"" + blob.string() + "\" /bin/true \""
        + program.string() + "\" 2>/dev/null";
    // Any non-zero exit status skips the test, since without the stamped copy there is nothing to
    // read.
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "objcopy is not available";
    ExpectContents(ReadBlock(program));
}

TEST_F(VersionInfo, FilesWithoutVersionsAndBrokenFilesFail)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<BYTE> truncated = MakePe(Block());
    // Cuts the end off the version block while the headers still state the full sizes.
    truncated.resize(truncated.size() - 40);
    std::vector<BYTE> lying = MakePe(Block());
    // The resource section starts at 0x200 and its data entry at 72, so the size field is at 72 +
    // 4.
    Put<uint32_t>(lying, 0x200 + 76, 0x7FFFFFFF); // data size far beyond the file
    std::vector<BYTE> badRoot = MakePe(Block());
    // The block follows at 88, and its first WORD is the root node's length.
    Put<uint16_t>(badRoot, 0x200 + 88, 0xFFFF); // root node longer than the block
    const Case cases[] = {
        { "text.txt", { 'h', 'i' } },
        { "empty.exe", {} },
        { "truncated.exe", truncated },
        { "lying.exe", lying },
        { "badroot.exe", badRoot },
        { "mz-only.exe", { 'M', 'Z', 0, 0 } },
    };
    for (const Case& c : cases) {
        Save(tempDir() / c.name, c.bytes);
        std::u16string name = Wide(tempDir() / c.name);
        EXPECT_EQ(GetFileVersionInfoSizeW(name.c_str(), nullptr), 0u) << c.name;
        // Read straight after the failing call, before another call can replace the error.
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND) << c.name;
    }
    // /bin/true is a Linux program without a stamp.
    EXPECT_EQ(GetFileVersionInfoSizeW(u"/bin/true", nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeW(Wide(tempDir() / "missing.exe").c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(VersionQuery, NeverReadsBeyondTheBlock)
{
    std::vector<BYTE> block = win32::BuildVersionResource(Fixed(1, 0, 0, 0), 0x0412, 0x04B0, { { u"A", u"b" } });
    // Claim a child longer than its parent: the walk must stop instead of reading past it.
    std::vector<BYTE> broken = block;
    // The root's 6-byte header and the 32 bytes of its terminated key make 38, padded to 40. The
    // fixed information adds 52, so the first child starts at 92, already a multiple of 4.
    size_t child = 40 + 52; // header and "VS_VERSION_INFO" padded to 40, then the fixed information
    Put<uint16_t>(broken, child, 0xFFF0);
    void* data = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueW(broken.data(), u"\\StringFileInfo\\041204b0\\A", &data, &length));
    // The same query on the unaltered block succeeds, which ties the failure above to the changed
    // length alone.
    EXPECT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041204b0\\A", &data, &length));
    EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &data, &length));
    // A root that claims less than its own header is no block at all.
    std::vector<BYTE> junk(64, 0);
    // Four is less than the three WORDs, 6 bytes, that a node's header takes.
    Put<uint16_t>(junk, 0, 4);
    EXPECT_FALSE(VerQueryValueW(junk.data(), u"\\", &data, &length));
}

} // namespace
