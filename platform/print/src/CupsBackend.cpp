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
struct CupsApi {
    bool loaded { false };
    decltype(&::cupsGetDests2) GetDests2 {};
    decltype(&::cupsFreeDests) FreeDests {};
    decltype(&::cupsGetDest) GetDest {};
    decltype(&::cupsGetOption) GetOption {};
    decltype(&::cupsAddOption) AddOption {};
    decltype(&::cupsFreeOptions) FreeOptions {};
    decltype(&::cupsPrintFile2) PrintFile2 {};
};

const CupsApi& Api()
{
    static const CupsApi api = [] {
        CupsApi a;
        static const win32::SystemLibrary library(GLIMMORA_CUPS_LIBRARY);
        a.loaded = library.Bind(a.GetDests2, "cupsGetDests2") && library.Bind(a.FreeDests, "cupsFreeDests")
            && library.Bind(a.GetDest, "cupsGetDest") && library.Bind(a.GetOption, "cupsGetOption")
            && library.Bind(a.AddOption, "cupsAddOption") && library.Bind(a.FreeOptions, "cupsFreeOptions")
            && library.Bind(a.PrintFile2, "cupsPrintFile2");
        return a;
    }();
    return api;
}

class CupsBackend final : public IPrintBackend {
public:
    std::vector<PrinterInfo> ListPrinters() override
    {
        std::vector<PrinterInfo> printers;
        const CupsApi& cups = Api();
        if (!cups.loaded)
            return printers;
        cups_dest_t* dests = nullptr;
        int count = cups.GetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < count; ++i) {
            const cups_dest_t& d = dests[i];
            if (d.instance) // instances are option sets of a printer, not printers
                continue;
            PrinterInfo info;
            info.name = win32::FromUtf8(d.name ? d.name : "");
            if (const char* loc = cups.GetOption("printer-location", d.num_options, d.options))
                info.location = win32::FromUtf8(loc);
            if (const char* uri = cups.GetOption("device-uri", d.num_options, d.options))
                info.port = win32::FromUtf8(uri);
            printers.push_back(std::move(info));
        }
        cups.FreeDests(count, dests);
        return printers;
    }

    std::u16string DefaultPrinter() override
    {
        const CupsApi& cups = Api();
        if (!cups.loaded)
            return {};
        cups_dest_t* dests = nullptr;
        int count = cups.GetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::u16string name;
        if (cups_dest_t* d = cups.GetDest(nullptr, nullptr, count, dests))
            name = win32::FromUtf8(d->name ? d->name : "");
        cups.FreeDests(count, dests);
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
        n = cups.AddOption("copies", copies.c_str(), n, &options);
        n = cups.AddOption("print-color-mode", job.monochrome ? "monochrome" : "color", n, &options);
        // The pages are already laid out in the sheet's orientation.
        n = cups.AddOption("fit-to-page", "false", n, &options);
        std::string printer = win32::ToUtf8(job.printer);
        std::string title = win32::ToUtf8(job.title);
        int id = cups.PrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), job.pdfPath.c_str(), title.c_str(), n, options);
        cups.FreeOptions(n, options);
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
