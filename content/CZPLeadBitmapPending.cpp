#include "CZPLeadBitmap.h"

// Saving, the clipboard and the device context over the pixels come with their own
// work; until then these answer the neutral value.

HDC CZPLeadBitmap::GetImageDC() { return nullptr; }
void CZPLeadBitmap::ReleaseImageDC(HDC) {}
BOOL CZPLeadBitmap::SaveToRecordedFile(int, int, int) { return 0; }
BOOL CZPLeadBitmap::SaveToMemory(BYTE** buffer, int* size, int, int, int)
{
    if (buffer)
        *buffer = nullptr;
    if (size)
        *size = 0;
    return 0;
}
BOOL CZPLeadBitmap::ResaveInPlace(int) { return 0; }
int CZPLeadBitmap::SaveFileWithResult(const WCHAR*, int, int, int) { return 0; }
BOOL CZPLeadBitmap::SaveRegion(const WCHAR*, int, int, int, const RECT*, int, double) { return 0; }
BOOL CZPLeadBitmap::SaveFile(const WCHAR*, int, int, int) { return 0; }
BOOL CZPLeadBitmap::SaveFileWithProgress(HWND, const WCHAR*, int, int, int) { return 0; }
BOOL CZPLeadBitmap::CopyToClipboard(const RECT*, int, double) { return 0; }
HPALETTE CZPLeadBitmap::CreatePaintPalette(HDC) { return nullptr; }
void CZPLeadBitmap::SetMatteColour(DWORD) {}
BOOL CZPLeadBitmap::HasMatteCopy() { return 0; }
void CZPLeadBitmap::LoadFileComments(const WCHAR*, int, int) {}
