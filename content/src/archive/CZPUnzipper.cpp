/*
 * Checks that a path is a ZIP file, opens it with an extractor from the factory and keeps the item
 * tree read from it. Open replaces whatever was open before, and BuildTree completes it; if either
 * step fails, no extractor remains. Most other methods forward to m_extractor and answer FALSE,
 * zero or null without one, so they may be called before Open or after Close. The extractor sets
 * the last error for its own failures, while Open sets it for the checks made before there is one.
 */
#include "content/archive/CZPUnzipper.h"

#include "archive/CZPZIPExtractor.h"
#include "fileapi.h"
#include "winstring.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace content {

CZPUnzipper::CZPUnzipper() = default;
CZPUnzipper::~CZPUnzipper() = default;

BOOL CZPUnzipper::IsZipFile(LPCWSTR path)
{
    if (!path)
        return FALSE;
    std::u16string_view text(path);
    // Both the name and the content must fit. The length test keeps the pointer to the last four
    // characters inside the string, and the comparison ignores case, so "A.ZIP" passes.
    if (text.size() < 4 || _wcsicmp(path + text.size() - 4, u".zip") != 0)
        return FALSE;
    const std::string native = win32::NativePath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec))
        return FALSE; // a folder, or a pipe that would block the read
    FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return FALSE;
    unsigned char head[4] {};
    size_t read = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    // This is the signature of a local file header, so an archive without entries, which starts
    // with a different record, is refused. A file shorter than four bytes fails the count.
    return read == 4 && head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
}

BOOL CZPUnzipper::Open(IZPUnzipProgress* progress, LPCWSTR archivePath, BOOL flat)
{
    m_extractor.reset();
    m_root.reset();
    if (!archivePath || GetFileAttributesW(archivePath) == INVALID_FILE_ATTRIBUTES) {
        SetUnZipLastError(kUnzipFileMissing);
        return FALSE;
    }
    if (!IsZipFile(archivePath)) {
        SetUnZipLastError(kUnzipNotArchive);
        return FALSE;
    }
    {
        CZPUnZipFactory factory;
        m_extractor = factory.CreateExtractor();
    }
    if (!m_extractor || !m_extractor->Open(progress, archivePath)) {
        m_extractor.reset();
        return FALSE;
    }
    return BuildTree(flat);
}

BOOL CZPUnzipper::BuildTree(BOOL flat)
{
    m_root = std::make_unique<CZPZIPFolderItem>();
    // On failure the extractor goes too, so IsOpen answers FALSE rather than showing an open
    // archive without a tree.
    if (!m_extractor->ReadEntries(*m_root, flat)) {
        m_root.reset();
        m_extractor.reset();
        return FALSE;
    }
    return TRUE;
}

BOOL CZPUnzipper::Close()
{
    if (!m_extractor)
        return FALSE;
    BOOL result = m_extractor->Close();
    m_extractor.reset();
    m_root.reset();
    return result;
}

BOOL CZPUnzipper::ExtractToFile(int32_t key, LPCWSTR destinationFile)
{
    return m_extractor ? m_extractor->ExtractToFile(key, destinationFile) : FALSE;
}

BOOL CZPUnzipper::ExtractNamedToFile(LPCWSTR entryPath, LPCWSTR destinationFile)
{
    return m_extractor ? m_extractor->ExtractNamedToFile(entryPath, destinationFile) : FALSE;
}

BOOL CZPUnzipper::ExtractToBuffer(int32_t key, BYTE* buffer, DWORD bufferSize)
{
    return m_extractor ? m_extractor->ExtractToBuffer(key, buffer, bufferSize) : FALSE;
}

BOOL CZPUnzipper::ExtractNamedToBuffer(LPCWSTR entryPath, BYTE* buffer, DWORD bufferSize)
{
    return m_extractor ? m_extractor->ExtractNamedToBuffer(entryPath, buffer, bufferSize) : FALSE;
}

BOOL CZPUnzipper::IsOpen()
{
    return m_extractor ? m_extractor->IsOpen() : FALSE;
}

DWORD CZPUnzipper::GetEntryCount()
{
    return m_extractor ? m_extractor->GetEntryCount() : 0;
}

BOOL CZPUnzipper::HasEncryptedEntries()
{
    return m_extractor && m_extractor->IsEncrypted();
}

BOOL CZPUnzipper::SetPassword(LPCWSTR password)
{
    return m_extractor ? m_extractor->TestPassword(password) : FALSE;
}

CZPZIPBaseItem* CZPUnzipper::FindItem(LPCWSTR fullPath)
{
    if (!m_extractor)
        return nullptr;
    // The flat flag goes along because a flat tree holds whole paths as item names, while a nested
    // one holds a single part per item.
    return FindZipItem(m_root.get(), GetArchivePath(), fullPath, m_extractor->IsFlat());
}

LPCWSTR CZPUnzipper::GetArchivePath()
{
    if (!m_extractor || !m_extractor->IsOpen())
        return nullptr;
    return m_extractor->GetArchivePath().c_str();
}

BOOL CZPUnzipper::HasPassword()
{
    return m_extractor && m_extractor->HasPassword();
}

} // namespace content
