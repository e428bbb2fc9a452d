#include "content/bitmap/CZPLeadBitmap.h"

#include "bitmap/ClipboardDib.h"
#include "bitmap/ImagingLock.h"

#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include "ltdis.h"
#include "wingdi.h"
#include "winmem.h"
#include "winuser.h"

using namespace common;

namespace content {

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
    DeleteObject(ddb);
    return dib;
}

BOOL CZPLeadBitmap::CopyToClipboard(const RECT* rect, int keepScale, double zoom)
{
    HGLOBAL dib = CreateClipboardDIB(rect, keepScale, zoom);
    if (!dib)
        return FALSE;
    // A busy clipboard is left as it was.
    if (!OpenClipboard(nullptr)) {
        GlobalFree(dib);
        return FALSE;
    }
    EmptyClipboard();
    // The clipboard owns the block once it is set; only a refused block is ours to free.
    const BOOL set = SetClipboardData(CF_DIB, dib) != nullptr;
    if (!set)
        GlobalFree(dib);
    CloseClipboard();
    return set;
}

} // namespace content
