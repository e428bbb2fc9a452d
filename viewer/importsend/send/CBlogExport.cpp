/*
 * Prepares the chosen photos for a blog and sends them. CanExport checks the count, measures the
 * files and, where needed, writes temporary copies that are upright, in a web format and small
 * enough; Export then uploads them one by one and opens the write page. The two steps share
 * m_records, m_total and the caller's path list: record i describes path i, and a copy takes its
 * original's place in that list. Both calls therefore need the same list in the same order.
 * Limits, addresses and most messages come from m_target, and the copies last until the exporter
 * is destroyed.
 */
#include "importsend/send/CBlogExport.h"

#include "common/settings/CZPRegData.h"
#include "common/system/ProcessUtil.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/processing/CLTImageProcessor.h"
#include "dialogs/xaml/CDlgConfirmConvertImage.h"
#include "dialogs/xaml/CDlgSendingBlog.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/dialogs/ImportDialogKit.h"

#include "processthreadsapi.h"

#include "ltfil.h"
#include "ltkrn.h"
#include "fileapi.h"
#include "stringapiset.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace viewer {

using namespace common;

using namespace content;

namespace importsend {

namespace {

constexpr char16_t kMarker[] = u"<@tessaly@>";
// ParseBlogReply reads fields up to index 7, so this may not go below 8.
constexpr size_t kReplyFields = 8;
// The retries in Shrink run at 15, 35, 55 and 75; the next step, 95, is past the last value and
// ends them. A higher number means stronger compression and a smaller file.
constexpr int kFirstRetryQuality = 15;
constexpr int kQualityStep = 20;
constexpr int kLastQuality = 80;

std::string Ansi(const std::u16string& text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // The first call only measures. The length is passed explicitly, so the size counts no
    // terminating null and the string ends up exactly as long as its bytes.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, out.data(), size, nullptr, nullptr);
    return out;
}

std::u16string Widen(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    // Each byte becomes one character with the same value. The unsigned type matters: a signed
    // byte above 127 would be sign-extended into a wrong character.
    for (unsigned char c : text)
        out.push_back(c);
    return out;
}

std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string LowerExtension(const std::u16string& path)
{
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos)
        return {};
    // The extension comes back without its dot and with A to Z lowered, "IMG.JPG" giving "jpg".
    // NativeFormat compares against exactly this form.
    std::u16string extension = path.substr(dot + 1);
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return extension;
}

// The imaging kit's format a web photo keeps; 0 for one that must become a JPEG first.
int NativeFormat(const std::u16string& extension)
{
    if (extension == u"jpg")
        return FILE_JPEG;
    if (extension == u"gif")
        return FILE_GIF;
    if (extension == u"png")
        return FILE_PNG;
    return 0;
}

void PumpPending()
{
    MSG message;
    // Handles what is already queued and returns without waiting, so a long loop on the window's
    // thread can still repaint and take clicks between two photos.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The wait cursor and the disabled owner for one long step.
class BusyOwner {
public:
    explicit BusyOwner(HWND owner)
        : m_owner(owner)
        , m_cursor(SetCursor(LoadCursorW(nullptr, IDC_WAIT)))
    {
        // While the owner is disabled, input handled by PumpPending cannot start a second action
        // in it.
        if (m_owner)
            EnableWindow(m_owner, FALSE);
    }
    ~BusyOwner()
    {
        if (m_owner)
            EnableWindow(m_owner, TRUE);
        SetCursor(m_cursor);
    }
    // A copy would enable the owner and restore the cursor a second time, while the step is still
    // running.
    BusyOwner(const BusyOwner&) = delete;
    BusyOwner& operator=(const BusyOwner&) = delete;

private:
    HWND m_owner;
    HCURSOR m_cursor;
};

void Tell(HWND owner, const std::u16string& text)
{
    AskDialogQuestion(owner, text, ImportText(u"DLG_TITLE"), MB_OK);
}

// The text after each marker up to the next; field 0 starts after the leading line breaks.
std::vector<std::u16string> ReplyFields(std::u16string_view reply)
{
    const size_t start = reply.find_first_not_of(u"\r\n");
    std::u16string_view rest = start == std::u16string_view::npos ? std::u16string_view() : reply.substr(start);
    std::vector<std::u16string> fields;
    // Splits off at most seven fields here; the eighth is taken after the loop and cut at a
    // further marker, if there is one.
    while (fields.size() + 1 < kReplyFields) {
        const size_t marker = rest.find(kMarker);
        if (marker == std::u16string_view::npos)
            break;
        fields.emplace_back(rest.substr(0, marker));
        rest.remove_prefix(marker + std::char_traits<char16_t>::length(kMarker));
    }
    const size_t end = rest.find(kMarker);
    fields.emplace_back(rest.substr(0, end));
    // Short replies are padded with empty fields, so callers can index all eight.
    // "5<@tessaly@>full" gives "5", "full" and six empty strings.
    fields.resize(kReplyFields);
    return fields;
}

} // namespace

BlogUploadResult ParseBlogReply(std::u16string_view reply)
{
    const std::vector<std::u16string> field = ReplyFields(reply);
    BlogUploadResult result;
    const bool digits = std::all_of(field[0].begin(), field[0].end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    if (digits) {
        long long value = 0;
        // Capping at each digit keeps a long run of digits from overflowing: the value never
        // exceeds INT_MAX before it is multiplied by ten, which a long long holds.
        for (char16_t c : field[0])
            value = std::min<long long>(value * 10 + (c - u'0'), INT_MAX);
        result.code = static_cast<int>(value);
    } else {
        // A reply that does not start with a number, such as an error page, gets a nonzero code,
        // and Export treats any nonzero code as a refusal.
        result.code = 100;
    }
    // After a refusal only the message is filled in; the photo path and the other values stay as
    // constructed.
    if (result.code != 0) {
        result.message = field[1];
        return result;
    }
    result.photoPath = field[3] + u"/" + field[4];
    result.valueB = field[2];
    result.valueC = field[6];
    result.valueD = field[7];
    return result;
}

// Keeps the bytes that isalnum accepts and writes the others as a percent sign and two upper-case
// hex digits: "a/b" becomes "a%2Fb". It works on bytes, so the text must already be in the
// encoding the receiver expects.
std::string PercentEscape(const std::string& bytes)
{
    std::string out;
    // isalnum is undefined for negative values, so the bytes are read as unsigned.
    for (unsigned char c : bytes) {
        if (std::isalnum(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// ---- CDayvoExport ----

CDayvoExport::CDayvoExport(std::u16string uploadHost, std::u16string pageHost)
    : m_uploadHost(std::move(uploadHost))
    , m_pageHost(std::move(pageHost))
{
}

void CDayvoExport::GetUrls(std::string& uploadUrl, std::u16string& writePageUrl)
{
    // No blog id reaches the viewer from the portal login: the id is empty.
    const std::u16string blogId;
    uploadUrl = Ansi(m_uploadHost + u"/upload/upload.tessaly?blogId=" + blogId);
    // With the empty id this yields the page host followed by "/?Redirect=Write&editorVersion=2".
    writePageUrl = m_pageHost + u"/" + blogId + u"?Redirect=Write" + u"&editorVersion=2";
}

int CDayvoExport::CheckCount(HWND owner, const PathList& paths)
{
    if (paths.empty()) {
        Tell(nullptr, ImportText(u"DAYVO_NO_SELECTED"));
        return 0;
    }
    // Exactly kMaxCount photos are still accepted. The result is 1 to go on and 0 after a message
    // has been shown.
    if (paths.size() <= static_cast<size_t>(kMaxCount))
        return 1;
    AskDialogQuestion(owner, FormatImportText(u"TOO_MANY_BLOG_POST", {}, { kMaxCount, kMaxCount }),
        ImportText(u"BLOG_EXPORT_CONFIRM"), MB_OK);
    return 0;
}

void CDayvoExport::ShowTooBig(HWND owner, const std::u16string& fileName)
{
    Tell(owner, FormatImportText(u"TOO_BIG_TO_POST_BLOG", { fileName }, {}));
}

void CDayvoExport::ShowPostFailed(HWND owner)
{
    Tell(owner, ImportText(u"FAIL_BLOG_POST"));
}

void CDayvoExport::ShowTotalTooBig(HWND owner)
{
    Tell(owner, ImportText(u"FAIL_BLOG_POST_SIZE"));
}

// ---- CBlogExport ----

CBlogExport::CBlogExport(CZPRegData* settings, std::unique_ptr<IBlogExporterBase> target)
    : m_target(std::move(target))
    , m_settings(settings)
{
}

CBlogExport::~CBlogExport()
{
    // The files go first, since rmdir does not remove a folder that still has entries. This waits
    // for the destructor because Export uploads from these copies; paths that CanExport replaced
    // in the caller's list stop being valid here.
    for (const std::u16string& path : m_tempFiles)
        DeleteFileW(path.c_str());
    // Only when empty: nothing this exporter did not make is removed.
    if (!m_tempFolder.empty())
        rmdir(m_tempFolder.c_str());
}

// Makes the private folder on first use and returns the same one afterwards. The path is empty
// when it could not be made, and a later call then tries again.
std::filesystem::path CBlogExport::TempFolder()
{
    if (!m_tempFolder.empty())
        return m_tempFolder;
    WCHAR buffer[520] {};
    GetTempPathW(520, buffer);
    std::string pattern = (std::filesystem::path(std::u16string(buffer)) / "Kelvo-XXXXXX").string();
    // mkdtemp overwrites the X characters in place with a unique ending, so the pattern has to be
    // a writable string and holds the real folder name afterwards.
    if (mkdtemp(pattern.data()))
        m_tempFolder = pattern;
    return m_tempFolder;
}

// Returns the first unused name from zpbl0000 to zpbl9998, or an empty string when there is no
// folder or no name left. The file is not created, so a caller must write it before asking for
// another name, or it gets the same one again.
std::u16string CBlogExport::MakeTempPath(const std::u16string& extension)
{
    const std::filesystem::path folder = TempFolder();
    if (folder.empty())
        return {};
    std::error_code error;
    for (int number = 0; number <= 9998; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "zpbl%04d.", number);
        const std::filesystem::path candidate = folder / (Widen(name) + extension);
        if (!std::filesystem::exists(candidate, error))
            return candidate.u16string();
    }
    return {};
}

int CBlogExport::AutoRotate() const
{
    return m_settings ? m_settings->GetAutoRotate() : 0;
}

// Gives 0 when the attributes cannot be read, the same as for an empty file.
uint64_t CBlogExport::SizeOf(const std::u16string& path) const
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296 bytes.
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Must run before Export, which works on the records made here. A return of 1 means go on, 0 that
// the count was refused, the user declined the conversion or no photo survived it. Entries of
// `paths` may now name temporary copies.
int CBlogExport::CanExport(HWND owner, PathList& paths)
{
    if (!m_target->CheckCount(owner, paths))
        return 0;
    PrepareFiles(owner, paths);
    // A nonzero setting converts without asking. Otherwise the question appears only if some photo
    // is over the limit or not in a web format.
    if (m_settings && m_settings->GetChangeTransPhoto() != 0)
        return ConvertFiles(owner, paths);
    const bool needed = std::any_of(m_records.begin(), m_records.end(),
        [](const BlogFileRecord& r) { return r.overLimit == 1 || r.notNative == 1; });
    if (!needed)
        return 1;
    CDlgConfirmConvertImage question(0, m_target->GetConfirmKind());
    if (question.DoModal(owner) != IDOK)
        return 0;
    if (m_settings)
        m_settings->SetChangeTransPhoto(0, question.m_alwaysConvert);
    return ConvertFiles(owner, paths);
}

// Adds one record per path, in order and also for photos that fail, because ConvertFiles and
// Export pair records and paths by index.
void CBlogExport::PrepareFiles(HWND owner, PathList& paths)
{
    BusyOwner busy(owner);
    std::u16string errors = ImportText(u"MSG_ILLEGAL_IMAGEFILE");
    bool anyFailed = false;
    const int autoRotate = AutoRotate();
    for (std::u16string& path : paths) {
        BlogFileRecord record;
        record.size = SizeOf(path);
        record.name = FileNameOf(path);
        record.overLimit = m_target->IsOverFileLimit(record.size);
        const std::u16string extension = LowerExtension(path);
        record.notNative = NativeFormat(extension) ? 0 : 1;
        m_total += record.size;
        CZPLeadBitmap probe;
        // Only web formats are turned here. Other photos are loaded with the same autoRotate value
        // in ConvertFiles, when they become JPEGs.
        if (!record.notNative && autoRotate == 1 && probe.GetFileOrientation(path.c_str()) != TOP_LEFT) {
            // An upright copy goes in the photo's place.
            CZPLeadBitmap bitmap;
            int bits = 0;
            std::u16string copy;
            // The steps depend on each other and stop at the first failure: the picture must be
            // loaded before it is saved, and GetFileInfo supplies the bit depth that the copy
            // keeps.
            const bool made = bitmap.LoadFile(path.c_str(), autoRotate)
                && bitmap.GetFileInfo(path.c_str(), &bits, nullptr, nullptr, nullptr)
                && !(copy = MakeTempPath(extension)).empty()
                && bitmap.SaveFile(copy.c_str(), bitmap.GetFileFormat(), bits, 2);
            if (made) {
                path = copy;
                m_tempFiles.push_back(copy);
                // The total trades the original's size for the copy's. With a total of 10 MB,
                // replacing a 4 MB photo by a 5 MB copy makes it 11 MB.
                m_total -= record.size;
                record.size = SizeOf(copy);
                m_total += record.size;
                record.overLimit = m_target->IsOverFileLimit(record.size);
            } else {
                record.failed = 1;
                // Each name is put in front, so the general message stays last: after a and then b
                // fail, the text lists 'b', 'a' and the message. It is shown once, after the loop.
                errors = u"'" + record.name + u"'\n" + errors;
                anyFailed = true;
            }
        }
        m_records.push_back(record);
    }
    if (anyFailed)
        Tell(nullptr, errors);
}

// Converts and shrinks what needs it, replacing entries of `paths` by their copies. A photo that
// fails is marked and passed over, and the result is 1 as long as at least one photo is left to
// send.
int CBlogExport::ConvertFiles(HWND owner, PathList& paths)
{
    {
        BusyOwner busy(owner);
        const int autoRotate = AutoRotate();
        const size_t count = std::min(m_records.size(), paths.size());
        for (size_t i = 0; i < count; ++i) {
            BlogFileRecord& record = m_records[i];
            std::u16string& path = paths[i];
            if (record.failed)
                continue;
            std::u16string extension = LowerExtension(path);
            if (!NativeFormat(extension)) {
                CZPLeadBitmap bitmap;
                std::u16string copy;
                const bool made = bitmap.LoadFile(path.c_str(), autoRotate) && !(copy = MakeTempPath(u"jpg")).empty()
                    && bitmap.SaveFile(copy.c_str(), FILE_JPEG, 24, 2);
                if (!made) {
                    // Not a picture the kit can write as a JPEG: it cannot go to the blog.
                    record.failed = 1;
                    m_total -= record.size;
                    Tell(nullptr, u"'" + record.name + u"'\n" + ImportText(u"MSG_ILLEGAL_IMAGEFILE"));
                    continue;
                }
                path = copy;
                m_tempFiles.push_back(copy);
                m_total -= record.size;
                record.size = SizeOf(copy);
                m_total += record.size;
                // The format change alters the size, so the limit is tested again: a large bitmap
                // may fit once it is a JPEG and then needs no shrinking.
                record.overLimit = m_target->IsOverFileLimit(record.size);
                extension = u"jpg";
            }
            if (record.overLimit == 1 && !Shrink(record, path, extension)) {
                m_target->ShowTooBig(owner, record.name);
                record.failed = 1;
            }
            PumpPending();
        }
    }
    return std::any_of(m_records.begin(), m_records.end(), [](const BlogFileRecord& r) { return !r.failed; }) ? 1 : 0;
}

// Shrinks the photo to the blog's width, then writes it at rising compression until it fits.
// False when it never fits (its size then leaves the total).
bool CBlogExport::Shrink(BlogFileRecord& record, std::u16string& path, const std::u16string& extension)
{
    const int autoRotate = AutoRotate();
    // The size leaves the total at once and the new one is added only at the successful end, so
    // the failing returns in between need no correction.
    m_total -= record.size;
    CZPLeadBitmap bitmap;
    if (!bitmap.LoadFile(path.c_str(), autoRotate))
        return false;
    // A resize alone may make the file small enough, so it is first saved at the light factor 2. A
    // photo already within the bounds can only shrink by compression and starts at 15.
    int quality = 2;
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    const int m = m_target->GetMaxWidth();
    // The limit applies to the longer side, and the other follows the aspect ratio. With a limit
    // of 900, a 4000 x 3000 photo becomes 900 x 675, and an upright 3000 x 4000 one becomes 675 x
    // 900.
    if (h < w) {
        if (w > m)
            bitmap.GetProcessor()->Resize(m, static_cast<int>(m / (double(w) / h) + 0.5), SIZE_BICUBIC);
        else
            quality = kFirstRetryQuality;
    } else {
        if (h > m)
            bitmap.GetProcessor()->Resize(static_cast<int>(m / (double(h) / w) + 0.5), m, SIZE_BICUBIC);
        else
            quality = kFirstRetryQuality;
    }
    const std::u16string copy = MakeTempPath(extension);
    if (copy.empty())
        return false;
    int bits = 0;
    bitmap.GetFileInfo(path.c_str(), &bits, nullptr, nullptr, nullptr);
    const bool written = bitmap.SaveFile(copy.c_str(), bitmap.GetFileFormat(), bits, quality);
    // Listed before the result is checked, so that a partly written file is deleted too.
    m_tempFiles.push_back(copy);
    if (!written)
        return false;
    // From here on the path names the copy, so the retries below overwrite that and not the user's
    // photo.
    path = copy;
    uint64_t size = SizeOf(copy);
    bool tooBig = m_target->IsOverFileLimit(size) != 0;
    quality = kFirstRetryQuality;
    while (tooBig) {
        if (quality > kLastQuality)
            return false;
        // Each round reads the last written copy back and saves it over itself with a higher
        // factor.
        CZPLeadBitmap again;
        if (!again.LoadFile(path.c_str(), autoRotate))
            return false;
        again.GetFileInfo(path.c_str(), &bits, nullptr, nullptr, nullptr);
        if (!again.SaveFile(path.c_str(), again.GetFileFormat(), bits, quality))
            return false;
        size = SizeOf(path);
        tooBig = m_target->IsOverFileLimit(size) != 0;
        quality += kQualityStep;
    }
    record.size = size;
    record.overLimit = 0;
    m_total += size;
    return true;
}

// False means that the request itself failed. True says only that an answer came; whether the blog
// took the photo is decided by ParseBlogReply from the trimmed text.
bool CBlogExport::UploadBlogPhoto(const std::u16string& path, std::u16string& reply)
{
    reply.clear();
    // One client serves all the photos, so the previous photo's arguments have to go before new
    // ones are added.
    m_http.ClearArguments();
    m_http.AddArgument(u"attach_file", path.c_str(), TRUE);
    m_http.AddArgument(u"icount", u"1");
    if (!m_http.Request(nullptr, Widen(m_uploadUrl).c_str(), GenericHTTPClient::RequestPostMultipart, kAgent))
        return false;
    const std::u16string& text = m_http.GetContentText();
    const size_t first = text.find_first_not_of(u" \t\r\n");
    // A reply of nothing but white space leaves `reply` empty. Otherwise both ends are trimmed:
    // with the first character at 2 and the last at 5, four characters are kept.
    if (first != std::u16string::npos)
        reply = text.substr(first, text.find_last_not_of(u" \t\r\n") - first + 1);
    return true;
}

// 1 only when every photo left to send went up and the write page went to the browser; the user
// has been told of every other ending.
int CBlogExport::Export(HWND owner, PathList& paths)
{
    // This also holds for an empty record list, so calling Export without a preceding CanExport
    // sends nothing.
    if (std::all_of(m_records.begin(), m_records.end(), [](const BlogFileRecord& r) { return r.failed != 0; }))
        return 0;
    // Checked only now because the conversions change m_total; the sizes that count are those of
    // the files about to go up.
    if (!m_target->IsWithinTotalLimit(m_total)) {
        m_target->ShowTotalTooBig(owner);
        return 0;
    }
    m_target->GetUrls(m_uploadUrl, m_writePageUrl);
    CDlgSendingBlog sending;
    sending.Create(owner);
    sending.ShowWindow(SW_SHOW);
    // Called before each message and before the browser opens, so the sending window is gone by
    // then.
    auto endSending = [&sending] {
        if (sending.m_hWnd)
            sending.DestroyWindow();
    };
    m_postBody = "photoContent=";
    int progress = 0;
    const size_t count = std::min(m_records.size(), paths.size());
    for (size_t i = 0; i < count; ++i) {
        const BlogFileRecord& record = m_records[i];
        if (record.failed)
            continue;
        std::u16string reply;
        const bool uploaded = UploadBlogPhoto(paths[i], reply);
        // Cancelling is noticed once the current upload has returned, not during it, and ends the
        // export in the same way as a failed request.
        if (!uploaded || sending.IsCancelled()) {
            endSending();
            m_target->ShowPostFailed(owner);
            return 0;
        }
        const BlogUploadResult result = ParseBlogReply(reply);
        if (result.code != 0) {
            endSending();
            // The service's own text is shown if it has 1 to 100 characters; an empty or longer
            // one is replaced by the general failure message.
            if (!result.message.empty() && result.message.size() <= 100)
                Tell(owner, result.message);
            else
                m_target->ShowPostFailed(owner);
            return 0;
        }
        // Each photo adds four values and an end mark. Path "p/1" with values B, C and D gives
        // "p%2F1@tessaly@B@tessaly@C@tessaly@D<tessaly>".
        m_postBody += PercentEscape(Ansi(result.photoPath)) + "@tessaly@" + Ansi(result.valueB) + "@tessaly@"
            + Ansi(result.valueC) + "@tessaly@" + Ansi(result.valueD) + "<tessaly>";
        // The bar advances by the photo's share of all bytes: 300 of 1200 adds 25.
        progress += static_cast<int>(double(record.size) / double(m_total) * 100 + 0.5);
        // Rounding each share can overshoot: eight equal photos of 12.5 percent add 13 each, 104
        // in all.
        progress = std::min(progress, 100);
        sending.SetPos(progress);
        // Lets the sending window handle its messages before the next photo blocks the thread
        // again.
        PumpPending();
    }
    endSending();
    m_postBody += "&VELORA_LOGIN_FOR_WIDGET_encode=euc-kr";
    // The body is not handed over: the page is opened by its address alone.
    const auto opened = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, u"open", m_writePageUrl.c_str(), nullptr, nullptr, SW_SHOW));
    // ShellExecuteW reports success with a value above 32; lower values are error codes.
    return opened > 32 ? 1 : 0;
}

} // namespace importsend

} // namespace viewer
