#include "CZPLeadBitmap.h"

// EXIF texts and the shot date come with their own work; until then they are empty.

BOOL CZPLeadBitmap::GetShotDateTime(ZPDateTime*) { return 0; }
WCHAR* CZPLeadBitmap::GetExifText(const void*, WCHAR* text, int* length)
{
    if (text && length && *length > 0)
        text[0] = 0;
    if (length)
        *length = 0;
    return text;
}
