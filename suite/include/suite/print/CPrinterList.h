#pragma once

// The printers the print dialog offers and the device mode of the chosen one, from the print
// layer (CUPS printers, then the "save as PDF file" destination).

#include "winspool.h"

#include <string>
#include <vector>

namespace suite {

struct PrintSettings;

class CPrinterList {
public:
    CPrinterList(); // enumerates
    void Enumerate();

    int GetCount() const { return int(m_names.size()); }
    std::u16string GetName(int index) const;
    std::u16string GetPort(int index) const;
    int FindByName(const std::u16string& name) const;
    BOOL Select(int index);
    int GetCurrent() const { return m_current; }
    BOOL IsValid() const { return m_valid; }

    BOOL SetOrientation(int orientation); // 1 portrait, 2 landscape
    int GetOrientation() const;
    void SetCopies(int copies);
    int GetCopies() const;
    // The black-and-white box: ticked prints monochrome.
    void SetColor(BOOL blackAndWhite);
    BOOL IsMonochrome() const;
    // No printer driver sheet exists here: false, nothing changes.
    BOOL ShowProperties(HWND owner);
    BOOL HasProperties() const { return FALSE; }

    // A DC of the current printer with the current device mode; null without one.
    HDC CreatePrinterDC() const;
    // HORZRES, VERTRES, HORZSIZE and VERTSIZE of the current printer into the settings.
    BOOL GetPageMetrics(PrintSettings& settings) const;

private:
    std::vector<std::u16string> m_names;
    std::vector<std::u16string> m_shares;
    std::vector<std::u16string> m_locations;
    std::vector<std::u16string> m_ports;
    BOOL m_valid { FALSE };
    int m_current { -1 };
    bool m_hasMode { false };
    DEVMODEW m_mode;
};

} // namespace suite
