/*
 * Drives the printer DC calls as a program would, from CreatePrinterDC through StartDocW, the
 * pages and EndDoc to DeletePrinterDC, and checks answers, files and rendered pixels. A fake
 * backend stands in for the printers and keeps a copy of each submitted PDF, since EndDoc deletes
 * the file right after submitting it. The PDFs are rendered back to pixels, so the checks cover
 * what was drawn and not only that a file exists. The backend is global to the process, so each
 * test that sets one puts it back to null before its own is destroyed.
 */
#include "PdfFiles.h"
#include "TempEnv.h"
#include "wingdi.h"
#include "winspool.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Records jobs in place of a printer. Tests change its public fields to shape the answers: an
// empty `printers` or `defaultName` plays a system without printers, and `accept` set to false a
// printer that refuses.
class FakeBackend : public print::IPrintBackend {
public:
    std::vector<print::PrinterInfo> printers { { u"사무실-레이저", u"", u"2층", u"ipp://127.0.0.1/printers/a" } };
    std::u16string defaultName { u"사무실-레이저" };
    bool accept { true };
    std::vector<print::Submission> jobs;
    std::vector<std::string> pdfs; // copies of the submitted files, read before they are removed

    std::vector<print::PrinterInfo> ListPrinters() override { return printers; }
    std::u16string DefaultPrinter() override { return defaultName; }
    bool Submit(const print::Submission& job) override
    {
        // Recorded before the answer is given, so a refused job is in the list as well.
        jobs.push_back(job);
        std::ifstream in(job.pdfPath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        pdfs.push_back(ss.str());
        return accept;
    }
};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using glimmora::test::RenderPdfPage;
using glimmora::test::RunCommand;

// A COLORREF holds red in its lowest byte. This turns it round, so that RGB(255, 0, 0) compares
// equal to 0xFF0000.
uint32_t Rgb(COLORREF c)
{
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Installs the fake backend for each test. TearDown runs before the members are destroyed, so the
// global pointer does not outlive the backend.
class PrinterDCTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { print::SetPrintBackend(&backend); }
    void TearDown() override { print::SetPrintBackend(nullptr); }
    FakeBackend backend;
};

// Leaves the paper size at what DEVMODEW starts with, which the tests expect to be A4 upright, 210
// by 297 mm.
DEVMODEW Mode(short dpi, short orientation = DMORIENT_PORTRAIT, short color = DMCOLOR_COLOR)
{
    DEVMODEW m;
    m.dmPrintQuality = dpi;
    m.dmOrientation = orientation;
    m.dmColor = color;
    return m;
}

void FillRect(HDC dc, RECT r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

TEST_F(PrinterDCTest, ListsBackendPrintersThenTheFileDestination)
{
    auto list = print::EnumeratePrinters();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, u"사무실-레이저");
    EXPECT_EQ(list[0].location, u"2층");
    EXPECT_EQ(list[1].name, print::kFileDestination);
    EXPECT_EQ(print::DefaultPrinterName(), u"사무실-레이저");
    // With nothing from the backend, the file destination is the whole list and also the default.
    backend.printers.clear();
    backend.defaultName.clear();
    EXPECT_EQ(print::EnumeratePrinters().size(), 1u);
    EXPECT_EQ(print::DefaultPrinterName(), print::kFileDestination);
}

TEST_F(PrinterDCTest, PageMetricsFollowSheetResolutionAndOrientation)
{
    // Pixels are millimetres * dpi / 25.4, rounded: 210 mm at 300 dpi is 2480.3 and gives 2480,
    // 297 mm is 3507.9 and gives 3508. At 72 dpi they are 595.3 and 841.9, giving 595 and 842.
    // Landscape swaps both the pixels and the millimetres.
    struct Case {
        const char* name;
        short dpi;
        short orientation;
        print::PageMetrics want;
    } cases[] = {
        { "A4 portrait 300 dpi", 300, DMORIENT_PORTRAIT, { 2480, 3508, 210, 297 } },
        { "A4 landscape 300 dpi", 300, DMORIENT_LANDSCAPE, { 3508, 2480, 297, 210 } },
        { "A4 portrait 72 dpi", 72, DMORIENT_PORTRAIT, { 595, 842, 210, 297 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DEVMODEW m = Mode(c.dpi, c.orientation);
        HDC dc = print::CreatePrinterDC(print::kFileDestination, &m);
        ASSERT_NE(dc, nullptr);
        auto got = print::GetPrinterMetrics(dc);
        EXPECT_EQ(got.horzRes, c.want.horzRes);
        EXPECT_EQ(got.vertRes, c.want.vertRes);
        EXPECT_EQ(got.horzSize, c.want.horzSize);
        EXPECT_EQ(got.vertSize, c.want.vertSize);
        EXPECT_TRUE(print::DeletePrinterDC(dc));
    }
}

TEST_F(PrinterDCTest, RefusesUnknownPrintersAndSheetsWithoutPixels)
{
    // A null mode asks for the printer's defaults, so what is refused here is the name alone.
    EXPECT_EQ(print::CreatePrinterDC(u"", nullptr), nullptr);
    EXPECT_EQ(print::CreatePrinterDC(u"없는 프린터", nullptr), nullptr);
    DEVMODEW zero = Mode(300);
    // The printer is known in these two cases; the sheet would have no width, or no dots to
    // measure it in.
    zero.dmPaperWidth = 0;
    EXPECT_EQ(print::CreatePrinterDC(print::kFileDestination, &zero), nullptr);
    DEVMODEW noDpi = Mode(0);
    EXPECT_EQ(print::CreatePrinterDC(print::kFileDestination, &noDpi), nullptr);
    // A handle that is not in the job table gives metrics of zero, not an error.
    EXPECT_EQ(print::GetPrinterMetrics(nullptr).horzRes, 0);
    EXPECT_FALSE(print::DeletePrinterDC(nullptr));
}

TEST_F(PrinterDCTest, FileDestinationWritesPdfPagesWithTheDrawnContent)
{
    // Names outside ASCII take the path through the conversions between UTF-8 and UTF-16 in both
    // directions.
    fs::path out = root() / "출력" / "사진.pdf";
    fs::create_directories(out.parent_path());
    // At 72 dpi a pixel is very nearly a point, so the places drawn at are the places to look at
    // in the page rendered at 72 dpi.
    DEVMODEW m = Mode(72);
    HDC dc = print::CreatePrinterDC(print::kFileDestination, &m);
    ASSERT_NE(dc, nullptr);
    // `info` only points into this string, so it has to live until StartDocW has been called.
    std::u16string outW = win32::FromUtf8(out.string());
    DOCINFOW info;
    info.lpszDocName = u"사진";
    info.lpszOutput = outW.c_str();
    ASSERT_GT(StartDocW(dc, &info), 0);
    // The refusal must leave the first document as it was: the rest of the test goes on with it.
    EXPECT_EQ(StartDocW(dc, &info), SP_ERROR) << "one document at a time";
    ASSERT_GT(StartPage(dc), 0);
    FillRect(dc, { 100, 200, 300, 400 }, RGB(255, 0, 0));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    FillRect(dc, { 0, 0, 595, 100 }, RGB(0, 0, 255));
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_FALSE(fs::exists(out)) << "the file appears only when whole";
    ASSERT_GT(EndDoc(dc), 0);
    print::DeletePrinterDC(dc);

    ASSERT_TRUE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
    std::string info2 = RunCommand("pdfinfo '" + out.string() + "'");
    EXPECT_TRUE(std::regex_search(info2, std::regex("Pages: +2\n"))) << info2;
    // The exact sheet, 210 * 72 / 25.4 = 595.28 points. A page sized from its whole pixels would
    // show 595.
    EXPECT_TRUE(std::regex_search(info2, std::regex("595\\.2\\d* x 841\\.8\\d* pts"))) << info2;

    glimmora::test::PdfPage page1 = RenderPdfPage(out, 1, 72);
    ASSERT_NEAR(page1.width, 595, 1);
    // The square spans x from 100 to 300: one point inside, then one three pixels beyond each
    // side, which leaves room for the slight stretch of the page.
    EXPECT_EQ(Rgb(page1.At(200, 300)), 0xFF0000u);
    EXPECT_EQ(Rgb(page1.At(97, 300)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(page1.At(303, 300)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(page1.At(200, 50)), 0xFFFFFFu) << "a new page starts white";
    glimmora::test::PdfPage page2 = RenderPdfPage(out, 2, 72);
    EXPECT_EQ(Rgb(page2.At(300, 50)), 0x0000FFu);
    // This spot was red on page 1, so white here shows that StartPage cleared the pixels.
    EXPECT_EQ(Rgb(page2.At(200, 300)), 0xFFFFFFu);
    EXPECT_EQ(print::LastFileOutput(), outW);
}

TEST_F(PrinterDCTest, FileDestinationWithoutOutputGoesToDocumentsUnderAFreeName)
{
    fs::path docs = m_env.home() / "Documents";
    fs::create_directories(docs);
    // Takes the first name, so the two documents below have to become (2) and (3).
    std::ofstream(docs / "여름.pdf") << "old";
    DEVMODEW m = Mode(36);
    for (int i = 0; i < 2; ++i) {
        HDC dc = print::CreatePrinterDC(print::kFileDestination, &m);
        DOCINFOW info;
        // Only what follows the last slash counts, and the extension is dropped: the stem is "여름",
        // and the folders and the ".." in the title have no effect on where the file goes.
        info.lpszDocName = u"/사진/../여름.jpg";
        ASSERT_GT(StartDocW(dc, &info), 0);
        StartPage(dc);
        EndPage(dc);
        ASSERT_GT(EndDoc(dc), 0);
        print::DeletePrinterDC(dc);
    }
    EXPECT_EQ(ReadFile(docs / "여름.pdf"), "old") << "an existing file is never replaced";
    EXPECT_TRUE(fs::exists(docs / "여름 (2).pdf"));
    EXPECT_TRUE(fs::exists(docs / "여름 (3).pdf"));

    // A name that starts with its only dot keeps it; a name without one is kept whole.
    for (const char16_t* title : { u".사진", u"사진 없음" }) {
        HDC dc = print::CreatePrinterDC(print::kFileDestination, &m);
        DOCINFOW info;
        info.lpszDocName = title;
        // No output is given, so the name comes from the title alone: ".사진" gives ".사진.pdf".
        ASSERT_GT(StartDocW(dc, &info), 0);
        StartPage(dc);
        EndPage(dc);
        ASSERT_GT(EndDoc(dc), 0);
        print::DeletePrinterDC(dc);
        EXPECT_TRUE(fs::exists(docs / (win32::ToUtf8(title) + ".pdf"))) << win32::ToUtf8(title);
    }
}

TEST_F(PrinterDCTest, PrinterReceivesThePdfWithCopiesAndColourMode)
{
    // A landscape sheet of 297 by 210 mm, which at 36 dpi is 421 by 298 pixels.
    DEVMODEW m = Mode(36, DMORIENT_LANDSCAPE, DMCOLOR_MONOCHROME);
    m.dmCopies = 3;
    HDC dc = print::CreatePrinterDC(u"사무실-레이저", &m);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info;
    info.lpszDocName = u"사진 인쇄";
    ASSERT_GT(StartDocW(dc, &info), 0);
    StartPage(dc);
    // Three squares side by side, one for each primary, sampled below at x 10, 110 and 210.
    FillRect(dc, { 0, 0, 100, 100 }, RGB(255, 0, 0));
    FillRect(dc, { 100, 0, 200, 100 }, RGB(0, 200, 0));
    FillRect(dc, { 200, 0, 300, 100 }, RGB(0, 0, 240));
    EndPage(dc);
    ASSERT_GT(EndDoc(dc), 0);
    print::DeletePrinterDC(dc);

    ASSERT_EQ(backend.jobs.size(), 1u);
    const auto& job = backend.jobs[0];
    EXPECT_EQ(job.printer, u"사무실-레이저");
    EXPECT_EQ(job.title, u"사진 인쇄");
    EXPECT_EQ(job.copies, 3);
    EXPECT_TRUE(job.monochrome);
    EXPECT_TRUE(job.landscape);
    EXPECT_FALSE(fs::exists(job.pdfPath)) << "the spool file is removed after submission";
    // The spool file is gone by now, so the bytes the backend kept are written out again for the
    // tools that read PDFs.
    fs::path copy = root() / "sent.pdf";
    std::ofstream(copy, std::ios::binary) << backend.pdfs[0];
    std::string pi = RunCommand("pdfinfo '" + copy.string() + "'");
    // The page itself is wide, 841.89 by 595.28 points, so the sheet is turned in the PDF and not
    // left to the printer.
    EXPECT_TRUE(std::regex_search(pi, std::regex("841\\.8\\d* x 595\\.2\\d* pts"))) << pi;
    // Rendered at the resolution it was drawn in, so pixel positions match.
    glimmora::test::PdfPage page = RenderPdfPage(copy, 1, 36);
    COLORREF px = page.At(10, 10);
    uint8_t r = GetRValue(px), g = GetGValue(px), b = GetBValue(px);
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b) << "black and white pages are grey";
    // Luma of 0.299, 0.587 and 0.114, rounded: each primary chosen so that a weight one
    // thousandth off changes its grey.
    struct Grey {
        int x;
        uint8_t expected;
    };
    // In thousandths with 500 added for rounding: red 255 * 299 + 500 = 76745 gives 76, green 200
    // * 587 + 500 = 117900 gives 117, blue 240 * 114 + 500 = 27860 gives 27.
    for (const Grey& grey : { Grey { 10, 76 }, Grey { 110, 117 }, Grey { 210, 27 } }) {
        const COLORREF at = page.At(grey.x, 10);
        EXPECT_EQ(GetRValue(at), grey.expected) << "at x " << grey.x;
        EXPECT_EQ(GetGValue(at), grey.expected) << "at x " << grey.x;
        EXPECT_EQ(GetBValue(at), grey.expected) << "at x " << grey.x;
    }
}

TEST_F(PrinterDCTest, FailuresAreReportedAndLeaveNoFiles)
{
    DEVMODEW m = Mode(36);
    // A printer that refuses the job.
    backend.accept = false;
    HDC dc = print::CreatePrinterDC(u"사무실-레이저", &m);
    DOCINFOW info;
    info.lpszDocName = u"x";
    ASSERT_GT(StartDocW(dc, &info), 0);
    StartPage(dc);
    EndPage(dc);
    // The PDF itself was made without error; the printer's refusal alone turns the answer into
    // SP_ERROR. Its spool file is looked for at the end of the test.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    print::DeletePrinterDC(dc);

    // A document without pages, an output in a missing folder, page calls out of order.
    fs::path out = root() / "empty.pdf";
    std::u16string outW = win32::FromUtf8(out.string());
    dc = print::CreatePrinterDC(print::kFileDestination, &m);
    // The DC exists but has no document yet, so both calls are refused.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    info.lpszOutput = outW.c_str();
    ASSERT_GT(StartDocW(dc, &info), 0);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    // A document that was started but has no pages fails, and its ".part" file goes with it.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
    std::u16string missing = win32::FromUtf8((root() / "없음" / "a.pdf").string());
    info.lpszOutput = missing.c_str();
    // The ".part" file cannot be created in a folder that does not exist, so the failure shows at
    // the start and not at EndDoc.
    EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
    // A document given up half way leaves nothing; the DC can start another.
    info.lpszOutput = outW.c_str();
    // Also shows that the failed start above left the DC free for a new document.
    ASSERT_GT(StartDocW(dc, &info), 0);
    StartPage(dc);
    EXPECT_EQ(AbortDoc(dc), 1);
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
    EXPECT_EQ(AbortDoc(nullptr), SP_ERROR);
    // An abandoned document is dropped with its DC.
    info.lpszOutput = outW.c_str();
    ASSERT_GT(StartDocW(dc, &info), 0);
    StartPage(dc);
    // The job's destructor drops the open document, page and all, without EndDoc or AbortDoc.
    print::DeletePrinterDC(dc);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
    // Covers the spool file of the refused job, whose name is random and cannot be checked
    // directly.
    for (auto& e : fs::directory_iterator(m_env.tempDir()))
        ADD_FAILURE() << "left in the temporary folder: " << e.path();
}

} // namespace

namespace {

// The printing library is opened the first time a printer is asked for, not when a program
// starts.
TEST(CupsLibraryTest, IsNotOpenedAtStart)
{
    // A fresh process: other tests of this one may have asked for printers already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // RTLD_NOLOAD gives a handle only if the library is already in the process and does not load
    // it, so the child exits with 1 if anything opened it at start.
    EXPECT_EXIT(
        std::exit(dlopen(GLIMMORA_CUPS_LIBRARY, RTLD_LAZY | RTLD_NOLOAD) ? 1 : 0), testing::ExitedWithCode(0), "");
}

// The answers of the document calls, as numbers: 1 for a page or document done, a job id that
// grows by one for each document, and -1 (SP_ERROR) for a refusal.
TEST_F(PrinterDCTest, DocumentCallsAnswerWithTheirNumbers)
{
    EXPECT_EQ(SP_ERROR, -1);
    DEVMODEW m = Mode(36);
    HDC dc = print::CreatePrinterDC(u"사무실-레이저", &m);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info;
    info.lpszDocName = u"번호";
    // The counter runs for the whole process and other tests advance it, so only the distance from
    // this number can be checked.
    const int first = StartDocW(dc, &info);
    ASSERT_GT(first, 0);
    EXPECT_EQ(StartDocW(dc, &info), -1);
    EXPECT_EQ(EndPage(dc), -1);
    EXPECT_EQ(StartPage(dc), 1);
    EXPECT_EQ(StartPage(dc), -1);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), 1);
    // The first EndDoc closed the document, so there is nothing left to end.
    EXPECT_EQ(EndDoc(dc), -1);
    // Only one more than the first: the refused start in between used up no number.
    EXPECT_EQ(StartDocW(dc, &info), first + 1);
    EXPECT_EQ(StartPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), 1); // ends the open page too
    ASSERT_EQ(backend.jobs.size(), 2u);
    // With no document open there is nothing to drop, and the answer is still 1.
    EXPECT_EQ(AbortDoc(dc), 1);
    print::DeletePrinterDC(dc);
    // A null handle is not in the job table, so each call refuses it before looking at anything
    // else.
    EXPECT_EQ(StartDocW(nullptr, &info), -1);
    EXPECT_EQ(StartPage(nullptr), -1);
    EXPECT_EQ(EndPage(nullptr), -1);
    EXPECT_EQ(EndDoc(nullptr), -1);
    EXPECT_EQ(AbortDoc(nullptr), -1);
}

namespace {

// Adds a resolution the test can set, the same for whatever printer is asked about.
class ResolutionBackend : public FakeBackend {
public:
    int dpi { 300 };
    int Resolution(const std::u16string&) override { return dpi; }
};

} // namespace

// A printer's resolution becomes the default print quality, kept between 1 and 1200 dpi.
TEST(PrinterDefaults, PrintQualityIsThePrintersResolutionWithinLimits)
{
    // There is no fixture here, so the test installs the backend itself and has to take it out
    // again before this local goes away.
    ResolutionBackend backend;
    print::SetPrintBackend(&backend);
    // Pairs of reported resolution and expected quality, with values on both sides of each limit:
    // 0 and 1, 1200 and 1201.
    const std::pair<int, short> cases[] = { { -5, 1 }, { 0, 1 }, { 1, 1 }, { 2, 2 }, { 600, 600 }, { 1200, 1200 },
        { 1201, 1200 } };
    for (const auto& [dpi, quality] : cases) {
        backend.dpi = dpi;
        // A fresh mode for each case, so no value is carried over from the one before.
        DEVMODEW mode {};
        ASSERT_TRUE(print::GetDefaultDevMode(u"사무실-레이저", mode)) << dpi;
        EXPECT_EQ(mode.dmPrintQuality, quality) << dpi;
        EXPECT_EQ(std::u16string(mode.dmDeviceName), u"사무실-레이저");
    }
    DEVMODEW mode {};
    // An empty name and an unknown one are refused, though the backend has a printer.
    EXPECT_FALSE(print::GetDefaultDevMode(u"", mode));
    EXPECT_FALSE(print::GetDefaultDevMode(u"없는 프린터", mode));
    print::SetPrintBackend(nullptr);
}

// The device name keeps what fits in its 32 characters with the closing zero: 31 of a longer name.
TEST(PrinterDefaults, LongPrinterNamesAreCutToThirtyOneCharacters)
{
    FakeBackend backend;
    const std::u16string name = u"0123456789abcdefghijklmnopqrstuvwxyz"; // 36 characters
    backend.printers.push_back({ name, u"", u"", u"ipp://127.0.0.1/printers/long" });
    print::SetPrintBackend(&backend);
    DEVMODEW mode {};
    // The printer is looked up by its full name of 36 characters; only the copy in the mode is
    // cut.
    ASSERT_TRUE(print::GetDefaultDevMode(name, mode));
    // Ten digits and the 21 letters from a to u make the 31 characters kept.
    EXPECT_EQ(std::u16string(mode.dmDeviceName), u"0123456789abcdefghijklmnopqrstu");
    EXPECT_EQ(std::size(mode.dmDeviceName), 32u);
    print::SetPrintBackend(nullptr);
}

} // namespace
