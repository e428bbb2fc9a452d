/*
 * Checks three dialogs with standard controls: the rotation warning, the archive password prompt
 * and the conversion confirmation. Steps queued before DoModal click buttons and read control
 * texts in the open window, and the tests then compare the return value with the state left in the
 * dialog object. The fixture connects UiTextTable to the string resources of ZipManager for the
 * length of a test, so texts looked up by id are found.
 */
#include "DialogFixture.h"

#include "dialogs/xaml/CDlgConfirmConvertImage.h"
#include "dialogs/xaml/CZPDlgLoss.h"
#include "dialogs/xaml/CZPZipPasswordDlg.h"

#include "core/app/UiTextTable.h"

#include "xamlui/ZipManager.h"

namespace viewer {

using namespace dialogtest;
using glimmora::test::WindowText;

namespace {

class ResourceDialogs : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Set before any dialog is built, so that captions and expected texts come from the same
        // lookup. The lambda captures nothing and needs no object of the test to stay alive.
        UiTextTable::SetTextSource(
            [](std::u16string_view id) { return XamlUi::ZipManager::GetInstance()->GetString(std::u16string(id)); });
    }
    void TearDown() override
    {
        // Taken out before the base class cleans up, so the lookup does not carry over into other
        // tests.
        UiTextTable::SetTextSource(nullptr);
        DialogTest::TearDown();
    }
    static void ClickButton(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
};

} // namespace

// The tick and the answer are independent: GetCheck gives the box's state for yes, for no and for
// the close command alike.
TEST_F(ResourceDialogs, RotationWarningKeepsTheBoxWhateverTheAnswer)
{
    struct Case {
        const char* name;
        bool tick;
        // With 0 the step sends WM_CLOSE, which must give the same IDCANCEL as the No button.
        int button; // 0: the window's close command
        INT_PTR result;
        int check;
    };
    const Case cases[] = {
        { "yes, ticked", true, IDOK, IDOK, 1 },
        { "no, ticked", true, IDCANCEL, IDCANCEL, 1 },
        { "yes", false, IDOK, IDOK, 0 },
        { "closed", false, 0, IDCANCEL, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZPDlgLoss dialog;
        steps = { [&](HWND hwnd) {
            if (c.tick)
                ClickButton(hwnd, kLossCheckBox);
            if (c.button)
                ClickButton(hwnd, c.button);
            else
                SendMessageW(hwnd, WM_CLOSE, 0, 0);
        } };
        EXPECT_EQ(dialog.DoModal(owner), c.result);
        EXPECT_EQ(dialog.GetCheck(), c.check);
    }
}

// One dialog object is shown twice, so what the first showing stored in m_password is what the
// second one starts with.
TEST_F(ResourceDialogs, ArchivePasswordPromptShowsTheWrongLineUntilTypingAndUnmasksOnRequest)
{
    CZPZipPasswordDlg dialog;
    dialog.m_archive = u"/사진/여행.zip";
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(WindowText(hwnd), u"압축 파일 암호");
        EXPECT_EQ(WindowText(GetDlgItem(hwnd, kZipArchiveText)), u"/사진/여행.zip");
        EXPECT_EQ(WindowText(GetDlgItem(hwnd, kZipMessageLine)), u"압축 파일의 암호를 입력하세요.");
        SetWindowTextW(GetDlgItem(hwnd, kZipPasswordEdit), u"first");
        ClickButton(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(dialog.m_password, u"first");

    // Asked again after a refused password: the wrong line and the last password.
    dialog.m_wrong = 1;
    // With m_wrong set, the message line starts with the refusal and the edit is filled with the
    // earlier password, still masked.
    steps = { [&](HWND hwnd) {
        HWND edit = GetDlgItem(hwnd, kZipPasswordEdit);
        EXPECT_EQ(WindowText(GetDlgItem(hwnd, kZipMessageLine)), u"암호가 맞지 않습니다.");
        EXPECT_EQ(WindowText(edit), u"first");
        // The masking is checked twice, by the ES_PASSWORD style bit and by the password
        // character. The character is 0 while the text is shown and '*' once it is masked again;
        // the text itself must not change on the way.
        EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD);
        ClickButton(hwnd, kZipShowBox);
        EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD);
        EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);
        EXPECT_EQ(WindowText(edit), u"first");
        ClickButton(hwnd, kZipShowBox);
        EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'*');
        // Setting the text acts as typing: the edit reports a change, and the dialog answers by
        // putting the normal prompt back in the message line.
        SetWindowTextW(edit, u"second");
        EXPECT_EQ(WindowText(GetDlgItem(hwnd, kZipMessageLine)), u"압축 파일의 암호를 입력하세요.");
        ClickButton(hwnd, IDCANCEL);
    } };
    // Cancelling drops the text in the edit: "second" was entered, but m_password still holds
    // "first".
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(dialog.m_password, u"first");
}

// The box opens unticked whatever value was passed in, and m_alwaysConvert changes just when the
// box is clicked. Starting from 1, no click leaves 1, one click ticks the box and gives 1, and two
// clicks end unticked and give 0.
TEST_F(ResourceDialogs, ConversionConfirmationFillsTheLimitAndTakesTheBoxAsLastClicked)
{
    struct Case {
        const char* name;
        int initial;
        // Clicks on the box before the dialog is ended. An even number leaves it unticked, as it
        // opened.
        int clicks;
        int button; // 0: the window's close command
        INT_PTR result;
        // Expected value afterwards. Cancelling or closing does not take a click back, so both of
        // those cases expect 1.
        int always;
    };
    const Case cases[] = {
        { "confirmed untouched", 0, 0, IDOK, IDOK, 0 },
        { "ticked and unticked", 0, 2, IDOK, IDOK, 0 },
        { "ticked, cancelled", 0, 1, IDCANCEL, IDCANCEL, 1 },
        { "ticked, closed", 0, 1, 0, IDCANCEL, 1 },
        { "given 1, untouched", 1, 0, IDOK, IDOK, 1 },
        { "given 1, the unchecked box ticked", 1, 1, IDOK, IDOK, 1 },
        { "given 1, ticked and unticked", 1, 2, IDOK, IDOK, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgConfirmConvertImage dialog(c.initial, kPersonalBlogService);
        steps = { [&](HWND hwnd) {
            EXPECT_EQ(IsDlgButtonChecked(hwnd, kAlwaysConvertBox), static_cast<UINT>(BST_UNCHECKED));
            EXPECT_EQ(WindowText(hwnd), UiTextTable::GetInstance()->GetText(u"DAYVO_WNDTEXT"));
            EXPECT_FALSE(WindowText(hwnd).empty());
            EXPECT_EQ(WindowText(GetDlgItem(hwnd, kConfirmText)), UiTextTable::GetInstance()->GetText(u"CONFIRM_BLOG"));
            std::u16string limit = WindowText(GetDlgItem(hwnd, kConfirmLimitText));
            // The limit has to be filled into the text, and no percent sign of a format
            // placeholder may be left over.
            EXPECT_NE(limit.find(u"1024"), std::u16string::npos);
            EXPECT_EQ(limit.find(u"%"), std::u16string::npos);
            // The layout in dialog units: the box 246 x 116, OK at (65, 79) 54 x 16.
            RECT size { 0, 0, 246, 116 };
            // MapDialogRect turns dialog units into pixels by the dialog's own font, so the
            // expected sizes follow the font and are not fixed pixel numbers.
            ASSERT_TRUE(MapDialogRect(hwnd, &size));
            RECT client {};
            ::GetClientRect(hwnd, &client);
            EXPECT_EQ(client.right, size.right);
            EXPECT_EQ(client.bottom, size.bottom);
            // Left, top, right, bottom: 65, 79, 119, 95 in dialog units, converted like the size
            // above.
            RECT ok { 65, 79, 65 + 54, 79 + 16 };
            ASSERT_TRUE(MapDialogRect(hwnd, &ok));
            // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points
            // moves both corners into the dialog's client area, where the expected values are.
            RECT placed {};
            ::GetWindowRect(GetDlgItem(hwnd, IDOK), &placed);
            ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&placed), 2);
            EXPECT_EQ(placed.left, ok.left);
            EXPECT_EQ(placed.top, ok.top);
            EXPECT_EQ(placed.right, ok.right);
            EXPECT_EQ(placed.bottom, ok.bottom);
            // The clicks come after the check of the opening state, which would otherwise see a
            // changed box.
            for (int i = 0; i < c.clicks; ++i)
                ClickButton(hwnd, kAlwaysConvertBox);
            if (c.button)
                ClickButton(hwnd, c.button);
            else
                SendMessageW(hwnd, WM_CLOSE, 0, 0);
        } };
        EXPECT_EQ(dialog.DoModal(owner), c.result);
        EXPECT_EQ(dialog.m_alwaysConvert, c.always);
    }
}

} // namespace viewer
