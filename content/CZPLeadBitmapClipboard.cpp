/*
 * Renders a region of the loaded picture into a packed DIB memory block while holding the imaging
 * lock.
 */
#include "CZPLeadBitmap.h"

#include "ClipboardDib.h"
#include "ImagingLock.h"

#include "CZPCriticalSection.h"
#include "CZPLock.h"

#include "ltdis.h"
#include "wingdi.h"

HGLOBAL CZPLeadBitmap::CreateClipboardDIB(const RECT* rect, int keepScale, double zoom)
{
    if (!IsAllocated())
        return nullptr;
    CZPLock lock(&ImagingLock());
    LTBITMAP scratch;
    if (CutRegion(rect, keepScale, zoom, &scratch) != LT_SUCCESS)
        return nullptr;
    HBITMAP ddb = LtConvertToDDB(nullptr, &scratch);
    if (!ddb)
        return nullptr;
    HGLOBAL dib = CreatePackedDIB(ddb, BI_RGB);
    // The GDI bitmap is only a step in between and is deleted whether or not the block was made.
    DeleteObject(ddb);
    return dib;
}

BOOL CZPLeadBitmap::CopyToClipboard(const RECT*, int, double)
{
    // The clipboard takes CreateClipboardDIB's block as CF_DIB once it can be opened.
    return FALSE;
}
