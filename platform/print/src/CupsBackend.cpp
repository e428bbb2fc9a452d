// Printers and job submission through libcups.

#include "PrintInternal.h"

#include "winutf.h"

#include <cups/cups.h>

namespace print {

namespace {

class CupsBackend final : public IPrintBackend {
public:
    std::vector<PrinterInfo> ListPrinters() override
    {
        std::vector<PrinterInfo> printers;
        cups_dest_t* dests = nullptr;
        int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < count; ++i) {
            const cups_dest_t& d = dests[i];
            if (d.instance) // instances are option sets of a printer, not printers
                continue;
            PrinterInfo info;
            info.name = win32::FromUtf8(d.name ? d.name : "");
            if (const char* loc = cupsGetOption("printer-location", d.num_options, d.options))
                info.location = win32::FromUtf8(loc);
            if (const char* uri = cupsGetOption("device-uri", d.num_options, d.options))
                info.port = win32::FromUtf8(uri);
            printers.push_back(std::move(info));
        }
        cupsFreeDests(count, dests);
        return printers;
    }

    std::u16string DefaultPrinter() override
    {
        cups_dest_t* dests = nullptr;
        int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::u16string name;
        if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, count, dests))
            name = win32::FromUtf8(d->name ? d->name : "");
        cupsFreeDests(count, dests);
        return name;
    }

    bool Submit(const Submission& job) override
    {
        cups_option_t* options = nullptr;
        int n = 0;
        std::string copies = std::to_string(job.copies < 1 ? 1 : job.copies);
        n = cupsAddOption("copies", copies.c_str(), n, &options);
        n = cupsAddOption("print-color-mode", job.monochrome ? "monochrome" : "color", n, &options);
        // The pages are already laid out in the sheet's orientation.
        n = cupsAddOption("fit-to-page", "false", n, &options);
        std::string printer = win32::ToUtf8(job.printer);
        std::string title = win32::ToUtf8(job.title);
        int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), job.pdfPath.c_str(), title.c_str(), n, options);
        cupsFreeOptions(n, options);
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
