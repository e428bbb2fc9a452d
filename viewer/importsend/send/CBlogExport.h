#pragma once

// Sends photos to the portal's personal blog: each photo is checked against the blog's limits,
// turned upright, converted or shrunk where it must be (copies in a temporary folder, removed
// when the exporter ends), uploaded as a multipart form, and the blog's write page is opened
// with the uploaded photos.

#include "importsend/send/IExporterBase.h"

#include "core/net/GenericHTTPClient.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace common { class CZPRegData; }

namespace viewer {

namespace importsend {

// One blog service: its addresses, limits and messages.
class IBlogExporterBase {
public:
    virtual ~IBlogExporterBase() = default;
    virtual void GetUrls(std::string& uploadUrl, std::u16string& writePageUrl) = 0;
    virtual int IsOverFileLimit(uint64_t bytes) = 0;
    virtual int IsWithinTotalLimit(uint64_t total) = 0;
    virtual int GetMaxWidth() = 0;
    virtual int CheckCount(HWND owner, const PathList& paths) = 0;
    virtual void ShowTooBig(HWND owner, const std::u16string& fileName) = 0;
    virtual void ShowPostFailed(HWND owner) = 0;
    virtual void ShowTotalTooBig(HWND owner) = 0;
    virtual int GetConfirmKind() = 0;
};

// The personal blog.
class CDayvoExport : public IBlogExporterBase {
public:
    static constexpr uint64_t kFileLimit = 1048576;
    static constexpr uint64_t kTotalLimit = 10485760;
    static constexpr int kMaxWidth = 550;
    static constexpr int kMaxCount = 20;
    // Scheme and host, no trailing slash.
    static constexpr char16_t kUploadHost[] = u"https://upload.blog.tessaly.example";
    static constexpr char16_t kPageHost[] = u"https://blog.tessaly.example";

    CDayvoExport(std::u16string uploadHost = kUploadHost, std::u16string pageHost = kPageHost);

    void GetUrls(std::string& uploadUrl, std::u16string& writePageUrl) override;
    int IsOverFileLimit(uint64_t bytes) override { return bytes > kFileLimit ? 1 : 0; }
    int IsWithinTotalLimit(uint64_t total) override { return total <= kTotalLimit ? 1 : 0; }
    int GetMaxWidth() override { return kMaxWidth; }
    int CheckCount(HWND owner, const PathList& paths) override;
    void ShowTooBig(HWND owner, const std::u16string& fileName) override;
    void ShowPostFailed(HWND owner) override;
    void ShowTotalTooBig(HWND owner) override;
    int GetConfirmKind() override { return 0; }

private:
    std::u16string m_uploadHost;
    std::u16string m_pageHost;
};

struct BlogFileRecord {
    uint64_t size { 0 };
    std::u16string name;
    int overLimit { 0 };
    int notNative { 0 };
    int failed { 0 };
};

// The upload reply, parsed.
struct BlogUploadResult {
    int code { 0 };
    std::u16string message;
    std::u16string photoPath;
    std::u16string valueB;
    std::u16string valueC;
    std::u16string valueD;
};

// The reply's eight fields split at "<@tessaly@>" (leading line breaks skipped): field 0 all
// digits gives the code (else 100); a code other than 0 carries field 1 as its message.
BlogUploadResult ParseBlogReply(std::u16string_view reply);
// Letters and digits kept, every other byte of the narrow text as "%XX".
std::string PercentEscape(const std::string& bytes);

class CBlogExport : public IExporterBase {
public:
    static constexpr char16_t kAgent[] = u"Kelvo-Client";

    // The settings store and the owner may be null (no settings: nothing converts without the
    // question and photos are not turned).
    CBlogExport(common::CZPRegData* settings, std::unique_ptr<IBlogExporterBase> target);
    ~CBlogExport() override;
    CBlogExport(const CBlogExport&) = delete;
    CBlogExport& operator=(const CBlogExport&) = delete;

    int CanExport(HWND owner, PathList& paths) override;
    int NeedsLogin() override { return 1; }
    int Export(HWND owner, PathList& paths) override;

    const std::vector<BlogFileRecord>& Records() const { return m_records; }
    uint64_t Total() const { return m_total; }
    const std::vector<std::u16string>& TempFiles() const { return m_tempFiles; }
    // What the write page is given after the uploads: each uploaded photo's entry, then the
    // login marker.
    const std::string& PostBody() const { return m_postBody; }
    // The folder the copies go to: a folder of this exporter's own, readable by this user only
    // ("Kelvo-XXXXXX" in the system's temporary folder), made on first use and removed with the
    // exporter; empty when it cannot be made. A shared, predictable folder would let another
    // user read the photos or plant links where the copies are written.
    std::filesystem::path TempFolder();
    // The first free "zpblNNNN.<ext>" of the folder (0000 to 9998); empty when every name is
    // taken or there is no folder.
    std::u16string MakeTempPath(const std::u16string& extension);

private:
    void PrepareFiles(HWND owner, PathList& paths);
    int ConvertFiles(HWND owner, PathList& paths);
    bool Shrink(BlogFileRecord& record, std::u16string& path, const std::u16string& extension);
    bool UploadBlogPhoto(const std::u16string& path, std::u16string& reply);
    int AutoRotate() const;
    uint64_t SizeOf(const std::u16string& path) const;

    std::vector<BlogFileRecord> m_records;
    std::string m_uploadUrl;
    std::u16string m_writePageUrl;
    std::string m_postBody;
    GenericHTTPClient m_http;
    std::vector<std::u16string> m_tempFiles;
    std::filesystem::path m_tempFolder;
    uint64_t m_total { 0 };
    std::unique_ptr<IBlogExporterBase> m_target;
    common::CZPRegData* m_settings { nullptr };
};

} // namespace importsend

} // namespace viewer
