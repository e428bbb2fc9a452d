/*
 * Answers cloud-drive requests from an in-memory map of decoded paths to file bytes. Handle picks
 * a reply from the request's target, method and sometimes its body or headers, so the order of its
 * branches decides which one wins. Uploads write the map through PutFile; property and range
 * requests read it back. Refusals travel as a result code inside an HTTP 200 reply, not as an HTTP
 * error. The map and the listing and size settings are guarded by m_mutex, while the public
 * switches are atomics that a test can change between requests.
 */
#include "FakeDrive.h"

namespace webdav::test {

// An escape is decoded only when two characters follow the percent sign: "%41b" becomes "Ab",
// while "a%4" comes out unchanged. Two characters that hold no hex number make std::stoi throw.
std::string PercentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The handler captures this, so m_server is declared as the last member: it is built after the
// state the handler uses and destroyed before it.
FakeDrive::FakeDrive()
    : m_server(std::make_unique<FakeDriveServer>([this](const DriveRequest& r, DriveConnection& c) { Handle(r, c); }))
{
}

// An absent file and an empty one both give "", so a test cannot tell them apart here.
std::string FakeDrive::File(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_files.find(path);
    return it == m_files.end() ? std::string() : it->second;
}

void FakeDrive::PutFile(const std::string& path, std::string data)
{
    std::lock_guard lock(m_mutex);
    m_files[path] = std::move(data);
}

void FakeDrive::SetListing(const std::string& body)
{
    std::lock_guard lock(m_mutex);
    m_listing = body;
}

void FakeDrive::SetListings(std::function<std::string(const std::string& folder)> make)
{
    std::lock_guard lock(m_mutex);
    m_listings = std::move(make);
}

void FakeDrive::SetSizeElement(std::optional<std::string> element)
{
    std::lock_guard lock(m_mutex);
    m_sizeElement = std::move(element);
}

void FakeDrive::Handle(const DriveRequest& r, DriveConnection& c)
{
    auto ok = [&](const std::string& rest = "") {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(0, "ok", rest)));
    };
    // The query is cut off first, so the comparisons below and the stored paths see the bare path.
    std::string target = r.target.substr(0, r.target.find('?'));
    if (target == "/Login.stovia" && refuseLoginCode) {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(refuseLoginCode, "no")));
    } else if (target == "/GetRegisterUserInfo.stovia" || target == "/SetRegisterUserInfo.stovia") {
        ok("<response><userid>kim</userid><useridx>" + std::to_string(userIdx) + "</useridx><setidc>9</setidc></response>");
    } else if (target == "/Login.stovia") {
        ok("<response><setidc>9</setidc><useridx>7</useridx><userid>" + r.Field("userid") + "</userid></response>");
    } else if (target == "/CheckUpload.stovia") {
        c.Send(FakeDriveServer::Reply(200, "<result><resultcode>0</resultcode><offset>0</offset></result>"));
    } else if (target == "/GetDiskSpace.stovia") {
        // No largest-file element: the asker's own value stands.
        ok("<response><totalspace>5000000000</totalspace><usedspace>7</usedspace></response>");
    } else if (r.method == "PROPPATCH") {
        ok("<response/>");
    } else if (target == "/Share/CheckUpload.stovia") {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(refuseSharedCheckCode, "check")));
    } else if (target == "/Share/DoUpload.stovia") {
        // A multipart body: the file's bytes follow the file part's head up to the closing delimiter.
        const std::string fileHead = "Content-Type: application/octet-stream\r\n\r\n";
        const std::string closing = "\r\n----STOVIA_MULTIPARTSFORMDATA_BOUNDARY--\r\n";
        const std::string subpathHead = "name=\"subpath\"\r\n\r\n";
        const size_t data = r.body.find(fileHead);
        // The search runs from the back, so file bytes that happen to contain the delimiter do not
        // end the data early.
        const size_t end = r.body.rfind(closing);
        const size_t subpath = r.body.find(subpathHead);
        if (data == std::string::npos || end == std::string::npos || end < data || subpath == std::string::npos) {
            c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(9, "bad multipart")));
            return;
        }
        const size_t from = subpath + subpathHead.size();
        // PutFile locks m_mutex itself, and the mutex is not recursive, so this branch must not
        // hold it here.
        PutFile(PercentDecode(r.body.substr(from, r.body.find("\r\n", from) - from)),
            r.body.substr(data + fileHead.size(), end - data - fileHead.size()));
        ok();
    } else if (r.method == "PUT") {
        if (refuseUploadCode) {
            c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(refuseUploadCode, "no")));
            return;
        }
        // The bytes are stored before the reply goes out, so a client that has its answer finds
        // the file in place. They are stored even when uploadStatus is an error status.
        PutFile(PercentDecode(target), r.body);
        c.Send(FakeDriveServer::Reply(uploadStatus, FakeDriveServer::ResultXml(0, "ok")));
    } else if (r.method == "MKCOL" && refuseFolderCode) {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(refuseFolderCode, "exists")));
    } else if (r.method == "PROPFIND" && r.body.find("<allprop/>") != std::string::npos) {
        // The count goes up for refused listings too. With a limit of 1000, the 1001st request is
        // the first to get code 11.
        if (++listingsServed > listingLimit) {
            c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(11, "no")));
            return;
        }
        // The listing callback runs with the mutex held, so it must not call File, PutFile or the
        // setters of this object.
        std::lock_guard lock(m_mutex);
        c.Send(FakeDriveServer::Reply(200, m_listings ? m_listings(PercentDecode(target)) : m_listing));
    } else if (r.method == "PROPFIND") {
        std::string path = PercentDecode(target);
        std::string sizeElement;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_files.find(path);
            // An engaged but empty m_sizeElement is still used, which leaves the element out.
            // Without an override, an unknown path is reported with size 0 rather than as an
            // error.
            sizeElement = m_sizeElement ? *m_sizeElement
                                        : "<getcontentlength>"
                    + std::to_string(it == m_files.end() ? 0 : it->second.size()) + "</getcontentlength>";
        }
        ok("<response><href>" + path + "</href><propstat><prop><resourcetype></resourcetype>" + sizeElement
            + "</prop></propstat></response>");
    } else if (r.method == "GET" && r.HasHeader("Range")) {
        // Each range request is counted, including those cut or refused below. The test is "at
        // least", so with closeOnRange at 3 the third request and all later ones are closed.
        int n = ++rangesServed;
        if (closeOnRange && n >= closeOnRange) {
            c.Close();
            return;
        }
        if (refuseDownloadCode) {
            c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(refuseDownloadCode, "no")));
            return;
        }
        // The header value is read as two bare numbers with a dash, both ends inclusive: "100-199"
        // gives start 100 and a length of 100. A unit prefix before the first number would make
        // std::stoull throw.
        std::string range = r.Header("Range");
        size_t dash = range.find('-');
        size_t start = std::stoull(range.substr(0, dash));
        size_t end = std::stoull(range.substr(dash + 1));
        std::string slice;
        {
            // Only the asked range is copied: files may be large.
            std::lock_guard lock(m_mutex);
            auto it = m_files.find(PercentDecode(target));
            if (it != m_files.end() && start < it->second.size())
                slice = it->second.substr(start, end - start + 1);
        }
        // The cut shortens the data but not the status, so the client sees a normal reply with
        // fewer bytes than it asked for. An unknown file or a start past the end gives an empty
        // slice.
        if (maxRangeBytes && slice.size() > maxRangeBytes)
            slice.resize(maxRangeBytes);
        c.Send(FakeDriveServer::Attachment(slice, rangeStatus));
    } else {
        // Anything unmatched succeeds, including a MKCOL with no refusal set and a GET without a
        // Range header.
        ok();
    }
}

} // namespace webdav::test
