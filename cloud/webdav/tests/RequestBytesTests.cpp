// What each command puts on the wire, byte for byte.

#include "TestRecords.h"

#include "webdav/commands/AccountCommands.h"
#include "webdav/commands/FileCommands.h"
#include "webdav/commands/FolderCommands.h"
#include "webdav/commands/ShareFileCommands.h"
#include "webdav/commands/SyncCommands.h"
#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace webdav {
namespace {

using test::MakeFileTime;

// Builds the expected request line and the fixed header lines for a protocol set up with Init(7,
// "drive.test"). The target goes in unchanged, so the caller must pass it already percent-encoded.
// With closed true the result ends in the blank line that finishes the header block. With closed
// false the caller has to add the remaining lines and that blank line itself, for instance through
// Body.
std::string Head(const std::string& method, const std::string& target, bool closed)
{
    // Order and spelling count here because the test compares whole requests as strings. A header
    // moved, added or renamed in the protocol class breaks nearly every case in the table at once,
    // and this is the one place to follow it.
    return method + " " + target
        + " HTTP/1.1\r\nStoviaSvcType: StoviaPC-Glimmora/3.1\r\nAccept-Language: UTF-8\r\nHost: drive.test\r\n"
          "Connection: Keep-Alive\r\n"
        + (closed ? "\r\n" : "");
}

// Adds the two body headers, the blank line and the body, so it fits only after a Head made with
// closed false. The length is the size of the std::string, which means UTF-8 bytes and not
// characters: "userid=abc" gives Content-Length: 10.
std::string Body(const std::string& type, const std::string& body)
{
    return "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Ends with a line break, which counts toward Content-Length. The property and list bodies start
// with it, while kLockBody carries its own declaration with no line break after it, so the two
// can't be swapped.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n";
const std::string kXml = "text/xml; charset=utf-8";
// The form requests carry this bare word as their content type, and the comparison is exact.
// Lengthening it to a full media type here would fail every case that uses it.
const std::string kForm = "application";
// The text expected for MakeFileTime(2012, 3, 1, 9, 30, 0). The hour handed in comes back
// unchanged in front of +09:00, and in queries and form bodies the colons and the plus sign stay
// unescaped.
const std::string kDate = "2012-03-01T09:30:00+09:00";
// Compared byte for byte by both the plain lock case and the shared lock case, which send the same
// body and differ in their target and header lines.
const std::string kLockBody
    = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><lockinfo xmlns:D='DAV:'><lockscope><exclusive/>"
      "<lockscope><locktype><write/><locktype></lockinfo>";

// Records the commands point at while they build.
struct Records {
    // The commands receive addresses of these members, so a Records object has to outlive the
    // commands made from it. The tests declare it before the command for that reason. The field
    // values are mostly distinct small numbers, so that a swapped field shows up in the expected
    // text.
    WebDAVLoginUser user { 7, "kim" };
    WebDAVUserInfoParam userInfo { u"abc", 3 };
    // The 0 in the second field comes out as checkuser=F in the user info request. The record
    // above has 3 there, which the cms info request prints as setidc=3.
    WebDAVUserInfoParam userInfoCheck { u"abc", 0 };
    WebDAVUserInfoParam emptyUser { u"", 0 };
    WebDAVRegisterParam registerParam { u"c=1", u"abc" };
    // The leading 0 becomes Force-Login: F. The last text is sent as the Cookie line and not in
    // the form body.
    WebDAVLoginParam login { 0, u"abc", u"qid=9" };
    // The user index is 0 here, and that is what makes the login list send its cookie "x".
    // AccountCommandsChooseTheirLinesAndLetters uses the same cookie with index 7 and expects no
    // Cookie line.
    WebDAVLoginListParam loginList { u"abc", u"x", 0, 2, 0, 0, 0 };
    // The 1 in the fifth field selects kickouttype=A, and the server and session ids are then left
    // out of the body. With 0, as in kickOne, the type is S and the ids 11 and 12 follow.
    WebDAVLoginListParam kickAll { u"abc", u"x", 7, 2, 1, 0, 0 };
    WebDAVLoginListParam kickOne { u"abc", u"x", 7, 2, 0, 11, 12 };
    int32_t kindN { 1 };
    int32_t kindA { 2 };
    // The first field picks the request: 0 gives a PROPFIND on the folder, 1 gives a POST to the
    // photo list page, and 2 is refused. The path has no slashes here, but both working forms
    // write it as %2Fphotos%2F.
    WebDAVListParam list0 { 0, u"photos", 0, 0, u"" };
    WebDAVListParam list1 { 1, u"photos", 0, 0, u"" };
    WebDAVListParam list2 { 2, u"photos", 0, 0, u"" };
    // Here 5 is the start number and 100 the count. The start path goes into the XML as plain
    // text, with its slashes unescaped, unlike the folder in the request target.
    WebDAVListParam recursive { 0, u"photos", 5, 100, u"/photos/a" };
    // 0x205 has three bits set, 0x1, 0x4 and 0x200, and the expected body asks for three
    // properties. The second field is 0, so the path is treated as a file and gets no closing
    // slash.
    WebDAVPropertyParam property { 0x205, 0, u"a.jpg" };
    // A mask of 0 still builds a request, with an empty prop element. The 1 marks a folder, which
    // adds the closing %2F to the target.
    WebDAVPropertyParam propertyNone { 0, 1, u"photos" };
    // 6 is 0x2 plus 0x4, and two times are written: last accessed, then last modified. The two
    // times differ, so writing one in the place of the other would fail the comparison. The token
    // "tok" produces the If line.
    WebDAVChangePropertyParam change { 6, 0, MakeFileTime(2012, 3, 1, 9, 30, 0), MakeFileTime(2012, 3, 2, 10, 0, 0),
        u"a.jpg", u"tok" };
    // The number is a notify kind. Across the table 1 is written as O, 2 as P and 3 as N, while
    // records that leave it unset give A. 4 has no letter, and a command that needs one refuses to
    // build.
    WebDAVCreateFolderParam folderN { 3, u"photos" };
    WebDAVCreateFolderParam folderBad { 4, u"photos" };
    // Lock and unlock share this record. The token is empty, so the unlock case pins that the
    // Lock-Token line is still sent, with nothing after its space.
    WebDAVLockParam lock { 60, u"a.jpg", u"" };
    WebDAVVersionFileParam version { u"a.jpg", u"" };
    // 5000000000 is above 4294967295, the largest 32-bit unsigned value. A size cut to 32 bits on
    // its way to the text would come out as 705032704 and fail.
    WebDAVTruncateParam truncate { 5000000000ULL, u"a.jpg" };
    // With an empty path this request sends orgresource= with nothing after it. The notice command
    // treats the same input differently and sends %2F, as
    // SyncAndNoticeRequestsRefuseWhatTheyCannotSend shows.
    WebDAVFolderPropertyParam folderProperty { u"", u"own", 3, 4 };
    // The Korean syllable is three bytes in UTF-8, so it must appear as %EC%82%AC, and no slash is
    // put in front of it. The space in the owner id is there to show that this form writes the
    // owner id unescaped.
    WebDAVFolderPropertyParam sharedFolderProperty { u"사/a", u"o w", 3, 4 };
    WebDAVFileParam check;
    WebDAVFileParam uploadFirst;
    WebDAVFileParam uploadResume;
    WebDAVFileParam uploadNext;
    WebDAVFileParam uploadResumeOverwrite;
    WebDAVFileParam createRange;
    WebDAVFileParam uploadEx;
    WebDAVFileParam uploadExNoChunk;
    WebDAVFileParam download;
    WebDAVFileParam albumDownload;
    WebDAVFileParam move;
    WebDAVFileParam copy;
    WebDAVFileParam remove;
    WebDAVFileParam removeNormal;
    // The leading 0 is written as autosync=I; a record with 1 gives autosync=A. The 5 is the
    // client key.
    WebDAVSyncPathParam syncPath { 0, 5, u"/home/a", u"/b" };
    int32_t clientKey { 5 };
    int32_t cycle { 30 };
    WebDAVSyncUpdateParam update { 3, MakeFileTime(2012, 3, 1, 9, 30, 0), u"", 0, 0 };
    // The owner id holds & and =, which would split the query into extra parameters if written
    // raw. The expected text has own%26x%3D1, so this command, unlike the shared folder property,
    // has to escape the owner id.
    WebDAVSyncUpdateParam updateShared { 3, MakeFileTime(2012, 3, 1, 9, 30, 0), u"own&x=1", 3, 4 };
    WebDAVNotiParam noti { 2, u"a.jpg" };
    WebDAVAutoSyncParam autoSync { 4, 1 };
    // The 12 is put before the path with a bar, giving 12|%2Fa%2Ejpg. The bar itself is not
    // escaped. In shareLock0 the number is 0, and then both number and bar are left out.
    WebDAVShareLockParam shareLock { 60, 12, 3, u"own", u"a.jpg", u"" };
    WebDAVShareLockParam shareLock0 { 60, 0, 3, u"own", u"a.jpg", u"" };
    WebDAVShareCopyMoveParam copyShared;
    WebDAVShareDeleteParam deleteShared;
    // Reads as mode, share number, owner index, start and page size. Mode 1 goes to the shared
    // photo list and 0 to the plain shared list, while 3 is refused.
    WebDAVShareListParam fileList1 { 1, 4, 3, 0, 50, u"own", u"pics" };
    WebDAVShareListParam fileList3 { 3, 4, 3, 0, 50, u"own", u"pics" };
    WebDAVShareFileParam downloadShared;
    WebDAVShareFileParam downloadFileShared;
    WebDAVShareFileParam checkShared;
    WebDAVShareCreateFolderParam createShared { 4, 2, 4, 3, u"own", u"pics" };
    WebDAVShareCreateFolderParam createSharedGood { 3, 2, 4, 3, u"own", u"pics" };
    WebDAVShareListParam fileList0 { 0, 4, 3, 10, 50, u"own", u"pics" };
    // The opposite of deleteShared in its flags: here the folder flag closes the path with %2F,
    // the type is complete, the forced delete is T and the notify letter is O.
    WebDAVShareDeleteParam deleteSharedComplete { 1, 1, 1, 1, 0, 0, 3, u"own", u"d", u"tok" };
    // The target owner index is 0, so the signed-in user stands in as the target: toid=kim,
    // toidx=7, and toidcnum=9 from the constructor argument. The 8 and "r" stored here for the
    // target owner must not appear. The source prefix 0 is left out, while the target prefix 3
    // gives 3|%2Fy%2F.
    WebDAVShareCopyMoveParam moveShared { 0, 1, 1, 0, 5, 6, 3, 0, 8, u"q", u"r", u"x", u"y", u"" };
    // Used by both the get and the set command. The get request writes neither the times nor the
    // token, and the set request writes both times and an If line.
    WebDAVSharePropertyParam propertyShared { 6, 4, 3, 0, test::MakeFileTime(2012, 3, 1, 9, 30, 0),
        test::MakeFileTime(2012, 3, 2, 10, 0, 0), u"own", u"a.jpg", u"tok" };
    WebDAVShareOwnerParam owner { 4, 3, u"own" };
    // The fields are kind, share number, owner index and idc number. Other shared records order
    // similar numbers differently: truncateShared starts with the idc number. Check the braces
    // against the expected text when adding one.
    WebDAVShareNotifyParam notifyShared { 2, 4, 3, 2, u"own", u"a.jpg" };
    WebDAVShareNotifyParam notifySharedBad { 4, 4, 3, 2, u"own", u"a.jpg" };
    WebDAVShareRenameParam renameRoot { 4, 3, u"own", u"new" };
    WebDAVShareTruncateParam truncateShared { 2, 3, 4, 5000000000ULL, u"own", u"a.jpg" };

    // The records with many fields are filled by name here. Several start as copies of an earlier
    // one, and a copy takes the values its source has at that moment. Moving an assignment above
    // or below a copy therefore changes more than one record.
    Records()
    {
        check.szTargetPath = u"docs/a.txt";
        check.ullTotalFileSize = 1000;
        check.ftModified = MakeFileTime(2012, 3, 1, 9, 30, 0);
        // This path already begins with a slash and the check path above does not. Both have to
        // come out with a single leading %2F.
        uploadFirst.szTargetPath = u"/a.bin";
        uploadFirst.ullTotalFileSize = 1000;
        uploadFirst.ftModified = check.ftModified;
        // A resumed upload sends the rest of the file: from 400 of 1000 bytes the length is 1000 -
        // 400 = 600 and the range is 400-999/1000.
        uploadResume = uploadFirst;
        uploadResume.bResume = 1;
        uploadResume.ullRangeStart = 400;
        uploadNext = uploadFirst;
        // With a total of 0 and no append flag there is nothing to announce. WdUpload then
        // succeeds and writes no bytes, which is why its case expects an empty string and still
        // has builds set to true.
        uploadNext.ullTotalFileSize = 0;
        uploadResumeOverwrite = uploadResume;
        // Overwriting wins over the resume position: the start of 400 is dropped and the whole
        // 0-999/1000 is announced, though the resume line still says T.
        uploadResumeOverwrite.bOverwrite = 1;
        createRange = uploadFirst;
        // 499 is itself the last byte of the expected range 0-499. uploadEx stores 500 for the
        // same last byte, so its end is one past the data. The range here also goes out without a
        // total, unlike the uploads.
        createRange.ullRangeEnd = 499;
        createRange.dwChunkLength = 500;
        // For WdCreateFile the append flag leaves Overwrite at F. WdUploadEx turns the same flag
        // into Overwrite: T, as FileCommandsWriteTheirLockAndKindLines checks.
        createRange.bAppendFile = 1;
        uploadEx = uploadFirst;
        uploadEx.bMakeHeader = 1;
        uploadEx.ullRangeEnd = 500;
        uploadEx.dwChunkLength = 500;
        uploadExNoChunk = uploadEx;
        // Without a chunk length the Content-Length still comes to 500, which matches the range
        // end of 500 less the start of 0, but the Content-Range line is left out.
        uploadExNoChunk.dwChunkLength = 0;
        download.szSourcePath = u"a.jpg";
        // An inclusive end: 327679 is written as it stands in Range: 0-327679, which covers 327680
        // bytes.
        download.ullRangeEnd = 327679;
        albumDownload = download;
        // A resource number switches the download from a GET on the file's path to a POST to the
        // album page. The path and the range are then not sent, although the copied record still
        // holds them.
        albumDownload.strResourceNo = u"77";
        move.szSourcePath = u"old";
        move.szTargetPath = u"new dir";
        // The folder flag adds a closing slash to both source and target. The source is escaped
        // because it is the request target. The Destination line keeps its text raw, including the
        // space in "/new dir/".
        move.bFolder = 1;
        // WdCopy does not put a slash in front of its paths: the target is a%2Ejpg and the
        // destination b.jpg, where WdMove would lead both with one. The token set below does not
        // show up in the expected request either.
        copy.szSourcePath = u"a.jpg";
        copy.szTargetPath = u"b.jpg";
        copy.bOverwrite = 1;
        copy.nNotifyKind = 1;
        copy.strLockToken = u"tok";
        remove.szSourcePath = u"a.jpg";
        // 2 gives delete-type: waste and 1 gives complete. A number outside the known ones, such
        // as the 7 in removeNormal, falls back to normal and is not refused.
        remove.nDeleteType = 2;
        remove.bForceDelete = 1;
        removeNormal = remove;
        removeNormal.nDeleteType = 7;
        // No source owner is set, so the signed-in user is written as the source: fromid=kim,
        // fromidx=7 and fromidcnum=9, the last from the constructor argument. The prefix 7 gives
        // frompath=7|%2Fdocs%2Fa%2Etxt, and the unset target prefix leaves topath=%2Fb.
        copyShared.fromPrefix = 7;
        copyShared.fromPath = u"docs/a.txt";
        copyShared.toPath = u"b";
        copyShared.toOwnerIdx = 4;
        copyShared.toOwnerId = u"p";
        copyShared.toOwnerIdcNum = 2;
        deleteShared.ownerId = u"own";
        deleteShared.ownerIdx = 3;
        deleteShared.path = u"a.jpg";
        downloadShared.albumId = u"al";
        downloadShared.resourceNo = u"77";
        downloadShared.ownerId = u"own";
        downloadShared.ownerIdx = 3;
        downloadShared.ownerIdcNum = 2;
        downloadShared.rangeEnd = 99;
        downloadFileShared = downloadShared;
        // Clearing the album id is what sends this record to the plain file page. The resource
        // number 77 is still set but is not sent, and the share number and path take its place.
        downloadFileShared.albumId.clear();
        downloadFileShared.shareNo = 4;
        downloadFileShared.path = u"a.jpg";
        downloadFileShared.rangeStart = 10;
        // Keeps the owner, share number and path of the file download. The range start of 10 and
        // end of 99 come along too, but the upload check writes the total size and no range.
        checkShared = downloadFileShared;
        checkShared.totalSize = 1000;
        checkShared.overwrite = 1;
        checkShared.lockToken = u"tok";
        checkShared.modifyTime = test::MakeFileTime(2012, 3, 1, 9, 30, 0);
    }
};

using Make = std::function<std::shared_ptr<HttpCommandGenerator>(Records&)>;

// One request to check. When builds is false the expected text is not looked at, so it is left
// empty. An empty text with builds true is a different claim: the command succeeds and writes
// nothing.
struct Case {
    const char* name;
    Make make;
    bool builds;
    std::string expected;
};

// Both the byte comparison and the type check walk this table. The names link it to the type map
// in EachCommandHasItsType, so renaming a case here also means renaming it there.
std::vector<Case> Cases()
{
    // Returns a copy of the signed-in user, id kim and index 7. The factories capture this lambda
    // by value because they are called after Cases has returned, when a reference to the local
    // would dangle.
    auto u = [](Records& r) { return r.user; };
    // In the paths, slashes and dots are escaped as %2F and %2E, while page names such as
    // /Login.stovia are written plain. Where a case calls Head with true, the request has no lines
    // of its own. The other cases must supply their final blank line, either inside Body or as a
    // trailing line break pair.
    return {
        { "cms info", [](Records& r) { return std::make_shared<WdCmsInfo>(&r.userInfo); }, true,
            Head("GET", "/GetCmsInfo.stovia?userid=abc&setidc=3", true) },
        { "cms info without user", [](Records& r) { return std::make_shared<WdCmsInfo>(&r.emptyUser); }, false, "" },
        { "client version", [](Records&) { return std::make_shared<WdClientVersion>(); }, true,
            Head("GET", "/GetVersionInfo.stovia", true) },
        { "client info", [](Records&) { return std::make_shared<WdClientInfo>(); }, true,
            Head("GET", "/GetClientInfo.stovia", true) },
        { "user info", [](Records& r) { return std::make_shared<WdUserInfo>(&r.userInfoCheck); }, true,
            Head("GET", "/GetRegisterUserInfo.stovia?userid=abc&checkuser=F", true) },
        { "register", [](Records& r) { return std::make_shared<WdRegister>(&r.registerParam); }, true,
            Head("GET", "/SetRegisterUserInfo.stovia?userid=abc", false) + "Cookie: c=1\r\n\r\n" },
        { "login", [](Records& r) { return std::make_shared<WdLogin>(&r.login); }, true,
            Head("POST", "/Login.stovia", false) + "Cookie: qid=9\r\nForce-Login: F\r\n" + Body(kForm, "userid=abc") },
        { "logout", [](Records&) { return std::make_shared<WdLogout>(u"abc"); }, true,
            Head("POST", "/Logout.stovia", false) + Body(kForm, "userid=abc") },
        { "disk space N", [u](Records& r) { return std::make_shared<WdGetDiskSpace>(&r.kindN, u(r)); }, true,
            Head("GET", "/GetDiskSpace.stovia?userid=kim&useridx=7&type=N", true) },
        { "disk space A", [u](Records& r) { return std::make_shared<WdGetDiskSpace>(&r.kindA, u(r)); }, true,
            Head("GET", "/GetDiskSpace.stovia?userid=kim&useridx=7&type=A", true) },
        { "ping", [](Records&) { return std::make_shared<WdPing>(); }, true, Head("LIVE", "/Ping.stovia", true) },
        { "login list with cookie", [](Records& r) { return std::make_shared<WdGetLoginList>(&r.loginList); }, true,
            Head("POST", "/GetLoginList.stovia", false) + "Cookie: x\r\n"
                + Body(kForm, "userid=abc&useridx=0&svctype=2") },
        { "kick out all", [](Records& r) { return std::make_shared<WdDoKickout>(&r.kickAll); }, true,
            Head("POST", "/DoKickOut.stovia", false)
                + Body(kForm, "userid=abc&useridx=7&kickoutsvctype=2&kickouttype=A") },
        { "kick out one", [](Records& r) { return std::make_shared<WdDoKickout>(&r.kickOne); }, true,
            Head("POST", "/DoKickOut.stovia", false)
                + Body(kForm,
                    "userid=abc&useridx=7&kickoutsvctype=2&kickouttype=S&kickoutserverid=11&kickoutsessionid=12") },
        { "list", [u](Records& r) { return std::make_shared<WdGetList>(&r.list0, u(r)); }, true,
            Head("PROPFIND", "%2Fphotos%2F", false) + Body(kXml, kDecl + "<profind><allprop/></profind>") },
        { "photo list", [u](Records& r) { return std::make_shared<WdGetList>(&r.list1, u(r)); }, true,
            Head("POST", "/GetPhotoList.stovia", false)
                + Body(kXml,
                    "userid=kim&useridx=7&orgresource=%2Fphotos%2F&type=0&depth=0&sort=name&order=asc&startnum=0&"
                    "pagingrow=10000") },
        { "list mode 2", [u](Records& r) { return std::make_shared<WdGetList>(&r.list2, u(r)); }, false, "" },
        { "recursive list", [u](Records& r) { return std::make_shared<WdGetRecursiveList>(&r.recursive, u(r)); }, true,
            Head("PROPFIND", "%2Fphotos%2F", false)
                + Body(kXml,
                    kDecl
                        + "<profind><allprop><depth>infinite</depth><startpath>/photos/a</startpath><startnum>5"
                          "</startnum><count>100</count></allprop></profind>") },
        { "property", [](Records& r) { return std::make_shared<WdGetProperty>(&r.property); }, true,
            Head("PROPFIND", "%2Fa%2Ejpg", false)
                + Body(kXml, kDecl + "<profind><prop><creationdate/><getlastmodified/><protect/></prop></profind>") },
        { "property none", [](Records& r) { return std::make_shared<WdGetProperty>(&r.propertyNone); }, true,
            Head("PROPFIND", "%2Fphotos%2F", false) + Body(kXml, kDecl + "<profind><prop></prop></profind>") },
        { "change property", [](Records& r) { return std::make_shared<WdChangeProperty>(&r.change); }, true,
            Head("PROPPATCH", "%2Fa%2Ejpg", false) + "If: tok\r\n"
                + Body(kXml,
                    kDecl
                        + "<propertyupdate><set><prop><lastaccessed>2012-03-01T09:30:00+09:00</lastaccessed>"
                          "<getlastmodified>2012-03-02T10:00:00+09:00</getlastmodified></prop></set>"
                          "</propertyupdate>") },
        { "create folder", [](Records& r) { return std::make_shared<WdCreateFolder>(&r.folderN); }, true,
            Head("MKCOL", "%2Fphotos%2F", false) + "Pnotify: N\r\n\r\n" },
        { "create folder kind 4", [](Records& r) { return std::make_shared<WdCreateFolder>(&r.folderBad); }, false,
            "" },
        { "lock", [](Records& r) { return std::make_shared<WdLock>(&r.lock); }, true,
            Head("LOCK", "%2Fa%2Ejpg", false) + "Timeout: 60\r\n" + Body("application/xml; charset=utf-8", kLockBody) },
        { "unlock", [](Records& r) { return std::make_shared<WdUnlock>(&r.lock); }, true,
            Head("UNLOCK", "%2Fa%2Ejpg", false) + "Lock-Token: \r\n\r\n" },
        { "version file", [u](Records& r) { return std::make_shared<WdMakeVersionFile>(&r.version, u(r)); }, true,
            Head("GET", "/MakeVerFile.stovia?userid=kim&useridx=7&orgresource=a%2Ejpg", false) + "\r\n" },
        { "truncate", [u](Records& r) { return std::make_shared<WdTruncateFile>(&r.truncate, u(r)); }, true,
            Head("POST", "/GetTruncateFile.stovia", false)
                + Body(kForm, "userid=kim&useridx=7&orgresource=%2Fa%2Ejpg&size=5000000000") },
        { "folder property without path",
            [u](Records& r) { return std::make_shared<WdGetFolderProperty>(&r.folderProperty, u(r)); }, true,
            Head("POST", "/GetProperty.stovia", false) + Body(kForm, "userid=kim&useridx=7&orgresource=") },
        { "shared folder property",
            [u](Records& r) { return std::make_shared<WdGetSharedFolderProperty>(&r.sharedFolderProperty, u(r)); },
            true,
            Head("POST", "/Share/GetProperty.stovia", false)
                + Body(kForm, "userid=kim&useridx=7&ownerid=o w&owneridx=3&shareno=4&subpath=%EC%82%AC%2Fa") },
        { "check upload", [u](Records& r) { return std::make_shared<WdCheckUpload>(&r.check, u(r)); }, true,
            Head("GET",
                "/CheckUpload.stovia?userid=kim&useridx=7&dstresource=%2Fdocs%2Fa%2Etxt&uploadsize=1000&overwrite=F&"
                "getlastmodified="
                    + kDate,
                false)
                + "\r\n" },
        { "upload first chunk", [](Records& r) { return std::make_shared<WdUpload>(&r.uploadFirst); }, true,
            Head("PUT", "%2Fa%2Ebin", false)
                + "Content-Length: 1000\r\nContent-Range: 0-999/1000\r\nOverwrite: F\r\nPnotify: A\r\nmodifydate: "
                + kDate + "\r\nresume: F\r\nContent-Type: binary\r\n\r\n" },
        { "upload resume", [](Records& r) { return std::make_shared<WdUpload>(&r.uploadResume); }, true,
            Head("PUT", "%2Fa%2Ebin", false)
                + "Content-Length: 600\r\nContent-Range: 400-999/1000\r\nOverwrite: F\r\nPnotify: A\r\nmodifydate: "
                + kDate + "\r\nresume: T\r\nContent-Type: binary\r\n\r\n" },
        { "upload continuation", [](Records& r) { return std::make_shared<WdUpload>(&r.uploadNext); }, true, "" },
        { "upload resume overwriting",
            [](Records& r) { return std::make_shared<WdUpload>(&r.uploadResumeOverwrite); }, true,
            Head("PUT", "%2Fa%2Ebin", false)
                + "Content-Length: 1000\r\nContent-Range: 0-999/1000\r\nOverwrite: T\r\nPnotify: A\r\nmodifydate: "
                + kDate + "\r\nresume: T\r\nContent-Type: binary\r\n\r\n" },
        { "delete normal", [](Records& r) { return std::make_shared<WdDelete>(&r.removeNormal); }, true,
            Head("DELETE", "%2Fa%2Ejpg", false) + "delete-type: normal\r\nforce-delete: T\r\nPnotify: A\r\n\r\n" },
        { "create file range append", [](Records& r) { return std::make_shared<WdCreateFile>(&r.createRange); }, true,
            Head("PUT", "%2Fa%2Ebin", false)
                + "Content-Length: 500\r\nContent-Range: 0-499\r\nOverwrite: F\r\nPnotify: A\r\nmodifydate: " + kDate
                + "\r\nresume: F\r\nContent-Type: binary\r\n\r\n" },
        { "upload ex", [](Records& r) { return std::make_shared<WdUploadEx>(&r.uploadEx); }, true,
            Head("PUT", "%2Fa%2Ebin", false) + "Pnotify: A\r\nOverwrite: F\r\nmodifydate: " + kDate
                + "\r\nresume: F\r\nContent-Type: binary\r\nContent-Length: 500\r\nContent-Range: 0-499/1000\r\n\r\n" },
        { "upload ex without chunk", [](Records& r) { return std::make_shared<WdUploadEx>(&r.uploadExNoChunk); }, true,
            Head("PUT", "%2Fa%2Ebin", false) + "Pnotify: A\r\nOverwrite: F\r\nmodifydate: " + kDate
                + "\r\nresume: F\r\nContent-Type: binary\r\nContent-Length: 500\r\n\r\n" },
        { "download", [u](Records& r) { return std::make_shared<WdDownload>(&r.download, u(r)); }, true,
            Head("GET", "%2Fa%2Ejpg?userid=kim&useridx=7&attachment=1", false) + "Range: 0-327679\r\n\r\n" },
        { "album download", [u](Records& r) { return std::make_shared<WdDownload>(&r.albumDownload, u(r)); }, true,
            Head("POST", "/GetAlbumFileDown.stovia", false)
                + Body(kForm, "userid=kim&useridx=7&resourceno=77&attachment=1") },
        { "move folder", [](Records& r) { return std::make_shared<WdMove>(&r.move); }, true,
            Head("MOVE", "%2Fold%2F", false) + "Destination: /new dir/\r\nOverwrite: F\r\nPnotify: A\r\n\r\n" },
        { "copy", [](Records& r) { return std::make_shared<WdCopy>(&r.copy); }, true,
            Head("COPY", "a%2Ejpg", false) + "Destination: b.jpg\r\nOverwrite: T\r\nPnotify: O\r\n\r\n" },
        { "delete to waste", [](Records& r) { return std::make_shared<WdDelete>(&r.remove); }, true,
            Head("DELETE", "%2Fa%2Ejpg", false) + "delete-type: waste\r\nforce-delete: T\r\nPnotify: A\r\n\r\n" },
        { "waste count", [u](Records& r) { return std::make_shared<WdGetWasteCount>(u(r)); }, true,
            Head("GET", "/GetWasteListCount.stovia?userid=kim&useridx=7", true) },
        { "set waste info", [u](Records& r) { return std::make_shared<WdSetWasteInfo>(u(r), &r.cycle); }, true,
            Head("GET", "/SetWasteInfo.stovia?userid=kim&useridx=7&cycle=30", true) },
        { "add sync path", [u](Records& r) { return std::make_shared<WdAddSyncPath>(&r.syncPath, u(r)); }, true,
            Head("POST", "/AddSyncInfo.stovia", false)
                + Body(
                    kForm, "userid=kim&useridx=7&clientkey=5&localsyncdir=%2Fhome%2Fa&stoviasyncdir=%2Fb&autosync=I") },
        { "sync path list", [u](Records& r) { return std::make_shared<WdGetSyncPathList>(&r.clientKey, u(r)); }, true,
            Head("POST", "/GetSyncInfoList.stovia", false) + Body(kForm, "userid=kim&useridx=7&clientkey=5&type=S") },
        { "sync update list", [u](Records& r) { return std::make_shared<WdGetSyncUpdateList>(&r.update, u(r)); }, true,
            Head("GET", "/GetSyncUpdateList.stovia?userid=kim&useridx=7&syncno=3&basetime=" + kDate, true) },
        { "shared sync update list keeps its query",
            [u](Records& r) { return std::make_shared<WdGetSyncUpdateListShared>(&r.updateShared, u(r)); }, true,
            Head("GET",
                "/Share/"
                "GetSyncUpdateList.stovia?userid=kim&useridx=7&ownerid=own%26x%3D1&owneridx=3&shareno=4&syncno=3&"
                "basetime="
                    + kDate,
                true) },
        { "send notice", [u](Records& r) { return std::make_shared<WdSendNoti>(&r.noti, u(r)); }, true,
            Head("POST", "/SendNoti.stovia", false)
                + Body(kForm, "userid=kim&useridx=7&orgresource=%2Fa%2Ejpg&pnotify=P") },
        { "auto sync", [u](Records& r) { return std::make_shared<WdSetAutoSync>(&r.autoSync, u(r)); }, true,
            Head("GET", "/SetAutoSync.stovia?userid=kim&useridx=7&syncno=4&autosync=A", true) },
        { "shared lock with prefix",
            [u](Records& r) { return std::make_shared<WdShareTakerLockFile>(&r.shareLock, u(r)); }, true,
            Head("LOCK", "12|%2Fa%2Ejpg", false) + "OwnerID: own\r\nOwnerIDX: 3\r\nTimeout: 60\r\n"
                + Body("application/xml; charset=utf-8", kLockBody) },
        { "shared unlock", [u](Records& r) { return std::make_shared<WdShareTakerUnlockFile>(&r.shareLock0, u(r)); },
            true, Head("UNLOCK", "%2Fa%2Ejpg", false) + "OwnerID: own\r\nOwnerIDX: 3\r\nLock-Token: \r\n\r\n" },
        { "shared copy", [u](Records& r) { return std::make_shared<WdCopyMoveFileShared>(&r.copyShared, u(r), 9, 1); },
            true,
            Head("POST", "/Share/DoCopy.stovia", false)
                + Body(kForm,
                    "userid=kim&useridx=7&pnotify=A&overwrite=F&frompath=7|%2Fdocs%2Fa%2Etxt&topath=%2Fb&fromid=kim&"
                    "fromidx=7&fromidcnum=9&toid=p&toidx=4&toidcnum=2") },
        { "shared delete", [u](Records& r) { return std::make_shared<WdDeleteFileShared>(&r.deleteShared, u(r)); },
            true,
            Head("POST", "/Share/DoSharedDelete.stovia", false)
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridx=3&owneridcnum=0&shareno=0&subpath=%2Fa%2Ejpg&pnotify=A&"
                    "deletetype=normal&forcedelete=F") },
        { "shared photo list", [u](Records& r) { return std::make_shared<WdGetFileListShared>(&r.fileList1, u(r)); },
            true,
            Head("POST", "/Share/GetPhotoList.stovia", false)
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridx=3&shareno=4&subpath=%2Fpics%2F&type=0&depth=0&sort=name&"
                    "order=asc&startnum=0&pagingrow=50") },
        { "shared list mode 3", [u](Records& r) { return std::make_shared<WdGetFileListShared>(&r.fileList3, u(r)); },
            false, "" },
        { "shared album download",
            [u](Records& r) { return std::make_shared<WdDownloadShared>(&r.downloadShared, u(r)); }, true,
            Head("POST", "/Share/GetAlbumFileDown.stovia", false) + "Range: 0-99\r\n"
                + Body(kForm,
                    "albumid=al&resourceno=77&userid=kim&useridx=7&ownerid=own&owneridx=3&owneridcnum=2&attachment="
                    "1") },
        { "shared file download",
            [u](Records& r) { return std::make_shared<WdDownloadShared>(&r.downloadFileShared, u(r)); }, true,
            Head("POST", "/Share/GetFileDown.stovia", false) + "Range: 10-99\r\n"
                + Body(kForm,
                    "shareno=4&subpath=%2Fa%2Ejpg&userid=kim&useridx=7&ownerid=own&owneridx=3&owneridcnum=2&"
                    "attachment=1") },
        { "shared check upload",
            [u](Records& r) { return std::make_shared<WdCheckUploadShared>(&r.checkShared, u(r)); }, true,
            Head("POST", "/Share/CheckUpload.stovia", false) + "If: tok\r\n"
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridcnum=2&owneridx=3&shareno=4&subpath=%2Fa%2Ejpg&"
                    "uploadsize=1000&overwrite=T&getlastmodified="
                        + kDate) },
        { "shared create folder kind 4",
            [u](Records& r) { return std::make_shared<WdCreateFolderShared>(&r.createShared, u(r)); }, false, "" },
        { "sharing folders", [u](Records& r) { return std::make_shared<WdShareGiverGetSharingFolder>(u(r)); }, true,
            Head("POST", "/GetSharingFolderList.stovia", false) + Body(kForm, "userid=kim&useridx=7") },
        { "givers", [u](Records& r) { return std::make_shared<WdShareTakerGetGiverList>(u(r)); }, true,
            Head("POST", "/Share/GetSharedUserList.stovia", false) + Body(kForm, "userid=kim&useridx=7") },
        { "shared folders", [u](Records& r) { return std::make_shared<WdGetFolderListShared>(5, u(r)); }, true,
            Head("POST", "/Share/GetSharedFolderList.stovia", false) + Body(kForm, "userid=kim&useridx=7") },
        { "shared list", [u](Records& r) { return std::make_shared<WdGetFileListShared>(&r.fileList0, u(r)); }, true,
            Head("POST", "/Share/GetList.stovia", false)
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridx=3&shareno=4&subpath=%2Fpics%2F&type=0&depth=0&sort=name&"
                    "order=asc&startnum=10&pagingrow=50") },
        { "shared create folder",
            [u](Records& r) { return std::make_shared<WdCreateFolderShared>(&r.createSharedGood, u(r)); }, true,
            Head("POST", "/Share/MakeFolder.stovia", false)
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridx=3&owneridcnum=2&shareno=4&subpath=%2Fpics%2F&pnotify=N") },
        { "shared delete complete",
            [u](Records& r) { return std::make_shared<WdDeleteFileShared>(&r.deleteSharedComplete, u(r)); }, true,
            Head("POST", "/Share/DoSharedDelete.stovia", false) + "If: tok\r\n"
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridx=3&owneridcnum=0&shareno=0&subpath=%2Fd%2F&pnotify=O&"
                    "deletetype=complete&forcedelete=T") },
        { "shared move", [u](Records& r) { return std::make_shared<WdCopyMoveFileShared>(&r.moveShared, u(r), 9, 0); },
            true,
            Head("POST", "/Share/DoMove.stovia", false)
                + Body(kForm,
                    "userid=kim&useridx=7&pnotify=A&overwrite=T&frompath=%2Fx%2F&topath=3|%2Fy%2F&fromid=q&fromidx=5&"
                    "fromidcnum=6&toid=kim&toidx=7&toidcnum=9") },
        { "shared property", [u](Records& r) { return std::make_shared<WdGetPropertyShared>(&r.propertyShared, u(r)); },
            true,
            Head("POST", "/Share/GetProperty.stovia", false)
                + Body(kForm, "userid=kim&useridx=7&ownerid=own&owneridx=3&shareno=4&subpath=%2Fa%2Ejpg") },
        { "shared set property",
            [u](Records& r) { return std::make_shared<WdSetPropertyShared>(&r.propertyShared, u(r)); }, true,
            Head("POST", "/Share/SetProperty.stovia", false) + "If: tok\r\n"
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridx=3&shareno=4&subpath=%2Fa%2Ejpg&lastaccessed="
                        + kDate + "&getlastmodified=2012-03-02T10:00:00+09:00") },
        { "shared disk space", [u](Records& r) { return std::make_shared<WdGetDiskSpaceShared>(&r.owner, u(r)); },
            true,
            Head("POST", "/Share/GetDiskSpace.stovia", false)
                + Body(kForm, "userid=kim&useridx=7&ownerid=own&owneridx=3&shareno=4") },
        { "shared root length",
            [u](Records& r) { return std::make_shared<WdShareTakerGetRootLength>(&r.owner, u(r)); }, true,
            Head("POST", "/Share/GetRootPathLen.stovia", false)
                + Body(kForm, "userid=kim&useridx=7&ownerid=own&owneridx=3&shareno=4") },
        { "shared notify", [u](Records& r) { return std::make_shared<WdShareTakerSendNotify>(&r.notifyShared, u(r)); },
            true,
            Head("POST", "/Share/SendNoti.stovia", false)
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridx=3&owneridcnum=2&shareno=4&subpath=%2Fa%2Ejpg&pnotify=P") },
        { "shared notify kind 4",
            [u](Records& r) { return std::make_shared<WdShareTakerSendNotify>(&r.notifySharedBad, u(r)); }, false, "" },
        { "shared rename root",
            [u](Records& r) { return std::make_shared<WdShareTakerRenameSharedRoot>(&r.renameRoot, u(r)); }, true,
            Head("POST", "/Share/DoRenameRoot.stovia", false)
                + Body(kForm, "userid=kim&useridx=7&ownerid=own&owneridx=3&shareno=4&newname=%2Fnew%2F") },
        { "shared truncate", [u](Records& r) { return std::make_shared<WdShareTruncateFile>(&r.truncateShared, u(r)); },
            true,
            Head("POST", "/Share/GetTruncateFile.stovia", false)
                + Body(kForm,
                    "userid=kim&useridx=7&ownerid=own&owneridx=3&owneridcnum=2&shareno=4&subpath=%2Fa%2Ejpg&"
                    "size=5000000000") },
        { "sharing url", [u](Records& r) { return std::make_shared<WdShareGiverGetSharingUrl>(u(r)); }, true,
            Head("POST", "/Url/GetSharingFolder.stovia", false) + Body(kForm, "userid=kim&useridx=7") },
        { "invited list", [u](Records& r) { return std::make_shared<WdShareTakerGetInvitedList>(0, u(r)); }, true,
            Head("POST", "/GetNewShare.stovia", false) + Body(kForm, "userid=kim&useridx=7&type=0") },
    };
}

// Builds every case of the table in a fresh protocol and compares the send buffer with the
// expected text. No socket is involved: the bytes are taken straight from the buffer.
TEST(RequestBytes, EachCommandWritesItsRequest)
{
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and declared before the command, so it is destroyed after the
        // command that points into it.
        Records records;
        CWebDAVProtocol protocol;
        // Head has the service type text of kind 7 and this host written into it, so these two
        // arguments can't change without changing Head. A failure ends the test, since no later
        // comparison could hold.
        ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
        auto command = c.make(records);
        int32_t built = protocol.MakeProtocol(*command);
        // The result is reduced to yes or no here, so a refusal must give 0. A failed expectation
        // lets the loop go on to the remaining cases.
        EXPECT_EQ(built != 0, c.builds);
        if (c.builds) {
            // The string is cut by the used length and not at a terminating zero, so a stray extra
            // byte or a wrong count fails the comparison as well.
            EXPECT_EQ(std::string(protocol.sendBuffer(), static_cast<size_t>(protocol.usedLength())), c.expected);
        }
    }
}

// Checks the length announced by a multipart upload whose fields hold Korean text. The owner id is
// 3 UTF-16 units but 9 UTF-8 bytes, so a count taken before the conversion would be too small. The
// user id adds 1 unit against 3 bytes.
TEST(RequestBytes, SharedUploadCountsItsBodyInUtf8Bytes)
{
    WebDAVLoginUser user { 7, "김" };
    WebDAVShareFileParam r;
    r.ownerId = u"소유자";
    r.path = u"a.bin";
    // One past the last byte: an end of 1000 is expected on the wire as 0-999/1000.
    r.rangeEnd = 1000;
    r.totalSize = 1000;
    r.chunkLength = 1000;
    r.makeHeader = 1;
    // Marks this as the last chunk, and the announced length then includes the closing delimiter.
    r.bEndOfFile = 1;
    r.modifyTime = test::MakeFileTime(2012, 3, 1, 9, 30, 0);
    CWebDAVProtocol protocol;
    ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
    WdUploadShared command(&r, user);
    ASSERT_EQ(protocol.MakeProtocol(command), 1);
    std::string sent(protocol.sendBuffer(), static_cast<size_t>(protocol.usedLength()));
    EXPECT_NE(sent.find("Content-Range: 0-999/1000\r\n"), std::string::npos);
    // The first blank line ends the request header. The form parts after it have blank lines of
    // their own, so searching from the end would cut in the wrong place.
    size_t blank = sent.find("\r\n\r\n");
    std::string afterBlank = sent.substr(blank + 4);
    size_t lengthAt = sent.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and stoll stops reading at the carriage return after
    // the digits.
    int64_t announced = std::stoll(sent.substr(lengthAt + 16));
    // What follows the empty line here, then the data and the 44-byte closing delimiter.
    EXPECT_EQ(announced, static_cast<int64_t>(afterBlank.size()) + 1000 + 44);
    // Ties the 44 used above to the real delimiter. If the delimiter changes length, this line
    // says so directly instead of leaving a wrong sum to explain.
    EXPECT_EQ(MultipartClosingDelimiter().size(), 44u);
    // Finds the owner id as raw UTF-8 directly after the part's blank line, so form parts are not
    // percent-encoded as the form bodies in the table are.
    EXPECT_NE(afterBlank.find("name=\"ownerid\"\r\n\r\n소유자"), std::string::npos);
    EXPECT_NE(afterBlank.find("name=\"overwrite\"\r\n\r\nF"), std::string::npos);
}

// Covers the choices a shared upload makes from its record: the lock lines, the refusal of an
// unknown notify kind, then upload mode, chunk size and the header switch.
TEST(RequestBytes, SharedUploadModesAndChunks)
{
    struct Case {
        const char* name;
        int32_t uploadMode;
        int32_t makeHeader;
        uint32_t chunk;
        const char* range; // nullptr: no range line
        // nullptr means that nothing at all is expected in the buffer, not merely that this field
        // is missing. The loop uses it to take the early exit.
        const char* overwrite;
    };
    // The last row turns the header off. The build still reports success but writes nothing, since
    // the head went out with an earlier chunk or is not wanted.
    const Case cases[] = {
        { "one request", 0, 1, 1000, "Content-Range: 0-999/1000\r\n", "F" },
        { "mode 1 overwrites and gives no total", 1, 1, 1000, "Content-Range: 0-999\r\n", "T" },
        { "no chunk, no range", 0, 1, 0, nullptr, "F" },
        { "no head", 0, 0, 1000, nullptr, nullptr },
    };
    {
        // The lock lines, and a notify kind the drive does not know.
        WebDAVShareFileParam r;
        r.ownerId = u"own";
        r.path = u"a.bin";
        r.rangeEnd = 10;
        r.totalSize = 10;
        r.chunkLength = 10;
        r.makeHeader = 1;
        r.withLock = 1;
        r.lockToken = u"tok";
        r.modifyTime = test::MakeFileTime(2012, 3, 1, 9, 30, 0);
        CWebDAVProtocol protocol;
        ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
        WdUploadShared command(&r, WebDAVLoginUser { 7, "kim" });
        ASSERT_EQ(protocol.MakeProtocol(command), 1);
        const std::string sent(protocol.sendBuffer(), static_cast<size_t>(protocol.usedLength()));
        // The needle starts with a line break, so the If line must begin a line of its own, and
        // WITH-LOCK must follow it directly.
        EXPECT_NE(sent.find("\r\nIf: tok\r\nWITH-LOCK: T\r\n"), std::string::npos) << sent;
        // The record is changed after the first command has been built and checked. A second
        // protocol and a second command then read it, so nothing from the accepted request can
        // affect the refusal.
        r.notifyKind = 4;
        CWebDAVProtocol again;
        ASSERT_EQ(again.Init(7, "drive.test"), 1);
        WdUploadShared refused(&r, WebDAVLoginUser { 7, "kim" });
        EXPECT_EQ(again.MakeProtocol(refused), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebDAVShareFileParam r;
        r.ownerId = u"own";
        r.path = u"a.bin";
        r.rangeEnd = 1000;
        r.totalSize = 1000;
        r.chunkLength = c.chunk;
        r.uploadMode = c.uploadMode;
        r.makeHeader = c.makeHeader;
        r.bEndOfFile = 1;
        r.modifyTime = test::MakeFileTime(2012, 3, 1, 9, 30, 0);
        CWebDAVProtocol protocol;
        ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
        WdUploadShared command(&r, WebDAVLoginUser { 7, "kim" });
        // All four rows must build, including the one that writes nothing. A row without a header
        // is a success with zero bytes, not a refusal.
        ASSERT_EQ(protocol.MakeProtocol(command), 1);
        const std::string sent(protocol.sendBuffer(), static_cast<size_t>(protocol.usedLength()));
        if (!c.overwrite) {
            EXPECT_TRUE(sent.empty()) << "only the chunk goes";
            continue;
        }
        if (c.range)
            EXPECT_NE(sent.find(c.range), std::string::npos) << sent;
        else
            EXPECT_EQ(sent.find("Content-Range"), std::string::npos) << sent;
        EXPECT_NE(sent.find(std::string("name=\"overwrite\"\r\n\r\n") + c.overwrite), std::string::npos) << sent;
    }
}

// A request head too long for the send buffer must make the build fail instead of being cut short.
TEST(RequestBytes, HeadThatDoesNotFitIsRefused)
{
    // Each of these characters is 3 bytes in UTF-8 and each byte becomes three characters when
    // escaped, so the path alone grows to 4000 * 9 = 36000 characters. The test depends on
    // kSendBufferBytes being smaller than that.
    WebDAVListParam list { 0, std::u16string(4000, u'가'), 0, 0, u"" };
    CWebDAVProtocol protocol;
    ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
    // An empty user is enough here, since a list in mode 0 writes neither the user id nor the
    // index.
    WdGetList command(&list, {});
    EXPECT_EQ(protocol.MakeProtocol(command), 0);
    // The comparison is strict: even after a refusal the used length stays below the capacity.
    EXPECT_LT(protocol.usedLength(), kSendBufferBytes);
}

// Checks which kinds Init takes, with 0 and 9 refused and 7 accepted, and then the limit of 63
// characters on the service type with a tag added.
TEST(RequestBytes, ServiceTypeTakesTheTagOnlyWhenItFits)
{
    CWebDAVProtocol protocol;
    EXPECT_EQ(protocol.Init(0, "h"), 0);
    EXPECT_EQ(protocol.Init(9, "h"), 0);
    ASSERT_EQ(protocol.Init(7, "h"), 1);
    std::string before = protocol.svcType();
    // One character too many. If the current text has 21 characters, a tag of 63 - 21 = 42 would
    // need 21 + 42 = 63 plus one character that the call adds itself, 64 in total. The refusal
    // must leave the old text whole.
    EXPECT_EQ(protocol.AppendSvcType(std::string(63 - before.size(), 'x')), 0);
    EXPECT_EQ(protocol.svcType(), before);
    // One character shorter and it fits: with 21 characters the tag has 41, and 21 + 41 plus the
    // added one makes 63.
    EXPECT_EQ(protocol.AppendSvcType(std::string(62 - before.size(), 'x')), 1);
    EXPECT_EQ(protocol.svcType().size(), 63u);
    EXPECT_EQ(GetClientInstanceId().size(), 11u);
}

// Both runs must report success. The difference is in the buffer: without the append flag it stays
// empty, and with it a head is written even though the total size was left unset.
TEST(RequestBytes, AnUploadWithNothingToSendBuildsAHeadOnlyWhenAppending)
{
    WebDAVFileParam empty;
    empty.szTargetPath = u"/a.bin";
    empty.ftModified = test::MakeFileTime(2012, 3, 1, 9, 30, 0);
    for (const uint8_t append : { uint8_t(0), uint8_t(1) }) {
        // The cast makes the trace print a number. A uint8_t would be printed as a character, and
        // 0 and 1 are not readable ones.
        SCOPED_TRACE(int(append));
        empty.bAppendFile = append;
        CWebDAVProtocol protocol;
        ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
        WdUpload command(&empty);
        EXPECT_EQ(protocol.MakeProtocol(command), 1);
        EXPECT_EQ(protocol.usedLength() > 0, append == 1);
    }
}

TEST(RequestBytes, FileCommandsWriteTheirLockAndKindLines)
{
    // Builds a command in a protocol of its own and returns its bytes, or the word "refused". No
    // request here starts with that word, so the two can't be confused. Init is checked with
    // EXPECT because gtest's ASSERT macros need a function that returns nothing.
    const auto sent = [](HttpCommandGenerator& command) {
        CWebDAVProtocol protocol;
        EXPECT_EQ(protocol.Init(7, "drive.test"), 1);
        if (!protocol.MakeProtocol(command))
            return std::string("refused");
        return std::string(protocol.sendBuffer(), static_cast<size_t>(protocol.usedLength()));
    };
    // One record drives four commands. Delete, move and copy read the source path, while the
    // extended upload writes to the target path, so both are set from the start.
    WebDAVFileParam r;
    r.szSourcePath = u"old";
    r.szTargetPath = u"a.bin";
    r.strLockToken = u"tok";
    r.ftModified = test::MakeFileTime(2012, 3, 1, 9, 30, 0);
    r.ullRangeStart = 100;
    // One past the end again: from 100 to 600 is 500 bytes, and the last one is 599. With the
    // append flag the range is written as 100-599 without the total of 1000.
    r.ullRangeEnd = 600;
    r.ullTotalFileSize = 1000;
    r.dwChunkLength = 500;
    r.bMakeHeader = 1;
    r.bWithLock = 1;
    r.bAppendFile = 1;
    {
        WdUploadEx command(&r);
        const std::string head = sent(command);
        EXPECT_NE(head.find("Overwrite: T\r\n"), std::string::npos) << "appending replaces";
        // Searches for the four lines as one piece, which fixes their order: the lock lines stand
        // between the length and the range, and the blank line comes right after the range.
        EXPECT_NE(head.find("Content-Length: 500\r\nIf: tok\r\nWITH-LOCK: T\r\nContent-Range: 100-599\r\n\r\n"),
            std::string::npos)
            << head;
    }
    // Set after the upload check and before the delete and move, whose paths now end in a slash.
    // The lock flag is still on, but these two write the If line without WITH-LOCK.
    r.bFolder = 1;
    r.nDeleteType = 1;
    {
        WdDelete command(&r);
        EXPECT_EQ(sent(command),
            Head("DELETE", "%2Fold%2F", false) + "delete-type: complete\r\nforce-delete: F\r\nPnotify: A\r\nIf: tok\r\n\r\n");
        WdMove move(&r);
        EXPECT_EQ(sent(move),
            Head("MOVE", "%2Fold%2F", false) + "Destination: /a.bin/\r\nOverwrite: F\r\nPnotify: A\r\nIf: tok\r\n\r\n");
    }
    // Kind 4 has no letter, so all four commands below must refuse. The rest of the record is left
    // as it was, and it built an upload, a delete and a move above, so the kind is what stops
    // them.
    r.nNotifyKind = 4;
    WdDelete badDelete(&r);
    WdMove badMove(&r);
    WdCopy badCopy(&r);
    WdUploadEx badUpload(&r);
    EXPECT_EQ(sent(badDelete), "refused");
    EXPECT_EQ(sent(badMove), "refused");
    EXPECT_EQ(sent(badCopy), "refused");
    EXPECT_EQ(sent(badUpload), "refused");
}

// Checks the notice, sync path and waste count commands at their edges: an empty path refuses one
// of them, while another turns it into the root.
TEST(RequestBytes, SyncAndNoticeRequestsRefuseWhatTheyCannotSend)
{
    const auto sent = [](HttpCommandGenerator& command) {
        CWebDAVProtocol protocol;
        EXPECT_EQ(protocol.Init(7, "drive.test"), 1);
        if (!protocol.MakeProtocol(command))
            return std::string("refused");
        return std::string(protocol.sendBuffer(), static_cast<size_t>(protocol.usedLength()));
    };
    const WebDAVLoginUser user { 7, "kim" };
    WebDAVSyncPathParam automatic { 1, 5, u"/home/a", u"/b" };
    WdAddSyncPath add(&automatic, user);
    const std::string body = sent(add);
    // The last ten characters are exactly "autosync=A", so this also shows that the field closes
    // the body with nothing after it.
    EXPECT_EQ(body.substr(body.size() - 10), "autosync=A");
    // Each record leaves out one of the two paths, so either one missing is enough for a refusal.
    // The list of records lives until the loop ends, which keeps the pointer given to the command
    // valid.
    for (const WebDAVSyncPathParam& empty : { WebDAVSyncPathParam { 1, 5, u"", u"/b" }, WebDAVSyncPathParam { 1, 5, u"/a", u"" } }) {
        WdAddSyncPath refused(&empty, user);
        EXPECT_EQ(sent(refused), "refused");
    }
    const WebDAVNotiParam badKind { 4, u"a.jpg" };
    const WebDAVNotiParam noPath { 2, u"" };
    // The path is valid here and the kind is not. The next command has a valid kind and an empty
    // path, so the two results can't hide one another.
    WdSendNoti kind(&badKind, user);
    WdSendNoti path(&noPath, user);
    EXPECT_EQ(sent(kind), "refused");
    // An empty path's item form is the root: the notice names it.
    EXPECT_NE(sent(path).find("orgresource=%2F&pnotify=P"), std::string::npos);
    WdGetWasteCount count(user);
    EXPECT_EQ(sent(count), Head("GET", "/GetWasteListCount.stovia?userid=kim&useridx=7", true));
}

// Works on the protocol's buffer functions directly, without a command. The steps build on each
// other: each one starts from the length the previous step left.
TEST(RequestBytes, TheHeadTheLinesAndTheBodyStayInsideTheBuffer)
{
    CWebDAVProtocol protocol;
    ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
    // Uses the protocol's own svcType text where Head has it written out, so this test does not
    // depend on that text. The final blank line is left out so both forms of the head can be
    // compared with it.
    const std::string fixed = "GET /a HTTP/1.1\r\nStoviaSvcType: " + protocol.svcType()
        + "\r\nAccept-Language: UTF-8\r\nHost: drive.test\r\nConnection: Keep-Alive\r\n";
    // Without lines of its own the head ends its block; with them the command ends it.
    EXPECT_EQ(protocol.MakeRequestHead("GET", "/a", true), static_cast<int32_t>(fixed.size() + 2));
    EXPECT_EQ(std::string(protocol.sendBuffer(), size_t(protocol.usedLength())), fixed + "\r\n");
    // The result is the length of this head alone. The earlier head in the buffer is not added to
    // it, so a new head starts the request over.
    EXPECT_EQ(protocol.MakeRequestHead("GET", "/a", false), static_cast<int32_t>(fixed.size()));

    // Clears the thread's last error first. Otherwise a code left by some earlier call could pass
    // for the one the empty append must set.
    SetLastError(0);
    EXPECT_EQ(protocol.AppendString(""), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    const int32_t used = protocol.usedLength();
    // This text would fill the buffer to its last byte, and it is refused with the used length
    // unchanged. One byte less is accepted further down, so a byte stays free. With 100 bytes in
    // use of 1000, 900 fails and 899 fits.
    EXPECT_EQ(protocol.AppendString(std::string(size_t(kSendBufferBytes - used), 'x')), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(protocol.usedLength(), used);
    EXPECT_EQ(protocol.AppendString(std::string(size_t(kSendBufferBytes - used - 1), 'x')), 1)
        << "one byte short of the capacity fits";
    // The buffer is full but for one byte at this point, so the head and body below would not fit
    // without this.
    protocol.ClearSendBuffer();
    EXPECT_EQ(protocol.usedLength(), 0);

    protocol.MakeRequestHead("PUT", "/b", false);
    const std::string body = "<a/>";
    ASSERT_EQ(protocol.AppendBody("text/xml", body.data(), int32_t(body.size())), 1);
    const std::string written(protocol.sendBuffer(), size_t(protocol.usedLength()));
    // Compares everything from the Content-Type line to the end, so AppendBody has to write both
    // headers, the blank line and the body, and nothing more.
    EXPECT_EQ(written.substr(written.find("Content-Type")),
        "Content-Type: text/xml\r\nContent-Length: 4\r\n\r\n<a/>");
    // As long as the whole buffer, so it can't fit behind the head. The two header lines would
    // have fitted, and the unchanged length shows that they are not written either.
    const std::string big(size_t(kSendBufferBytes), 'b');
    const int32_t before = protocol.usedLength();
    EXPECT_EQ(protocol.AppendBody("text/xml", big.data(), int32_t(big.size())), 0);
    EXPECT_EQ(protocol.usedLength(), before) << "nothing is written of a body that does not fit";
}

// Covers two things about replies: GetProtocol returns -985 when the command or the object to fill
// is null, and the parser decides from the Connection line whether the server closes.
TEST(RequestBytes, ARepliesTakerMustBeThere)
{
    CWebDAVProtocol protocol;
    ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
    WebDAVListParam list { 0, u"/a", 0, 0, u"" };
    WdGetList command(&list, {});
    WebDAVListResult reply;
    WebDAVHttpStatus status;
    EXPECT_EQ(protocol.GetProtocol(nullptr, &reply, &status), -985);
    EXPECT_EQ(protocol.GetProtocol(&command, nullptr, &status), -985);

    const std::string close = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    int32_t used = 0;
    // Parse gives -988 for the replies in these tests, which are handed over whole. Negative as it
    // is, it is the result the test needs in order to go on.
    ASSERT_EQ(protocol.Parse(close.data(), int32_t(close.size()), used), -988);
    EXPECT_TRUE(protocol.IsConnectionClose());
    // The parser still holds the first reply. It is reset so that the second answer about closing
    // comes from the second reply alone.
    protocol.ResetParser();
    const std::string keep = "HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n";
    ASSERT_EQ(protocol.Parse(keep.data(), int32_t(keep.size()), used), -988);
    EXPECT_FALSE(protocol.IsConnectionClose()) << "only the exact word closes";
    EXPECT_EQ(GetClientInstanceId(), GetClientInstanceId()) << "one tag for the process";
}

// Checks the number each command reports as its type. No request is built, so cases that
// MakeProtocol refuses are included: list mode 2 reports 9 and shared list mode 3 reports 51.
TEST(RequestBytes, EachCommandHasItsType)
{
    // Four commands take their type from the request (list, shared list, download, shared
    // download), the shared copy and move from an argument.
    const std::map<std::string, int32_t> types {
        { "cms info", 1 },
        { "cms info without user", 1 },
        { "client version", 2 },
        { "client info", 3 },
        { "user info", 4 },
        { "register", 5 },
        { "login", 6 },
        { "logout", 7 },
        { "disk space N", 8 },
        { "disk space A", 8 },
        { "ping", 20 },
        { "login list with cookie", 28 },
        { "kick out all", 29 },
        { "kick out one", 29 },
        { "list", 9 },
        { "photo list", 69 },
        { "list mode 2", 9 },
        { "recursive list", 9 },
        { "property", 10 },
        { "property none", 10 },
        { "change property", 11 },
        { "create folder", 12 },
        { "create folder kind 4", 12 },
        { "lock", 22 },
        { "unlock", 23 },
        { "version file", 68 },
        { "truncate", 102 },
        { "folder property without path", 101 },
        { "shared folder property", 162 },
        { "check upload", 17 },
        { "upload first chunk", 18 },
        { "upload resume", 18 },
        { "upload continuation", 18 },
        { "upload resume overwriting", 18 },
        { "delete normal", 16 },
        { "create file range append", 13 },
        { "upload ex", 18 },
        { "upload ex without chunk", 18 },
        { "download", 19 },
        { "album download", 71 },
        { "move folder", 14 },
        { "copy", 15 },
        { "delete to waste", 16 },
        { "waste count", 24 },
        { "set waste info", 27 },
        { "add sync path", 32 },
        { "sync path list", 35 },
        { "sync update list", 131 },
        { "shared sync update list keeps its query", 132 },
        { "send notice", 37 },
        { "auto sync", 133 },
        { "shared lock with prefix", 63 },
        { "shared unlock", 64 },
        { "shared copy", 54 },
        { "shared delete", 53 },
        { "shared photo list", 70 },
        { "shared list mode 3", 51 },
        { "shared album download", 72 },
        { "shared file download", 58 },
        { "shared check upload", 56 },
        { "shared create folder kind 4", 52 },
        { "sharing folders", 47 },
        { "givers", 49 },
        { "shared folders", 50 },
        { "shared list", 51 },
        { "shared create folder", 52 },
        { "shared delete complete", 53 },
        { "shared move", 55 },
        { "shared property", 59 },
        { "shared set property", 60 },
        { "shared disk space", 61 },
        { "shared root length", 62 },
        { "shared notify", 65 },
        { "shared notify kind 4", 65 },
        { "shared rename root", 67 },
        { "shared truncate", 161 },
        { "sharing url", 48 },
        { "invited list", 66 },
    };
    size_t checked = 0;
    for (const auto& c : Cases()) {
        const auto it = types.find(c.name);
        // A case that is not in the map is passed over without a failure, so a new case needs an
        // entry here to have its type checked.
        if (it == types.end())
            continue;
        SCOPED_TRACE(c.name);
        Records records;
        // The command is a temporary that is gone at the end of this statement, while the record
        // it points to lasts until the end of the loop body.
        EXPECT_EQ(c.make(records)->type(), it->second);
        ++checked;
    }
    // Catches the reverse mistake. A map key that matches no case, for example after a rename,
    // leaves the count too low, and a case name used twice makes it too high.
    EXPECT_EQ(checked, types.size()) << "every listed case was found";
}

// Covers account choices that the table leaves open: the login list for a known index, the disk
// space letter for other kinds, and replies that are not read.
TEST(RequestBytes, AccountCommandsChooseTheirLinesAndLetters)
{
    const auto sent = [](HttpCommandGenerator& command) {
        CWebDAVProtocol protocol;
        EXPECT_EQ(protocol.Init(7, "drive.test"), 1);
        if (!protocol.MakeProtocol(command))
            return std::string("refused");
        return std::string(protocol.sendBuffer(), static_cast<size_t>(protocol.usedLength()));
    };
    // A signed-in index sends no cookie line.
    const WebDAVLoginListParam signedIn { u"abc", u"x", 7, 2, 0, 0, 0 };
    WdGetLoginList list(&signedIn);
    EXPECT_EQ(sent(list), Head("POST", "/GetLoginList.stovia", false) + Body(kForm, "userid=abc&useridx=7&svctype=2"));
    // Only kind 1 asks for N.
    for (const int32_t kind : { 0, 2, -1 }) {
        SCOPED_TRACE(kind);
        // The command gets the address of the loop variable, which lives until the end of this
        // round. Both the build and the check happen before that.
        WdGetDiskSpace space(&kind, WebDAVLoginUser { 7, "kim" });
        // The needle ends with the space that comes before HTTP/1.1, so the letter has to be the
        // last thing in the query.
        EXPECT_NE(sent(space).find("&type=A "), std::string::npos);
    }
    // The ping and the logout read nothing of their reply and succeed.
    CWebDAVProtocol protocol;
    ASSERT_EQ(protocol.Init(7, "drive.test"), 1);
    // A reply that a command reading its status or body could not take as a success: status 500
    // and three bytes of meaningless text.
    const std::string garbage = "HTTP/1.1 500 Oops\r\nContent-Length: 3\r\n\r\nxyz";
    int32_t used = 0;
    ASSERT_EQ(protocol.Parse(garbage.data(), int32_t(garbage.size()), used), -988);
    WdPing ping;
    WebDAVResultHeader pinged;
    // Preset to a value other than 0. With a fresh record, a 0 afterwards would not show whether
    // the ping had written it.
    pinged.resultCode = 5;
    WebDAVHttpStatus status;
    EXPECT_EQ(protocol.GetProtocol(&ping, &pinged, &status), 0);
    EXPECT_EQ(pinged.resultCode, 0) << "the ping clears the result code first";
    // Reads the same parsed reply as the ping, since the protocol has not been reset in between,
    // and must succeed just the same.
    WdLogout logout(u"abc");
    WebDAVResultHeader out;
    EXPECT_EQ(protocol.GetProtocol(&logout, &out, &status), 0);
}

// Compares the text and not the pointers. 69 and 162 are types that commands really report, for
// the photo list and the shared folder property, yet they have no name and give "Unknown". A name
// can therefore be missing for a valid type.
TEST(RequestBytes, CommandNamesFollowTheirTable)
{
    EXPECT_STREQ(GetCommandName(0), "cmdNotWebdav");
    EXPECT_STREQ(GetCommandName(68), "cmdMakeVersionFile");
    EXPECT_STREQ(GetCommandName(200), "cmdFinWebdav");
    EXPECT_STREQ(GetCommandName(69), "Unknown");
    EXPECT_STREQ(GetCommandName(162), "Unknown");
}

} // namespace
} // namespace webdav
