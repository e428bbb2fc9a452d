#pragma once

// The print dialog: printer and copies, orientation, position, fit or actual size, black and
// white, rotation to the paper, photo-size layouts, gang printing and margins, with a preview
// of the current page. Printing runs inside the dialog, page by page, with a progress window.

#include "suite/print/CPrintObject.h"
#include "suite/print/CPrintPreviewCtrl.h"
#include "suite/print/CPrintProgressDlg.h"
#include "suite/print/CPrintTabStrip.h"
#include "suite/print/CPrinterList.h"

#include "atlcrack.h"
#include "atldialog.h"
#include "statics/CStaticImage.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace suite {

namespace printdlg {

constexpr int kPreviewGroup = 400, kPageText = 401, kTabs = 402;
constexpr int kPrinterGroup = 403, kPrinters = 404, kProperties = 405, kCopiesLabel = 406, kCopies = 407,
              kCopiesSpin = 408, kCopiesUnit = 409;
constexpr int kOrientationGroup = 410, kLandscape = 411, kPortrait = 412, kSeparator = 413;
constexpr int kFirstPosition = 414, kLastPosition = 422;
constexpr int kOptionsGroup = 423, kFit = 424, kBlackAndWhite = 425, kRotateToPaper = 426;
constexpr int kLayoutGroup = 427, kGang = 428, kMarginGroup = 429;
constexpr int kTopLabel = 430, kTopEdit = 431, kTopSpin = 432;
constexpr int kBottomLabel = 433, kBottomEdit = 434, kBottomSpin = 435;
constexpr int kLeftLabel = 436, kLeftEdit = 437, kLeftSpin = 438;
constexpr int kRightLabel = 439, kRightEdit = 440, kRightSpin = 441;
constexpr int kPreview = 101;
constexpr int kPrevPage = 3001, kNextPage = 3002, kOrientationPicture = 3003;
constexpr int kFirstLayoutButton = 3004, kLastLayoutButton = 3010;
constexpr int kMaxMargin = 100;

} // namespace printdlg

class CDlgPrint : public CDialogImpl<CDlgPrint> {
public:
    enum { IDD = 107 };

    CDlgPrint();
    ~CDlgPrint();

    void AddPhoto(const std::u16string& path);
    INT_PTR DoModal(HWND owner = ::GetActiveWindow());

    // Where the progress window comes from (the viewer hands in its sending window).
    static void SetProgressFactory(PrintProgressFactory factory);

    CPrintObject& GetPrintObject() { return *m_print; }
    CPrinterList& GetPrinterList() { return *m_printers; }
    // Pages that could not be printed in the last run (numbers from 1).
    const std::vector<int>& FailedPages() const { return m_failedPages; }

    BEGIN_MSG_MAP_EX(CDlgPrint)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(skin::WM_STATICIMAGE_CLICK, OnImageClick)
    MSG_WM_NOTIFY(OnNotify)
    MSG_WM_COMMAND(OnCommand)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    LRESULT OnImageClick(UINT, WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(int id, LPNMHDR header);
    void OnCommand(UINT code, int id, HWND control);
    void OnProperties();
    void OnPrinterChange();
    void OnOrientation(int id);
    void OnGang();
    void OnMarginEdit(int id);
    // Pages counted again and shown from the first one, after a change that moves pages; the
    // page number reads 0 for no pages unless `evenWhenEmpty`.
    void RestartPages(bool evenWhenEmpty);

    void CreateControls();
    void InitSpins();
    void FillPrinters();
    void LoadControls();
    void ShowTab(int tab);
    void UpdatePageText(int number);
    void UpdateArrows();
    void AfterLayoutChange();
    void Repaint();
    void PlacePreview(int orientation);
    void RefreshMetrics();
    void SetMargin(int id, int value);
    void OnPrint();
    void Message(const std::u16string& text, UINT icon);
    // A window's place given in the original's pixels, moved for this dialog's font; size kept.
    RECT Placed(const RECT& r) const;

    std::unique_ptr<CPrintObject> m_print;
    std::unique_ptr<CPrinterList> m_printers;
    CPrintPreviewCtrl m_preview;
    CPrintTabStrip m_tabs;
    skin::CStaticImage m_orientationPicture;
    skin::CStaticImage m_prev;
    skin::CStaticImage m_next;
    std::array<skin::CStaticImage, 7> m_layoutButtons;
    skin::CStaticImage* m_activeLayout { nullptr };
    BOOL m_fitAllowed { TRUE };
    std::vector<int> m_failedPages;
    // The template's spin controls write into their edits while the dialog is being made.
    bool m_ready { false };
    // The progress window pumps this dialog's messages between pages: a second Print, Cancel
    // or a changed setting then would print twice or change the pages under the run.
    bool m_printing { false };
};

} // namespace suite
