// Printers and job submission through libcups.
//
// The library (and the network and security libraries it pulls in) is opened the first time a
// printer is asked for: linked in, it cost every start of the programs about 10 ms.

#include "PrintInternal.h"

#include "win32/SystemLibrary.h"
#include "winutf.h"

#include <cups/cups.h>

namespace print {

namespace {

// The library's calls, looked up once; `loaded` is false when it could not be had, and then
// there are no printers but the file destination.
#define GLIMMORA_CUPS_CALLS(X)                                                                                         \
    X(cupsGetDests2)                                                                                                   \
    X(cupsFreeDests) X(cupsGetDest) X(cupsGetOption) X(cupsAddOption) X(cupsFreeOptions) X(cupsPrintFile2)

GLIMMORA_LIBRARY_TABLE(CupsApi, Api, GLIMMORA_CUPS_CALLS, GLIMMORA_CUPS_LIBRARY)

class CupsBackend final : public IPrintBackend {
public:
    std::vector<PrinterInfo> ListPrinters() override
    {
        std::vector<PrinterInfo> printers;
        const CupsApi& cups = Api();
        if (!cups.loaded)
            return printers;
        cups_dest_t* dests = nullptr;
        int count = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < count; ++i) {
            const cups_dest_t& d = dests[i];
            if (d.instance) // instances are option sets of a printer, not printers
                continue;
            PrinterInfo info;
            info.name = win32::FromUtf8(d.name ? d.name : "");
            if (const char* loc = cups.cupsGetOption("printer-location", d.num_options, d.options))
                info.location = win32::FromUtf8(loc);
            if (const char* uri = cups.cupsGetOption("device-uri", d.num_options, d.options))
                info.port = win32::FromUtf8(uri);
            printers.push_back(std::move(info));
        }
        cups.cupsFreeDests(count, dests);
        return printers;
    }

    std::u16string DefaultPrinter() override
    {
        const CupsApi& cups = Api();
        if (!cups.loaded)
            return {};
        cups_dest_t* dests = nullptr;
        int count = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::u16string name;
        if (cups_dest_t* d = cups.cupsGetDest(nullptr, nullptr, count, dests))
            name = win32::FromUtf8(d->name ? d->name : "");
        cups.cupsFreeDests(count, dests);
        return name;
    }

    bool Submit(const Submission& job) override
    {
        const CupsApi& cups = Api();
        if (!cups.loaded)
            return false;
        cups_option_t* options = nullptr;
        int n = 0;
        std::string copies = std::to_string(job.copies < 1 ? 1 : job.copies);
        n = cups.cupsAddOption("copies", copies.c_str(), n, &options);
        n = cups.cupsAddOption("print-color-mode", job.monochrome ? "monochrome" : "color", n, &options);
        // The pages are already laid out in the sheet's orientation.
        n = cups.cupsAddOption("fit-to-page", "false", n, &options);
        std::string printer = win32::ToUtf8(job.printer);
        std::string title = win32::ToUtf8(job.title);
        int id
            = cups.cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), job.pdfPath.c_str(), title.c_str(), n, options);
        cups.cupsFreeOptions(n, options);
        return id > 0;
    }
};

} // namespace

IPrintBackend& CupsPrintBackend()
{
    static CupsBackend backend;
    return backend;
}

} // namespace print
