/*
 * Checks how a skinned text button turns presses, releases and hovering into clicks and looks, and
 * how its attributes are read. Make builds a new document holding one button and connects its
 * Click to a counter in the fixture; the tests then move the pointer, press, and compare the
 * counter, look, caption colour and capture. A press takes the capture, so the order of move,
 * press and release decides whether a click counts.
 */
#include "ElementFixture.h"

#include "xamlui/ButtonEx.h"

using namespace XamlUi;
using namespace XamlUiEx;
using namespace xamltest;

namespace {

class SkinnedButton : public FrameworkTest {
protected:
    // The extra attributes go at the end of the same tag, so they should not repeat one already
    // written here. Only the over colour is set, which leaves the other looks on their default
    // colours.
    ButtonEx* Make(const std::u16string& extra = {})
    {
        auto& loader = Build(
            Document(u"<ex:ButtonEx x:Name=\"Btn\" Width=\"60\" Height=\"30\" HorizontalAlignment=\"Left\" "
                     u"VerticalAlignment=\"Top\" Margin=\"10\" Text=\"확인\" Text_Foreground_Overred=\"#FF0000FF\" "
                + extra + u"/>"));
        auto* b = Find<ButtonEx>(loader, u"Btn");
        b->Click.Add([this](FrameworkElement*, EventArgs*) { ++clicks; });
        return b;
    }
    // Counts over the whole test and is never reset, so the expected numbers add up from step to
    // step.
    int clicks { 0 };
};

TEST_F(SkinnedButton, OnlyAPressAndReleaseOnTheButtonClickIt)
{
    ButtonEx* b = Make();
    ClickAt(b->GetHwnd(), 5, 5);
    EXPECT_EQ(clicks, 1);

    // Press outside, release over the button: a drag ending here, not a click.
    user::test::AdvanceClock(1000);
    MouseTo(host, 300, 200);
    Press(true);
    MouseTo(b->GetHwnd(), 5, 5);
    Press(false);
    EXPECT_EQ(clicks, 1);
    // The stray release must leave nothing behind: an ordinary click still counts, taking the
    // total from 1 to 2.
    ClickAt(b->GetHwnd(), 5, 5);
    EXPECT_EQ(clicks, 2);

    // Press on it, leave, release outside: the capture brings the release, outside.
    user::test::AdvanceClock(1000);
    MouseTo(b->GetHwnd(), 5, 5);
    Press(true);
    EXPECT_EQ(GetCapture(), b->GetHwnd());
    MouseTo(b->GetHwnd(), 100, 100);
    Press(false);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SkinnedButton, DoubleClickGivesTwoClicksAndNoGenericButtonEvents)
{
    ButtonEx* b = Make();
    // Counts the plain mouse events of the element, which the button must not raise because it
    // turns presses into Click itself.
    int generic = 0;
    b->MouseLeftButtonDown.Add([&](FrameworkElement*, EventArgs*) { ++generic; });
    b->MouseLeftButtonUp.Add([&](FrameworkElement*, EventArgs*) { ++generic; });
    ClickAt(b->GetHwnd(), 5, 5);
    // The clock is not moved, so this press follows the first click at once, as the second half of
    // a double click does. It must still count as a full click.
    Press(true);
    Press(false);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(generic, 0);
}

TEST_F(SkinnedButton, LooksFollowHoverPressAndLeave)
{
    ButtonEx* b = Make();
    EXPECT_EQ(b->CurrentLook(), ButtonEx::Normal);
    EXPECT_EQ(b->Caption().GetForeground(), 0xFF333333u);
    MouseTo(b->GetHwnd(), 5, 5);
    Hover();
    EXPECT_TRUE(b->IsOver());
    EXPECT_EQ(b->CurrentLook(), ButtonEx::Overred);
    // The caption takes the colour given in the markup, opaque blue in ARGB order.
    EXPECT_EQ(b->Caption().GetForeground(), 0xFF0000FFu);
    Press(true);
    EXPECT_EQ(b->CurrentLook(), ButtonEx::Pressed);
    MouseTo(b->GetHwnd(), 100, 100); // leave while pressed: normal look, still pressed
    EXPECT_EQ(b->CurrentLook(), ButtonEx::Normal);
    EXPECT_TRUE(b->IsPressed());
    MouseTo(b->GetHwnd(), 5, 5);
    Hover(); // back over while pressed: look unchanged, over again
    EXPECT_EQ(b->CurrentLook(), ButtonEx::Normal);
    EXPECT_TRUE(b->IsOver());
    Press(false);
    // The release is over the button with the over flag set again, so the look goes to over and
    // the press begun before the leave still gives its one click.
    EXPECT_EQ(b->CurrentLook(), ButtonEx::Overred);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SkinnedButton, DisabledButtonSwallowsPresses)
{
    ButtonEx* b = Make(u"IsEnabled=\"False\"");
    EXPECT_EQ(b->CurrentLook(), ButtonEx::Disabled);
    EXPECT_EQ(b->Caption().GetForeground(), 0xFF999999u);
    ClickAt(b->GetHwnd(), 5, 5);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    b->SetIsEnabled(1);
    EXPECT_EQ(b->CurrentLook(), ButtonEx::Normal);
    ClickAt(b->GetHwnd(), 5, 5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SkinnedButton, DisablingWhilePressedEndsThePress)
{
    ButtonEx* b = Make();
    user::test::AdvanceClock(1000);
    MouseTo(b->GetHwnd(), 5, 5);
    Press(true);
    // The test means something only if the press really took the capture.
    ASSERT_EQ(GetCapture(), b->GetHwnd());
    b->SetIsEnabled(0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(b->IsPressed());
    // This release belongs to the press that disabling ended, so it must not click.
    Press(false);
    b->SetIsEnabled(1);
    EXPECT_EQ(clicks, 0);
    // The next press works as usual.
    ClickAt(b->GetHwnd(), 5, 5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SkinnedButton, Attributes)
{
    struct Case {
        const char16_t* attributes;
        int fontSize;
        int fontWeight;
        const char16_t* text;
    };
    // A size that is zero, negative or not a number falls back to 13, and 12.9 is cut to 12 rather
    // than rounded. The weight is matched case-sensitively: "Bold" gives 1, "bold" gives 0.
    const Case cases[] = {
        { u"FontSize=\"0\"", 13, 0, u"확인" },
        { u"FontSize=\"-4\"", 13, 0, u"확인" },
        { u"FontSize=\"abc\"", 13, 0, u"확인" },
        { u"FontSize=\"12.9\" FontWeight=\"Bold\"", 12, 1, u"확인" },
        { u"FontWeight=\"bold\"", 13, 0, u"확인" },
    };
    for (auto& c : cases) {
        std::u16string attributes = c.attributes;
        SCOPED_TRACE(std::string(attributes.begin(), attributes.end()));
        ButtonEx* b = Make(c.attributes);
        EXPECT_EQ(b->GetFontSize(), c.fontSize);
        EXPECT_EQ(b->GetFontWeight(), c.fontWeight);
        EXPECT_EQ(b->GetText(), c.text);
        EXPECT_EQ(b->GetFontFamily(), u"돋움");
        // With no colour given, the pressed look uses the same dark grey as the normal one, and
        // the disabled look a lighter grey.
        EXPECT_EQ(b->GetText_Foreground(ButtonEx::Pressed), 0xFF333333u);
        EXPECT_EQ(b->GetText_Foreground(ButtonEx::Disabled), 0xFF999999u);
    }
    // Set from code as well as from the markup.
    ButtonEx* set = Make();
    set->SetFontWeight(1);
    EXPECT_EQ(set->GetFontWeight(), 1);
    set->SetFontWeight(0);
    EXPECT_EQ(set->GetFontWeight(), 0);
    // The literal leaves two backslashes and an n in the markup, which come out as one line break
    // in the text.
    auto& loader
        = Build(Document(u"<ex:ButtonEx x:Name=\"Two\" Text=\"위\\\\n아래\" Text_Foreground_Normal=\"nope\"/>"));
    auto* two = Find<ButtonEx>(loader, u"Two");
    EXPECT_EQ(two->GetText(), u"위\n아래");
    // A colour that cannot be read gives fully transparent white, not the default grey a missing
    // attribute gives.
    EXPECT_EQ(two->GetText_Foreground(ButtonEx::Normal), 0x00FFFFFFu);
}

} // namespace

// The picture a look already has repaints nothing; a new one repaints the button.
TEST_F(SkinnedButton, OnlyANewLookPictureRepaints)
{
    ButtonEx* b = Make(u"Img_Normal=\"n.png\"");
    Pump();
    RECT dirty {};
    // Empties the update region, so the next check sees only what SetImg asks for.
    ValidateRect(b->GetHwnd(), nullptr);
    b->SetImg(ButtonEx::Normal, u"n.png");
    EXPECT_FALSE(GetUpdateRect(b->GetHwnd(), &dirty, FALSE));
    b->SetImg(ButtonEx::Normal, u"o.png");
    EXPECT_TRUE(GetUpdateRect(b->GetHwnd(), &dirty, FALSE));
    EXPECT_EQ(b->GetImg(ButtonEx::Normal), u"o.png");
}
