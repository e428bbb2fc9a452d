/*
 * Imitates a cloud drive with two loopback servers: a lookup server whose XML reply names the
 * drive's port, and the drive server, whose requests all go to Handle. Files and folders live in
 * memory, where the test helpers and Handle share them under m_lock. Folder keys end in a slash,
 * while file keys are kept as given. Switches set by the test make Handle refuse, hold or drop
 * requests, and UseFromSettings saves settings that lead to the lookup server.
 */
#include "FakeDriveService.h"

#include "webdav/lookup/CloudDriveSettings.h"
#include "webdav/tests/fakes/FakeDrive.h"

namespace glimmora::test {

namespace {

using webdav::test::DriveConnection;
using webdav::test::DriveRequest;
using webdav::test::FakeDriveServer;

// Gives the form used for folder keys: "/a" and "/a/" both become "/a/", and an empty path becomes
// "/".
std::string Folder(std::string path)
{
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path;
}

// The size test keeps the root as "/" instead of emptying it.
std::string Bare(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The result ends in a slash so it compares equal to a folder key: "/a/b/" is trimmed to "/a/b"
// and gives "/a/", while "/a" and "/" both give "/".
std::string ParentOf(const std::string& path)
{
    const std::string bare = Bare(path);
    const size_t slash = bare.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : bare.substr(0, slash + 1);
}

} // namespace

FakeDriveService::FakeDriveService()
    : m_drive(std::make_unique<FakeDriveServer>([this](const DriveRequest& r, DriveConnection& c) { Handle(r, c); }))
    , m_lookup(std::make_unique<LoopbackServer>([this](const ReceivedRequest&, LoopbackConnection& c) {
        // The port is read at each lookup, so m_drive must exist before the first one arrives.
        c.Send(LoopbackServer::Reply(200,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><result><resultcode>0</resultcode><message>ok</message>"
            "<resultvalue><mode>1</mode><serverport>"
                + std::to_string(m_drive->port())
                + "</serverport><serverid>s1</serverid><serverdomain>127.0.0.1</serverdomain>"
                  "<serverip>127.0.0.1</serverip></resultvalue></result>"));
    }))
{
}

FakeDriveService::~FakeDriveService()
{
    // Both handlers capture this and use its members, so the servers are stopped before those
    // members are destroyed.
    m_drive->Stop();
    m_lookup->Stop();
}

void FakeDriveService::UseFromSettings() const
{
    webdav::CloudDriveSettings settings;
    settings.lookupHost = u"127.0.0.1";
    settings.lookupPort = static_cast<int>(m_lookup->port());
    // The same address as the serverdomain in the lookup reply.
    settings.allowedDomains = u"127.0.0.1";
    settings.Save();
}

void FakeDriveService::AddFolder(const std::string& path)
{
    std::lock_guard lock(m_lock);
    m_folders.insert(Folder(path));
}

void FakeDriveService::PutFile(const std::string& path, std::string data)
{
    std::lock_guard lock(m_lock);
    // Parent folders are not created: until AddFolder is called for the parent, listing it answers
    // kNoSuchItem even though the file exists.
    m_files[path] = std::move(data);
}

std::string FakeDriveService::File(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    auto it = m_files.find(path);
    // A missing file and an empty one look alike here; HasFile tells them apart.
    return it == m_files.end() ? std::string() : it->second;
}

bool FakeDriveService::HasFolder(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    return m_folders.count(Folder(path)) != 0;
}

bool FakeDriveService::HasFile(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    return m_files.count(path) != 0;
}

void FakeDriveService::AddRawEntry(const std::string& folder, const std::string& href, bool folderEntry)
{
    std::lock_guard lock(m_lock);
    // The href is kept unchanged and reaches neither m_files nor m_folders, so the entry shows up
    // in this folder's listing but cannot itself be queried.
    m_rawEntries.emplace(Folder(folder), Entry(href, folderEntry, 1));
}

size_t FakeDriveService::CountRequests(const std::string& method) const
{
    size_t n = 0;
    for (const DriveRequest& r : m_drive->Requests())
        n += r.method == method ? 1 : 0;
    return n;
}

void FakeDriveService::SetSizeElement(std::optional<std::string> element)
{
    std::lock_guard lock(m_lock);
    m_sizeElement = std::move(element);
}

std::string FakeDriveService::Entry(const std::string& href, bool folder, size_t size) const
{
    return "<response><href>" + href + "</href><propstat><prop>"
        + (folder ? "<resourcetype>collection</resourcetype><subfoldercnt>0</subfoldercnt>"
                  : "<getcontentlength>" + std::to_string(size) + "</getcontentlength>")
        + "<getlastmodified>" + kModified + "</getlastmodified></prop></propstat></response>";
}

// Takes no lock itself, so the caller must hold m_lock. The folder must end in a slash to match
// what ParentOf returns; only direct children are listed.
std::string FakeDriveService::Listing(const std::string& folder) const
{
    std::string body;
    for (const std::string& f : m_folders) {
        // The root is its own parent, so without the first test it would list itself.
        if (f != "/" && ParentOf(f) == folder)
            body += Entry(f, true, 0);
    }
    for (const auto& [path, data] : m_files) {
        if (ParentOf(path) == folder)
            body += Entry(path, false, data.size());
    }
    for (auto [it, end] = m_rawEntries.equal_range(folder); it != end; ++it)
        body += it->second;
    return body;
}

void FakeDriveService::Handle(const DriveRequest& r, DriveConnection& c)
{
    // The exchange clears the switch, so one request is dropped, before it has any effect.
    if (closeNextRequest.exchange(false)) {
        c.Close();
        return;
    }
    // A refusal still travels as HTTP 200; the code inside the XML carries the failure.
    auto answer = [&](int code, const std::string& rest = "") {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(code, code ? "refused" : "ok", rest)));
    };
    // Endpoints are matched on the undecoded target, items on the decoded path: "/a%20b?x=1" gives
    // "/a%20b" and "/a b".
    const std::string target = r.target.substr(0, r.target.find('?'));
    const std::string path = webdav::test::PercentDecode(target);
    if (target == "/Login.stovia") {
        answer(
            0, "<response><setidc>9</setidc><useridx>7</useridx><userid>" + r.Field("userid") + "</userid></response>");
    } else if (target == "/GetRegisterUserInfo.stovia") {
        answer(0, "<response><userid>kim</userid><useridx>7</useridx></response>");
    } else if (target == "/GetDiskSpace.stovia") {
        // Read once so that the total and the unused space agree if the test changes it meanwhile:
        // 4096 gives 3072 unused.
        const int64_t total = totalSpace;
        if (diskSpaceCode != 0)
            answer(diskSpaceCode);
        else
            answer(0,
                "<response><totalspace>" + std::to_string(total) + "</totalspace><usedspace>1024</usedspace>"
                    "<unusedspace>" + std::to_string(total - 1024) + "</unusedspace></response>");
    } else if (target == "/CheckUpload.stovia") {
        c.Send(FakeDriveServer::Reply(200, "<result><resultcode>0</resultcode><offset>0</offset></result>"));
    } else if (r.method == "PUT") {
        // Stored before the reply and whatever uploadStatus says, so a file is present even after
        // an upload reported as failed.
        PutFile(path, r.body);
        c.Send(FakeDriveServer::Reply(uploadStatus, FakeDriveServer::ResultXml(0, "ok")));
    } else if (r.method == "MKCOL") {
        // Refusing comes before AddFolder, so a refused folder is not created.
        if (const int code = refuseFolderCode) {
            answer(code);
            return;
        }
        AddFolder(path);
        answer(0);
    } else if (r.method == "DELETE") {
        std::lock_guard lock(m_lock);
        // Adding the counts, unlike ||, makes both erasures run. Entries below a deleted folder
        // keep their own keys.
        const bool gone = m_files.erase(path) + m_folders.erase(Folder(path)) > 0;
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(gone ? 0 : kNoSuchItem, "delete")));
    } else if (r.method == "PROPFIND") {
        // An allprop body asks for the children; other bodies ask for the item's own entry.
        const bool list = r.body.find("<allprop/>") != std::string::npos;
        if (list && holdListings) {
            // Counted before holding, so a test can see that a listing has arrived. The hold also
            // comes before the lock, leaving the test helpers usable meanwhile.
            ++listingsHeld;
            c.Hold();
        }
        std::lock_guard lock(m_lock);
        if (m_folders.count(Folder(path))) {
            const std::string self = Entry(Folder(path), true, 0);
            c.Send(
                FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(0, "ok", list ? Listing(Folder(path)) : self)));
        } else if (auto it = m_files.find(path); it != m_files.end() && !list) {
            std::string entry = Entry(path, false, it->second.size());
            // Swaps the whole element, tags included, so an empty string removes it. Listings keep
            // the real size.
            if (m_sizeElement) {
                const size_t from = entry.find("<getcontentlength>");
                const size_t to = entry.find("</getcontentlength>") + std::string("</getcontentlength>").size();
                entry.replace(from, to - from, *m_sizeElement);
            }
            c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(0, "ok", entry)));
        } else {
            c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(kNoSuchItem, "no such item")));
        }
    } else if (r.method == "GET" && r.HasHeader("Range")) {
        // Dropped requests count too. With closeOnRange at 3 the third and all later ranges are
        // closed, while holdOnRange at 3 holds just the third; 0 turns either off.
        const int n = ++rangesServed;
        if (closeOnRange && n >= closeOnRange) {
            c.Close();
            return;
        }
        if (holdOnRange && n == holdOnRange)
            c.Hold();
        const std::string range = r.Header("Range");
        const size_t dash = range.find('-');
        // Expects a bare "start-end" with both numbers, since stoull throws on text without
        // leading digits. The end is inclusive: "10-19" yields ten bytes.
        const size_t start = std::stoull(range.substr(0, dash));
        const size_t end = std::stoull(range.substr(dash + 1));
        std::string slice;
        {
            std::lock_guard lock(m_lock);
            auto it = m_files.find(path);
            // substr throws when the start lies beyond the data, hence the test; an end beyond it
            // is merely cut. A missing file or late start sends an empty slice with rangeStatus.
            if (it != m_files.end() && start < it->second.size())
                slice = it->second.substr(start, end - start + 1);
        }
        c.Send(FakeDriveServer::Attachment(slice, rangeStatus));
    } else {
        // Anything else succeeds with no data, including a GET without a Range header.
        answer(0);
    }
}

} // namespace glimmora::test
