#include "suite/print/CPrinterList.h"
#include "suite/print/PrintSettings.h"

#include "TempEnv.h"
#include "winspool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace suite;

namespace {

// The printers and the default name are plain fields, so a test can change them in the middle of a
// run. Submit accepts everything and prints nothing, and the fixed 50 dpi gives page metrics that
// can be worked out by hand.
class ListedPrinters : public print::IPrintBackend {
public:
    std::vector<print::PrinterInfo> printers;
    std::u16string defaultName;
    std::vector<print::PrinterInfo> ListPrinters() override { return printers; }
    std::u16string DefaultPrinter() override { return defaultName; }
    bool Submit(const print::Submission&) override { return true; }
    int Resolution(const std::u16string&) override { return 50; }
};

class PrinterListTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // The second name begins with the whole of the first, so a search that matched only the
        // beginning would pick the wrong printer.
        backend.printers = {
            { u"사무실 프린터", u"office", u"3층", u"ipp://127.0.0.1/printers/office" },
            { u"사무실 프린터 2", u"", u"", u"ipp://127.0.0.1/printers/office2" },
            { u"집", u"", u"", u"ipp://127.0.0.1/printers/home" },
        };
        backend.defaultName = u"사무실 프린터 2";
        print::SetPrintBackend(&backend);
    }
    // The backend is a member of the fixture and is destroyed with it, so the global pointer must
    // not be left pointing there.
    void TearDown() override { print::SetPrintBackend(nullptr); }

    ListedPrinters backend;
};

// The list holds the backend's three printers in their order and then the file destination, four
// in all. An index outside 0 to 3 gives an empty name.
TEST_F(PrinterListTest, ListsThePrintersInOrderAndSelectsTheDefaultInPortrait)
{
    CPrinterList list;
    ASSERT_EQ(list.GetCount(), 4);
    const std::u16string names[] = { u"사무실 프린터", u"사무실 프린터 2", u"집", print::kFileDestination };
    const std::u16string ports[] = { u"ipp://127.0.0.1/printers/office", u"ipp://127.0.0.1/printers/office2",
        u"ipp://127.0.0.1/printers/home", print::kFilePort };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetName(i), names[i]);
        EXPECT_EQ(list.GetPort(i), ports[i]);
    }
    EXPECT_EQ(list.GetName(-1), u"");
    EXPECT_EQ(list.GetName(4), u"");
    EXPECT_TRUE(list.IsValid());
    EXPECT_EQ(list.GetCurrent(), 1) << "the whole name, not the first that starts with it";
    EXPECT_EQ(list.GetOrientation(), DMORIENT_PORTRAIT);
    EXPECT_EQ(list.GetCopies(), 1);
    EXPECT_FALSE(list.IsMonochrome());
}

// A match needs the complete name: a shorter beginning, a trailing space and an empty string all
// give -1. The file destination is found like the others, at index 3.
TEST_F(PrinterListTest, FindsOnlyWholeNames)
{
    CPrinterList list;
    struct Case {
        const char16_t* name;
        int index;
    } cases[] = {
        { u"사무실 프린터", 0 },
        { u"사무실 프린터 2", 1 },
        { u"사무실", -1 },
        { u"집 ", -1 },
        { u"", -1 },
        { print::kFileDestination, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list.FindByName(c.name), c.index);
    }
}

// An unknown default name does not leave the list without a current printer; index 0 is taken.
TEST_F(PrinterListTest, ADefaultThatIsNotListedFallsBackToTheFirstPrinter)
{
    backend.defaultName = u"지워진 프린터";
    CPrinterList list;
    EXPECT_TRUE(list.IsValid());
    EXPECT_EQ(list.GetCurrent(), 0);
    EXPECT_EQ(list.GetOrientation(), DMORIENT_PORTRAIT);

    // With no printer of its own the machine still has the file destination, chosen by default.
    backend.printers.clear();
    backend.defaultName.clear();
    CPrinterList fileOnly;
    EXPECT_EQ(fileOnly.GetCount(), 1);
    EXPECT_EQ(fileOnly.GetCurrent(), 0);
    EXPECT_TRUE(fileOnly.IsValid());
}

// Select returns TRUE only when the current printer changes. An index past the end is cut to the
// last entry, so 9 becomes 3, while a negative one is refused.
TEST_F(PrinterListTest, SelectingKeepsTheStateWhenItCannot)
{
    CPrinterList list;
    ASSERT_EQ(list.GetCurrent(), 1);
    EXPECT_FALSE(list.Select(1)) << "already current";
    EXPECT_FALSE(list.Select(-1));
    EXPECT_EQ(list.GetCurrent(), 1);
    EXPECT_TRUE(list.Select(9)) << "beyond the list is the last printer";
    EXPECT_EQ(list.GetCurrent(), 3);
    EXPECT_TRUE(list.Select(0));
    EXPECT_EQ(list.GetCurrent(), 0);

    // A printer gone since the list was made refuses; the one chosen before stays.
    backend.printers.pop_back();
    EXPECT_FALSE(list.Select(2));
    EXPECT_EQ(list.GetCurrent(), 0);
}

// Orientation accepts only 1 and 2 and otherwise keeps its value, while the number of copies is
// pulled into the range 1 to 999: 1000 becomes 999 and 0 becomes 1.
TEST_F(PrinterListTest, OrientationCopiesAndColourFollowToAnotherPrinter)
{
    CPrinterList list;
    struct Case {
        int orientation;
        bool taken;
        int after;
    } cases[] = {
        { 2, true, DMORIENT_LANDSCAPE },
        { 0, false, DMORIENT_LANDSCAPE },
        { 3, false, DMORIENT_LANDSCAPE },
        { 1, true, DMORIENT_PORTRAIT },
        { -1, false, DMORIENT_PORTRAIT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(bool(list.SetOrientation(c.orientation)), c.taken);
        EXPECT_EQ(list.GetOrientation(), c.after);
    }
    struct Copies {
        int given;
        int kept;
    } copies[] = { { 1, 1 }, { 999, 999 }, { 1000, 999 }, { 0, 1 }, { 7, 7 } };
    for (const Copies& c : copies) {
        SCOPED_TRACE(c.given);
        list.SetCopies(c.given);
        EXPECT_EQ(list.GetCopies(), c.kept);
    }
    list.SetOrientation(DMORIENT_LANDSCAPE);
    // TRUE here means monochrome, not colour, as the checks on IsMonochrome show.
    list.SetColor(TRUE);
    ASSERT_TRUE(list.Select(2));
    EXPECT_EQ(list.GetOrientation(), DMORIENT_LANDSCAPE);
    // The 7 is left from the last case of the loop above, so the order of those cases matters.
    EXPECT_EQ(list.GetCopies(), 7);
    EXPECT_TRUE(list.IsMonochrome());
    list.SetColor(FALSE);
    EXPECT_FALSE(list.IsMonochrome());
}

// Pixels are millimetres * 50 / 25.4, rounded to the nearest, so 584.6 becomes 585. Landscape
// swaps both pairs of values.
TEST_F(PrinterListTest, PageMetricsOfTheCurrentPrinterAndOrientation)
{
    CPrinterList list;
    PrintSettings settings;
    // A4 at 50 dpi: 210 mm is 413.4 pixels, 297 mm 584.6.
    ASSERT_TRUE(list.GetPageMetrics(settings));
    EXPECT_EQ(settings.paperWidthMm, 210);
    EXPECT_EQ(settings.paperHeightMm, 297);
    EXPECT_EQ(settings.paperWidthPx, 413);
    EXPECT_EQ(settings.paperHeightPx, 585);
    list.SetOrientation(DMORIENT_LANDSCAPE);
    ASSERT_TRUE(list.GetPageMetrics(settings));
    EXPECT_EQ(settings.paperWidthMm, 297);
    EXPECT_EQ(settings.paperHeightMm, 210);
    EXPECT_EQ(settings.paperWidthPx, 585);
    EXPECT_EQ(settings.paperHeightPx, 413);

    // The printer went away: no DC and no metrics.
    backend.printers.clear();
    backend.defaultName.clear();
    // The printer is looked up again when the DC is made, so a list that was valid a moment ago
    // can still fail here.
    EXPECT_EQ(list.CreatePrinterDC(), nullptr);
    EXPECT_FALSE(list.GetPageMetrics(settings));
}

} // namespace
