/*
 * Holds the printers found on the system and the device mode of the one selected. Enumerate
 * rebuilds the lists and picks a printer, Select loads that printer's default mode, the setters
 * edit the mode, and CreatePrinterDC passes it on. Until a mode is loaded the setters change
 * nothing and the getters answer portrait, one copy and colour.
 */
#include "suite/print/CPrinterList.h"

#include "suite/print/PrintSettings.h"

#include <algorithm>

namespace suite {

CPrinterList::CPrinterList()
{
    Enumerate();
}

void CPrinterList::Enumerate()
{
    // The four lists run in parallel: one index means the same printer in each. The mode is
    // dropped as well, so earlier choices do not survive a new enumeration.
    m_names.clear();
    m_shares.clear();
    m_locations.clear();
    m_ports.clear();
    m_valid = FALSE;
    m_current = -1;
    m_hasMode = false;
    for (const auto& p : print::EnumeratePrinters()) {
        m_names.push_back(p.name);
        m_shares.push_back(p.share);
        m_locations.push_back(p.location);
        m_ports.push_back(p.port);
    }
    if (m_names.empty())
        return;
    // A default the list does not hold (renamed or removed since) falls back to the first
    // printer that accepts, as a default that refuses does: the printers are there to be used.
    bool selected = Select(FindByName(print::DefaultPrinterName()));
    for (int i = 0; !selected && i < GetCount(); ++i)
        selected = Select(i);
    // Each enumeration starts in portrait, whatever the driver's default says.
    if (selected)
        m_mode.dmOrientation = DMORIENT_PORTRAIT;
    m_valid = selected ? TRUE : FALSE;
}

std::u16string CPrinterList::GetName(int index) const
{
    return index >= 0 && index < GetCount() ? m_names[size_t(index)] : std::u16string();
}

std::u16string CPrinterList::GetPort(int index) const
{
    return index >= 0 && index < GetCount() ? m_ports[size_t(index)] : std::u16string();
}

int CPrinterList::FindByName(const std::u16string& name) const
{
    auto it = std::find(m_names.begin(), m_names.end(), name);
    return it == m_names.end() ? -1 : int(it - m_names.begin());
}

BOOL CPrinterList::Select(int index)
{
    // FALSE also covers choosing the current printer again, so it does not by itself mean that the
    // printer refused.
    if (index == m_current || index == -1 || m_names.empty())
        return FALSE;
    // Other out-of-range indexes are clamped: with three printers, 7 selects 2 and -5 selects 0.
    // The result may then be the current printer, hence the second test.
    index = std::clamp(index, 0, GetCount() - 1);
    if (index == m_current)
        return FALSE;
    // The mode is fetched into a local, so a refusal leaves the earlier printer and its mode
    // untouched.
    DEVMODEW mode;
    if (!print::GetDefaultDevMode(m_names[size_t(index)], mode))
        return FALSE;
    // A newly chosen printer keeps the choices already made in the dialog.
    if (m_hasMode) {
        mode.dmOrientation = m_mode.dmOrientation;
        mode.dmCopies = m_mode.dmCopies;
        mode.dmColor = m_mode.dmColor;
    }
    m_mode = mode;
    m_hasMode = true;
    m_current = index;
    m_valid = TRUE;
    return TRUE;
}

BOOL CPrinterList::SetOrientation(int orientation)
{
    if (!m_hasMode || (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE))
        return FALSE;
    m_mode.dmOrientation = short(orientation);
    return TRUE;
}

int CPrinterList::GetOrientation() const
{
    return m_hasMode ? m_mode.dmOrientation : DMORIENT_PORTRAIT;
}

void CPrinterList::SetCopies(int copies)
{
    // 0 becomes 1 and 5000 becomes 999, which also keeps the value within a short.
    if (m_hasMode)
        m_mode.dmCopies = short(std::clamp(copies, 1, 999));
}

int CPrinterList::GetCopies() const
{
    return m_hasMode ? m_mode.dmCopies : 1;
}

void CPrinterList::SetColor(BOOL blackAndWhite)
{
    if (m_hasMode)
        m_mode.dmColor = blackAndWhite ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
}

BOOL CPrinterList::IsMonochrome() const
{
    return m_hasMode && m_mode.dmColor == DMCOLOR_MONOCHROME;
}

BOOL CPrinterList::ShowProperties(HWND)
{
    return FALSE;
}

HDC CPrinterList::CreatePrinterDC() const
{
    if (!m_hasMode || m_current < 0)
        return nullptr;
    return print::CreatePrinterDC(m_names[size_t(m_current)], &m_mode);
}

BOOL CPrinterList::GetPageMetrics(PrintSettings& settings) const
{
    HDC dc = CreatePrinterDC();
    // Without a DC the caller's settings stay as they were.
    if (!dc)
        return FALSE;
    const print::PageMetrics m = print::GetPrinterMetrics(dc);
    print::DeletePrinterDC(dc);
    settings.paperWidthPx = m.horzRes;
    settings.paperHeightPx = m.vertRes;
    settings.paperWidthMm = m.horzSize;
    settings.paperHeightMm = m.vertSize;
    return settings.HasMetrics();
}

} // namespace suite
