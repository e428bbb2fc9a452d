#pragma once

// The print spooler as the programs use it: printers, their device mode, a printer DC and the
// document calls on it. Pages are drawn into a DC over a page-sized 32-bit surface and made
// into PDF pages by cairo; a printer of CUPS receives the PDF, the "print to file" destination
// keeps it. Only the device-mode fields the programs change are kept.

#include "wintypes.h"

#include <string>
#include <vector>

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;

constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;

struct DEVMODEW {
    WCHAR dmDeviceName[32] {};
    DWORD dmFields { 0 };
    short dmOrientation { DMORIENT_PORTRAIT };
    short dmPaperLength { 2970 }; // tenths of a millimetre, of the portrait sheet
    short dmPaperWidth { 2100 };
    short dmCopies { 1 };
    short dmPrintQuality { 300 }; // dots per inch
    short dmColor { DMCOLOR_COLOR };
};

struct DOCINFOW {
    int cbSize { sizeof(DOCINFOW) };
    LPCWSTR lpszDocName { nullptr };
    LPCWSTR lpszOutput { nullptr }; // a file to write the PDF to instead of the printer
    LPCWSTR lpszDatatype { nullptr };
    DWORD fwType { 0 };
};

constexpr int SP_ERROR = -1;

// The document calls on a DC made by print::CreatePrinterDC. StartDocW answers a job id above
// 0 or SP_ERROR; EndDoc answers SP_ERROR when the PDF could not be finished or handed over.
int StartDocW(HDC hdc, const DOCINFOW* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);

namespace print {

struct PrinterInfo {
    std::u16string name;
    std::u16string share;
    std::u16string location;
    std::u16string port;
};

// The destination that writes the PDF into a file (the documents folder unless the document
// names an output): there even without any printer, so printing can always be tried.
inline constexpr char16_t kFileDestination[] = u"PDF 파일로 저장";
inline constexpr char16_t kFilePort[] = u"FILE:";

// What a finished document asks of its printer.
struct Submission {
    std::u16string printer;
    std::string pdfPath;
    std::u16string title;
    int copies { 1 };
    bool monochrome { false };
    bool landscape { false };
};

// Where printers come from and where finished documents go: CUPS unless a test installs its own.
class IPrintBackend {
public:
    virtual ~IPrintBackend() = default;
    virtual std::vector<PrinterInfo> ListPrinters() = 0;
    virtual std::u16string DefaultPrinter() = 0;
    // The PDF file is removed by the caller afterwards; false when the printer refused it.
    virtual bool Submit(const Submission& job) = 0;
    // Dots per inch pages are drawn at for a printer (the file destination included).
    virtual int Resolution(const std::u16string& /*printer*/) { return 300; }
};
// Null puts CUPS back. Not thread-safe: set it before printing starts.
void SetPrintBackend(IPrintBackend* backend);

// The printers of the backend in its order, then the file destination.
std::vector<PrinterInfo> EnumeratePrinters();
// The backend's default printer, else the file destination.
std::u16string DefaultPrinterName();
// The device mode a printer starts from (A4, portrait, one copy, colour, the backend's
// resolution); false for an unknown name.
bool GetDefaultDevMode(const std::u16string& printer, DEVMODEW& mode);

// A DC for one document on `printer` with `mode` (null: its defaults): a white page of the
// sheet's size at the mode's resolution, turned for landscape. Null for an unknown printer,
// an empty name or a resolution or sheet that gives no pixels.
HDC CreatePrinterDC(const std::u16string& printer, const DEVMODEW* mode);
// Ends an unfinished document (nothing is printed) and frees the DC.
BOOL DeletePrinterDC(HDC hdc);

// GetDeviceCaps' HORZRES, VERTRES, HORZSIZE and VERTSIZE of a printer DC (all 0 for another DC).
struct PageMetrics {
    int horzRes { 0 };
    int vertRes { 0 };
    int horzSize { 0 };
    int vertSize { 0 };
};
PageMetrics GetPrinterMetrics(HDC hdc);

// Where the last document written by the file destination went (empty before any).
std::u16string LastFileOutput();

} // namespace print
