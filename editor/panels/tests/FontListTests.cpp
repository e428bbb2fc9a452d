/*
 * Checks how the signing panel and the text and shape panel open a font list and take over the
 * face chosen in it. The fixture installs a factory in PanelHub, so a click on the font button
 * makes a FakeFontList that writes what it is told into a shared log. The choice itself is
 * simulated by calling OnFontSelected on the panel. Tests then compare the button text, the stored
 * font and the calls to the edit window.
 */
#include "ContentSigning.h"
#include "ContentTextAndShape.h"
#include "PanelFixture.h"

namespace editor::panels::test {

namespace {

// The program's font lists as the panels see them: every list made, and what it was told.
struct FontListLog {
    int made { 0 };
    int destroyed { 0 };
    // Set by a test to make Create report failure.
    bool refuseCreate { false };
    HWND anchor { nullptr };
    std::u16string face;
    IFontListNotify* listener { nullptr };
    HWND owner { nullptr };
    int shown { 0 };
};

class FakeFontList : public IFontList {
public:
    explicit FakeFontList(FontListLog& log) : m_log(log) { ++m_log.made; }
    ~FakeFontList() override { ++m_log.destroyed; }
    bool Create(HWND anchor, const std::u16string& face, IFontListNotify* listener) override
    {
        // The arguments are logged before the result is decided, so a refused attempt leaves its
        // traces too.
        m_log.anchor = anchor;
        m_log.face = face;
        m_log.listener = listener;
        return !m_log.refuseCreate;
    }
    void SetOwnerWindow(HWND owner) override { m_log.owner = owner; }
    void Show() override { ++m_log.shown; }
    void Hide() override { }

private:
    // Held by reference, so the log has to outlive the lists, which the panel may destroy late.
    FontListLog& m_log;
};

template <typename P>
class FontListTest : public PanelOf<P> {
protected:
    void SetUp() override
    {
        PanelOf<P>::SetUp();
        PanelHub::SetFontListFactory([this] { return std::make_unique<FakeFontList>(m_log); });
    }
    void TearDown() override
    {
        // The base class goes first, while the factory is still installed and m_log still exists.
        // The factory is then removed because its lambda holds this fixture's address.
        PanelOf<P>::TearDown();
        PanelHub::SetFontListFactory(nullptr);
    }
    // Panel() lives in a base that depends on P, so it is found only through this->.
    HWND FontButton() const { return GetDlgItem(this->Panel(), 302); }

    FontListLog m_log;
};

// 14 Hangul syllables and 30 letters make 44 characters, more than the 31 that lfFaceName holds
// besides its terminator. The cut keeps the syllables and 17 letters.
const std::u16string kLongFace = u"가나다라마바사아자차카타파하" + std::u16string(30, u'x');

} // namespace

using SigningFontListTest = FontListTest<ContentSigning>;

TEST_F(SigningFontListTest, TheListIsMadeOnceUnderTheButtonAndShownOnEveryClick)
{
    Open();
    Command(Panel(), ContentSigning::kTextKind);
    // Choosing the text kind may count as well; clearing leaves just the clicks on the font
    // button.
    m_stats.sent.clear();
    Command(Panel(), 302);
    Command(Panel(), 302);
    EXPECT_EQ(m_log.made, 1);
    EXPECT_EQ(m_log.shown, 2);
    EXPECT_EQ(m_log.anchor, FontButton());
    EXPECT_EQ(m_log.face, u"굴림");
    EXPECT_EQ(m_log.listener, static_cast<IFontListNotify*>(&m_panel));
    EXPECT_EQ(m_log.owner, Panel());
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 39 }, { 19, 39 } }));
    // The list is kept between clicks and goes away with the panel's window.
    m_panel.DestroyWindow();
    EXPECT_EQ(m_log.destroyed, 1);
}

TEST_F(SigningFontListTest, AChosenFaceGoesToTheButtonTheRecordAndTheStamp)
{
    Open();
    Command(Panel(), ContentSigning::kTextKind);
    m_window.calls.clear();
    m_stats.sent.clear();
    m_panel.OnFontSelected(u"맑은 고딕");
    EXPECT_EQ(m_panel.FontText(), u"맑은 고딕");
    EXPECT_EQ(m_panel.Record().face, u"맑은 고딕");
    EXPECT_EQ(m_window.calls, (Calls { "SetFontFace" }));
    EXPECT_EQ(m_window.lastFace, u"맑은 고딕");
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 39 } }));
    // A face longer than a font record holds is cut to 31 characters; the button shows it whole.
    m_panel.OnFontSelected(kLongFace);
    EXPECT_EQ(m_panel.Record().face, kLongFace.substr(0, 31));
    EXPECT_EQ(m_window.lastFace, kLongFace.substr(0, 31));
    EXPECT_EQ(m_panel.FontText(), kLongFace);
    // The next stamp starts with the chosen face.
    Command(Panel(), ContentSigning::kTextKind);
    EXPECT_EQ(m_window.signings.back().face, kLongFace.substr(0, 31));
}

TEST_F(SigningFontListTest, WithoutFontListsOrWhenOneCannotBeMadeTheButtonOnlyCounts)
{
    PanelHub::SetFontListFactory(nullptr);
    Open();
    Command(Panel(), ContentSigning::kTextKind);
    m_stats.sent.clear();
    Command(Panel(), 302);
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 39 } }));
    EXPECT_EQ(m_log.made, 0);
    PanelHub::SetFontListFactory([this] { return std::make_unique<FakeFontList>(m_log); });
    m_log.refuseCreate = true;
    Command(Panel(), 302);
    EXPECT_EQ(m_log.made, 1);
    // A list that refuses Create is discarded at once and not shown.
    EXPECT_EQ(m_log.destroyed, 1);
    EXPECT_EQ(m_log.shown, 0);
    // It is tried again on the next click.
    m_log.refuseCreate = false;
    Command(Panel(), 302);
    EXPECT_EQ(m_log.made, 2);
    EXPECT_EQ(m_log.shown, 1);
}

using FigureFontListTest = FontListTest<ContentTextAndShape>;

TEST_F(FigureFontListTest, AChosenFaceIsKeptAndGoesToTheFigureOnlyWhileOneIsSelected)
{
    Open();
    Command(Panel(), 302);
    EXPECT_EQ(m_log.made, 1);
    EXPECT_EQ(m_log.anchor, FontButton());
    EXPECT_EQ(m_log.face, u"굴림");
    EXPECT_EQ(m_log.listener, static_cast<IFontListNotify*>(&m_panel));
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 21 } }));
    m_window.calls.clear();
    m_panel.OnFontSelected(u"돋움");
    EXPECT_EQ(m_panel.FontText(), u"돋움");
    EXPECT_EQ(std::u16string(m_panel.Text().GetLogFont().lfFaceName), u"돋움");
    // With no figure selected the face stays in the panel's own font, and the edit window hears
    // nothing.
    EXPECT_TRUE(m_window.calls.empty());
    m_window.figureSelected = true;
    m_panel.OnFontSelected(kLongFace);
    EXPECT_EQ(m_window.calls, (Calls { "SetFontFace" }));
    EXPECT_EQ(m_window.lastFace, kLongFace.substr(0, 31));
    EXPECT_EQ(std::u16string(m_panel.Text().GetLogFont().lfFaceName), kLongFace.substr(0, 31));
}

} // namespace editor::panels::test
