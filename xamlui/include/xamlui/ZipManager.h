#pragma once

// The asset package GlimmoraApp.zip, held in memory whole, with one cache per kind of result:
// decoded GDI+ images, CImages, raw entry texts, and the language table. Everything handed out
// stays owned by the manager, is never changed after it was cached, and lives until
// ReleaseInstance; every call may come from any thread (one lock guards the reader and the
// caches).

#include "xamlui/Object.h"

#include "wintypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Gdiplus {
class Image;
}
namespace ATL {
class CImage;
}

namespace XamlUi {

class CZPUnzipFile;

class ZipManager : public Object {
public:
    // The package's language document and how the programs name the package file.
    static constexpr char16_t kLanguageEntry[] = u"Xamls/language.xaml";
    static constexpr char16_t kPackageFileName[] = u"GlimmoraApp.zip";
    // A package file larger than this is refused rather than read into memory.
    static constexpr uint64_t kMaxPackageSize = 1ull << 30;

    static ZipManager* GetInstance();
    static void ReleaseInstance();
    // Called after the pictures and texts handed out were let go: another package was opened
    // or the manager released. Whoever keeps them drops them then. Called on the thread that
    // closed the package, outside the manager's locks; the id removes the listener.
    static int AddPackageClosedListener(std::function<void()> listener);
    static void RemovePackageClosedListener(int id);

    std::u16string GetTypeName() const override { return u"XamlUi::ZipManager"; }
    std::u16string ToString() const override { return u"XamlUi::ZipManager"; }

    // Reads the file whole and opens it. FALSE when it cannot be read whole, is too large or is
    // not a zip archive. The same path again returns the earlier verdict without reading.
    BOOL OpenPackage(const std::u16string& path);
    // Opens a copy of the block; FALSE when it is not a zip archive.
    BOOL OpenPackageFromMemory(const void* data, int size);
    bool IsOpen() const;
    std::u16string GetPackagePath() const;

    // Paths are entry names; leading "/" are dropped, the rest is compared exactly for the
    // cache and without ASCII case in the package. Null when the entry is missing, damaged
    // (bad headers, wrong CRC, short data) or not a decodable picture; nothing is cached then.
    Gdiplus::Image* GetImage(std::u16string path);
    ATL::CImage* GetCImage(std::u16string path);
    // The entry's bytes followed by two zero bytes, or null.
    const BYTE* GetEntryText(std::u16string path);
    // The same buffer with its size (entry size + 2).
    const std::vector<uint8_t>* GetEntryBytes(std::u16string path);
    // The program's resources (what FindResourceW finds while the manager exists): the entry
    // "Resources/<type>/<name>", the type "Bitmap" for RT_BITMAP ("#2"), "RCData" for
    // RT_RCDATA ("#10"), else its text; the name an id's number ("#101" is "101") or its text;
    // a bitmap's entry may also end in ".png" or ".bmp". The entry's exact bytes, or null.
    const std::vector<uint8_t>* GetResource(const std::u16string& type, const std::u16string& name);
    // The language text of the id; empty when the table or the id is missing.
    std::u16string GetString(const std::u16string& id);

private:
    ZipManager();
    ~ZipManager() override;

    using Bytes = std::vector<uint8_t>;
    // The entry's uncompressed bytes, or false. Caller holds the lock.
    bool ReadEntry(const std::u16string& key, Bytes& out);
    const Bytes* EntryBytesLocked(const std::u16string& key);
    void LoadLanguageLocked();
    void RetireCachesLocked();

    mutable std::mutex m_lock;
    std::u16string m_packagePath;
    bool m_opened { false };
    std::unique_ptr<CZPUnzipFile> m_reader;
    std::unordered_map<std::u16string, std::unique_ptr<Gdiplus::Image>> m_images;
    std::unordered_map<std::u16string, std::unique_ptr<ATL::CImage>> m_bitmaps;
    std::unordered_map<std::u16string, std::unique_ptr<Bytes>> m_resources;
    std::unordered_map<std::u16string, std::unique_ptr<Bytes>> m_texts;
    bool m_languageLoaded { false };
    std::unordered_map<std::u16string, std::u16string> m_strings;
    // Objects of an earlier package: callers may still hold them.
    std::vector<std::unique_ptr<Gdiplus::Image>> m_retiredImages;
    std::vector<std::unique_ptr<ATL::CImage>> m_retiredBitmaps;
    std::vector<std::unique_ptr<Bytes>> m_retiredTexts;
};

} // namespace XamlUi
