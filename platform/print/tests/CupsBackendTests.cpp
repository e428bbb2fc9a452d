// The CUPS backend against a print server of the test's own on 127.0.0.1: it answers every IPP
// request with one printer, and a job id for a job and its document.

#include "ScopedEnv.h"
#include "TempEnv.h"
#include "winspool.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Appends one IPP attribute: the tag, then name and value, each behind a two-byte length with the
// high byte first. "job-id" is preceded by 00 06.
void Attribute(std::string& out, char tag, const std::string& name, const std::string& value)
{
    out += tag;
    out += static_cast<char>(name.size() >> 8);
    out += static_cast<char>(name.size() & 0xFF);
    out += name;
    out += static_cast<char>(value.size() >> 8);
    out += static_cast<char>(value.size() & 0xFF);
    out += value;
}

// An IPP integer is four bytes, highest first: 42 becomes 00 00 00 2A.
std::string Integer(int v)
{
    return { static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v) };
}

// Serves one connection at a time on a thread of its own, which runs from the constructor to the
// destructor. The counters are atomic because the test reads them while that thread may be
// writing.
class FakeIppServer {
public:
    FakeIppServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the system picks a free one, and getsockname reads back which.
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 8);
        // Started last, when the socket is listening and the port is known, so Serve can use both
        // without a lock.
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeIppServer()
    {
        // The flag is set before the sockets are shut down, so the thread, once woken from accept
        // or recv, finds it and leaves its loop. Without the shutdowns the join could wait on a
        // blocked call.
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        if (const int c = m_client.load(); c >= 0)
            shutdown(c, SHUT_RDWR); // a connection kept open for more requests
        close(m_listen);
        m_thread.join();
    }
    int port() const { return m_port; }
    std::atomic<int> printJobs { 0 };
    std::atomic<int> requests { 0 };

private:
    void Serve()
    {
        while (!m_stop) {
            int c = accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            // Published so the destructor can wake a thread that is waiting in recv on this
            // connection.
            m_client = c;
            // A silent client makes recv fail after five seconds, which ends the connection.
            timeval t { 5, 0 };
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
            // Kept for the whole connection, because one read may bring in the start of the next
            // request.
            std::string buffer;
            while (Answer(c, buffer)) { }
            // Cleared before the close, as the descriptor's number may be used again afterwards.
            m_client = -1;
            close(c);
        }
    }
    // Reads one HTTP request from the connection and answers it; false when the connection ends.
    bool Answer(int c, std::string& buffer)
    {
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!Read(c, buffer))
                return false;
        const std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        // A client that asks this way may hold back its body until it is told to go on.
        if (head.find("100-continue") != std::string::npos) {
            const std::string go = "HTTP/1.1 100 Continue\r\n\r\n";
            send(c, go.data(), go.size(), MSG_NOSIGNAL);
        }
        // Stays zero without the header, and the body is then empty. The 15 skipped below is the
        // length of "Content-Length:".
        size_t length = 0;
        const size_t at = head.find("Content-Length:");
        if (at != std::string::npos)
            length = std::stoul(head.substr(at + 15));
        std::string body;
        if (head.find("chunked") != std::string::npos) {
            // Each chunk is its size in hexadecimal, a line break, the data and another line
            // break; a chunk of size zero ends the body.
            for (;;) {
                size_t line;
                while ((line = buffer.find("\r\n")) == std::string::npos)
                    if (!Read(c, buffer))
                        return false;
                const size_t size = std::stoul(buffer.substr(0, line), nullptr, 16);
                // Waits for the whole chunk: for "1A" the size line takes 2 + 2 bytes, the data 26
                // and the last break 2, so 32 in all.
                while (buffer.size() < line + 2 + size + 2)
                    if (!Read(c, buffer))
                        return false;
                body += buffer.substr(line + 2, size);
                buffer.erase(0, line + 2 + size + 2);
                if (size == 0)
                    break;
            }
        } else {
            while (buffer.size() < length)
                if (!Read(c, buffer))
                    return false;
            body = buffer.substr(0, length);
            buffer.erase(0, length);
        }
        ++requests;
        std::string ipp;
        ipp += '\x02';
        ipp += '\x00';
        // The length is given because a plain literal would end at its first zero byte.
        ipp += std::string("\x00\x00", 2); // successful-ok
        // Bytes 4 to 7 of a request hold its id, which the answer has to repeat. A body too short
        // to have one is answered with 1.
        ipp += body.size() >= 8 ? body.substr(4, 4) : Integer(1);
        ipp += '\x01';
        Attribute(ipp, '\x47', "attributes-charset", "utf-8");
        Attribute(ipp, '\x48', "attributes-natural-language", "ko");
        // Bytes 2 and 3 hold the operation, high byte first. The casts keep bytes above 127 from
        // turning negative.
        const int operation = body.size() >= 4 ? (static_cast<unsigned char>(body[2]) << 8 | static_cast<unsigned char>(body[3])) : 0;
        if (operation == 0x0002 || operation == 0x0005 || operation == 0x0006) { // Print-, Create-Job, Send-Document
            // Create-Job is not counted, so a job counts once whether it comes as one Print-Job or
            // as Create-Job followed by Send-Document.
            if (operation != 0x0005)
                ++printJobs;
            // Opens the group of job attributes, as 04 below opens that of printer attributes; 03
            // closes the last group.
            ipp += '\x02';
            Attribute(ipp, '\x21', "job-id", Integer(42));
        } else {
            // Any other request gets the one printer, whatever it asked for.
            const std::string uri = "ipp://127.0.0.1:" + std::to_string(m_port) + "/printers/fake";
            ipp += '\x04';
            Attribute(ipp, '\x42', "printer-name", "fake");
            Attribute(ipp, '\x45', "printer-uri-supported", uri);
            Attribute(ipp, '\x45', "device-uri", "socket://127.0.0.1:9");
            Attribute(ipp, '\x41', "printer-location", "3층");
            Attribute(ipp, '\x23', "printer-type", Integer(0x4));
            Attribute(ipp, '\x23', "printer-state", Integer(3));
            Attribute(ipp, '\x22', "printer-is-accepting-jobs", std::string(1, '\x01'));
        }
        ipp += '\x03';
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: "
            + std::to_string(ipp.size()) + "\r\n\r\n" + ipp;
        // A send that fails or falls short ends the connection.
        return send(c, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size());
    }
    // Appends what one recv brings. False means the peer closed, an error, or the five seconds ran
    // out.
    static bool Read(int c, std::string& buffer)
    {
        char chunk[4096];
        const ssize_t n = recv(c, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int m_listen { -1 };
    int m_port { 0 };
    // These two are shared between the server's thread and the destructor; the plain fields above
    // are set before the thread starts.
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_client { -1 };
    std::thread m_thread;
};

} // namespace

// Printers come from the server, and a finished document is handed to it as a print job.
TEST(CupsBackend, ListsTheServersPrintersAndSubmitsJobsToIt)
{
    glimmora::test::ScopedTempEnv env;
    FakeIppServer server;
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    // libcups takes its server and encryption from the environment, so both are set before the
    // first printer call.
    glimmora::test::ScopedEnv cupsServer("CUPS_SERVER", address.c_str());
    glimmora::test::ScopedEnv noEncryption("CUPS_ENCRYPTION", "Never");
    // Null selects the real CUPS backend.
    print::SetPrintBackend(nullptr);
    const auto printers = print::EnumeratePrinters();
    // The server's printer and the file destination, which EnumeratePrinters adds.
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0].name, u"fake");
    EXPECT_EQ(printers[0].location, u"3층");
    EXPECT_EQ(printers[1].name, print::kFileDestination);

    DEVMODEW mode;
    // A low resolution keeps the page's pixel buffer small.
    mode.dmPrintQuality = 36;
    HDC dc = print::CreatePrinterDC(u"fake", &mode);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info;
    info.lpszDocName = u"사진";
    ASSERT_GT(StartDocW(dc, &info), 0);
    ASSERT_EQ(StartPage(dc), 1);
    ASSERT_EQ(EndPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), 1);
    print::DeletePrinterDC(dc);
    // The document reached the server exactly once.
    EXPECT_EQ(server.printJobs.load(), 1);
}
