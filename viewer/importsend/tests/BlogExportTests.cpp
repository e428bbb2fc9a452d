/*
 * Tests the blog reply parser, the limits, the web mail's texts and the whole blog send. The send
 * tests run a real exporter against a loopback server that plays the blog, while a small script
 * named xdg-open plays the browser and notes the address it was given. Dialogs go to a sink that
 * records their text, so a test can compare exactly what the user would have been told. CanExport
 * comes before Export in the direct tests, because it fills the records and may replace entries of
 * the path list that Export then sends.
 */
#include "ImportTestSupport.h"

#include "core/login/LoginSharing.h"
#include "LoopbackServer.h"
#include "common/settings/CZPRegData.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/send/CBlogExport.h"
#include "importsend/send/CVeloraMailExport.h"
#include "net/NetTesting.h"
#include "stringapiset.h"
#include "winutf.h"

#include <chrono>
#include <thread>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace viewer {

using namespace common;

using namespace content;

using namespace importsend;
using namespace importtest;
using glimmora::test::LoopbackConnection;
using glimmora::test::LoopbackServer;
using glimmora::test::ReceivedRequest;

namespace {

// The marker between two fields of a blog reply.
constexpr char kM[] = "<@tessaly@>";

// Joins the fields with the marker between them, so eight fields carry seven markers. Passing
// fewer fields gives a reply that breaks off early.
std::string Reply(std::initializer_list<const char*> fields)
{
    std::string text;
    bool first = true;
    for (const char* f : fields) {
        if (!first)
            text += kM;
        text += f;
        first = false;
    }
    return text;
}

// The blog answers in the system's ANSI code page.
std::string Ansi(const std::u16string& text)
{
    const int length = static_cast<int>(text.size());
    // Room for two bytes per UTF-16 unit; the string is then cut to the number of bytes the
    // conversion reports.
    std::string out(text.size() * 2, '\0');
    out.resize(static_cast<size_t>(
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}

// Code 0 leaves the message empty even though field 1 holds "ok". The photo's path is fields 3 and
// 4 joined by "/", the three values are fields 2, 6 and 7, and field 5 is not carried over.
TEST(BlogReply, FieldsSplitAtTheMarker)
{
    struct Case {
        const char* name;
        std::u16string reply;
        int code;
        const char16_t* message;
        const char16_t* path;
        const char16_t* b;
        const char16_t* c;
        const char16_t* d;
    };
    // The odd rows follow from those rules. "1a" is not all digits and gives 100, while an empty
    // field 0 has no character that is not a digit and gives 0. A lone "0" leaves folder and name
    // empty, so the path is just "/". Twenty nines do not fit an int and end at its largest value,
    // 2147483647.
    const Case cases[] = {
        { "all eight", win32::FromUtf8(Reply({ "0", "ok", "b", "dir", "name.jpg", "x", "c", "d" })), 0, u"",
            u"dir/name.jpg", u"b", u"c", u"d" },
        { "leading line breaks", win32::FromUtf8("\r\n\r\n" + Reply({ "0", "ok", "b", "dir", "n", "x", "c", "d" })), 0,
            u"", u"dir/n", u"b", u"c", u"d" },
        { "field 7 ends at an eighth marker",
            win32::FromUtf8(Reply({ "0", "ok", "b", "dir", "n", "x", "c", "d", "extra" })), 0, u"", u"dir/n", u"b",
            u"c", u"d" },
        { "a letter in the code", win32::FromUtf8(Reply({ "1a", "bad" })), 100, u"bad", u"", u"", u"", u"" },
        { "an error code", win32::FromUtf8(Reply({ "7", "점검 중" })), 7, u"점검 중", u"", u"", u"", u"" },
        { "an empty code is 0", win32::FromUtf8(Reply({ "", "ok", "b", "dir", "n" })), 0, u"", u"dir/n", u"b", u"",
            u"" },
        { "too few markers", u"0", 0, u"", u"/", u"", u"", u"" },
        { "a code too long for a number", u"99999999999999999999", 2147483647, u"", u"", u"", u"", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlogUploadResult r = ParseBlogReply(c.reply);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.photoPath, c.path);
        EXPECT_EQ(r.valueB, c.b);
        EXPECT_EQ(r.valueC, c.c);
        EXPECT_EQ(r.valueD, c.d);
    }
}

// Each limit is tried at its last allowed value and one byte above, since both limits are
// inclusive. The two questions point opposite ways: 1 means too big for a single photo but
// acceptable for the total.
TEST(BlogLimits, OneMebibyteAPhotoAndTenTogether)
{
    CDayvoExport blog;
    EXPECT_EQ(blog.IsOverFileLimit(1048576), 0);
    EXPECT_EQ(blog.IsOverFileLimit(1048577), 1);
    EXPECT_EQ(blog.IsWithinTotalLimit(10485760), 1);
    EXPECT_EQ(blog.IsWithinTotalLimit(10485761), 0);
    EXPECT_EQ(blog.GetMaxWidth(), 550);
    std::string upload;
    std::u16string page;
    // Hosts without a trailing slash, because GetUrls adds paths that begin with one.
    CDayvoExport(u"http://up.example", u"https://page.example").GetUrls(upload, page);
    EXPECT_EQ(upload, "http://up.example/upload/upload.tessaly?blogId=");
    EXPECT_EQ(page, u"https://page.example/?Redirect=Write&editorVersion=2");
}

// The dot and the slash are escaped too, as only letters and digits stay. The Korean folder name
// shows that the escapes are UTF-8 bytes, three for each syllable, and the empty list shows that
// no stray "attach[]=" is written.
TEST(WebMail, AttachmentsAreEscapedUtf8JoinedByOneAmpersand)
{
    EXPECT_EQ(PercentEscape("dir/name.jpg"), "dir%2Fname%2Ejpg");
    EXPECT_EQ(CVeloraMailExport::AttachmentBody({}), "");
    EXPECT_EQ(CVeloraMailExport::AttachmentBody({ u"C:\\사진\\a b.jpg", u"/x/Z9.png" }),
        "attach[]=C%3A%5C%EC%82%AC%EC%A7%84%5Ca%20b%2Ejpg&attach[]=%2Fx%2FZ9%2Epng");
    EXPECT_EQ(CVeloraMailExport::ComposeUrl(), u"https://mail.tessaly.example/write/index.tessaly?cmd=compose&popup=2");
}

// Installs the message texts the exporters look up and records each dialog instead of showing it,
// so the tests need no user and can compare whole messages.
class SendMessagesTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        InstallTexts({ { u"DAYVO_NO_SELECTED", u"보낼 사진을 선택하세요." },
            { u"TOO_MANY_BLOG_POST", u"한 번에 %d장까지 올릴 수 있습니다. (최대 %d장)" },
            { u"BLOG_EXPORT_CONFIRM", u"블로그로 보내기" }, { u"DLG_TITLE", u"글리모라" },
            { u"TOO_MANY_FILE_TO_MAIL", u"메일에는 %d개를 넘게 첨부할 수 없습니다." },
            { u"NEED_LOGIN_TO_SEND", u"보내려면 먼저 로그인해야 합니다." },
            { u"TOO_BIG_TO_POST_BLOG", u"%s 파일은 너무 커서 올릴 수 없습니다." },
            { u"FAIL_BLOG_POST", u"블로그에 올리지 못했습니다." },
            { u"FAIL_BLOG_POST_SIZE", u"한 번에 올릴 수 있는 크기를 넘었습니다." },
            { u"MSG_ILLEGAL_IMAGEFILE", u"사진 파일이 아니거나 손상된 파일입니다." } });
        // Each question is answered with IDOK, which is not IDYES. The sink holds `this`, so it
        // has to be removed before the fixture ends.
        SetDialogQuestionSink([this](HWND, std::u16string_view text, std::u16string_view caption, UINT) {
            messages.push_back(std::u16string(text));
            captions.push_back(std::u16string(caption));
            return IDOK;
        });
    }
    void TearDown() override { SetDialogQuestionSink(nullptr); }
    // Made-up paths "/p/0.jpg", "/p/1.jpg" and so on; no such files are written, so they suit only
    // checks that go by the count.
    static PathList Paths(size_t count)
    {
        PathList paths;
        for (size_t i = 0; i < count; ++i)
            paths.push_back(u"/p/" + win32::FromUtf8(std::to_string(i)) + u".jpg");
        return paths;
    }

    std::vector<std::u16string> messages;
    std::vector<std::u16string> captions;
};

// For the blog, 1 and 20 photos pass silently while 0 and 21 are refused, each with its own text
// and caption. The web mail lets 0 through and refuses from 11 on.
TEST_F(SendMessagesTest, CountsOnEachSideOfTheLimits)
{
    CDayvoExport blog;
    struct Case {
        size_t count;
        int result;
        const char16_t* message;
        const char16_t* caption;
    };
    const Case blogCases[] = {
        { 0, 0, u"보낼 사진을 선택하세요.", u"글리모라" },
        { 1, 1, nullptr, nullptr },
        { 20, 1, nullptr, nullptr },
        { 21, 0, u"한 번에 20장까지 올릴 수 있습니다. (최대 20장)", u"블로그로 보내기" },
    };
    for (const Case& c : blogCases) {
        SCOPED_TRACE(c.count);
        // The records are emptied for each row, so a message from the row before cannot satisfy
        // this one.
        messages.clear();
        captions.clear();
        EXPECT_EQ(blog.CheckCount(nullptr, Paths(c.count)), c.result);
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
        // The size is tested again because a failed EXPECT does not stop the test, and reading
        // messages[0] from an empty vector would.
        if (c.message && messages.size() == 1) {
            EXPECT_EQ(messages[0], c.message);
            EXPECT_EQ(captions[0], c.caption);
        }
    }
    CVeloraMailExport mail;
    const Case mailCases[] = {
        { 0, 1, nullptr, nullptr },
        { 10, 1, nullptr, nullptr },
        { 11, 0, u"메일에는 11개를 넘게 첨부할 수 없습니다.", u"글리모라" },
    };
    for (const Case& c : mailCases) {
        SCOPED_TRACE(c.count);
        messages.clear();
        PathList paths = Paths(c.count);
        EXPECT_EQ(mail.CanExport(nullptr, paths), c.result);
        EXPECT_EQ(messages, c.message ? std::vector<std::u16string> { c.message } : std::vector<std::u16string> {});
    }
    EXPECT_EQ(mail.NeedsLogin(), 1);
    PathList two = Paths(2);
    EXPECT_EQ(mail.Export(nullptr, two), 0) << "the portal takes no compose hand-off: nothing was sent";
}

// One photo passes the count check, so the send gets as far as the login, which leaves the user
// signed out. The login text must then be the only message.
TEST_F(SendMessagesTest, SignedOutTheBlogAndTheWebMailSendNothing)
{
    PathList paths = Paths(1);
    CVeloraMailExport mail;
    EXPECT_EQ(SendPhotos(mail, nullptr, paths), 0);
    EXPECT_EQ(messages, std::vector<std::u16string> { u"보내려면 먼저 로그인해야 합니다." });
}

// ---- the blog end to end, against a loopback blog ----

// The photo's pixels: noise does not compress, so the size follows the pixel count.
void WriteNoise(const fs::path& path, int width, int height, const char16_t* mime, ULONG quality = 95)
{
    Gdiplus::Bitmap bitmap(width, height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data {};
    ASSERT_EQ(bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data), Gdiplus::Ok);
    // A fixed seed gives the same pixels on each run, which keeps the file sizes repeatable. The
    // value fills all 32 bits of a pixel, so the alpha byte is noise as well.
    uint32_t seed = 11;
    for (int y = 0; y < height; ++y) {
        // Stride counts bytes, so the row's address is worked out on a byte pointer before it is
        // read as pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed;
        }
    }
    // The pixels must be handed back to the bitmap before it is saved.
    bitmap.UnlockBits(&data);
    CLSID encoder {};
    ASSERT_GE(GetEncoderClsid(mime, &encoder), 0);
    Gdiplus::EncoderParameters params {};
    params.Count = 1;
    params.Parameter[0].Guid = Gdiplus::EncoderQuality;
    params.Parameter[0].NumberOfValues = 1;
    params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    // The parameter holds a pointer, so `quality` has to stay alive until Save returns.
    params.Parameter[0].Value = &quality;
    ASSERT_EQ(bitmap.Save(path.u16string().c_str(), &encoder, &params), Gdiplus::Ok);
}

// Adds what a real send needs: image codecs, settings, a folder for photos and a PATH whose first
// xdg-open is the script. The starting settings turn photos upright and do not convert without the
// question; tests that expect copies change the second one.
class BlogExportTest : public SendMessagesTest {
protected:
    // Done once for the suite, so that the HTTP client accepts the loopback server's certificate.
    static void SetUpTestSuite() { net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile()); }
    void SetUp() override
    {
        SendMessagesTest::SetUp();
        imaging::RegisterGdiplusCodecs();
        InstallFormats();
        settings.SetAutoRotate(0, 1);
        settings.SetChangeTransPhoto(0, 0);
        photos = tempDir() / "photos";
        fs::create_directories(photos);
        // The browser that would show the write page: it notes the address it was given.
        bin = tempDir() / "bin";
        fs::create_directories(bin);
        // Written whole under another name, then renamed: the test never reads half a line.
        const std::string opened = (tempDir() / "opened").string();
        // The script writes its first argument and a line break, which is why the expected address
        // ends in "\n".
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" << opened << ".part\" && mv \""
                                        << opened << ".part\" \"" << opened << "\"\n";
        // A script without the execute permission would be passed over in the search on PATH.
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        const char* old = std::getenv("PATH");
        savedPath = old ? old : "";
        // The script's folder comes first so that it wins over an installed browser starter; the
        // system folders stay because the script itself needs mv.
        setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        SendMessagesTest::TearDown();
    }
    // Points the uploads at the loopback server and the write page at a made-up host that only the
    // script ever sees.
    std::unique_ptr<CDayvoExport> Blog(const LoopbackServer& server)
    {
        std::string base = server.Url("/");
        // Drops the final "/", since CDayvoExport wants a host without one and would otherwise
        // build a double slash.
        base.pop_back();
        return std::make_unique<CDayvoExport>(win32::FromUtf8(base), u"https://blog.example");
    }
    // The write page's address the browser got. The browser is a process of its own: wait for
    // its note (a loaded machine can take seconds to start it), but not for ever.
    std::string Opened()
    {
        // Up to 6000 steps of 10 ms, so a minute at most. An empty result means that no browser
        // was started in that time.
        for (int i = 0; i < 6000 && !fs::exists(tempDir() / "opened"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(tempDir() / "opened") ? glimmora::test::ReadFile(tempDir() / "opened") : "";
    }
    // A folder that does not exist gives an empty list instead of an exception from the iterator.
    static std::vector<fs::path> FilesIn(const fs::path& folder)
    {
        std::vector<fs::path> files;
        if (fs::exists(folder))
            for (auto& e : fs::directory_iterator(folder))
                files.push_back(e.path());
        return files;
    }

    CZPRegData settings;
    fs::path photos;
    fs::path bin;
    std::string savedPath;
};

// The server numbers its answers by the posts received, so the two entries differ and their order
// in PostBody can be checked: the first photo must carry p1.jpg and b1, the second p2.jpg and b2.
TEST_F(BlogExportTest, EachPhotoIsOnePostAndTheWritePageGetsTheirEntries)
{
    WritePhoto(photos / "A.jpg");
    WritePhoto(photos / "b.jpg");
    std::mutex lock;
    std::vector<ReceivedRequest> posts;
    LoopbackServer server([&](const ReceivedRequest& request, LoopbackConnection& connection) {
        std::lock_guard<std::mutex> hold(lock);
        posts.push_back(request);
        const std::string n = std::to_string(posts.size());
        // The line break in front and the blanks behind stand for a loosely formatted answer;
        // neither may show up in an entry, where "d" is followed directly by the closing tag.
        connection.Send(LoopbackServer::Reply(
            200, "\r\n" + Reply({ "0", "ok", ("b" + n).c_str(), "dir", ("p" + n + ".jpg").c_str(), "x", "c", "d" })
                + "  \n"));
    });
    PathList paths { U16(photos / "A.jpg"), U16(photos / "b.jpg") };
    {
        // The inner block ends the exporter before the remaining checks, so the browser's note
        // must not depend on the exporter still being there.
        CBlogExport exporter(&settings, Blog(server));
        ASSERT_EQ(exporter.CanExport(nullptr, paths), 1);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(exporter.Export(nullptr, paths), 1);
        EXPECT_EQ(exporter.PostBody(),
            "photoContent=dir%2Fp1%2Ejpg@tessaly@b1@tessaly@c@tessaly@d<tessaly>"
            "dir%2Fp2%2Ejpg@tessaly@b2@tessaly@c@tessaly@d<tessaly>&VELORA_LOGIN_FOR_WIDGET_encode=euc-kr");
    }
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(posts.size(), 2u);
    for (const ReceivedRequest& post : posts) {
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.target, "/upload/upload.tessaly?blogId=");
        EXPECT_EQ(post.Header("User-Agent"), "Kelvo-Client");
        EXPECT_NE(post.body.find("name=\"attach_file\""), std::string::npos);
        EXPECT_NE(post.body.find("name=\"icount\"\r\n\r\n1\r\n"), std::string::npos);
    }
    EXPECT_NE(posts[0].body.find("filename=\"A.jpg\""), std::string::npos) << "the photo under its own name";
    EXPECT_EQ(posts[0].body.find(photos.string()), std::string::npos) << "no local folder leaves the machine";
    EXPECT_EQ(Opened(), "https://blog.example/?Redirect=Write&editorVersion=2\n");
}

// The upload itself succeeds, hence one post, but Export must still return 0 when the write page
// cannot be opened.
TEST_F(BlogExportTest, WithoutABrowserForTheWritePageTheSendIsNotDone)
{
    WritePhoto(photos / "a.jpg");
    int posts = 0;
    LoopbackServer server([&](const ReceivedRequest&, LoopbackConnection& connection) {
        ++posts;
        connection.Send(LoopbackServer::Reply(200, Reply({ "0", "ok", "b", "d", "n", "x", "c", "d" })));
    });
    // A PATH without any xdg-open.
    const fs::path empty = tempDir() / "no-browser";
    fs::create_directories(empty);
    // This also hides the fixture's own script; TearDown puts the earlier PATH back.
    setenv("PATH", empty.string().c_str(), 1);
    PathList paths { U16(photos / "a.jpg") };
    CBlogExport exporter(&settings, Blog(server));
    ASSERT_EQ(exporter.CanExport(nullptr, paths), 1);
    EXPECT_EQ(exporter.Export(nullptr, paths), 0);
    EXPECT_EQ(posts, 1);
}

// Code 5 refuses the photo. The blog's own message is shown when it has 1 to 100 characters; an
// empty one or one of 101 gives the general text instead.
TEST_F(BlogExportTest, ARefusalOrAFailedPostEndsTheSendWithItsMessage)
{
    WritePhoto(photos / "a.jpg");
    const std::string hundred(100, 'x'), longer(101, 'x');
    struct Case {
        const char* name;
        int status;
        std::string reply;
        std::u16string message;
    } cases[] = {
        { "the server's message", 200, "5" + std::string(kM) + Ansi(u"점검 중입니다"), u"점검 중입니다" },
        { "a message of 100 characters", 200, Reply({ "5", hundred.c_str() }), win32::FromUtf8(hundred) },
        { "a longer one", 200, Reply({ "5", longer.c_str() }), u"블로그에 올리지 못했습니다." },
        { "an empty one", 200, Reply({ "5", "" }), u"블로그에 올리지 못했습니다." },
        { "no reply", 200, "", u"블로그에 올리지 못했습니다." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        LoopbackServer server([&](const ReceivedRequest&, LoopbackConnection& connection) {
            connection.Send(LoopbackServer::Reply(c.status, c.reply));
        });
        // List and exporter are new for each row, because CanExport may change the paths and fills
        // the exporter's records.
        PathList paths { U16(photos / "a.jpg") };
        CBlogExport exporter(&settings, Blog(server));
        ASSERT_EQ(exporter.CanExport(nullptr, paths), 1);
        EXPECT_EQ(exporter.Export(nullptr, paths), 0) << "nothing reached the blog";
        EXPECT_EQ(messages, std::vector<std::u16string> { c.message });
    }
    EXPECT_FALSE(fs::exists(tempDir() / "opened")) << "the write page opens only after every photo went up";
}

// Follows one BMP from its conversion to the removal of its copy, next to a JPEG that goes as it
// is. The exporter sits in an inner block because the removal happens in its destructor.
TEST_F(BlogExportTest, OtherFormatsGoAsJpegCopiesThatAreRemovedAfterwards)
{
    WritePhoto(photos / "a.jpg");
    {
        Gdiplus::Bitmap bmp(16, 12, Gdiplus::PixelFormat24bppRGB);
        CLSID encoder {};
        ASSERT_GE(GetEncoderClsid(u"image/bmp", &encoder), 0);
        ASSERT_EQ(bmp.Save(U16(photos / "b.bmp").c_str(), &encoder), Gdiplus::Ok);
    }
    std::vector<std::string> names;
    LoopbackServer server([&](const ReceivedRequest& request, LoopbackConnection& connection) {
        // Keeps the whole request bodies, although only their number is checked.
        names.push_back(request.body);
        connection.Send(LoopbackServer::Reply(200, Reply({ "0", "ok", "b", "d", "n", "x", "c", "d" })));
    });
    // At 1 photos are converted without asking first, so no answer has to be staged.
    settings.SetChangeTransPhoto(0, 1);
    PathList paths { U16(photos / "a.jpg"), U16(photos / "b.bmp") };
    fs::path folder;
    {
        CBlogExport exporter(&settings, Blog(server));
        folder = exporter.TempFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.parent_path(), tempDir()) << "in the temporary folder";
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "this user's only";
        // Takes the first name on purpose: the copy must move on to zpbl0001.jpg and leave this
        // file alone.
        glimmora::test::WriteFile(folder / "zpbl0000.jpg", "taken");
        ASSERT_EQ(exporter.CanExport(nullptr, paths), 1);
        const std::u16string copy = U16(folder / "zpbl0001.jpg");
        EXPECT_EQ(paths, (PathList { U16(photos / "a.jpg"), copy })) << "the first free number";
        ASSERT_EQ(exporter.Records().size(), 2u);
        EXPECT_EQ(exporter.Records()[1].notNative, 1);
        EXPECT_EQ(exporter.Records()[1].size, fs::file_size(copy));
        // The total counts the copy and not the BMP it was made from, because the copy is what is
        // uploaded.
        EXPECT_EQ(exporter.Total(), fs::file_size(photos / "a.jpg") + fs::file_size(copy));
        CZPLeadBitmap converted;
        ASSERT_TRUE(converted.LoadFile(copy.c_str(), 0));
        EXPECT_EQ(converted.GetFileFormat(), FILE_JPEG);
        EXPECT_EQ(exporter.Export(nullptr, paths), 1);
    }
    EXPECT_EQ(names.size(), 2u);
    // The folder stays as well in this case, as a file the exporter did not make is still in it.
    EXPECT_EQ(FilesIn(folder), std::vector<fs::path> { folder / "zpbl0000.jpg" })
        << "the exporter's copies are gone, the file it did not make stays";
    // Two exporters never share a folder, and an emptied one goes with its exporter.
    fs::path first;
    {
        CBlogExport one(&settings, Blog(server));
        CBlogExport two(&settings, Blog(server));
        first = one.TempFolder();
        EXPECT_NE(first, two.TempFolder());
    }
    EXPECT_FALSE(fs::exists(first));
}

// The longer side is brought to 550 whichever way the photo lies, so the upright photo gives the
// same numbers swapped, 312 by 550. Size, total and the cleared limit mark must all describe the
// copies.
TEST_F(BlogExportTest, PhotosOverTheLimitAreShrunkToTheBlogsWidth)
{
    // 1500 × 850: 550 / (1500 / 850) = 311.67, rounded to 312.
    WriteNoise(photos / "wide.jpg", 1500, 850, u"image/jpeg");
    WriteNoise(photos / "tall.jpg", 850, 1500, u"image/jpeg");
    // Makes sure the photos really are over the limit; otherwise nothing would be shrunk and the
    // test would show nothing.
    ASSERT_GT(fs::file_size(photos / "wide.jpg"), 1048576u);
    ASSERT_GT(fs::file_size(photos / "tall.jpg"), 1048576u);
    settings.SetChangeTransPhoto(0, 1);
    PathList paths { U16(photos / "wide.jpg"), U16(photos / "tall.jpg") };
    CBlogExport exporter(&settings, std::make_unique<CDayvoExport>());
    ASSERT_EQ(exporter.CanExport(nullptr, paths), 1);
    const SIZE expected[] = { { 550, 312 }, { 312, 550 } };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CZPLeadBitmap shrunk;
        ASSERT_TRUE(shrunk.LoadFile(paths[i].c_str(), 0));
        EXPECT_EQ(shrunk.GetWidth(), expected[i].cx);
        EXPECT_EQ(shrunk.GetHeight(), expected[i].cy);
        EXPECT_LE(fs::file_size(paths[i]), 1048576u);
        EXPECT_EQ(exporter.Records()[i].size, fs::file_size(paths[i]));
        EXPECT_EQ(exporter.Records()[i].overLimit, 0);
    }
    EXPECT_EQ(exporter.Total(), fs::file_size(paths[0]) + fs::file_size(paths[1]));
}

// Shrinking to the width cannot help a photo 540 wide, as it is already below 550. With four bytes
// a pixel the noise holds 540 × 540 × 4 = 1166400 bytes, above the limit of 1048576.
TEST_F(BlogExportTest, APhotoThatNeverFitsIsToldAndLeftOut)
{
    // Within the width and over the limit at any quality: noise with its alpha channel.
    WriteNoise(photos / "noise.png", 540, 540, u"image/png");
    ASSERT_GT(fs::file_size(photos / "noise.png"), 1048576u);
    settings.SetChangeTransPhoto(0, 1);
    int posts = 0;
    LoopbackServer server([&](const ReceivedRequest&, LoopbackConnection& connection) {
        ++posts;
        connection.Send(LoopbackServer::Reply(200, Reply({ "0" })));
    });
    PathList paths { U16(photos / "noise.png") };
    CBlogExport exporter(&settings, Blog(server));
    EXPECT_EQ(exporter.CanExport(nullptr, paths), 0);
    EXPECT_EQ(messages, std::vector<std::u16string> { u"noise.png 파일은 너무 커서 올릴 수 없습니다." });
    EXPECT_EQ(exporter.Records()[0].failed, 1);
    // A photo that is left out adds nothing to the total.
    EXPECT_EQ(exporter.Total(), 0u);
    messages.clear();
    // Export is called although CanExport returned 0, to show that a failed record is neither
    // uploaded nor reported a second time.
    EXPECT_EQ(exporter.Export(nullptr, paths), 0) << "nothing was sent";
    EXPECT_TRUE(messages.empty()) << "nothing left to send ends silently";
    EXPECT_EQ(posts, 0);
}

// Goes through SendPhotos, which calls CanExport itself. Signed out, the send stops at the login
// with one message and no post; signed in, the same photo is posted once.
TEST_F(BlogExportTest, SignedInTheSendRunsSignedOutItAsksFirst)
{
    WritePhoto(photos / "a.jpg");
    int posts = 0;
    LoopbackServer server([&](const ReceivedRequest&, LoopbackConnection& connection) {
        ++posts;
        connection.Send(LoopbackServer::Reply(200, Reply({ "0", "ok", "b", "d", "n", "x", "c", "d" })));
    });
    {
        PathList paths { U16(photos / "a.jpg") };
        CBlogExport exporter(&settings, Blog(server));
        EXPECT_EQ(SendPhotos(exporter, nullptr, paths), 0);
        EXPECT_EQ(messages, std::vector<std::u16string> { u"보내려면 먼저 로그인해야 합니다." });
        EXPECT_EQ(posts, 0);
    }
    SetLoginManager(std::make_unique<SignedIn>(true));
    PathList paths { U16(photos / "a.jpg") };
    CBlogExport exporter(&settings, Blog(server));
    EXPECT_EQ(SendPhotos(exporter, nullptr, paths), 1);
    // Takes the signed-in manager away again so that later tests start signed out. It runs even if
    // the check above fails, since EXPECT does not leave the test.
    SetLoginManager(nullptr);
    EXPECT_EQ(posts, 1);
}

} // namespace

namespace {

// The personal blog with a total limit of our choosing.
class SmallBlog : public CDayvoExport {
public:
    SmallBlog(std::u16string host, uint64_t limit)
        : CDayvoExport(std::move(host), u"https://blog.example")
        , m_limit(limit)
    {
    }
    int IsWithinTotalLimit(uint64_t total) override { return total <= m_limit ? 1 : 0; }

private:
    uint64_t m_limit;
};

// CanExport accepts the photos in both rows, because the total is judged in Export. One byte below
// the total gives a message and no post at all; a limit equal to the total lets both photos go.
TEST_F(BlogExportTest, PhotosTooLargeTogetherAreRefusedBeforeAnyUpload)
{
    WritePhoto(photos / "a.jpg");
    WritePhoto(photos / "b.jpg");
    const uint64_t total = fs::file_size(photos / "a.jpg") + fs::file_size(photos / "b.jpg");
    int posts = 0;
    LoopbackServer server([&](const ReceivedRequest&, LoopbackConnection& connection) {
        ++posts;
        connection.Send(LoopbackServer::Reply(200, Reply({ "0", "ok", "b", "d", "n", "x", "c", "d" })));
    });
    std::string base = server.Url("/");
    base.pop_back();
    struct Case {
        uint64_t limit;
        int posts;
        size_t messages;
        int result;
    };
    for (const Case& c : { Case { total - 1, 0, 1, 0 }, Case { total, 2, 0, 1 } }) {
        SCOPED_TRACE(c.limit);
        // The handler holds the counter by reference, so it is set back to 0 for each row.
        posts = 0;
        messages.clear();
        PathList paths { U16(photos / "a.jpg"), U16(photos / "b.jpg") };
        CBlogExport exporter(&settings, std::make_unique<SmallBlog>(win32::FromUtf8(base), c.limit));
        ASSERT_EQ(exporter.CanExport(nullptr, paths), 1);
        EXPECT_EQ(exporter.Export(nullptr, paths), c.result);
        EXPECT_EQ(posts, c.posts);
        EXPECT_EQ(messages.size(), c.messages);
        if (c.messages == 1 && !messages.empty())
            EXPECT_EQ(messages[0], u"한 번에 올릴 수 있는 크기를 넘었습니다.");
    }
}

} // namespace

namespace {

// A photo turned by its orientation goes as an upright copy when automatic rotation is on;
// with it off the photo goes as it is.
TEST_F(BlogExportTest, ATurnedPhotoGoesUpright)
{
    WritePhoto(photos / "turned.jpg");
    // Orientation 6 asks for a quarter turn, so width and height change places: the upright copy
    // is expected to be 12 wide and 16 high.
    glimmora::test::WriteExif(photos / "turned.jpg", { { "Exif.Image.Orientation", "6" } });
    for (int autoRotate : { 1, 0 }) {
        SCOPED_TRACE(autoRotate);
        settings.SetAutoRotate(0, autoRotate);
        PathList paths { U16(photos / "turned.jpg") };
        CBlogExport exporter(&settings, std::make_unique<CDayvoExport>());
        ASSERT_EQ(exporter.CanExport(nullptr, paths), 1);
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(exporter.Records().size(), 1u);
        EXPECT_EQ(exporter.Records()[0].failed, 0);
        if (autoRotate == 0) {
            EXPECT_EQ(paths[0], U16(photos / "turned.jpg"));
            EXPECT_TRUE(exporter.TempFiles().empty());
            continue;
        }
        EXPECT_EQ(paths[0], U16(exporter.TempFolder() / "zpbl0000.jpg"));
        EXPECT_EQ(exporter.TempFiles(), PathList { paths[0] });
        // Record and total must give the size of the turned copy, since that is the file the
        // upload would send.
        EXPECT_EQ(exporter.Records()[0].size, fs::file_size(paths[0]));
        EXPECT_EQ(exporter.Total(), fs::file_size(paths[0]));
        CZPLeadBitmap upright;
        ASSERT_TRUE(upright.LoadFile(paths[0].c_str(), 0));
        EXPECT_EQ(upright.GetWidth(), 12);
        EXPECT_EQ(upright.GetHeight(), 16);
    }
}

} // namespace

} // namespace viewer
