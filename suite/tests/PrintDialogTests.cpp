/*
 * Drives the print dialog and its progress window through real window messages, then checks
 * controls, preview pixels, page settings and the jobs that reached the fake printers. A dialog
 * test adds its photos, stores lambdas in steps and calls DoModal; the steps act on the open
 * window and one of them has to end it. During a run the dialog reports to a FakeProgress, which
 * writes into fields of the fixture, so the test can still read them after the dialog has closed.
 * Two groups of tests create the real progress window directly instead.
 */
#include "EditorDialogFixture.h"
#include "suite/print/CDlgPrint.h"
#include "suite/print/CPrintProgressDlg.h"

#include "commctrl.h"
#include "shlobj.h"

#include <gtest/gtest.h>

#include <functional>

using namespace suite;

namespace fs = std::filesystem;
using namespace editordialogtest;
using namespace printdlg;

namespace {

std::u16string Text(HWND dialog, int id)
{
    return glimmora::test::WindowText(GetDlgItem(dialog, id));
}

// Stands in for the progress window. It keeps only pointers to the fixture's fields, so a test can
// change the cancel flag or the pump action after SetUp, and what was recorded outlives this
// object.
class FakeProgress : public IPrintProgress {
public:
    FakeProgress(std::vector<int>* positions, bool* cancelAfterFirst, std::u16string* textAtCreate,
        std::function<void()>* onPump)
        : m_positions(positions)
        , m_cancel(cancelAfterFirst)
        , m_textAtCreate(textAtCreate)
        , m_onPump(onPump)
    {
    }
    void SetText(std::u16string text) override { m_text = std::move(text); }
    // Copies the text held at this moment. Text set after Create would not reach the fixture,
    // which is how a test can tell that SetText came first.
    bool Create(HWND) override
    {
        *m_textAtCreate = m_text;
        return true;
    }
    void SetPos(int percent) override { m_positions->push_back(percent); }
    // Cancel counts only once a position has been recorded, and the value doesn't matter: a first
    // SetPos(0) is enough. A run that asks before reporting any position is not cancelled.
    bool IsCancelled() const override { return *m_cancel && !m_positions->empty(); }
    void PumpMessages() override
    {
        // Calling an empty std::function throws, and a test that leaves onPump unset has an empty
        // one here.
        if (*m_onPump)
            (*m_onPump)();
    }
    void Destroy() override { }

private:
    std::vector<int>* m_positions;
    bool* m_cancel;
    std::u16string* m_textAtCreate;
    std::function<void()>* m_onPump;
    std::u16string m_text;
};

class PrintDialogTest : public EditorDialogTest {
protected:
    void SetUp() override
    {
        EditorDialogTest::SetUp();
        printers.printers = { { u"사무실 프린터", u"", u"", u"ipp://127.0.0.1/printers/office" } };
        printers.defaultName = u"사무실 프린터";
        // The factory makes a new FakeProgress whenever it is called, and all of them write to the
        // same fields. Positions therefore add up over the whole test and are not cleared between
        // runs.
        CDlgPrint::SetProgressFactory(
            [this] { return std::make_unique<FakeProgress>(&positions, &cancelAfterFirst, &progressText, &onPump); });
    }
    void TearDown() override
    {
        // The factory is set on the class, not on a dialog, and its lambda holds this fixture's
        // address. It has to go before the fixture does, or a later dialog would write into a
        // destroyed object.
        CDlgPrint::SetProgressFactory(nullptr);
        EditorDialogTest::TearDown();
    }
    std::vector<int> positions;
    bool cancelAfterFirst { false };
    std::u16string progressText;
    // What the user does while the progress window lets messages through.
    std::function<void()> onPump;
};

TEST_F(PrintDialogTest, PagesArrowsAndPreviewOfThreePhotos)
{
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("1.png", 60, 40, phototest::kRed));
    dialog.AddPhoto(Photo("2.png", 60, 40, phototest::kGreen));
    dialog.AddPhoto(Photo("3.png", 60, 40, phototest::kBlue));
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(glimmora::test::WindowText(hwnd), u" Velora Glimmora");
        EXPECT_EQ(Text(hwnd, kPageText), u"1 / 3 쪽");
        EXPECT_TRUE(IsDlgButtonChecked(hwnd, kFit));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, kGang)));
        EXPECT_TRUE(IsDlgButtonChecked(hwnd, kPortrait));
        // The position buttons have consecutive ids: 422 gives position 8 further down, so 418 is
        // position 4, the middle of the nine.
        EXPECT_TRUE(IsDlgButtonChecked(hwnd, 418)) << "centre";
        HWND preview = GetDlgItem(hwnd, kPreview);
        ASSERT_NE(preview, nullptr);
        RECT r;
        GetClientRect(preview, &r);
        EXPECT_EQ(r.right, 163);
        EXPECT_EQ(r.bottom, 230);
        Pump();
        // The wide photo fills the page's width in the middle of the sheet.
        EXPECT_TRUE(phototest::Near(Pixel(preview, r.right / 2, r.bottom / 2), phototest::kRed));
        // The photo is 3 by 2, so on a sheet 163 px wide it is at most about 109 px high. Centred
        // on y 115 it can't start above y 60, which leaves y 30 white.
        EXPECT_EQ(Pixel(preview, r.right / 2, 30), phototest::kWhite);
        Shot(hwnd, "print-dialog-tab0");

        ClickItem(hwnd, kNextPage);
        ClickItem(hwnd, kNextPage);
        EXPECT_EQ(Text(hwnd, kPageText), u"3 / 3 쪽");
        EXPECT_EQ(dialog.GetPrintObject().GetPageNumber(), 3);
        EXPECT_FALSE(dialog.GetPrintObject().HasNext());
        EXPECT_TRUE(phototest::Near(Pixel(preview, r.right / 2, r.bottom / 2), phototest::kBlue));
        ClickItem(hwnd, kNextPage);
        EXPECT_EQ(Text(hwnd, kPageText), u"3 / 3 쪽") << "the next arrow is off on the last page";
        ClickItem(hwnd, kPrevPage);
        EXPECT_EQ(Text(hwnd, kPageText), u"2 / 3 쪽");

        // Position bottom right moves the photo against the bottom margin.
        ClickItem(hwnd, 422);
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().position, 8);
        // The step back left page 2 showing, so green is the colour to look for. The centre is
        // white now because the photo has moved down from it.
        EXPECT_EQ(Pixel(preview, r.right / 2, r.bottom / 2), phototest::kWhite);
        EXPECT_TRUE(phototest::Near(Pixel(preview, r.right / 2, r.bottom - 16), phototest::kGreen));

        // Landscape moves the preview to its landscape place.
        ClickItem(hwnd, kLandscape);
        // The preview window itself is resized with the orientation, so the rectangle read earlier
        // no longer holds.
        GetClientRect(preview, &r);
        EXPECT_EQ(r.right, 165);
        EXPECT_EQ(r.bottom, 126);
        EXPECT_EQ(dialog.GetPrintObject().GetOrientation(), 2);
        EXPECT_GT(
            dialog.GetPrintObject().GetSettings().paperWidthMm, dialog.GetPrintObject().GetSettings().paperHeightMm);
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(printers.jobs.empty());
}

TEST_F(PrintDialogTest, LayoutButtonsMarginsAndGang)
{
    CDlgPrint dialog;
    for (int i = 0; i < 5; ++i)
        dialog.AddPhoto(Photo("p" + std::to_string(i) + ".png", 30, 40, phototest::kGreen));
    steps = { [&](HWND hwnd) {
        // The second tab.
        HWND tabs = GetDlgItem(hwnd, kTabs);
        // The point is in the tab control's own client coordinates. Here x 140 falls on the second
        // tab, and x 30 is used elsewhere for the first.
        ClickWindow(tabs, { 140, 10 });
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, kFit)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kGang)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kFirstLayoutButton)));

        EXPECT_EQ(Text(hwnd, kTopEdit), u"5") << "margins start at 5 mm";
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().leftMargin, 5);
        // A layout button's offset plus one is the layout number: the first gives 1 and the one at
        // offset 4 gives 5. While a layout is chosen, the fit box is disabled.
        ClickItem(hwnd, kFirstLayoutButton);
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().layout, 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, kFit)));
        ClickItem(hwnd, kFirstLayoutButton + 4);
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().layout, 5);
        // Clicking a button that is already on switches its layout off, as happens near the end of
        // this step. Getting layout 1 here therefore proves that choosing layout 5 had released
        // the first button.
        ClickItem(hwnd, kFirstLayoutButton);
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().layout, 1) << "the earlier button went off";
        ClickItem(hwnd, kGang);
        // Layout 1 has four cells a sheet, so five photos need two sheets: four on the first and
        // one on the second.
        EXPECT_EQ(dialog.GetPrintObject().GetPageCount(), 2) << "five photos in cells of four";
        EXPECT_EQ(Text(hwnd, kPageText), u"1 / 2 쪽");
        HWND preview = GetDlgItem(hwnd, kPreview);
        Pump();
        int green = 0;
        for (int y = 0; y < 230; ++y)
            for (int x = 0; x < 163; ++x)
                green += phototest::Near(Pixel(preview, x, y), phototest::kGreen) ? 1 : 0;
        // The loops cover the whole 163 by 230 portrait preview. More than 2400 green pixels are
        // needed, an average of over 600 for each of the four photos.
        EXPECT_GT(green, 4 * 600) << "four photos on the first sheet";
        Shot(hwnd, "print-dialog-tab1");

        TypeInto(hwnd, kTopEdit, u"150");
        // A value above the limit is cut to 100 in the edit box as well as in the settings, so the
        // user sees the margin that will be used.
        EXPECT_EQ(Text(hwnd, kTopEdit), u"100");
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().topMargin, 100);
        // Puts the top margin back, so that the left margin alone causes the case without pages
        // below.
        TypeInto(hwnd, kTopEdit, u"5");

        // The layout turned off again: fit or actual size from the fit box.
        ClickItem(hwnd, kFirstLayoutButton);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, kFit)));
        // The fit box kept its check while it was disabled, so leaving the layout returns to
        // fitting and not to actual size.
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().layout, printlayout::kLayoutFit);

        // A layout larger than the sheet: no pages, Print off, the notice in the preview.
        TypeInto(hwnd, kLeftEdit, u"90");
        ClickItem(hwnd, kFirstLayoutButton + 6);
        EXPECT_EQ(Text(hwnd, kPageText), u"0 / 0 쪽");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, IDOK)));
        Shot(hwnd, "print-dialog-nofit");
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

TEST_F(PrintDialogTest, FitRotateCopiesAndTheirLimits)
{
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("a.png", 60, 40, phototest::kRed));
    dialog.AddPhoto(Photo("b.png", 60, 40, phototest::kBlue));
    steps = { [&](HWND hwnd) {
        int low = 0, high = 0;
        // This message returns both limits through pointers to int. The edit boxes' limit of three
        // characters matches them, since 999 and 100 are the largest values.
        SendDlgItemMessageW(hwnd, kCopiesSpin, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, 999);
        EXPECT_EQ(SendDlgItemMessageW(hwnd, kCopies, EM_GETLIMITTEXT, 0, 0), 3);
        for (int spin : { kTopSpin, kBottomSpin, kLeftSpin, kRightSpin }) {
            SendDlgItemMessageW(hwnd, spin, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, 100);
        }
        EXPECT_EQ(SendDlgItemMessageW(hwnd, kLeftEdit, EM_GETLIMITTEXT, 0, 0), 3);

        // Fit off prints at actual size, back on fits again.
        ClickItem(hwnd, kFit);
        // Layout 0 is actual size. The fit box thus switches between 0 and kLayoutFit as long as
        // no layout button is on.
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().layout, 0);
        ClickItem(hwnd, kFit);
        EXPECT_EQ(dialog.GetPrintObject().GetSettings().layout, printlayout::kLayoutFit);
        ClickItem(hwnd, kRotateToPaper);
        EXPECT_TRUE(dialog.GetPrintObject().IsRotateToPaper());
        ClickItem(hwnd, kRotateToPaper);
        EXPECT_FALSE(dialog.GetPrintObject().IsRotateToPaper());

        // A spin step sets the copies from its position.
        SendDlgItemMessageW(hwnd, kCopiesSpin, UDM_SETPOS32, 0, 3);
        // The up-down control sends this notice before it moves, so iPos is the old position and
        // iDelta the step: 3 + 1 gives 4 copies. It is sent by hand here, which tests the dialog's
        // handler without mouse input.
        NMUPDOWN step {};
        step.hdr = { GetDlgItem(hwnd, kCopiesSpin), UINT_PTR(kCopiesSpin), UDN_DELTAPOS };
        step.iPos = 3;
        step.iDelta = 1;
        SendMessageW(hwnd, WM_NOTIFY, kCopiesSpin, reinterpret_cast<LPARAM>(&step));
        EXPECT_EQ(dialog.GetPrinterList().GetCopies(), 4);

        // No copies: Print does nothing and the dialog stays.
        TypeInto(hwnd, kCopies, u"0");
        ClickItem(hwnd, IDOK);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        // An empty list shows that the run never got as far as reporting its first position, not
        // merely that no job came out of it.
        EXPECT_TRUE(positions.empty());
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(printers.jobs.empty());
}

TEST_F(PrintDialogTest, TheProgressWindowShowsItsTextAndPositionAndHearsCancel)
{
    // The real window is used here without CDlgPrint, so the factory set by the fixture plays no
    // part.
    CPrintProgressDlg progress;
    progress.SetText(u"인쇄하고 있습니다");
    ASSERT_TRUE(progress.Create(owner));
    HWND window = progress.m_hWnd;
    EXPECT_EQ(glimmora::test::WindowText(window), u"포토 전송");
    EXPECT_EQ(Text(window, CPrintProgressDlg::kMessage), u"인쇄하고 있습니다");
    HWND bar = GetDlgItem(window, CPrintProgressDlg::kBar);
    // The wParam picks the end of the range: TRUE asks for the low limit and FALSE for the high
    // one. With 0 to 100, a percentage can be passed on as the position.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    progress.SetPos(40);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 40);
    progress.PumpMessages();
    EXPECT_FALSE(progress.IsCancelled());
    ClickItem(window, CPrintProgressDlg::kCancel);
    // Cancel only sets a flag and hides the window. The caller has to ask IsCancelled, and still
    // calls Destroy itself.
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(IsWindowVisible(window));
    progress.Destroy();
}

TEST_F(PrintDialogTest, TheProgressWindowKeepsItsOwnTextAndLeavesAQuitForTheProgram)
{
    CPrintProgressDlg progress;
    ASSERT_TRUE(progress.Create(owner));
    EXPECT_EQ(Text(progress.m_hWnd, CPrintProgressDlg::kMessage), u"포토를 전송하고 있습니다. 잠시만 기다려 주십시오.")
        << "no text given: the template's";
    // Pumping must not swallow a quit, or the program's main loop would never learn that it should
    // end. The exit code 7 has to survive too.
    PostQuitMessage(7);
    progress.PumpMessages();
    MSG msg {};
    // Besides checking, PM_REMOVE takes the quit out of the queue. Left there, it would end the
    // message loop of the next modal dialog in this thread.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is still there";
    EXPECT_EQ(msg.wParam, 7u);
    progress.Destroy();
}

// Between pages the dialog's own messages go through: a second Print, a changed setting or
// Cancel must not act on a run that is going.
TEST_F(PrintDialogTest, ItsControlsRestWhilePrinting)
{
    CDlgPrint dialog;
    for (int i = 0; i < 3; ++i)
        dialog.AddPhoto(Photo("p" + std::to_string(i) + ".png", 30, 40, phototest::kRed));
    // Filled by the step before it clicks Print, so the handle is valid by the time the run calls
    // onPump.
    HWND window = nullptr;
    int pumps = 0;
    onPump = [&] {
        // The clicks are made in the first pump alone; the later pumps of the run return at once.
        if (pumps++ > 0)
            return;
        ClickItem(window, IDOK);
        ClickItem(window, kFirstPosition);
        ClickItem(window, kFit);
        ClickItem(window, IDCANCEL);
        // The arrow's click reaches the dialog as this message with the control's id in wParam, so
        // sending it directly also tests the handler when the arrow itself would take no click.
        SendMessageW(window, skin::WM_STATICIMAGE_CLICK, kNextPage, 0);
        EXPECT_TRUE(IsDlgButtonChecked(window, kFit)) << "the boxes keep what the run prints";
        EXPECT_TRUE(IsDlgButtonChecked(window, kFirstPosition + 4));
    };
    steps = { [&](HWND hwnd) {
        window = hwnd;
        ClickItem(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK) << "the run ends the dialog, not the Cancel clicked during it";
    EXPECT_EQ(printers.jobs.size(), 3u) << "one job a page, printed once";
    // Three pages make steps of 100 / 3 = 33, which end at 99, and the closing 100 fills the
    // rounding gap. A second run started by the Print click would have added its own positions.
    EXPECT_EQ(positions, (std::vector<int> { 0, 33, 66, 99, 100 }));
    const PrintSettings& s = dialog.GetPrintObject().GetSettings();
    EXPECT_EQ(s.position, 4);
    EXPECT_EQ(s.layout, printlayout::kLayoutFit);
}

TEST_F(PrintDialogTest, TabsSwapTheirControlsAndThePrinterListSelects)
{
    printers.printers.push_back({ u"집 프린터", u"", u"", u"ipp://127.0.0.1/printers/home" });
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("a.png", 60, 40, phototest::kRed));
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(Text(hwnd, kPrinters), u"사무실 프린터");
        EXPECT_EQ(dialog.GetPrinterList().GetCurrent(), 0);
        HWND list = GetDlgItem(hwnd, kPrinters);
        // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE
        // that a user's choice would cause is sent separately.
        SendMessageW(list, CB_SETCURSEL, 1, 0);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kPrinters, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(dialog.GetPrinterList().GetCurrent(), 1);

        HWND tabs = GetDlgItem(hwnd, kTabs);
        ClickWindow(tabs, { 140, 10 });
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, kPrinters)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kTopEdit)));
        ClickWindow(tabs, { 30, 10 });
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kPrinters)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kFit)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, kGang)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, kFirstLayoutButton)));
        ClickItem(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    ASSERT_EQ(printers.jobs.size(), 1u);
    // The choice has to survive the trip to the second tab and back, where the printer list was
    // hidden and shown again.
    EXPECT_EQ(printers.jobs[0].printer, u"집 프린터");
}

TEST_F(PrintDialogTest, ThePreviewIsASheetWithADottedPageEdge)
{
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("a.png", 60, 40, phototest::kRed));
    steps = { [&](HWND hwnd) {
        HWND preview = GetDlgItem(hwnd, kPreview);
        RECT r {};
        GetClientRect(preview, &r);
        // The sheet: a one-pixel black frame round white.
        for (POINT p : { POINT { 0, r.bottom / 2 }, POINT { r.right - 1, r.bottom / 2 }, POINT { r.right / 2, 0 },
                 POINT { r.right / 2, r.bottom - 1 } })
            EXPECT_EQ(Pixel(preview, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
        // x 4 and y 5 lie between the frame and the dotted page edge, in the strip that must stay
        // blank.
        EXPECT_EQ(Pixel(preview, 4, r.bottom / 2), phototest::kWhite);
        EXPECT_EQ(Pixel(preview, r.right / 2, 5), phototest::kWhite);
        // The page edge, 8 px in from the sides and 10 from top and bottom, is dotted.
        int onLeft = 0, onTop = 0;
        // The scan starts at y 12 to miss the horizontal edge at y 10. At a height of 230 it reads
        // 206 pixels, and between 52 and 205 of them must be black: a solid line would give 206, a
        // missing one 0.
        for (int y = 12; y < r.bottom - 12; ++y)
            onLeft += Pixel(preview, 8, y) == RGB(0, 0, 0) ? 1 : 0;
        for (int x = 10; x < r.right - 10; ++x)
            onTop += Pixel(preview, x, 10) == RGB(0, 0, 0) ? 1 : 0;
        EXPECT_GT(onLeft, (r.bottom - 24) / 4);
        EXPECT_LT(onLeft, r.bottom - 24);
        EXPECT_GT(onTop, (r.right - 20) / 4);
        EXPECT_LT(onTop, r.right - 20);
        EXPECT_EQ(Pixel(preview, 7, r.bottom / 3), phototest::kWhite) << "nothing outside the edge";
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

TEST_F(PrintDialogTest, MarginsAndPositionsReachThePageSettings)
{
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("a.png", 60, 40, phototest::kRed));
    steps = { [&](HWND hwnd) {
        // A reference to the dialog's live settings, not a copy, so each check below sees the
        // effect of the click or typing just before it.
        PrintSettings& s = dialog.GetPrintObject().GetSettings();
        for (int p = 0; p < 9; ++p) {
            SCOPED_TRACE(p);
            ClickItem(hwnd, kFirstPosition + p);
            EXPECT_EQ(s.position, p);
            EXPECT_TRUE(IsDlgButtonChecked(hwnd, kFirstPosition + p));
        }

        HWND tabs = GetDlgItem(hwnd, kTabs);
        ClickWindow(tabs, { 140, 10 });
        // Each row ties an edit box and its spin to one margin through a pointer to member. A
        // handler that wrote to the wrong side would fail under that row's name.
        struct Case {
            const char* name;
            int edit, spin;
            int PrintSettings::*margin;
        } cases[] = {
            { "top", kTopEdit, kTopSpin, &PrintSettings::topMargin },
            { "bottom", kBottomEdit, kBottomSpin, &PrintSettings::bottomMargin },
            { "left", kLeftEdit, kLeftSpin, &PrintSettings::leftMargin },
            { "right", kRightEdit, kRightSpin, &PrintSettings::rightMargin },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TypeInto(hwnd, c.edit, u"37");
            EXPECT_EQ(s.*c.margin, 37);
            TypeInto(hwnd, c.edit, u"101");
            EXPECT_EQ(Text(hwnd, c.edit), u"100");
            EXPECT_EQ(s.*c.margin, 100);
            TypeInto(hwnd, c.edit, u"100");
            EXPECT_EQ(s.*c.margin, 100) << "the largest margin stands as typed";
            // A spin step: its position plus the step.
            NMUPDOWN step {};
            step.hdr = { GetDlgItem(hwnd, c.spin), UINT_PTR(c.spin), UDN_DELTAPOS };
            // The edit box holds 100 at this point, so a result of 12 - 1 = 11 shows that the step
            // is taken from the notice's position and not from the typed text.
            step.iPos = 12;
            step.iDelta = -1;
            SendMessageW(hwnd, WM_NOTIFY, c.spin, reinterpret_cast<LPARAM>(&step));
            EXPECT_EQ(s.*c.margin, 11);
            TypeInto(hwnd, c.edit, u"0");
            EXPECT_EQ(s.*c.margin, 0);
        }
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

TEST_F(PrintDialogTest, TheDefaultPrinterIsChosenAndTheOrientationPictureTurns)
{
    // The printers have to be set before the dialog opens. With the default second in the list,
    // index 1 can't be mistaken for a plain first entry.
    printers.printers.push_back({ u"집 프린터", u"", u"", u"ipp://127.0.0.1/printers/home" });
    printers.defaultName = u"집 프린터";
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("a.png", 60, 40, phototest::kRed));
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(Text(hwnd, kPrinters), u"집 프린터");
        EXPECT_EQ(dialog.GetPrinterList().GetCurrent(), 1);

        // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
        auto size = [&](int id) {
            RECT r {};
            GetClientRect(GetDlgItem(hwnd, id), &r);
            return SIZE { r.right, r.bottom };
        };
        HWND picture = GetDlgItem(hwnd, kOrientationPicture);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(size(kOrientationPicture).cx, 26);
        EXPECT_EQ(size(kOrientationPicture).cy, 32);
        EXPECT_TRUE(IsWindowVisible(picture));
        ClickItem(hwnd, kLandscape);
        EXPECT_EQ(size(kOrientationPicture).cx, 32);
        EXPECT_EQ(size(kOrientationPicture).cy, 26);
        // The print object and the printer list each hold an orientation. Both must follow the
        // buttons, or pages would be laid out one way and printed the other.
        EXPECT_EQ(dialog.GetPrinterList().GetOrientation(), 2);
        ClickItem(hwnd, kPortrait);
        EXPECT_EQ(size(kOrientationPicture).cx, 26);
        EXPECT_EQ(size(kPreview).cx, 163);
        EXPECT_EQ(size(kPreview).cy, 230);
        EXPECT_EQ(dialog.GetPrintObject().GetOrientation(), 1);
        EXPECT_EQ(dialog.GetPrinterList().GetOrientation(), 1);
        EXPECT_LT(
            dialog.GetPrintObject().GetSettings().paperWidthMm, dialog.GetPrintObject().GetSettings().paperHeightMm);

        // The second tab has the picture hidden and the layout buttons at their size.
        ClickWindow(GetDlgItem(hwnd, kTabs), { 140, 10 });
        EXPECT_FALSE(IsWindowVisible(picture));
        for (int id = kFirstLayoutButton; id <= kLastLayoutButton; ++id) {
            SCOPED_TRACE(id);
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, id)));
            EXPECT_EQ(size(id).cx, 52);
            EXPECT_EQ(size(id).cy, 56);
        }
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

TEST_F(PrintDialogTest, GangPrintingSendsOneJobForAllSheets)
{
    CDlgPrint dialog;
    for (int i = 0; i < 5; ++i)
        dialog.AddPhoto(Photo("g" + std::to_string(i) + ".png", 30, 40, phototest::kGreen));
    steps = { [&](HWND hwnd) {
        ClickWindow(GetDlgItem(hwnd, kTabs), { 140, 10 });
        // The layout comes first because gang printing fills the cells of the chosen one; the page
        // count of 2 below depends on both clicks.
        ClickItem(hwnd, kFirstLayoutButton);
        ClickItem(hwnd, kGang);
        ASSERT_EQ(dialog.GetPrintObject().GetPageCount(), 2);
        ClickItem(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    ASSERT_EQ(printers.jobs.size(), 1u) << "every sheet in one document";
    // A job that holds several photos takes the general title.
    EXPECT_EQ(printers.jobs[0].title, dialogtexts::Text(u"PRINT_TITLE"));
    // Two sheets make steps of 50, taken once for the single run.
    EXPECT_EQ(positions, (std::vector<int> { 0, 50, 100 }));
    EXPECT_TRUE(shown.empty());
}

TEST_F(PrintDialogTest, OnePhotoHasNoGangPrinting)
{
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("only.png", 30, 40, phototest::kGreen));
    steps = { [&](HWND hwnd) {
        // With three photos the same box is enabled, so it depends on having more than one photo
        // to share a sheet.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, kGang)));
        EXPECT_EQ(Text(hwnd, kPageText), u"1 / 1 쪽");
        ClickItem(hwnd, IDCANCEL);
    } };
    dialog.DoModal(owner);
}

TEST_F(PrintDialogTest, PrintingFivePagesInBlackAndWhite)
{
    CDlgPrint dialog;
    for (int i = 0; i < 5; ++i)
        dialog.AddPhoto(Photo("p" + std::to_string(i) + ".png", 30, 40, phototest::kRed));
    steps = { [&](HWND hwnd) {
        ClickItem(hwnd, kBlackAndWhite);
        EXPECT_TRUE(dialog.GetPrinterList().IsMonochrome()) << "the black-and-white box prints monochrome";
        TypeInto(hwnd, kCopies, u"2");
        ClickItem(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    // Five pages make steps of 20. The last page already reaches 100 and the closing position is
    // still reported, so 100 appears twice.
    EXPECT_EQ(positions, (std::vector<int> { 0, 20, 40, 60, 80, 100, 100 }));
    EXPECT_EQ(progressText, dialogtexts::Text(u"PRINT_WAIT_TEXT")) << "the text is there when the window is made";
    EXPECT_EQ(progressText, u"인쇄하는 중입니다. 잠시만 기다려 주세요.");
    ASSERT_EQ(printers.jobs.size(), 5u);
    for (const auto& job : printers.jobs) {
        EXPECT_TRUE(job.monochrome);
        // The copies travel as a number within each job. Two copies of five pages stay five jobs
        // and don't become ten.
        EXPECT_EQ(job.copies, 2);
        EXPECT_EQ(job.printer, u"사무실 프린터");
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(PrintDialogTest, CancelStopsBetweenPagesAndTheDialogStaysOpen)
{
    CDlgPrint dialog;
    for (int i = 0; i < 3; ++i)
        dialog.AddPhoto(Photo("p" + std::to_string(i) + ".png", 30, 40, phototest::kRed));
    // The fake reports a cancel as soon as one position is recorded. The run still sends its first
    // page, so it looks for a cancel after a page and not before it.
    cancelAfterFirst = true;
    steps = {
        [&](HWND hwnd) { ClickItem(hwnd, IDOK); },
        [&](HWND hwnd) {
            EXPECT_EQ(printers.jobs.size(), 1u) << "the page already sent stays sent";
            ClickItem(hwnd, IDCANCEL);
        },
    };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

TEST_F(PrintDialogTest, PrintingToAPdfFileWithoutAnyPrinter)
{
    // With no printer at all, the list shows the file destination as its choice, and Print then
    // writes a PDF.
    printers.printers.clear();
    printers.defaultName.clear();
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("바다.png", 60, 40, phototest::kBlue));
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(Text(hwnd, kPrinters), print::kFileDestination);
        ClickItem(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    WCHAR documents[MAX_PATH] {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents);
    // The PDF takes the photo's name with its extension replaced and lands in the user's documents
    // folder, which the flag above creates if it is missing.
    fs::path pdf = fs::path(win32::ToUtf8(documents)) / "바다.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << (shown.empty() ? std::string() : win32::ToUtf8(shown[0].text));
    EXPECT_EQ(phototest::PdfPageCount(pdf), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(win32::FromUtf8(pdf.string())), std::u16string::npos) << "the user is told where";
}

TEST_F(PrintDialogTest, APrinterThatVanishedIsReportedNotPrinted)
{
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("a.png", 30, 40, phototest::kRed));
    steps = {
        [&](HWND hwnd) {
            // The dialog has already filled its list, so its selection now names a printer that is
            // gone. Print has to check again at the click and leave the dialog open for the second
            // step.
            printers.printers.clear();
            ClickItem(hwnd, IDOK);
        },
        [&](HWND hwnd) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, dialogtexts::Text(u"NOT_EXIST_PRINT"));
            ClickItem(hwnd, IDCANCEL);
        },
    };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL) << "no success without a printer";
    EXPECT_TRUE(printers.jobs.empty());
}

TEST_F(PrintDialogTest, APhotoThatCannotBeReadIsReported)
{
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("a.png", 30, 40, phototest::kRed));
    dialog.AddPhoto(u"/없는/사진.jpg");
    steps = { [&](HWND hwnd) { ClickItem(hwnd, IDOK); } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    // Failed pages count from 1, so the second photo is 2. The unreadable file keeps its page,
    // doesn't stop the run, and the dialog still closes with IDOK.
    EXPECT_EQ(dialog.FailedPages(), std::vector<int> { 2 });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(u"2"), std::u16string::npos);
    EXPECT_EQ(printers.jobs.size(), 1u);
}

} // namespace

namespace {

// The windows the dialog makes itself keep their measured pixel places, scaled from the 6 by 13
// base units they were measured with to the base units of this system's dialog font.
TEST_F(PrintDialogTest, ItsOwnWindowsSitAtTheirScaledPlaces)
{
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("a.png", 60, 40, phototest::kRed));
    steps = { [&](HWND hwnd) {
        // One base unit is 4 horizontal or 8 vertical dialog units, so mapping this rectangle
        // yields the font's base width in right and its base height in bottom.
        RECT units { 0, 0, 4, 8 };
        MapDialogRect(hwnd, &units);
        auto place = [&](int id) {
            RECT r {};
            GetWindowRect(GetDlgItem(hwnd, id), &r);
            // A null source window means screen coordinates, and the rectangle is converted as two
            // points, its opposite corners.
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const RECT preview = place(kPreview);
        // With base units of 8 by 16, for example, 30 becomes 40 and 43 becomes 53. Only the place
        // is scaled; the preview keeps its 163 by 230 pixels.
        EXPECT_EQ(preview.left, MulDiv(30, units.right, 6));
        EXPECT_EQ(preview.top, MulDiv(43, units.bottom, 13));
        EXPECT_EQ(preview.right - preview.left, 163);
        EXPECT_EQ(preview.bottom - preview.top, 230);
        const RECT previous = place(kPrevPage);
        EXPECT_EQ(previous.left, MulDiv(31, units.right, 6));
        EXPECT_EQ(previous.top, MulDiv(287, units.bottom, 13));
        // The template's own group round the preview, in dialog units.
        RECT group { 7, 4, 7 + 130, 4 + 196 };
        MapDialogRect(hwnd, &group);
        const RECT shown = place(kPreviewGroup);
        EXPECT_EQ(shown.left, group.left);
        EXPECT_EQ(shown.top, group.top);
        EXPECT_EQ(shown.right, group.right);
        EXPECT_EQ(shown.bottom, group.bottom);
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

} // namespace

namespace {

// The progress window's text, bar and button where its layout puts them, in dialog units.
TEST_F(PrintDialogTest, TheProgressWindowsPartsStandWhereItsLayoutPutsThem)
{
    CPrintProgressDlg progress;
    ASSERT_TRUE(progress.Create(owner));
    HWND window = progress.m_hWnd;
    struct Place {
        int id;
        RECT units;
    };
    // The rectangles hold corners and not sizes: the button runs from 75 to 125 and 50 to 64,
    // which makes it 50 by 14 units.
    const Place places[] = {
        { CPrintProgressDlg::kMessage, { 10, 10, 191, 30 } },
        { CPrintProgressDlg::kBar, { 10, 32, 191, 42 } },
        { CPrintProgressDlg::kCancel, { 75, 50, 125, 64 } },
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.id);
        // MapDialogRect overwrites the rectangle it is given, so it works on a copy of the
        // constant table's entry.
        RECT expected = p.units;
        MapDialogRect(window, &expected);
        RECT at {};
        GetWindowRect(GetDlgItem(window, p.id), &at);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
        EXPECT_EQ(at.left, expected.left);
        EXPECT_EQ(at.top, expected.top);
        EXPECT_EQ(at.right, expected.right);
        EXPECT_EQ(at.bottom, expected.bottom);
    }
    progress.Destroy();
}

} // namespace
