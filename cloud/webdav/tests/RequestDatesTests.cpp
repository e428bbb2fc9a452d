// A time the drive's date format cannot hold: the upload commands refuse to build, the
// property changes leave that date out and send the rest.

#include "TestRecords.h"

#include "webdav/commands/FileCommands.h"
#include "webdav/commands/FolderCommands.h"
#include "webdav/commands/ShareCommands.h"
#include "webdav/commands/ShareFileCommands.h"
#include "webdav/protocol/CWebDAVProtocol.h"

#include <gtest/gtest.h>

namespace webdav {
namespace {

// Past the last representable calendar date.
constexpr FILETIME kNoDate { 0xFFFFFFFFu, 0xFFFFFFFFu };

// Builds the command through a fresh protocol each time, so nothing from an earlier command can
// show up in the result. A command that will not build comes back as the word "refused", which
// lets callers compare one string for both outcomes.
std::string DatedSent(HttpCommandGenerator& command)
{
    CWebDAVProtocol protocol;
    EXPECT_EQ(protocol.Init(7, "drive.test"), 1);
    if (!protocol.MakeProtocol(command))
        return "refused";
    // The length comes from usedLength(), so the text is exactly what was built and does not
    // depend on a terminator.
    return std::string(protocol.sendBuffer(), static_cast<size_t>(protocol.usedLength()));
}

TEST(RequestDates, UploadsWhoseTimeDoesNotFormatAreRefused)
{
    const WebDAVLoginUser user { 7, "kim" };
    // The good time is the control: the same fields must build with it, so a refusal in the second
    // round can only come from the date.
    for (const bool good : { true, false }) {
        SCOPED_TRACE(good ? "a good time" : "no date");
        const FILETIME time = good ? test::MakeFileTime(2012, 3, 1, 9, 30, 0) : kNoDate;
        WebDAVFileParam file;
        file.szTargetPath = u"/a.bin";
        // Total size, chunk length and range end agree at 1000, describing a file that goes up as
        // one chunk.
        file.ullTotalFileSize = 1000;
        file.dwChunkLength = 1000;
        file.ullRangeEnd = 1000;
        file.bMakeHeader = 1;
        file.ftModified = time;
        WebDAVShareFileParam shared;
        shared.ownerId = u"own";
        shared.path = u"a.bin";
        shared.rangeEnd = 1000;
        shared.totalSize = 1000;
        shared.chunkLength = 1000;
        shared.makeHeader = 1;
        shared.modifyTime = time;
        WdCheckUpload check(&file, user);
        WdCreateFile create(&file);
        WdUpload upload(&file);
        WdUploadEx uploadEx(&file);
        WdCheckUploadShared checkShared(&shared, user);
        WdUploadShared uploadShared(&shared, user);
        // The list type is spelled out because the six pointers have different types, from which a
        // bare braced list could not be deduced.
        for (HttpCommandGenerator* command :
            std::initializer_list<HttpCommandGenerator*> { &check, &create, &upload, &uploadEx, &checkShared, &uploadShared }) {
            const std::string sent = DatedSent(*command);
            // Compares two truths, so it fails both when a good time is refused and when a bad one
            // is sent.
            EXPECT_EQ(sent == "refused", !good) << sent;
            if (good) {
                // The clock digits given to MakeFileTime must come back unchanged, followed by the
                // +09:00 offset.
                EXPECT_NE(sent.find("2012-03-01T09:30:00+09:00"), std::string::npos) << sent;
            }
        }
    }
}

TEST(RequestDates, APropertyChangeLeavesOutTheDateThatDoesNotFormat)
{
    const FILETIME access = test::MakeFileTime(2012, 3, 1, 9, 30, 0);
    const FILETIME modify = test::MakeFileTime(2012, 3, 2, 10, 0, 0);
    const std::string accessed = "<lastaccessed>2012-03-01T09:30:00+09:00</lastaccessed>";
    const std::string modified = "<getlastmodified>2012-03-02T10:00:00+09:00</getlastmodified>";
    struct Case {
        const char* name;
        // Bit 2 selects the access date and bit 4 the modify date, so 6 asks for both. 0x1F9 has
        // many bits set but neither of these, so no date goes out although both would format.
        uint32_t flags;
        bool accessFormats;
        bool modifyFormats;
        std::string prop;
        const char* sharedFields;
    };
    const Case cases[] = {
        { "both", 6, true, true, accessed + modified,
            "&lastaccessed=2012-03-01T09:30:00+09:00&getlastmodified=2012-03-02T10:00:00+09:00" },
        { "no access date", 6, false, true, modified, "&getlastmodified=2012-03-02T10:00:00+09:00" },
        { "no modify date", 6, true, false, accessed, "&lastaccessed=2012-03-01T09:30:00+09:00" },
        { "neither formats", 6, false, false, "", "" },
        { "only the access flag", 2, true, true, accessed, "&lastaccessed=2012-03-01T09:30:00+09:00" },
        { "other bits are ignored", 0x1F9, true, true, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FILETIME a = c.accessFormats ? access : kNoDate;
        const FILETIME m = c.modifyFormats ? modify : kNoDate;
        WebDAVChangePropertyParam change { c.flags, 0, a, m, u"a.jpg", u"" };
        WdChangeProperty own(&change);
        const std::string sent = DatedSent(own);
        ASSERT_NE(sent, "refused");
        // Matching the wrapper and its content as one string also catches an extra element or an
        // empty one left behind for a dropped date.
        EXPECT_NE(sent.find("<propertyupdate><set><prop>" + c.prop + "</prop></set></propertyupdate>"), std::string::npos)
            << sent;

        WebDAVSharePropertyParam property { c.flags, 4, 3, 0, a, m, u"own", u"a.jpg", u"" };
        WdSetPropertyShared shared(&property, WebDAVLoginUser { 7, "kim" });
        const std::string form = DatedSent(shared);
        ASSERT_NE(form, "refused");
        const std::string tail = std::string("subpath=%2Fa%2Ejpg") + c.sharedFields;
        // Only the end of the form is compared. Starting at subpath, where the path has gained a
        // leading slash and its dot is escaped, it proves that nothing stands between the path and
        // the dates and that nothing follows them.
        EXPECT_EQ(form.substr(form.size() - tail.size()), tail) << form;
    }
}

} // namespace
} // namespace webdav
