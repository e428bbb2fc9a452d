/*
 * Opens archives through the Ark library and presents them as a tree of folder and file items.
 * Open loads the library if needed, checks the format, opens the archive and has BuildItemTree
 * turn the library's flat item list into m_root. The key given to each file there is what
 * ExtractToFile later maps back to a library index. The library object in m_ark outlives a closed
 * archive, so a non-null m_ark does not mean that an archive is open. Results are reported through
 * SetUnZipLastError, with the library's codes translated first.
 */
#include "content/archive/CZPArkLib.h"

#include "archive/ArkLoader.h"
#include "content/folders/CSupportFileFormat.h"
#include "fileapi.h"

namespace content {

namespace {

constexpr int64_t kFileTimePerSecond = 10'000'000;
constexpr int64_t kFileTimeOf1970 = 116'444'736'000'000'000;

// What the library's error says in the reader's codes.
DWORD ExtractionError(int arkError)
{
    switch (arkError) {
    case kArkErrPassword: return kUnzipBadPassword;
    case kArkErrCantWrite: return kUnzipCreateFailed;
    case kArkErrBadIndex: return kUnzipEntryMissing;
    case kArkErrUnsafePath:
    case kArkErrUnsupported:
    case kArkErrInvalidParam: return kUnzipBadParameter;
    case kArkErrStream: return kUnzipWriteFailed;
    case kArkErrNotOpened:
    case kArkErrCantOpenFile: return kUnzipOpenFailed;
    default: return kUnzipEntryFailed;
    }
}

} // namespace

FILETIME UnixTimeToFileTime(int32_t seconds)
{
    // Widening comes before the multiplication, which would overflow 32 bits after 214 seconds.
    // FILETIME counts 100 ns ticks from 1601, so second 0 becomes 116444736000000000 and second 1
    // adds 10000000. Negative seconds still give a positive value.
    int64_t value = static_cast<int64_t>(seconds) * kFileTimePerSecond + kFileTimeOf1970;
    return FILETIME { static_cast<DWORD>(value), static_cast<DWORD>(static_cast<uint64_t>(value) >> 32) };
}

CZPArkLib::CZPArkLib() = default;

CZPArkLib::~CZPArkLib()
{
    if (m_ark)
        m_ark->Close();
    m_root.reset();
}

std::vector<std::u16string> CZPArkLib::SplitPath(std::u16string_view path)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    // The bound is inclusive so that an empty path also runs once and ends with no parts. Empty
    // pieces are dropped: a path with a leading or doubled backslash gives the same parts as one
    // without.
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool CZPArkLib::IsArchiveExtension(LPCWSTR extension)
{
    if (!extension || !*extension)
        return false;
    std::u16string text(extension);
    // Extensions are accepted with or without leading dots, so ".ZIP" and "ZIP" are both looked up
    // as "zip". Text made only of dots is refused.
    size_t dots = text.find_first_not_of(u'.');
    if (dots == std::u16string::npos)
        return false;
    text.erase(0, dots);
    for (auto& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return CSupportFileFormat::IsArchiveExtension(text);
}

BOOL CZPArkLib::Open(IZPUnzipProgress*, LPCWSTR archivePath, BOOL)
{
    // The tree goes before the first check, so a failed Open leaves no items of an earlier archive
    // behind.
    m_root.reset();
    if (!archivePath || GetFileAttributesW(archivePath) == INVALID_FILE_ATTRIBUTES) {
        SetUnZipLastError(kUnzipFileMissing);
        return FALSE;
    }
    if (!m_ark) {
        auto ark = std::make_unique<CArkLib>();
        if (!LoadArkLibrary(*ark)) {
            SetUnZipLastError(kUnzipInternal);
            return FALSE;
        }
        // Kept only once loading has succeeded; after a failure m_ark stays null and the next Open
        // tries again.
        m_ark = std::move(ark);
    }
    if (m_ark->IsOpen())
        m_ark->Close();
    // The library forgets its password on every open, so the kept one would only mislead.
    m_password.clear();
    // The comparison relies on the order of the format values: those below kArkFormatUnknown are
    // accepted, that one and all above it are refused.
    if (m_ark->CheckFormat(archivePath) >= kArkFormatUnknown) {
        SetUnZipLastError(kUnzipNotArchive);
        return FALSE;
    }
    if (!m_ark->Open(archivePath, nullptr)) {
        SetUnZipLastError(kUnzipOpenFailed);
        return FALSE;
    }
    BuildItemTree();
    return TRUE;
}

void CZPArkLib::BuildItemTree()
{
    m_root = std::make_unique<CZPZIPFolderItem>();
    const int count = m_ark->GetItemCount();
    for (int i = 0; i < count; ++i) {
        const ArkItemRecord* record = m_ark->GetItem(i);
        if (!record || !record->path)
            continue;
        auto parts = SplitPath(record->path);
        if (parts.empty())
            continue;
        CZPZIPFolderItem* folder = m_root.get();
        for (size_t p = 0; p < parts.size(); ++p) {
            const bool last = p + 1 == parts.size();
            auto info = std::make_unique<CZPZIPEntryInfo>();
            info->storedName = parts[p];
            // Parent folders are made when a path first names them, so items may come in any
            // order. For a file "a\b\c.txt" this branch makes or finds a, then b, and only c.txt
            // reaches the code below; a later folder record "a\b" finds the existing b and adds
            // nothing.
            if (!last || record->IsFolder()) {
                if (CZPZIPFolderItem* existing = folder->FindChildFolder(parts[p])) {
                    folder = existing;
                    continue;
                }
                auto child = std::make_unique<CZPZIPFolderItem>(folder, parts[p], std::move(info));
                CZPZIPFolderItem* made = child.get();
                folder->AddChild(std::move(child));
                folder = made;
                continue;
            }
            size_t dot = parts[p].rfind(u'.');
            const bool archive = dot != std::u16string::npos && IsArchiveExtension(parts[p].c_str() + dot + 1);
            info->compressedSize = static_cast<uint32_t>(record->compressedSize);
            info->uncompressedSize = static_cast<uint32_t>(record->uncompressedSize);
            // Keys are the library index plus one, so item 0 gets key 1; ExtractToFile subtracts
            // it again.
            info->key = i + 1;
            info->modificationTime = UnixTimeToFileTime(static_cast<int32_t>(record->time));
            folder->AddChild(std::make_unique<CZPZIPFileItem>(
                folder, parts[p], archive ? kZipItemArchive : kZipItemFile, std::move(info)));
        }
    }
    SetUnZipLastError(kUnzipOk);
}

BOOL CZPArkLib::Close()
{
    m_password.clear();
    m_root.reset();
    if (!m_ark || !m_ark->IsOpen())
        return FALSE;
    m_ark->Close();
    return TRUE;
}

BOOL CZPArkLib::ExtractToFile(int32_t key, LPCWSTR destination)
{
    if (!m_ark)
        return FALSE;
    if (!m_ark->ExtractItem(key - 1, destination)) {
        SetUnZipLastError(ExtractionError(m_ark->GetLastError()));
        return FALSE;
    }
    SetUnZipLastError(kUnzipOk);
    return TRUE;
}

BOOL CZPArkLib::IsOpen()
{
    return m_ark && m_ark->IsOpen();
}

BOOL CZPArkLib::HasEncryptedEntries()
{
    return m_ark ? m_ark->IsEncrypted() : FALSE;
}

BOOL CZPArkLib::SetPassword(LPCWSTR password)
{
    m_password.clear();
    if (!m_ark)
        return FALSE;
    m_ark->SetPassword(password);
    // The first encrypted file shows whether the password is right; a folder would accept any.
    const int count = m_ark->GetItemCount();
    // Without an encrypted file, item 0 is tried instead. An empty archive leaves -1, which skips
    // the extraction below and refuses the password.
    int probe = count > 0 ? 0 : -1;
    for (int i = 0; i < count; ++i) {
        const ArkItemRecord* item = m_ark->GetItem(i);
        if (item && item->encrypted && !item->IsFolder()) {
            probe = i;
            break;
        }
    }
    CZPNullArkOutStream sink;
    if (probe >= 0 && m_ark->ExtractItem(probe, &sink)) {
        m_password = password ? password : u"";
        SetUnZipLastError(kUnzipOk);
        return TRUE;
    }
    // A refused password is also taken out of the library, so later extractions do not run with
    // it.
    m_ark->ClearPassword();
    SetUnZipLastError(kUnzipBadPassword);
    return FALSE;
}

CZPZIPBaseItem* CZPArkLib::FindItem(LPCWSTR fullPath)
{
    if (!m_ark)
        return nullptr;
    return FindZipItem(m_root.get(), GetArchivePath(), fullPath, false);
}

LPCWSTR CZPArkLib::GetArchivePath()
{
    return m_ark && m_ark->IsOpen() ? m_ark->GetArchivePath() : nullptr;
}

} // namespace content
