/*
 * Checks the elements that wrap native controls (text boxes, buttons, check boxes, radio buttons,
 * combo boxes), along with TextBlock, against the real windows behind them. Such an element has a
 * window of its own that is the parent of the native control and receives its WM_COMMAND and
 * WM_CTLCOLOR messages. Tests therefore work from both ends: they click or type into the native
 * control and read the element, or call a setter and read the control's style, check state, font
 * or colours. Some send the notification straight to the element, which reaches its handler even
 * when the native control is disabled.
 */
#include "ElementFixture.h"

#include "xamlui/Buttons.h"
#include "xamlui/TextElements.h"

#include "winuseredit.h"

using namespace XamlUi;
using namespace xamltest;

namespace {

using NativeControls = FrameworkTest;

// Places an element 10 from the left and top from the top, so that controls in one document do not
// overlap. At(40) gives the margin "10,40,0,0". The text begins and ends with a space and can be
// spliced between other attributes. Copying the digits one by one into UTF-16 is exact because
// they are ASCII.
std::u16string At(int top)
{
    std::string t = std::to_string(top);
    return u" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\" Margin=\"10," + std::u16string(t.begin(), t.end())
        + u",0,0\" ";
}

TEST_F(NativeControls, TextBlockAttributes)
{
    struct Case {
        const char16_t* attributes;
        const char16_t* text;
        int fontSize;
        int fontWeight;
        Color foreground;
        const char16_t* family;
    };
    // The C++ literal puts two backslashes and an n into the document, and the TextBlock reads the
    // three characters as one newline. FontSize drops its fraction (12.9 gives 12), and zero or a
    // negative size falls back to 13. Only the exact word Bold gives weight 1. Foreground is read
    // as alpha, red, green, blue, and its default has alpha 0.
    const Case cases[] = {
        { u"Text=\"가\\\\n나\"", u"가\n나", 13, 0, 0x00FFFFFFu, u"돋움" },
        { u"FontSize=\"12.9\" FontWeight=\"Bold\" Foreground=\"#FF102030\"", u"", 12, 1, 0xFF102030u, u"돋움" },
        { u"FontSize=\"0\" FontWeight=\"bold\" FontFamily=\"굴림\"", u"", 13, 0, 0x00FFFFFFu, u"굴림" },
        { u"FontSize=\"-3\"", u"", 13, 0, 0x00FFFFFFu, u"돋움" },
    };
    for (auto& c : cases) {
        auto& loader = Build(Document(u"<TextBlock x:Name=\"T\" " + std::u16string(c.attributes) + u"/>"));
        auto* t = Find<TextBlock>(loader, u"T");
        EXPECT_EQ(t->GetText(), c.text);
        EXPECT_EQ(t->GetFontSize(), c.fontSize);
        EXPECT_EQ(t->GetFontWeight(), c.fontWeight);
        EXPECT_EQ(t->GetForeground(), c.foreground);
        EXPECT_EQ(t->GetFontFamily(), c.family);
    }
}

TEST_F(NativeControls, TextBlockRelayoutsOnlyWithoutAFixedSize)
{
    // Fixed has both a width and a height, so its text cannot change the layout. Loose takes its
    // size from its text.
    auto& loader = Build(Document(u"<TextBlock x:Name=\"Loose\" Text=\"a\"" + At(10)
        + u"/>"
          u"<TextBlock x:Name=\"Fixed\" Text=\"a\" Width=\"50\" Height=\"20\""
        + At(40) + u"/>"));
    auto* root = Find(loader, u"Root");
    int passes = 0;
    root->LayoutUpdated.Add([&](FrameworkElement* s, EventArgs*) { passes += s == root; });
    Find<TextBlock>(loader, u"Fixed")->SetText(u"긴 글\\\\n두 줄");
    Pump();
    // Nothing was pumped between building and adding the handler, so zero also shows that the
    // build left no root pass waiting.
    EXPECT_EQ(passes, 0);
    // SetText turns the escaped line break into a newline just as the attribute does.
    EXPECT_EQ(Find<TextBlock>(loader, u"Fixed")->GetText(), u"긴 글\n두 줄");
    auto* loose = Find<TextBlock>(loader, u"Loose");
    // Measured before the text changes, so that the growth can be compared without depending on
    // the font's exact metrics.
    SIZE before = loose->MeasureDesired();
    loose->SetText(u"훨씬 더 긴 글입니다");
    Pump();
    EXPECT_EQ(passes, 1);
    EXPECT_GT(loose->MeasureDesired().cx, before.cx);
}

TEST_F(NativeControls, TextBoxFramesItsEditAndReadsTheWholeText)
{
    auto& loader = Build(
        Document(u"<TextBox x:Name=\"Box\" Width=\"100\" Height=\"24\" Text=\"one\\\\ntwo\" BorderBrush=\"#FF00FF00\""
            + At(10) + u"/>"));
    auto* box = Find<TextBox>(loader, u"Box");
    HWND edit = box->GetEditHwnd();
    ASSERT_NE(edit, nullptr);
    RECT r {};
    GetWindowRect(edit, &r);
    // Turns the screen rectangle into the element's client coordinates, treating it as two points.
    // The frame takes 1 pixel on each side, so a 100 by 24 box leaves an edit of 98 by 22 at (1,
    // 1).
    MapWindowPoints(nullptr, box->GetHwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right - r.left, 98);
    EXPECT_EQ(r.bottom - r.top, 22);
    EXPECT_EQ(Pixel(box->GetHwnd(), 0, 0), 0x00FF00u); // the 1-pixel frame
    // The edit control separates lines with a carriage return and line feed, and GetText returns
    // them that way, where a TextBlock gives a bare newline.
    EXPECT_EQ(box->GetText(), u"one\r\ntwo");
    EXPECT_EQ(box->GetAcceptsReturn(), 1);
    EXPECT_EQ(box->GetIsReadOnly(), 0);
    EXPECT_NE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_MULTILINE, 0);

    // However long the text, all of it comes back.
    std::u16string typed(300, u'가');
    // A different last character shows that the end of the text came back, and that the middle was
    // not merely repeated to the right length.
    typed[299] = u'끝';
    // Typed characters go to the window with the focus, so this must come before the typing. The
    // edit is then emptied, because the initial text would otherwise stay in the result.
    SetFocus(edit);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    for (char16_t ch : typed)
        user::test::TypeChar(ch);
    Pump();
    EXPECT_EQ(box->GetText(), typed);

    // Only the attribute is unescaped for a TextBox. SetText keeps the backslashes, unlike
    // TextBlock's SetText.
    box->SetText(u"a\\\\nb"); // shown as it stands
    EXPECT_EQ(box->GetText(), u"a\\\\nb");
}

TEST_F(NativeControls, EscapeNeverReachesTheEdit)
{
    auto& loader = Build(Document(u"<TextBox x:Name=\"Box\" Width=\"100\" Height=\"24\" Text=\"x\"" + At(10) + u"/>"));
    HWND edit = Find<TextBox>(loader, u"Box")->GetEditHwnd();
    EXPECT_EQ(SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0), 0);
    SetFocus(edit);
    // Puts the caret behind the single character. If the Left key gets through, the selection
    // starts at 0 instead of 1.
    SendMessageW(edit, EM_SETSEL, 1, 1);
    user::test::Key(VK_LEFT, true);
    user::test::Key(VK_LEFT, false);
    Pump();
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u); // other keys do reach it
}

TEST_F(NativeControls, ThreeStateCheckBoxCycles)
{
    // The box starts unchecked, and a click takes it to checked, then indeterminate, then back to
    // unchecked.
    auto& loader = Build(
        Document(u"<CheckBox x:Name=\"Box\" IsThreeState=\"True\" Width=\"20\" Height=\"20\"" + At(10) + u"/>"));
    auto* box = Find<CheckBox>(loader, u"Box");
    int clicks = 0;
    box->Click.Add([&](FrameworkElement*, EventArgs*) { ++clicks; });
    std::vector<int> checked;
    std::vector<LRESULT> states;
    for (int i = 0; i < 3; ++i) {
        ClickAt(box->GetButtonHwnd(), 5, 5);
        checked.push_back(box->GetIsChecked());
        states.push_back(SendMessageW(box->GetButtonHwnd(), BM_GETCHECK, 0, 0));
    }
    // GetIsChecked has no third value: the indeterminate state reads as 1, so the native button
    // has to be asked to tell it from checked.
    EXPECT_EQ(checked, (std::vector<int> { 1, 1, 0 }));
    EXPECT_EQ(states, (std::vector<LRESULT> { BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED }));
    EXPECT_EQ(clicks, 3);
}

TEST_F(NativeControls, ButtonClicksOnlyWhileEnabled)
{
    auto& loader = Build(Document(u"<Button x:Name=\"Btn\" Width=\"60\" Height=\"24\"" + At(10) + u"/>"));
    auto* b = Find<Button>(loader, u"Btn");
    int clicks = 0;
    b->Click.Add([&](FrameworkElement*, EventArgs*) { ++clicks; });
    EXPECT_EQ(b->GetContent(), u"");
    ClickAt(b->GetButtonHwnd(), 5, 5);
    b->SetIsEnabled(0);
    EXPECT_FALSE(IsWindowEnabled(b->GetButtonHwnd()));
    // A disabled native button sends no click, so the notification is forged and sent to the
    // element directly. The low word of wParam is the control id, the high word the notification
    // code, and lParam the control's handle. The count staying at 1 shows that the element checks
    // its own enabled state.
    SendMessageW(b->GetHwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b->GetButtonHwnd()), BN_CLICKED),
        reinterpret_cast<LPARAM>(b->GetButtonHwnd()));
    EXPECT_EQ(clicks, 1);
}

TEST_F(NativeControls, RadioGroupChecksOneAndForgetsDestroyedOrRenamedButtons)
{
    std::u16string body;
    // Gives A, B and C at tops 10, 40 and 70, all in the group "grp".
    for (int i = 0; i < 3; ++i) {
        std::u16string name(1, char16_t(u'A' + i));
        body += u"<RadioButton x:Name=\"" + name + u"\" GroupName=\"grp\" Width=\"20\" Height=\"20\"" + At(10 + 30 * i)
            + u"/>";
    }
    auto& loader = Build(Document(body));
    auto *a = Find<RadioButton>(loader, u"A"), *b = Find<RadioButton>(loader, u"B"),
         *c = Find<RadioButton>(loader, u"C");
    std::vector<std::string> checked;
    // r is captured by value because the loop variable changes with each round and is gone when
    // the handlers run. The list of names is shared by reference.
    for (auto* r : { a, b, c })
        r->Checked.Add(
            [&, r](FrameworkElement*, EventArgs*) { checked.push_back(std::string(1, char(r->GetName()[0]))); });
    a->SetIsChecked(1);
    // Drops what checking A reported, so the list holds just the events of the click that follows.
    checked.clear();
    ClickAt(b->GetButtonHwnd(), 5, 5);
    EXPECT_EQ(a->GetIsChecked(), 0);
    EXPECT_EQ(b->GetIsChecked(), 1);
    EXPECT_EQ(SendMessageW(a->GetButtonHwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Checking B unchecks A in the element and in its native button, but A raises no Checked event
    // for that.
    EXPECT_EQ(checked, (std::vector<std::string> { "B" }));
    ClickAt(b->GetButtonHwnd(), 5, 5); // clicking a checked one unchecks it
    EXPECT_EQ(b->GetIsChecked(), 0);

    c->SetGroupName(u"other");
    // Changing the group name takes C out of the old group at once. The members come back in the
    // order they were created.
    EXPECT_EQ(RadioButton::GroupMembers(u"grp"), (std::vector<RadioButton*> { a, b }));
    // C and A are now in different groups, so checking A afterwards must leave C checked.
    c->SetIsChecked(1);
    a->SetIsChecked(1);
    EXPECT_EQ(c->GetIsChecked(), 1);
    auto gone = static_cast<FrameworkElement*>(loader.GetRoot())->RemoveChild(a);
    // Deletes the radio button while its group lives on, so its destructor has to take it out of
    // the group's list. From here on a is a dangling pointer and must not be used.
    gone.reset();
    EXPECT_EQ(RadioButton::GroupMembers(u"grp"), (std::vector<RadioButton*> { b }));
    b->SetIsChecked(1); // would reach the deleted button otherwise
}

TEST_F(NativeControls, ARadioButtonTakesOnlyItsOwnButtonsClickAndNoneWhileDisabled)
{
    auto& loader = Build(Document(u"<RadioButton x:Name=\"A\" GroupName=\"g\" Width=\"20\" Height=\"20\"" + At(10)
        + u"/><RadioButton x:Name=\"B\" GroupName=\"g\" IsEnabled=\"False\" Width=\"20\" Height=\"20\"" + At(40) + u"/>"));
    auto *a = Find<RadioButton>(loader, u"A"), *b = Find<RadioButton>(loader, u"B");
    int clicks = 0;
    for (auto* r : { a, b })
        r->Click.Add([&](FrameworkElement*, EventArgs*) { ++clicks; });
    // Sends the element the message its native button would send for the given code, whether or
    // not that button is enabled.
    auto notify = [](RadioButton* r, WORD code) {
        SendMessageW(r->GetHwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(r->GetButtonHwnd()), code),
            reinterpret_cast<LPARAM>(r->GetButtonHwnd()));
    };
    // The element's disabling leaves its native button enabled; its clicks are ignored all the same.
    EXPECT_TRUE(IsWindowEnabled(b->GetButtonHwnd()));
    notify(b, BN_CLICKED);
    EXPECT_EQ(b->GetIsChecked(), 0);
    // The notification comes from the right button but is not a click, so neither the checked
    // state nor the click count changes.
    notify(a, BN_SETFOCUS);
    EXPECT_EQ(a->GetIsChecked(), 0);
    EXPECT_EQ(clicks, 0);
    notify(a, BN_CLICKED);
    EXPECT_EQ(a->GetIsChecked(), 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(NativeControls, ComboBoxItemsSelectionAndRemoval)
{
    // Only sys:String children become items, so X is left out. The duplicate A is there to show
    // which of two equal entries the selection and the removal pick.
    auto& loader = Build(
        Document(u"<StackPanel Background=\"#FF0000FF\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\">"
                 u"<ComboBox x:Name=\"Combo\" Width=\"120\" Height=\"24\">"
                 u"<sys:String>A</sys:String><sys:String>B</sys:String><sys:String>A</sys:String><String>X</String>"
                 u"</ComboBox></StackPanel>"
                 u"<ComboBox x:Name=\"Edit\" AllowDrop=\"True\" SelectedIndex=\"1\""
            + At(60) + u"/>"));
    auto* combo = Find<ComboBox>(loader, u"Combo");
    int changes = 0;
    combo->SelectionChanged.Add([&](FrameworkElement*, EventArgs*) { ++changes; });
    EXPECT_EQ(combo->GetItems(), (std::vector<std::u16string> { u"A", u"B", u"A" }));
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_EQ(combo->GetSelectedItem(), u"");
    combo->SetSelectedItem(u"A");
    // Of two equal items the last one is selected: A stands at 0 and 2, and the index becomes 2.
    EXPECT_EQ(combo->GetSelectedIndex(), 2);
    EXPECT_EQ(changes, 1);
    // Removal by text goes the other way and takes the first match, so A, B, A becomes B, A. The
    // native list has to lose its entry as well.
    combo->RemoveItem(u"A");
    EXPECT_EQ(combo->GetItems(), (std::vector<std::u16string> { u"B", u"A" }));
    EXPECT_EQ(SendMessageW(combo->GetComboHwnd(), CB_GETCOUNT, 0, 0), 2);
    // An index past the end is ignored, where RemoveChildAt on an element throws.
    combo->RemoveItemAt(5);
    EXPECT_EQ(combo->GetItems().size(), 2u);
    EXPECT_EQ(combo->GetBackground(), u"#FF0000FF"); // lies on its panel's colour
    auto style = static_cast<DWORD>(GetWindowLongPtrW(combo->GetComboHwnd(), GWL_STYLE));
    // The low two bits of the style hold the combo box's kind: 2 is a drop-down with an edit field
    // and 3 a drop-down list. AllowDrop="True" is what makes the second box editable.
    EXPECT_EQ(style & 3, static_cast<DWORD>(CBS_DROPDOWNLIST));
    auto* editable = Find<ComboBox>(loader, u"Edit");
    EXPECT_EQ(editable->GetBackground(), u"");
    // SelectedIndex="1" points at nothing because the box has no items, and it leaves the selected
    // text empty.
    EXPECT_EQ(editable->GetSelectedText(), u"");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(editable->GetComboHwnd(), GWL_STYLE)) & 3,
        static_cast<DWORD>(CBS_DROPDOWN));
}

// The combo box's font: bold is weight 700, anything else 400.
TEST_F(NativeControls, ComboBoxFontWeightIsBoldOrNormal)
{
    auto& loader = Build(Document(u"<ComboBox x:Name=\"Bold\" Width=\"120\" Height=\"24\" FontFamily=\"돋움\" "
                                  u"FontWeight=\"Bold\""
        + At(10) + u"/><ComboBox x:Name=\"Plain\" Width=\"120\" Height=\"24\" FontFamily=\"돋움\"" + At(50)
        + u"/>"));
    struct Case {
        const char16_t* name;
        LONG weight;
    };
    for (const Case& c : { Case { u"Bold", 700 }, Case { u"Plain", 400 } }) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        auto* combo = Find<ComboBox>(loader, c.name);
        // WM_GETFONT returns null while a control uses the system font, so a non-null handle shows
        // that the element gave its control a font.
        auto font = reinterpret_cast<HFONT>(SendMessageW(combo->GetComboHwnd(), WM_GETFONT, 0, 0));
        ASSERT_TRUE(font);
        LOGFONTW logFont {};
        ASSERT_NE(GetObjectW(font, sizeof logFont, &logFont), 0);
        EXPECT_EQ(logFont.lfWeight, c.weight);
    }
}

TEST_F(NativeControls, TextBoxSettersSwitchTheEditsStyleColoursAndPadding)
{
    // The two boxes have the same size and differ in their attributes, so Plain serves as the
    // reference for the padding and the default colours.
    auto& loader = Build(Document(u"<TextBox x:Name=\"Box\" Width=\"100\" Height=\"24\" Padding=\"3,4,5,6\" "
                                  u"Background=\"#FF0000FF\" Foreground=\"#FFFF0000\" AcceptsReturn=\"False\""
        + At(10) + u"/><TextBox x:Name=\"Plain\" Width=\"100\" Height=\"24\"" + At(50) + u"/>"));
    auto* box = Find<TextBox>(loader, u"Box");
    HWND edit = box->GetEditHwnd();
    HWND plain = Find<TextBox>(loader, u"Plain")->GetEditHwnd();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(plain, nullptr);
    // Reads the style afresh at each call, so a check sees the state after the latest setter.
    auto has = [&](DWORD bit) { return (static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE)) & bit) != 0; };
    EXPECT_FALSE(has(ES_WANTRETURN));
    EXPECT_NE(GetWindowLongPtrW(plain, GWL_STYLE) & ES_WANTRETURN, 0); // accepts Return unless told not to

    struct Step {
        void (TextBox::*set)(int);
        int value;
        DWORD bit;
        bool on;
    };
    // The first three steps turn a style bit on and the last three turn the same bits off again,
    // so a setter that works in one direction only is caught. ES_WANTRETURN starts off because of
    // AcceptsReturn="False".
    const Step steps[] = {
        { &TextBox::SetIsReadOnly, 1, ES_READONLY, true },
        { &TextBox::SetAcceptsReturn, 1, ES_WANTRETURN, true },
        { &TextBox::SetVerticalScrollBarVisibility, 1, WS_VSCROLL, true },
        { &TextBox::SetIsReadOnly, 0, ES_READONLY, false },
        { &TextBox::SetAcceptsReturn, 0, ES_WANTRETURN, false },
        { &TextBox::SetVerticalScrollBarVisibility, 0, WS_VSCROLL, false },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bit);
        (box->*s.set)(s.value);
        EXPECT_EQ(has(s.bit), s.on);
    }

    // The padding moves the text's rectangle in from the edit's own.
    RECT padded {}, own {};
    // EM_GETRECT gives the rectangle the text is laid out in. Padding "3,4,5,6" is left, top,
    // right, bottom, so the left and top are 3 and 4, and the right and bottom lie 5 and 6 inside
    // those of the unpadded box.
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&padded));
    SendMessageW(plain, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&own));
    EXPECT_EQ(padded.left, 3);
    EXPECT_EQ(padded.top, 4);
    EXPECT_EQ(padded.right, own.right - 5);
    EXPECT_EQ(padded.bottom, own.bottom - 6);
    SendMessageW(box->GetHwnd(), WM_SETFONT, 0, 0); // the padding is applied again: not twice over
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&padded));
    EXPECT_EQ(padded.left, 3);
    EXPECT_EQ(padded.right, own.right - 5);
    EXPECT_EQ(padded.bottom, own.bottom - 6);

    // The edit's colours come from its element; without any it is white.
    EXPECT_EQ(Pixel(edit, 90, 18), 0x0000FFu);
    EXPECT_EQ(Pixel(plain, 90, 18), 0xFFFFFFu);
    // A memory DC stands in for the one an edit passes when it paints. The element sets the text
    // and background colours on it and returns the brush.
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_NE(SendMessageW(box->GetHwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)), 0);
    EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 255));
    // The edit belongs to the other box, so the element declines with 0 and sets up no colours for
    // it.
    EXPECT_EQ(SendMessageW(box->GetHwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(plain)), 0);
    DeleteDC(dc);
    // The colour is alpha, red, green, blue, here opaque green. The pump lets the edit repaint
    // before its pixel is read.
    box->SetBackground(0xFF00FF00);
    Pump();
    EXPECT_EQ(Pixel(edit, 90, 18), 0x00FF00u);

    box->SetIsEnabled(0);
    EXPECT_FALSE(IsWindowEnabled(edit));
    box->SetIsEnabled(1);
    EXPECT_TRUE(IsWindowEnabled(edit));
}

TEST_F(NativeControls, TwoStateCheckBoxTogglesAndLeavesIndeterminateAlone)
{
    auto& loader = Build(Document(u"<CheckBox x:Name=\"Box\" IsChecked=\"True\" Width=\"20\" Height=\"20\"" + At(10)
        + u"/><CheckBox x:Name=\"Tri\" IsThreeState=\"True\" Width=\"20\" Height=\"20\"" + At(40) + u"/>"));
    auto* box = Find<CheckBox>(loader, u"Box");
    HWND button = box->GetButtonHwnd();
    int clicks = 0;
    box->Click.Add([&](FrameworkElement*, EventArgs*) { ++clicks; });
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_CHECKED);
    ClickAt(button, 5, 5);
    EXPECT_EQ(box->GetIsChecked(), 0);
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ClickAt(button, 5, 5);
    EXPECT_EQ(box->GetIsChecked(), 1);
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(clicks, 2);

    // A box made two-state while indeterminate stays so, and still tells of the click.
    auto* tri = Find<CheckBox>(loader, u"Tri");
    HWND triButton = tri->GetButtonHwnd();
    int triClicks = 0;
    tri->Click.Add([&](FrameworkElement*, EventArgs*) { ++triClicks; });
    // Reads the style again at each call, since SetIsThreeState changes it in place.
    auto type = [&] { return static_cast<DWORD>(GetWindowLongPtrW(triButton, GWL_STYLE)); };
    // BS_3STATE and BS_CHECKBOX are the kinds that do not change their own check mark. The element
    // sets the state after a click, which is why it can leave it alone below.
    EXPECT_EQ(type() & BS_TYPEMASK, static_cast<DWORD>(BS_3STATE));
    ClickAt(triButton, 5, 5);
    ClickAt(triButton, 5, 5);
    // Two clicks go from unchecked through checked to indeterminate, the state the rest of this
    // part depends on.
    ASSERT_EQ(SendMessageW(triButton, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    tri->SetIsThreeState(0);
    EXPECT_EQ(type() & BS_TYPEMASK, static_cast<DWORD>(BS_CHECKBOX));
    EXPECT_NE(type() & BS_FLAT, 0u); // other bits kept
    ClickAt(triButton, 5, 5);
    // The third click changes neither the element's value nor the button's mark, yet it is
    // counted.
    EXPECT_EQ(tri->GetIsChecked(), 1);
    EXPECT_EQ(SendMessageW(triButton, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(triClicks, 3);
    tri->SetIsThreeState(1);
    EXPECT_EQ(type() & BS_TYPEMASK, static_cast<DWORD>(BS_3STATE));

    // Disabled, the box disables its button and a click that still comes changes nothing.
    box->SetIsEnabled(0);
    EXPECT_FALSE(IsWindowEnabled(button));
    // Sent directly to the element, because the disabled button would not pass a click on.
    SendMessageW(box->GetHwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
        reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(box->GetIsChecked(), 1);
    EXPECT_EQ(clicks, 2);
    box->SetIsEnabled(1);
    EXPECT_TRUE(IsWindowEnabled(button));
}

TEST_F(NativeControls, ComboBoxTellsOnlyANewPickAndGivesItsListWhite)
{
    auto& loader = Build(Document(u"<ComboBox x:Name=\"Combo\" Width=\"120\" Height=\"24\"" + At(10)
        + u"><sys:String>A</sys:String><sys:String>B</sys:String></ComboBox>"
          u"<ComboBox x:Name=\"Far\" SelectedIndex=\"5\" Width=\"120\" Height=\"24\""
        + At(50) + u"><sys:String>A</sys:String></ComboBox>"));
    auto* combo = Find<ComboBox>(loader, u"Combo");
    HWND inner = combo->GetComboHwnd();
    int changes = 0;
    combo->SelectionChanged.Add([&](FrameworkElement*, EventArgs*) { ++changes; });
    // CB_SETCURSEL does not notify the parent, so the helper sends CBN_SELCHANGE itself, as the
    // control does when a user picks an entry.
    auto pick = [&](int index) {
        SendMessageW(inner, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(combo->GetHwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(inner), CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(inner));
    };
    pick(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->GetSelectedItem(), u"B");
    // The notification arrives again with the index unchanged, and the element compares it with
    // its own before raising the event.
    pick(1); // the same entry again
    EXPECT_EQ(changes, 1);
    pick(0);
    EXPECT_EQ(changes, 2);
    combo->SetIsEnabled(0);
    EXPECT_FALSE(IsWindowEnabled(inner));
    // The native selection still moves, as CB_SETCURSEL works on a disabled control, but the
    // disabled element reports no change.
    pick(1);
    EXPECT_EQ(changes, 2);

    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(combo->GetHwnd(), WM_CTLCOLORLISTBOX, 0, 0));
    ASSERT_NE(brush, nullptr);
    LOGBRUSH lb {};
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
    // A second request returns the same brush, so answering this frequent message does not create
    // a new GDI object each time.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessageW(combo->GetHwnd(), WM_CTLCOLORLISTBOX, 0, 0)), brush);

    // Index 5 lies past the single item, so neither the element nor the native box has a
    // selection; CB_GETCURSEL reports that as CB_ERR.
    auto* far = Find<ComboBox>(loader, u"Far");
    EXPECT_EQ(far->GetSelectedItem(), u"");
    EXPECT_EQ(SendMessageW(far->GetComboHwnd(), CB_GETCURSEL, 0, 0), CB_ERR);
}

} // namespace

// A button's face is bold (700) or normal (400), as its combo box's.
TEST_F(NativeControls, ButtonFontWeightIsBoldOrNormal)
{
    auto& loader = Build(Document(u"<Button x:Name=\"Bold\" Width=\"60\" Height=\"24\" FontFamily=\"돋움\" "
                                  u"FontWeight=\"Bold\""
        + At(10) + u"/><Button x:Name=\"Plain\" Width=\"60\" Height=\"24\" FontFamily=\"돋움\"" + At(50) + u"/>"));
    struct Case {
        const char16_t* name;
        LONG weight;
    };
    for (const Case& c : { Case { u"Bold", 700 }, Case { u"Plain", 400 } }) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        auto* button = Find<Button>(loader, c.name);
        // Asks the native button and not the element, because it is the button that draws with
        // this font.
        auto font = reinterpret_cast<HFONT>(SendMessageW(button->GetButtonHwnd(), WM_GETFONT, 0, 0));
        ASSERT_TRUE(font);
        LOGFONTW logFont {};
        ASSERT_NE(GetObjectW(font, sizeof logFont, &logFont), 0);
        EXPECT_EQ(logFont.lfWeight, c.weight);
    }
}

// Enabling a radio button to the state its element already has leaves its native button as it
// is; a new state reaches it.
TEST_F(NativeControls, ARadioButtonsNativeButtonFollowsOnlyANewEnabledState)
{
    auto& loader = Build(
        Document(u"<RadioButton x:Name=\"B\" GroupName=\"g\" IsEnabled=\"False\" Width=\"20\" Height=\"20\"" + At(40)
            + u"/>"));
    auto* b = Find<RadioButton>(loader, u"B");
    // The starting point is a mismatch: the element is disabled by its attribute while its native
    // button is still enabled.
    ASSERT_TRUE(IsWindowEnabled(b->GetButtonHwnd()));
    // The element is already at 0, so the call stops there and does not bring the native button
    // into line. Only after going to 1 and back does a 0 reach the button.
    b->EnableButton(0);
    EXPECT_TRUE(IsWindowEnabled(b->GetButtonHwnd()));
    b->EnableButton(1);
    EXPECT_TRUE(IsWindowEnabled(b->GetButtonHwnd()));
    EXPECT_EQ(b->GetIsEnabled(), 1);
    b->EnableButton(0);
    EXPECT_FALSE(IsWindowEnabled(b->GetButtonHwnd()));
    EXPECT_EQ(b->GetIsEnabled(), 0);
}

// The content a button already shows repaints nothing; a new one reaches its native button.
TEST_F(NativeControls, OnlyNewButtonContentRepaints)
{
    auto& loader = Build(Document(u"<Button x:Name=\"Btn\" Content=\"확인\" Width=\"60\" Height=\"24\"" + At(10) + u"/>"));
    auto* b = Find<Button>(loader, u"Btn");
    Pump();
    RECT dirty {};
    // Empties the update region, so that a repaint request can come only from the SetContent calls
    // below.
    ValidateRect(b->GetHwnd(), nullptr);
    b->SetContent(u"확인");
    EXPECT_FALSE(GetUpdateRect(b->GetHwnd(), &dirty, FALSE));
    b->SetContent(u"취소");
    EXPECT_TRUE(GetUpdateRect(b->GetHwnd(), &dirty, FALSE));
    WCHAR text[16] {};
    // The buffer holds 15 characters and the terminator, ample for the two-character caption.
    GetWindowTextW(b->GetButtonHwnd(), text, 16);
    EXPECT_EQ(std::u16string(text), u"취소");
}
