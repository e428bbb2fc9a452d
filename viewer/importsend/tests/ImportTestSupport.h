#pragma once

// A card folder made for the import tests: JPEG photos with the EXIF dates a test asks for,
// written through GDI+ and exiv2, and a fixed clock for the date folders.

#include "ExifFiles.h"
#include "OwnedDialogTest.h"

#include "core/login/LoginSharing.h"
#include "core/app/UiTextTable.h"
#include "content/folders/CSupportFileFormat.h"
#include "common/photo/ExifSummary.h"
#include "gdiplus.h"
#include "imaging/GdiplusCodecs.h"

#include <filesystem>
#include <map>
#include <string>

namespace viewer {

namespace importtest {

namespace fs = std::filesystem;

// 2023-12-31 16:00:00 UTC: 2023-12-31 in UTC, 2024-01-01 in Seoul.
inline constexpr std::time_t kFixedNow = 1704038400;

inline void WritePhoto(const fs::path& path, const std::string& exifDate = {})
{
    fs::create_directories(path.parent_path());
    Gdiplus::Bitmap bitmap(16, 12, Gdiplus::PixelFormat24bppRGB);
    CLSID encoder {};
    EXPECT_GE(common::GetEncoderClsid(u"image/jpeg", &encoder), 0);
    ASSERT_EQ(bitmap.Save(path.u16string().c_str(), &encoder), Gdiplus::Ok);
    std::vector<std::pair<std::string, std::string>> tags { { "Exif.Image.Software", "card" } };
    if (!exifDate.empty())
        tags.push_back({ "Exif.Photo.DateTimeOriginal", exifDate });
    glimmora::test::WriteExif(path, tags);
}

// The program's format table, as a first start makes it.
inline void InstallFormats()
{
    for (const content::DefaultFormat& format : content::kDefaultFormats)
        content::GetSupportFileFormat().AddFormat(format.extension, format.value);
}

// The language texts the import uses, as the package has them.
inline void InstallTexts(std::map<std::u16string, std::u16string> extra = {})
{
    static std::map<std::u16string, std::u16string> texts;
    texts = {
        { u"IMPORT_BACKUP_UPLOADFOLDER", u"백업 폴더" },
        { u"IMPORT_PROGRESS_COUNT", u"장" },
        { u"IDS_CAPTURE_INTERNET_NOT", u"인터넷에 연결되어 있지 않습니다." },
        { u"IDS_STOVIA_ERR_CONNECT", u"스토비아에 연결하지 못했습니다. (%d, %d)" },
        { u"TITLE", u"Glimmora" },
    };
    for (auto& [k, v] : extra)
        texts[k] = v;
    UiTextTable::SetTextSource([](std::u16string_view id) {
        auto it = texts.find(std::u16string(id));
        return it == texts.end() ? std::u16string() : it->second;
    });
}

// A login of our own: signed in or not; a login it is asked to run is counted and fails.
struct SignedIn : ILoginManager {
    explicit SignedIn(bool in)
        : signedIn(in)
    {
    }
    bool IsSignedIn() override { return signedIn; }
    std::u16string GetSharedLoginText() override { return u"qid=abc"; }
    std::u16string GetUserId() override { return u"kelvo"; }
    int ApplySharedLogin(const std::u16string&) override { return 0; }
    void NotifyListeners(int) override { }
    void Logout(int) override { }
    int Login(HWND owner) override
    {
        ++logins;
        askedOver = owner;
        return 0;
    }
    bool signedIn;
    int logins { 0 };
    HWND askedOver { nullptr };
};

inline std::u16string U16(const fs::path& p)
{
    return p.u16string();
}

} // namespace importtest

} // namespace viewer
