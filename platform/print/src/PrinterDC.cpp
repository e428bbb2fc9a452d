// Printer DCs: a page-sized surface the programs draw into with GDI, turned into PDF pages by
// cairo at EndPage, handed to the printer (or kept as a file) at EndDoc.

#include "PrintInternal.h"

#include "gdi/Surface.h"
#include "shlobj.h"
#include "wingdi.h"
#include "winutf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace print {

namespace {

// The backend set by SetPrintBackend, not owned here. Null means the CUPS backend is used.
IPrintBackend* g_backend = nullptr;
std::u16string g_lastFileOutput;

// Chosen anew at each call, so a change through SetPrintBackend takes effect at once, even for a
// DC created earlier: EndDoc asks again when it submits.
IPrintBackend& Backend()
{
    return g_backend ? *g_backend : CupsPrintBackend();
}

bool IsFileDestination(const std::u16string& name)
{
    return name == kFileDestination;
}

// One printer DC and the document it may have open. The pixels live as long as the DC. The fields
// from `started` on belong to a document, and a DC can print several, one after the other.
struct Job {
    std::u16string printer;
    DEVMODEW mode;
    int width { 0 };
    int height { 0 };
    int widthMm { 0 };
    int heightMm { 0 };
    // The exact sheet size, after any swap for landscape, which sizes the PDF. The whole
    // millimetres above are cut off from it and serve only the metrics.
    double sheetWidthMm { 0 };
    double sheetHeightMm { 0 };
    std::vector<uint32_t> pixels;
    HDC dc { nullptr };

    bool started { false };
    bool pageOpen { false };
    int pages { 0 };
    std::u16string title;
    fs::path writing; // the PDF being written
    fs::path finalPath; // where a file document lands; empty for a printer
    cairo_surface_t* pdf { nullptr };

    // Returns the DC to having no document, whatever state it was in, so it can be called twice. A
    // non-empty `writing` means a file to delete: EndDoc clears it after renaming the PDF, or the
    // path would still be treated as unfinished.
    void DropDocument()
    {
        // The surface goes first, so cairo has finished with the file before it is removed.
        if (pdf) {
            cairo_surface_destroy(pdf);
            pdf = nullptr;
        }
        if (!writing.empty()) {
            std::error_code ec;
            fs::remove(writing, ec);
            writing.clear();
        }
        started = false;
        pageOpen = false;
    }
    ~Job() { DropDocument(); }
};

// Guards the table g_jobs, not the fields of the jobs in it.
std::mutex g_lock;
std::map<HDC, std::unique_ptr<Job>> g_jobs;

// The pointer stays owned by the table and is valid until DeletePrinterDC takes the entry out. A
// handle that is not in the table, null included, gives null.
Job* FindJob(HDC hdc)
{
    std::lock_guard lock(g_lock);
    auto it = g_jobs.find(hdc);
    return it == g_jobs.end() ? nullptr : it->second.get();
}

// Asks for the personal folder, created if missing, then falls back to HOME, and to /tmp when HOME
// is not set.
fs::path DocumentsFolder()
{
    WCHAR path[MAX_PATH] {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path)) && path[0])
        return fs::path(win32::ToUtf8(path));
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/tmp");
}

// The title's last component without its extension: a document named after a photo path
// becomes "photo.pdf", never a path of its own.
std::string FileStem(const std::u16string& title)
{
    std::string name = win32::ToUtf8(title);
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // A dot in first place is not taken for an extension, so ".abc" stays whole while "photo.jpg"
    // becomes "photo".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    // A title ending in a slash leaves nothing, and ".." has already been cut to "." by the step
    // above. Both become "print".
    if (name.empty() || name == "." || name == "..")
        name = "print";
    return name;
}

// Tries "a.pdf", then "a (2).pdf", "a (3).pdf" and so on until a name is not taken.
fs::path FreeFileName(const fs::path& folder, const std::string& stem)
{
    fs::path candidate = folder / (stem + ".pdf");
    for (int n = 2; fs::exists(candidate) && n < 10000; ++n)
        candidate = folder / (stem + " (" + std::to_string(n) + ").pdf");
    return candidate;
}

} // namespace

void SetPrintBackend(IPrintBackend* backend)
{
    g_backend = backend;
}

// The file destination is added last, so the list has an entry even when the backend has no
// printers.
std::vector<PrinterInfo> EnumeratePrinters()
{
    std::vector<PrinterInfo> printers = Backend().ListPrinters();
    printers.push_back({ kFileDestination, u"", u"", kFilePort });
    return printers;
}

std::u16string DefaultPrinterName()
{
    std::u16string name = Backend().DefaultPrinter();
    return name.empty() ? std::u16string(kFileDestination) : name;
}

// Succeeds only for a name that EnumeratePrinters lists, which includes the file destination. On
// failure `mode` is left untouched.
bool GetDefaultDevMode(const std::u16string& printer, DEVMODEW& mode)
{
    if (printer.empty())
        return false;
    auto printers = EnumeratePrinters();
    if (std::none_of(printers.begin(), printers.end(), [&](const PrinterInfo& p) { return p.name == printer; }))
        return false;
    mode = DEVMODEW {};
    // One place is held back for the closing zero: with 32 places, a name of 36 characters is cut
    // to 31.
    size_t n = std::min(printer.size(), std::size(mode.dmDeviceName) - 1);
    std::copy_n(printer.begin(), n, mode.dmDeviceName);
    // Limited before it is narrowed to short: -5 becomes 1 and 1201 becomes 1200.
    mode.dmPrintQuality = short(std::clamp(Backend().Resolution(printer), 1, 1200));
    mode.dmFields = DM_ORIENTATION | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY | DM_COLOR;
    return true;
}

HDC CreatePrinterDC(const std::u16string& printer, const DEVMODEW* mode)
{
    DEVMODEW defaults;
    // Called even when the caller brings a mode, because it also refuses unknown printers.
    if (!GetDefaultDevMode(printer, defaults))
        return nullptr;
    auto job = std::make_unique<Job>();
    job->printer = printer;
    job->mode = mode ? *mode : defaults;
    const DEVMODEW& m = job->mode;
    if (m.dmPrintQuality <= 0 || m.dmPaperWidth <= 0 || m.dmPaperLength <= 0)
        return nullptr;
    // Paper sizes are in tenths of a millimetre and describe the upright sheet: 2100 by 2970 is
    // 210 by 297 mm, and landscape swaps the two.
    double wMm = m.dmPaperWidth / 10.0;
    double hMm = m.dmPaperLength / 10.0;
    if (m.dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(wMm, hMm);
    job->sheetWidthMm = wMm;
    job->sheetHeightMm = hMm;
    job->widthMm = int(wMm);
    job->heightMm = int(hMm);
    // Dots per inch over millimetres: 210 mm at 300 dpi is 2480.3, rounded to 2480.
    job->width = int(std::lround(wMm * m.dmPrintQuality / 25.4));
    job->height = int(std::lround(hMm * m.dmPrintQuality / 25.4));
    // Tiny sheets can still come to nothing here: a width of 9 is 0.9 mm, which is cut to 0 and
    // refused.
    if (job->width <= 0 || job->height <= 0 || job->widthMm <= 0 || job->heightMm <= 0)
        return nullptr;
    job->pixels.assign(size_t(job->width) * size_t(job->height), 0xFFFFFFFFu);
    // The DC draws straight into `pixels`, and EndPage reads them from there, so the vector must
    // not be resized while the DC lives.
    job->dc = gdi::CreateSurfaceDC(job->pixels.data(), job->width, job->height, job->width * 4);
    if (!job->dc)
        return nullptr;
    // Copied out first, because `job` is empty once it has been moved into the table.
    HDC dc = job->dc;
    std::lock_guard lock(g_lock);
    g_jobs[dc] = std::move(job);
    return dc;
}

BOOL DeletePrinterDC(HDC hdc)
{
    // Declared outside the locked block so that the job outlives DeleteDC, which still refers to
    // its pixels. Its destructor then drops an unfinished document, with the lock already
    // released.
    std::unique_ptr<Job> job;
    {
        std::lock_guard lock(g_lock);
        auto it = g_jobs.find(hdc);
        if (it == g_jobs.end())
            return FALSE;
        job = std::move(it->second);
        g_jobs.erase(it);
    }
    DeleteDC(hdc);
    return TRUE;
}

PageMetrics GetPrinterMetrics(HDC hdc)
{
    Job* job = FindJob(hdc);
    if (!job)
        return {};
    return { job->width, job->height, job->widthMm, job->heightMm };
}

std::u16string LastFileOutput()
{
    return g_lastFileOutput;
}

} // namespace print

using print::FindJob;

// Opens the PDF and answers a job number counted here, not the backend's own. A refused start uses
// up no number.
int StartDocW(HDC hdc, const DOCINFOW* info)
{
    static int s_nextJob = 1;
    print::Job* job = FindJob(hdc);
    if (!job || job->started)
        return SP_ERROR;
    job->title = info && info->lpszDocName ? std::u16string(info->lpszDocName) : std::u16string();
    namespace fs = std::filesystem;
    std::error_code ec;
    // A given output path wins even for a real printer: the document is then kept as a file and
    // not submitted.
    if (info && info->lpszOutput && info->lpszOutput[0])
        job->finalPath = fs::path(win32::ToUtf8(info->lpszOutput));
    else if (print::IsFileDestination(job->printer))
        job->finalPath = print::FreeFileName(print::DocumentsFolder(), print::FileStem(job->title));
    else
        job->finalPath.clear();

    if (!job->finalPath.empty()) {
        // Written beside its place and renamed when whole: a failed document leaves no half file.
        job->writing = job->finalPath;
        job->writing += ".part";
    } else {
        std::string tmpl = (fs::temp_directory_path(ec) / "glimmora-print-XXXXXX.pdf").string();
        // Replaces the X's in place and creates the file; 4 is the length of ".pdf". Only the name
        // is needed, since cairo opens the file itself.
        int fd = mkstemps(tmpl.data(), 4);
        if (fd < 0)
            return SP_ERROR;
        close(fd);
        job->writing = tmpl;
    }
    // Points are 1/72 inch: 210 mm gives 595.28, not rounded to the pixel grid.
    double wPt = job->sheetWidthMm * 72.0 / 25.4;
    double hPt = job->sheetHeightMm * 72.0 / 25.4;
    job->pdf = cairo_pdf_surface_create(job->writing.c_str(), wPt, hPt);
    // Cairo reports failure, such as a missing folder, through the surface's status and not by a
    // null pointer.
    if (cairo_surface_status(job->pdf) != CAIRO_STATUS_SUCCESS) {
        job->DropDocument();
        return SP_ERROR;
    }
    std::string title = win32::ToUtf8(job->title);
    cairo_pdf_surface_set_metadata(job->pdf, CAIRO_PDF_METADATA_TITLE, title.c_str());
    job->started = true;
    job->pages = 0;
    return s_nextJob++;
}

int StartPage(HDC hdc)
{
    print::Job* job = FindJob(hdc);
    if (!job || !job->started || job->pageOpen)
        return SP_ERROR;
    // Wipes the last page's content, and anything drawn before this call.
    std::fill(job->pixels.begin(), job->pixels.end(), 0xFFFFFFFFu);
    job->pageOpen = true;
    return 1;
}

int EndPage(HDC hdc)
{
    print::Job* job = FindJob(hdc);
    // An open page implies a started document, since StartPage demands one and DropDocument clears
    // both.
    if (!job || !job->pageOpen)
        return SP_ERROR;
    // Completes pending drawing before the pixels are read directly.
    GdiFlush();
    if (job->mode.dmColor == DMCOLOR_MONOCHROME) {
        for (uint32_t& p : job->pixels) {
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Weighted in thousandths, with 500 added to round: pure red is (255 * 299 + 500) /
            // 1000 = 76.
            uint32_t y = (r * 299 + g * 587 + b * 114 + 500) / 1000;
            p = 0xFF000000u | (y << 16) | (y << 8) | y;
        }
    }
    // Wraps the pixels without copying them; this format ignores the top byte.
    cairo_surface_t* page = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(job->pixels.data()),
        CAIRO_FORMAT_RGB24, job->width, job->height, job->width * 4);
    cairo_t* cr = cairo_create(job->pdf);
    // The sheet's exact size: the page's whole pixels are stretched over it.
    cairo_scale(cr, job->sheetWidthMm * 72.0 / 25.4 / job->width, job->sheetHeightMm * 72.0 / 25.4 / job->height);
    cairo_set_source_surface(cr, page, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
    // Errors stick to the context, so one check covers the calls above, but it has to be read
    // before the context is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(page);
    job->pageOpen = false;
    if (status != CAIRO_STATUS_SUCCESS)
        return SP_ERROR;
    ++job->pages;
    return 1;
}

int EndDoc(HDC hdc)
{
    print::Job* job = FindJob(hdc);
    if (!job || !job->started)
        return SP_ERROR;
    // A page left open is ended here. If that fails, the whole document is dropped.
    if (job->pageOpen && EndPage(hdc) <= 0) {
        job->DropDocument();
        return SP_ERROR;
    }
    // Finishing writes out the rest of the PDF, so the status is read after it and the file is
    // whole before it is renamed or submitted. A document without pages counts as failed.
    cairo_surface_finish(job->pdf);
    bool ok = cairo_surface_status(job->pdf) == CAIRO_STATUS_SUCCESS && job->pages > 0;
    cairo_surface_destroy(job->pdf);
    job->pdf = nullptr;
    namespace fs = std::filesystem;
    std::error_code ec;
    if (ok && !job->finalPath.empty()) {
        fs::rename(job->writing, job->finalPath, ec);
        ok = !ec;
        if (ok) {
            job->writing.clear();
            print::g_lastFileOutput = win32::FromUtf8(job->finalPath.string());
        }
    } else if (ok) {
        print::Submission s;
        s.printer = job->printer;
        s.pdfPath = job->writing.string();
        s.title = job->title;
        s.copies = job->mode.dmCopies;
        s.monochrome = job->mode.dmColor == DMCOLOR_MONOCHROME;
        s.landscape = job->mode.dmOrientation == DMORIENT_LANDSCAPE;
        ok = print::Backend().Submit(s);
    }
    // Removes the temporary PDF once Submit has returned, so a backend has to be done with the
    // file by then. After a successful rename only the flags are left to reset.
    job->DropDocument();
    return ok ? 1 : SP_ERROR;
}

// Answers 1 for any known DC, with or without an open document. The DC stays usable.
int AbortDoc(HDC hdc)
{
    print::Job* job = FindJob(hdc);
    if (!job)
        return SP_ERROR;
    job->DropDocument();
    return 1;
}
