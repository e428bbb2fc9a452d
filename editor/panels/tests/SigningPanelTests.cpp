/*
 * Checks how the signature panel stores its image path and how its controls drive the canvas. The
 * store tests write the path to the registry and read it back, including values of the wrong type
 * or without a terminator. The panel tests send window commands to the panel, then compare the
 * calls and statistics recorded by the fixture with exact, ordered lists, and look at the panel's
 * own record. Tests that care only about a later command clear the recorded calls first, because
 * choosing a kind already sends a full set. The last test compares drawn pixels.
 */
#include "ContentSigning.h"
#include "PanelFiles.h"
#include "PanelFixture.h"
#include "winreg.h"
#include "xamlui/ZipManager.h"

using namespace skin;

namespace editor::panels::test {

namespace {

// This has to be the key the path functions use, or the values written by WriteRaw would not be
// the ones read back.
constexpr char16_t kKey[] = u"Software\\Tessaly Corporation\\Glimmora\\Signing";

// Stores the value without going through WriteSigningImagePath, so a test can choose any type and
// byte count. The bytes go in exactly as counted, with no terminator added.
void WriteRaw(DWORD type, const void* data, DWORD bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, u"signingImagePath", 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}

// What placing a signature sends: the stamp, then the record's style and place.
Calls Added(int kind, int anchor)
{
    // The list fits a signature whose style is untouched: size 20, black, all flags off.
    // Added(100, 708) starts with "AddSignature 100" and ends with "SetPlacement 708". The face
    // entry carries no name, so a test that cares about the face must look at the record.
    return { "AddSignature " + std::to_string(kind), "SetFontFace", "SetFontSize 20", "SetBold 0", "SetUnderline 0",
        "SetItalic 0", "SetStrikeout 0", "SetTextColor 0", "SetPlacement " + std::to_string(anchor) };
}

// Flattens the parts in the order given, so a whole session can be compared with the recorded
// calls as one list.
Calls Join(std::initializer_list<Calls> parts)
{
    Calls out;
    for (const Calls& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

using SigningStoreTest = PanelTest;

TEST_F(SigningStoreTest, ThePathIsReadAtItsExactSizeAndAFailedReadIsAbsent)
{
    EXPECT_TRUE(ReadSigningImagePath().empty());
    // Longer than any fixed buffer the value could have been read into.
    const std::u16string longPath = u"/photos/" + std::u16string(3000, u'a') + u".png";
    // The path is 8 + 3000 + 4 = 3012 characters long, and it must come back whole.
    ASSERT_TRUE(WriteSigningImagePath(longPath));
    EXPECT_EQ(ReadSigningImagePath(), longPath);
    // Not a text value: absent.
    const DWORD number = 7;
    // This overwrites the long path under the same name, so an empty result shows that the type
    // was checked and no earlier text was returned.
    WriteRaw(REG_DWORD, &number, sizeof number);
    EXPECT_TRUE(ReadSigningImagePath().empty());
    // A text stored without its terminating NUL ends where its bytes end.
    const char16_t bare[] { u'a', u'b', u'c' };
    WriteRaw(REG_SZ, bare, sizeof bare);
    EXPECT_EQ(ReadSigningImagePath(), u"abc");
}

using SigningPanelTest = PanelOf<ContentSigning>;

TEST_F(SigningPanelTest, TheImagePathOfOneRunIsShownAtTheNext)
{
    Open();
    m_panel.ChooseImage(u"/photos/sign.png");
    m_panel.DestroyWindow();
    EXPECT_EQ(ReadSigningImagePath(), u"/photos/sign.png");
    // A separate panel object stands in for the next run, so the path has to reach it through the
    // store and not through the first panel's members.
    ContentSigning next;
    next.SetEditable(1);
    ASSERT_TRUE(next.Create(Host(), 230));
    EXPECT_EQ(next.ImagePath(), u"/photos/sign.png");
    next.DestroyWindow();
}

TEST_F(SigningPanelTest, SwitchingKindsRemovesTheOldSignatureFirst)
{
    Open();
    EXPECT_FALSE(m_panel.TextControlsEnabled());
    Command(Panel(), ContentSigning::kTextKind);
    Command(Panel(), ContentSigning::kTextKind);
    Command(Panel(), ContentSigning::kImageKind);
    // Choosing text twice stamps two signatures with no cancel between them. Only the change to
    // image sends CancelSignature, and it must come before the new stamp.
    EXPECT_EQ(m_window.calls, Join({ Added(100, 708), Added(100, 708), { "CancelSignature" }, Added(101, 708) }));
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 34 }, { 19, 34 }, { 19, 35 } }));
    ASSERT_FALSE(m_window.signings.empty());
    EXPECT_EQ(m_window.signings[0].face, u"굴림체");
    EXPECT_EQ(m_window.signings[0].anchor, 708);
}

TEST_F(SigningPanelTest, TextChangesGoToTheRecordAndTheCanvas)
{
    Open();
    Command(Panel(), ContentSigning::kTextKind);
    m_panel.SendMessage(WM_COMMAND, 612, 0);
    Command(Panel(), ContentSigning::kBold);
    m_panel.SendMessage(WM_COMMAND, 703, 0);
    EXPECT_EQ(m_panel.SizeText(), u"32");
    EXPECT_EQ(m_panel.Record().height, 32);
    EXPECT_EQ(m_panel.Record().weight, 700);
    EXPECT_EQ(m_panel.Position(), 703);
    EXPECT_EQ(m_panel.PositionText(), u"중앙 왼쪽");
    // After the first stamp each change sends just its own call, not the whole style again.
    EXPECT_EQ(m_window.calls,
        Join({ Added(100, 708), { "SetFontSize 32", "SetBold 1", "SetPlacement 703" } }));
    m_window.calls.clear();
    // The ids 305 to 307 are underline, italic and strikeout in that order, as the expected calls
    // show.
    for (int id = 305; id <= 307; ++id)
        Command(Panel(), id);
    EXPECT_EQ(m_window.calls, (Calls { "SetUnderline 1", "SetItalic 1", "SetStrikeout 1" }));
    EXPECT_TRUE(m_panel.Record().underline && m_panel.Record().italic && m_panel.Record().strikeOut);
}

TEST_F(SigningPanelTest, AResetPutsEveryControlAndTheColourButtonBack)
{
    Open();
    Command(Panel(), ContentSigning::kTextKind);
    m_panel.ColourButton().SetColor(RGB(200, 10, 10));
    // Setting the button's colour is followed by the notification a user's choice would send, and
    // the record is expected to take the colour from that.
    NMHDR chosen { GetDlgItem(Panel(), ContentSigning::kColourButton), ContentSigning::kColourButton, CLRBN_SELENDOK };
    m_panel.SendMessage(WM_NOTIFY, ContentSigning::kColourButton, reinterpret_cast<LPARAM>(&chosen));
    EXPECT_EQ(m_panel.Record().colour, RGB(200, 10, 10));
    m_panel.SendMessage(WM_COMMAND, 604, 0);
    // Cancel resets the panel and leaves it open. The button and the record each hold a colour, so
    // both are checked, and the kind is cleared too, which disables the text controls again.
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_panel.Record().colour, 0u);
    EXPECT_EQ(m_panel.ColourButton().GetColor(), 0u);
    EXPECT_EQ(m_panel.FontText(), u"굴림");
    EXPECT_EQ(m_panel.Record().face, u"굴림");
    EXPECT_EQ(m_panel.SizeText(), u"20");
    EXPECT_EQ(m_panel.Record().height, 20);
    EXPECT_EQ(m_panel.Position(), 708);
    EXPECT_FALSE(m_panel.TextControlsEnabled());
    EXPECT_EQ(m_stats.sent.back(), (Stat { 19, 38 }));
}

TEST_F(SigningPanelTest, AnImageSignatureWithoutAPictureIsNotStamped)
{
    Open();
    Command(Panel(), ContentSigning::kImageKind);
    m_panel.ChooseImage(u"/nowhere/missing.png");
    // Choosing the kind has already sent calls, so they are dropped to leave only what OK sends.
    // The text case afterwards shows that OK does stamp when no picture is needed.
    m_window.calls.clear();
    Command(Panel(), kIdOk);
    EXPECT_TRUE(m_window.calls.empty());
    Command(Panel(), ContentSigning::kTextKind);
    m_window.calls.clear();
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "ApplySignature 100 708" }));
}

TEST_F(SigningPanelTest, ThePositionButtonShowsThePositionsPictureBeforeItsName)
{
    Open();
    Command(Panel(), ContentSigning::kTextKind);
    HWND button = m_panel.PositionButton().m_hWnd;
    RECT client {};
    GetClientRect(button, &client);
    const int x = CIconImageButton::kIconLeft;
    // The pictures are 12 pixels square: a page split in thirds, the signature's third coloured.
    const int y = (client.bottom - 12) / 2;
    const uint32_t white = 0xFFFFFF;
    struct Case {
        int position;
        POINT coloured;
        POINT blank;
    } cases[] { { 708, { 9, 9 }, { 2, 2 } }, { 700, { 2, 2 }, { 9, 9 } }, { 704, { 5, 6 }, { 9, 2 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        if (c.position != 708)
            m_panel.SendMessage(WM_COMMAND, c.position, 0);
        EXPECT_EQ(m_panel.PositionButton().Icon(), ContentSigning::PositionIcon(c.position));
        Pump();
        EXPECT_NE(Pixel(button, x + c.coloured.x, y + c.coloured.y) & 0xFFFFFF, white);
        EXPECT_EQ(Pixel(button, x + c.blank.x, y + c.blank.y) & 0xFFFFFF, white);
    }
    // The name starts 6 pixels after the picture: as a plain button of the same picture and
    // text whose text starts there.
    EXPECT_EQ(m_panel.PositionText(), u"중앙 가운데");
    const int textLeft = CIconImageButton::kIconLeft + 12;
    // The pixels are saved row by row now, because the button is hidden before the comparison. The
    // later loop must walk the same area in the same order.
    std::vector<uint32_t> shown;
    for (int y = 0; y < client.bottom; ++y)
        for (int px = textLeft; px < client.right; ++px)
            shown.push_back(Pixel(button, px, y));
    // The name is drawn there.
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](uint32_t p) { return (p & 0xFF) < 0x60; }), 20);
    RECT place {};
    GetWindowRect(button, &place);
    // The window rectangle is in screen coordinates, while a child is created in its parent's, so
    // both corners are converted.
    MapWindowPoints(nullptr, Panel(), reinterpret_cast<POINT*>(&place), 2);
    // The enabled state is read and later copied to the plain button, as it can change how the
    // text is drawn. The original is then hidden so that the two do not overlap.
    const BOOL enabled = IsWindowEnabled(button);
    ShowWindow(button, SW_HIDE);
    CImageButton plain;
    ASSERT_TRUE(plain.Create(Panel(), place, u"", WS_CHILD | WS_VISIBLE, 0, 999));
    plain.SendMessage(WM_SETFONT, SendMessageW(button, WM_GETFONT, 0, 0), FALSE);
    plain.SetStateValue(DT_VCENTER | DT_SINGLELINE);
    plain.SetImage(XamlUi::ZipManager::GetInstance()->GetCImage(u"/Assets/Images/editor/sidebar/signing/btn_right_position_01.png"),
        Gdiplus::ImageFormatPNG, 4);
    plain.SetOffset(textLeft + 6, 0);
    plain.SetWindowText(u"중앙 가운데");
    plain.EnableWindow(enabled);
    Pump();
    size_t i = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int px = textLeft; px < client.right; ++px)
            ASSERT_EQ(shown[i++], Pixel(plain.m_hWnd, px, y)) << px << "," << y;
    plain.DestroyWindow();
    ShowWindow(button, SW_SHOW);
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_panel.PositionButton().Icon(), ContentSigning::PositionIcon(708));
    // Valid positions are 700 to 708, so the ids just outside either end must give no picture.
    EXPECT_EQ(ContentSigning::PositionIcon(699), nullptr);
    EXPECT_EQ(ContentSigning::PositionIcon(709), nullptr);
}

} // namespace editor::panels::test
