/*
 * Checks photo printing from the choice of paths to the finished files. PathsFor turns a window
 * type, a selection and the shown photo into an optional list, and Run acts on it: no value does
 * nothing, an empty list shows a notice, and a filled list opens the print dialog. The dialog
 * tests replace the printer backend and the message box through global hooks, so setup and
 * teardown must stay in step.
 */
#include "DialogFixture.h"
#include "dialogs/print/CCmdPhotoPrint.h"

#include "core/control/CViewerControl.h"
#include "core/app/UiTextTable.h"
#include "core/view/ViewerWindowTypes.h"
#include "content/folders/IZPContentBase.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "suite/print/CDlgPrint.h"
#include "shlobj.h"
#include "suite/texts/DialogTexts.h"
#include "winspool.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

using namespace suite;

namespace viewer {

using namespace content;

namespace fs = std::filesystem;

namespace {

// A backend that offers no printer and refuses every job, which leaves the file destination as the
// one the dialog can select.
class NoPrinters : public print::IPrintBackend {
public:
    std::vector<print::PrinterInfo> ListPrinters() override { return {}; }
    std::u16string DefaultPrinter() override { return {}; }
    bool Submit(const print::Submission&) override { return false; }
    int Resolution(const std::u16string&) override { return 50; }
};

TEST(ViewerPhotoPrint, WhatEachWindowPrints)
{
    // Only photos with a path of their own survive: the folder, the empty path and the photo
    // inside an archive drop out, and the other three keep their order.
    const std::vector<PrintCandidate> selection {
        { kKindPhoto, u"/사진/1.jpg" },
        { kKindFolder, u"/사진/여름" },
        { kKindPhoto, u"/사진/2.jpg" },
        { kKindPhoto, u"" },
        { kKindArchivePhoto, u"/사진/a.zip/3.jpg" },
        { kKindPhoto, u"/사진/3.jpg" },
    };
    auto browser = CCmdPhotoPrint::PathsFor(kWndBrowser, selection, u"/shown.jpg");
    ASSERT_TRUE(browser);
    EXPECT_EQ(*browser, (std::vector<std::u16string> { u"/사진/1.jpg", u"/사진/2.jpg", u"/사진/3.jpg" }));
    // A list that is present but empty is a different answer from no value at all, which the slide
    // show and full screen get below. Run shows a notice for the first and stays silent for the
    // second.
    auto folders = CCmdPhotoPrint::PathsFor(kWndBrowser, { { kKindFolder, u"/a" } }, u"");
    ASSERT_TRUE(folders);
    EXPECT_TRUE(folders->empty());
    auto view = CCmdPhotoPrint::PathsFor(kWndImageView, selection, u"/shown.jpg");
    ASSERT_TRUE(view);
    EXPECT_EQ(*view, std::vector<std::u16string> { u"/shown.jpg" }) << "only the shown photo";
    EXPECT_TRUE(CCmdPhotoPrint::PathsFor(kWndImageView, selection, u"")->empty());
    EXPECT_FALSE(CCmdPhotoPrint::PathsFor(kWndSlideShow, selection, u"/shown.jpg"));
    EXPECT_FALSE(CCmdPhotoPrint::PathsFor(kWndFullScreen, selection, u"/shown.jpg"));
    EXPECT_FALSE(CCmdPhotoPrint::PathsFor(-1, selection, u"/shown.jpg"));
}

class ViewerPhotoPrintDialog : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        dialogtest::DialogTest::SetUp();
        UiTextTable::SetTextSource(
            [](std::u16string_view id) { return XamlUi::ZipManager::GetInstance()->GetString(std::u16string(id)); });
        InstallViewerPhotoPrint();
        print::SetPrintBackend(&printers);
        // Message boxes are recorded and answered with IDOK at once, so no test waits for a user.
        // The hook holds this, and the backend above is a pointer to a member, so both must be
        // removed before the fixture is destroyed.
        dialogtexts::SetMessageHook([this](const std::u16string& text, const std::u16string&, UINT) {
            shown.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Global hooks outlive a test, so they are reset here, including ones that SetUp doesn't
        // set directly, before the base class tears down.
        dialogtexts::SetMessageHook(nullptr);
        dialogtexts::SetTextSource(nullptr);
        CDlgPrint::SetProgressFactory(nullptr);
        CViewerControl::SetPhotoPrintHandler(nullptr);
        print::SetPrintBackend(nullptr);
        UiTextTable::SetTextSource(nullptr);
        dialogtest::DialogTest::TearDown();
    }
    std::u16string Photo(const std::string& name)
    {
        fs::path p = root() / name;
        // Grey pixels of 40 by 30 at 4 bytes each, 4800 bytes in all. With TYPE_USER the bitmap
        // works on this buffer and makes no copy, so the vector has to live until LtFreeBitmap.
        std::vector<uint8_t> pixels(40 * 30 * 4, 0x80);
        LTBITMAP bitmap;
        LtCreateBitmap(&bitmap, TYPE_USER, 40, 30, 32, ORDER_BGR, nullptr, TOP_LEFT, pixels.data(), pixels.size());
        LtSaveFile(win32::FromUtf8(p.string()).c_str(), &bitmap, 75, 24, 0, nullptr);
        LtFreeBitmap(&bitmap);
        return win32::FromUtf8(p.string());
    }
    NoPrinters printers;
    std::vector<std::u16string> shown;
};

TEST_F(ViewerPhotoPrintDialog, OnlyFoldersSelectedShowsTheNoticeAndNoDialog)
{
    CCmdPhotoPrint::Run(CCmdPhotoPrint::PathsFor(kWndBrowser, { { kKindFolder, u"/a" } }, u""), owner);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], UiTextTable::GetInstance()->GetText(u"NOT_EXIST_SELECTED_IMAGE"));
    // Without this check the comparison above would also pass if the text table had no entry and
    // both sides were empty.
    EXPECT_FALSE(shown[0].empty());
    CCmdPhotoPrint::Run(CCmdPhotoPrint::PathsFor(kWndFullScreen, {}, u"/a.jpg"), owner);
    EXPECT_EQ(shown.size(), 1u) << "full screen prints nothing and says nothing";
}

TEST_F(ViewerPhotoPrintDialog, ThreePhotosOpenThreePagesAndPrintToAPdfWithTheSendingWindow)
{
    const std::vector<PrintCandidate> selection { { kKindPhoto, Photo("1.png") }, { kKindFolder, u"/a" },
        { kKindPhoto, Photo("2.png") }, { kKindPhoto, Photo("3.png") } };
    // The step has to be in place before Run, because it drives the dialog that Run opens and
    // closes it by clicking OK.
    steps = {
        [&](HWND hwnd) {
            // Four items are selected, but the folder is no page, so the dialog counts three.
            EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(hwnd, printdlg::kPageText)), u"1 / 3 쪽");
            EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(hwnd, printdlg::kPrinters)), print::kFileDestination);
            Shot(hwnd, "viewer-print-dialog");
            SendMessageW(GetDlgItem(hwnd, IDOK), BM_CLICK, 0, 0);
        },
    };
    CCmdPhotoPrint::Run(CCmdPhotoPrint::PathsFor(kWndBrowser, selection, u""), owner);
    ASSERT_FALSE(shown.empty()) << "told where the PDF went";
    WCHAR documents[MAX_PATH] {};
    // The files are expected in the user's documents folder, each named after its photo: 1.png
    // becomes 1.pdf.
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents);
    const fs::path folder = win32::ToUtf8(documents);
    for (const char* name : { "1.pdf", "2.pdf", "3.pdf" })
        EXPECT_TRUE(fs::exists(folder / name)) << name << " (each page is a document of its own)";
}

} // namespace

} // namespace viewer
