/*
 * Checks how an event notice is fetched, parsed and opened as a page. Load gets the XML from the
 * content server over TLS, ParseXml fills an EventNoticeInfo, and OpenPage or CheckAndOpen passes
 * the address to a fake xdg-open if the event is active and the address allowed. The fixture
 * points the settings at a fake TLS server, so a test sets that server's answer first and then
 * loads a notice. A new document is merged into what the notice already holds, which matters when
 * one notice is loaded twice.
 */
#include "FakeAlbumServer.h"

#include "account/AccountSettings.h"
#include "account/CloudDriveLogin.h"
#include "account/EventNotice.h"

#include "FakeXdgOpen.h"
#include "LoopbackServer.h"
#include "common/registry/CRegistry.h"
#include "PortalFixture.h"
#include "net/NetTesting.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

using namespace common;

using namespace glimmora::test;
using account::EventNotice;
using account::EventNoticeInfo;

namespace {

// The text around the document is for the Load tests, which have to find the XML inside it; the
// ParseXml tests cut it off themselves. The unknown attribute and element have to be passed over
// without an error.
const std::string kGoodXml = "junk before <event><description>봄 이벤트</description><active>TRUE</active>"
                             "<date startdate=\"2026-03-01\" end=\"2026-03-31\" other=\"x\"/>"
                             "<url>https://event.portal.invalid/spring</url>"
                             "<dialog height=\"400\" width=\"600\"/><other>x</other></event> junk";

TEST(EventNoticeXml, ReadsTheEventDocument)
{
    EventNoticeInfo info;
    // Cuts from the first "<" to the last ">" with both included, hence the + 1 on the length.
    ASSERT_TRUE(EventNotice::ParseXml(kGoodXml.substr(kGoodXml.find('<'), kGoodXml.rfind('>') - kGoodXml.find('<') + 1), info));
    EXPECT_EQ(info.description, u"봄 이벤트");
    EXPECT_EQ(info.active, 1);
    EXPECT_EQ(info.startDate, u"2026-03-01");
    EXPECT_EQ(info.endDate, u"2026-03-31");
    EXPECT_EQ(info.url, u"https://event.portal.invalid/spring");
    EXPECT_EQ(info.height, 400);
    EXPECT_EQ(info.width, 600);

    struct Case {
        const char* name;
        std::string xml;
        bool read;
        int active;
    };
    // "TRUE" counts as active whatever its case, while "yes" is read without an error but leaves
    // 0. A wrong root, broken XML and an empty text return false.
    const Case cases[] = {
        { "active in capitals", "<event><active>TRUE</active></event>", true, 1 },
        { "active yes", "<event><active>yes</active></event>", true, 0 },
        { "another root", "<notice><active>true</active></notice>", false, 0 },
        { "not XML", "<event><active>", false, 0 },
        { "empty", "", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventNoticeInfo read;
        EXPECT_EQ(EventNotice::ParseXml(c.xml, read), c.read);
        EXPECT_EQ(read.active, c.active);
    }
    // A later document sets what it holds and keeps the rest.
    EventNoticeInfo kept;
    ASSERT_TRUE(EventNotice::ParseXml(kGoodXml.substr(kGoodXml.find('<'), kGoodXml.rfind('>') - kGoodXml.find('<') + 1), kept));
    ASSERT_TRUE(EventNotice::ParseXml("<event><description>여름</description><dialog width=\"300\"/></event>", kept));
    EXPECT_EQ(kept.description, u"여름");
    EXPECT_EQ(kept.width, 300);
    // The second document names a width only, so 600 becomes 300 while the height stays at 400.
    EXPECT_EQ(kept.height, 400);
    EXPECT_EQ(kept.url, u"https://event.portal.invalid/spring");
    EXPECT_EQ(kept.active, 1);

    // The dates and the window size may also come as child elements; an attribute wins.
    EventNoticeInfo children;
    ASSERT_TRUE(EventNotice::ParseXml("<event><date><startdate>2026-05-01</startdate><end>2026-05-09</end></date>"
                                      "<dialog height=\"250\"><height>999</height><width>320</width></dialog></event>",
        children));
    EXPECT_EQ(children.startDate, u"2026-05-01");
    EXPECT_EQ(children.endDate, u"2026-05-09");
    // The attribute 250 wins over the child element's 999; the width has no attribute, so the
    // child's 320 counts.
    EXPECT_EQ(children.height, 250);
    EXPECT_EQ(children.width, 320);
}

// Gives each test its own TLS content server and settings that lead to it. Opened(), from the base
// fixture, tells which address reached the browser.
class EventNoticeTest : public FakeXdgOpenTest {
protected:
    void SetUp() override
    {
        FakeXdgOpenTest::SetUp();
        static std::once_flag trusted;
        // The static flag runs this once per process, however many tests use the fixture.
        std::call_once(trusted, [] { TrustTestAuthority(); });
        m_content = std::make_unique<FakeAlbumServer>(LoopbackServer::TrustedTlsContext());
        PortalTestSettings(m_content->Base());
    }
    static void PortalTestSettings(const std::string& eventBase)
    {
        CRegistryWrite(account::settings::kEventValue, eventBase);
        // This domain decides which pages may be opened; event.portal.invalid passes as a
        // subdomain of it.
        CRegistryWrite(account::settings::kPortalDomainValue, "portal.invalid");
    }
    static void CRegistryWrite(const char16_t* name, const std::string& value);

    std::unique_ptr<FakeAlbumServer> m_content;
};

void EventNoticeTest::CRegistryWrite(const char16_t* name, const std::string& value)
{
    CRegistry registry(HKEY_CURRENT_USER);
    // A fatal failure returns from this helper alone; its caller runs on with the failure
    // recorded.
    ASSERT_TRUE(registry.WriteString(account::settings::kSettingsKey, name, win32::FromUtf8(value).c_str()));
}

TEST_F(EventNoticeTest, LoadsOverVerifiedHttpsWithItsStatusChecked)
{
    struct Case {
        const char* name;
        FakeReply reply;
        bool loaded;
    };
    // Loading takes all three: a good status, the root "event" and an address that is not empty.
    // The 404 case carries a perfect document to show that the status alone refuses it.
    const Case cases[] = {
        { "good", { 200, kGoodXml, {}, {} }, true },
        { "not found", { 404, kGoodXml, {}, {} }, false },
        { "empty address", { 200, "<event><active>true</active><url></url></event>", {}, {} }, false },
        { "another root", { 200, "<notice><url>https://event.portal.invalid/</url></notice>", {}, {} }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_content->Answer(EventNotice::kEventPath, c.reply);
        EventNotice notice;
        notice.Load(false);
        EXPECT_EQ(notice.IsLoaded(), c.loaded);
    }
    m_content->Answer(EventNotice::kEventPath, FakeReply { 200, kGoodXml, {}, {} });
    EventNotice notice;
    notice.Load(false);
    notice.Load(false);
    notice.Load(true);
    // The four notices of the loop made one request each. The first load and the forced one add
    // two, the unforced repeat between them adds none.
    EXPECT_EQ(m_content->Requests().size(), 4u + 2u) << "read once unless forced";
    // A forced fetch of a shorter document keeps what it does not name.
    m_content->Answer(EventNotice::kEventPath, FakeReply { 200, "<event><description>여름</description></event>", {}, {} });
    notice.Load(true);
    // The shorter document has no address, yet the notice stays loaded because the earlier one is
    // kept.
    EXPECT_TRUE(notice.IsLoaded());
    EXPECT_EQ(notice.GetInfo().description, u"여름");
    EXPECT_EQ(notice.GetInfo().url, u"https://event.portal.invalid/spring");
    EXPECT_EQ(notice.GetInfo().width, 600);

    FakeAlbumServer plain;
    plain.Answer(EventNotice::kEventPath, FakeReply { 200, kGoodXml, {}, {} });
    PortalTestSettings(plain.Base());
    EventNotice overHttp;
    overHttp.Load(true);
    EXPECT_FALSE(overHttp.IsLoaded());
    // No request at all: a plain http base is refused before anything is sent, although this
    // server would have given a good document.
    EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(EventNoticeTest, OnlyPortalPagesOverHttpsAreOpened)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // The host has to be the portal domain itself or end in a dot and that domain.
    // evilportal.invalid lacks the dot, portal.invalid.evil.example merely begins with the domain,
    // and in the address with an @ the real host is what follows it. Another port or scheme is
    // refused as well.
    const Case cases[] = {
        { "https://event.portal.invalid/spring", true },
        { "https://portal.invalid/", true },
        { "http://event.portal.invalid/spring", false },
        { "https://evilportal.invalid/", false },
        { "https://portal.invalid.evil.example/", false },
        { "https://event.portal.invalid@evil.example/", false },
        { "https://event.portal.invalid:444/", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventNotice::IsAllowedEventUrl(c.url), c.allowed) << c.url;

    m_content->Answer(EventNotice::kEventPath, FakeReply { 200, kGoodXml, {}, {} });
    EventNotice notice;
    notice.Load(false);
    ASSERT_TRUE(notice.OpenPage());
    EXPECT_EQ(Opened(), "https://event.portal.invalid/spring\n") << "the address alone, no cookie";

    struct PageCase {
        const char* name;
        std::string xml;
    };
    const PageCase refused[] = {
        { "inactive", "<event><active>false</active><url>https://event.portal.invalid/</url></event>" },
        { "downgraded", "<event><active>true</active><url>http://event.portal.invalid/</url></event>" },
        { "look-alike", "<event><active>true</active><url>https://event.portal.invalid.evil.example/</url></event>" },
    };
    for (const PageCase& c : refused) {
        SCOPED_TRACE(c.name);
        m_content->Answer(EventNotice::kEventPath, FakeReply { 200, c.xml, {}, {} });
        EventNotice other;
        other.Load(true);
        // The last two documents are active, so there it is the address alone that makes OpenPage
        // return false.
        EXPECT_FALSE(other.OpenPage());
    }
}

TEST_F(EventNoticeTest, CheckOpensTheActivePageOnlyWhenTheDriveAllowsEntry)
{
    struct Case {
        const char* name;
        std::string xml;
        bool possible;
        bool asked; // the album service is asked only for an active, allowed page
        bool opened;
    };
    const Case cases[] = {
        { "active and allowed", kGoodXml, true, true, true },
        { "entry refused", kGoodXml, false, true, false },
        { "inactive", "<event><active>false</active><url>https://event.portal.invalid/</url></event>", true, false, false },
        { "downgraded", "<event><active>true</active><url>http://event.portal.invalid/</url></event>", true, false, false },
        { "look-alike", "<event><active>true</active><url>https://portal.invalid.evil.example/</url></event>", true, false,
            false },
        { "not found", "", true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty document marks the "not found" case and turns the answer into a 404.
        m_content->Answer(EventNotice::kEventPath, FakeReply { c.xml.empty() ? 404 : 200, c.xml, {}, {} });
        EventNotice notice;
        int asked = 0;
        // The callback counts its own calls, which shows that an inactive event or a refused
        // address ends the check before the album service is asked.
        EXPECT_EQ(notice.CheckAndOpen([&] {
            ++asked;
            return c.possible;
        }),
            c.opened);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        if (c.opened)
            EXPECT_EQ(Opened(), "https://event.portal.invalid/spring\n") << "the address alone, no cookie";
    }

    // Without an open drive nobody can say the user may take part.
    account::CloseProcessCloudDrive();
    EXPECT_FALSE(account::CloudDriveEventPossible());

    // A description with a page is read once; the check after the next login asks again.
    m_content->Answer(EventNotice::kEventPath, FakeReply { 200, kGoodXml, {}, {} });
    // The server still holds the requests of the loop above, so the fetch below is counted from
    // here.
    const size_t before = m_content->Requests().size();
    EventNotice notice;
    // An empty callback counts as no permission. The document is loaded by this call all the same,
    // so the next one asks its callback and fetches nothing: one request for both.
    EXPECT_FALSE(notice.CheckAndOpen({}));
    EXPECT_TRUE(notice.CheckAndOpen([] { return true; }));
    EXPECT_EQ(m_content->Requests().size(), before + 1);
    // Opened() has to give what came since it was last read, as the first case of the loop opened
    // the same address.
    EXPECT_EQ(Opened(), "https://event.portal.invalid/spring\n");
}

} // namespace
