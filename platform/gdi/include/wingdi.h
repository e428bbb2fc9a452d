/*
 * Gives code written against Win32 GDI its constants, record layouts and calls; apart from a few
 * macros there is no logic here. The device context is the shared state: drawing calls take their
 * pen, brush, font, colours, origins and clip from it, so the setters and SelectObject must run
 * before the call that relies on them. Objects are created, selected into a context in place of
 * the previous one, and deleted only after that previous one has been selected back. Record
 * layouts and numeric values are part of the contract, since callers combine flags, cast buffers
 * and read file headers with them.
 */
#pragma once

// GDI: device contexts, bitmaps and DIB sections, pens, brushes, fonts, regions, and the
// drawing calls the programs make, together with the user-side drawing helpers (FillRect,
// DrawText, DrawEdge ...). GDI handles live in a table of their own, apart from kernel handles.

#include "winerror.h"
#include "wintypes.h"
#include "winrect.h"

// ---- Object kinds and stock objects --------------------------------------------------------

constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
// The numbers have gaps (no 4 or 9 here), so they cannot serve as a dense array index.
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
// A memory context has its own kind, so a test for "is this a DC" must accept both OBJ_DC and this
// value. Pens have the same split between OBJ_PEN and OBJ_EXTPEN.
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD OBJ_EXTPEN = 11;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
// Index 9 belongs to no stock object; a loop over 0 .. 19 must expect that hole.
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
// The colour of this brush lives in the device context (SetDCBrushColor), not in the object, so
// one shared handle can paint differently in two contexts. DC_PEN works the same way with
// SetDCPenColor.
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// A plain RGB value has a top byte of 0, so all ones cannot be mistaken for a colour. Check for it
// before masking to 24 bits, which would turn it into white, 0x00FFFFFF.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
// Differs from black, RGB(0, 0, 0), only in the top byte: masked to 24 bits the two are the same.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
// Where long has 64 bits this is 4294967295, not -1. Compare it with a DWORD; an int holding -1 is
// sign-extended and does not match.
#define GDI_ERROR (0xFFFFFFFFL)
// The cast through LONG_PTR spreads -1 over the full pointer width. The result is not null, so a
// null check does not catch it.
#define HGDI_ERROR (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// ---- Bitmaps ------------------------------------------------------------------------------

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    // Under 2-byte packing bfSize starts at offset 2 and the record takes 14 bytes, as in a .bmp
    // file. Natural alignment would pad after this field and give 16 bytes, shifting all later
    // fields when the header is read in one piece.
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file, not from the end of this header: 14 + 40 = 54 for a
    // 24-bit image with a plain BITMAPINFOHEADER and no colour table.
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
    // The caller fills in the size of the header (40 for this one); it is how longer header
    // versions are told apart.
    DWORD biSize;
    LONG biWidth;
    // The sign carries the row order: positive is bottom-up, negative top-down. -100 means 100
    // rows with the top one first in memory, so take the absolute value before computing sizes.
    LONG biHeight;
    WORD biPlanes;
    // Together with biWidth this sets the row size, which a DIB rounds up to 4 bytes: ((width *
    // bits + 31) / 32) * 4. For 5 pixels at 24 bits that is 151 / 32 = 4, times 4 = 16 bytes, not
    // 15.
    WORD biBitCount;
    DWORD biCompression;
    // May be 0 for BI_RGB, so code that needs the byte count should derive it from the row size
    // and height.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // 0 stands for the full table at 8 bits and below, so an 8-bit image with 0 here has 256
    // entries, not none.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

// Blue comes first in memory, the reverse of COLORREF, which keeps red in its low byte. RGB(1, 2,
// 3) is 0x00030201, while the same colour here, read as a little-endian DWORD, is 0x00010203;
// copying one onto the other swaps red and blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of varying length. A 256-colour image needs 40 + 256 * 4 = 1064 bytes, so
    // allocate by the real count and not by sizeof(BITMAPINFO), which has room for one entry.
    RGBQUAD bmiColors[1];
};
using PBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFO = BITMAPINFO*;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
using PBITMAP = BITMAP*;
using LPBITMAP = BITMAP*;

struct DIBSECTION {
    // Being first, this member lets a caller that only knows BITMAP read the same leading bytes;
    // it must not be moved.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
// Three DWORD colour masks follow the header in place of a colour table, which moves the start of
// the pixels in a packed DIB by 12 bytes.
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
// The table then holds 16-bit palette indexes instead of RGBQUADs: 256 entries take 512 bytes
// rather than 1024, which matters when locating the pixels behind it.
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

// The address stored through `bits` points at the bitmap's own pixels. It is not to be freed by
// the caller and is dead once the bitmap is deleted.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateDIBitmap(
    HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage);
// Unlike in SetDIBits, `info` is not const: it is an output as well as the description of the
// wanted format. Its buffer needs room for a colour table when the format has one.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
    int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Width and height are unsigned, so this call cannot mirror by negative sizes: an int of -10
// arrives as 4294967286.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
    UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size);
BOOL GdiFlush();

// ---- Device contexts ----------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc);
// Only "DISPLAY" is known: a context of the screen's size that reports its capabilities.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData);
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
// A positive number is a level returned by SaveDC, a negative one counts back from the latest, -1
// being the last save. Going back to level 1 after three saves also discards levels 2 and 3.
BOOL RestoreDC(HDC hdc, int saved);
// Keep the returned object and select it back before deleting the new one or the context. For a
// region the result is not a handle but a complexity code such as SIMPLEREGION.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// The kind of object decides what `buffer` receives: BITMAP or DIBSECTION, LOGPEN or EXTLOGPEN,
// LOGBRUSH, LOGFONTW. The untyped pointer lets a mismatch compile, so check GetObjectType when the
// kind is not known.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
// Having no parameter list, this macro renames the bare word GetObject wherever it appears later,
// including class members of that name. Other name macros below behave alike.
#define GetObject GetObjectW
DWORD GetObjectType(HGDIOBJ object);

constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int VREFRESH = 116;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;
constexpr int SHADEBLENDCAPS = 120;
// A value returned for TECHNOLOGY, not an index. It shares the DT_ prefix, and the number 1, with
// DT_CENTER of the DrawText flags, to which it is unrelated.
constexpr int DT_RASDISPLAY = 1;
// The RC_ values are bits in the RASTERCAPS answer, and the SB_ values bits in the SHADEBLENDCAPS
// one; test them with &, and do not pass them as indexes.
constexpr int RC_BITBLT = 1;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_STRETCHDIB = 0x2000;
constexpr int RC_PALETTE = 0x0100;
constexpr int SB_CONST_ALPHA = 1;
constexpr int SB_PIXEL_ALPHA = 2;
int GetDeviceCaps(HDC hdc, int index);

constexpr int MM_TEXT = 1;
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL GetViewportOrgEx(HDC hdc, POINT* org);
// Works against the viewport origin: raising the window origin moves drawing left and up, raising
// the viewport origin moves it right and down.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL GetWindowOrgEx(HDC hdc, POINT* org);
// Extents mean nothing in MM_TEXT, the only mapping mode; they are remembered and reported.
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL GetViewportExtEx(HDC hdc, SIZE* ext);
BOOL GetWindowExtEx(HDC hdc, SIZE* ext);
// Converts in place. In MM_TEXT, device = logical - window origin + viewport origin: with origins
// 10 and 30, x = 15 becomes 35. DPtoLP is the inverse. A RECT can be converted as two points.
BOOL LPtoDP(HDC hdc, POINT* points, int count);
BOOL DPtoLP(HDC hdc, POINT* points, int count);
// Pattern and hatch tiles are anchored at this origin and not at the filled shape, so neighbouring
// fills line up.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC hdc, POINT* org);
BOOL GetDCOrgEx(HDC hdc, POINT* org);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF GetDCBrushColor(HDC hdc);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
COLORREF GetDCPenColor(HDC hdc);

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit (6 = 4 + 2), so `align & TA_RIGHT` is also true for centred text. Mask
// with TA_CENTER and compare the result.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
// Likewise contains TA_BOTTOM (24 = 16 + 8); mask with TA_BASELINE and compare.
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);

// Each mode less 1 is a four-bit truth table, with the bit number formed as pen * 2 + destination.
// R2_XORPEN gives 7 - 1 = 6, binary 0110: the result is 1 where exactly one of the two is 1. The
// numbers therefore cannot be reassigned freely.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);

// Decides overlapping outlines. The centre of a five-pointed star drawn in one stroke is enclosed
// twice: ALTERNATE leaves it empty, WINDING fills it.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);

constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;
// Only the compatible mode: world transforms are not kept.
int SetGraphicsMode(HDC hdc, int mode);
int GetGraphicsMode(HDC hdc);

// ---- Pens and brushes ---------------------------------------------------------------------

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
// A style word packs line style, end cap, join and pen type. PS_GEOMETRIC | PS_ENDCAP_FLAT |
// PS_DASH is 0x10201, and only after this mask does it equal PS_DASH. PS_SOLID, PS_ENDCAP_ROUND
// and PS_JOIN_ROUND are 0, so they can be recognised only by masking and comparing.
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;
constexpr UINT BS_DIBPATTERNPT = 6;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct LOGPEN {
    UINT lopnStyle;
    // Only x holds the width; y carries no meaning for a pen.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Read according to lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN, a
    // pointer to a packed DIB for BS_DIBPATTERNPT. This is why it is pointer-sized.
    ULONG_PTR lbHatch;
};

struct EXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    // First of elpNumEntries dash lengths; with more than one, the record is longer than
    // sizeof(EXTLOGPEN).
    DWORD elpStyleEntry[1];
};

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// Packed means that header, colour table and pixels lie in one block. With a full 8-bit RGBQUAD
// table the pixels begin at 40 + 1024 = 1064.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);

// ---- Palettes: accepted and ignored on a true-colour device ------------------------------

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // First of palNumEntries entries, so 256 colours need 4 + 256 * 4 = 1028 bytes.
    PALETTEENTRY palPalEntry[1];
};

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE CreateHalftonePalette(HDC hdc);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
// The top byte marks the value as an index, so it must not be read as RGB: index 5 is 0x01000005.
// The WORD cast drops higher bits, making 65537 index 1.
#define PALETTEINDEX(i) (static_cast<COLORREF>(0x01000000 | static_cast<DWORD>(static_cast<WORD>(i))))

// ---- Raster operations --------------------------------------------------------------------

constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 of a raster code are a truth table, the bit number being pattern * 4 + source * 2
// + destination. Here 0xEE, binary 11101110, is 1 wherever source or destination is 1.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
// Despite its prefix this one reads the source too: 0xFB is pattern or not source or destination.
// PATCOPY (0xF0) and PATINVERT (0x5A) do not depend on the source.
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD NOMIRRORBITMAP = 0x80000000;
// A modifier added to a raster code, like NOMIRRORBITMAP. SRCCOPY | CAPTUREBLT is 0x40CC0020, so
// strip both bits before comparing with a named operation.
constexpr DWORD CAPTUREBLT = 0x40000000;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(
    HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask,
    int yMask, DWORD rop);

constexpr BYTE AC_SRC_OVER = 0x00;
// Asks for the source's own alpha, whose colours must already be premultiplied: red 200 at alpha
// 128 is stored as 100. Plain colours would come out too bright.
constexpr BYTE AC_SRC_ALPHA = 0x01;
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source, on top of any per-pixel alpha: 255 leaves it as it is, and 128
    // turns a pixel alpha of 128 into about 64.
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
using PBLENDFUNCTION = BLENDFUNCTION*;

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
    BLENDFUNCTION blend);
// `transparent` is a COLORREF with red in the low byte, whereas a 32-bit BGRA pixel read as an
// integer has blue there; the two need reordering before they are compared.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
    int srcHeight, UINT transparent);

struct TRIVERTEX {
    LONG x;
    LONG y;
    // Channels are 16 bits wide with the 8-bit value in the high byte: full red is 0xFF00, and a
    // plain 255 is practically black.
    USHORT Red;
    USHORT Green;
    USHORT Blue;
    USHORT Alpha;
};
struct GRADIENT_RECT {
    // Both members are indexes into the vertex array passed to GradientFill, not coordinates, and
    // must be below its vertexCount.
    ULONG UpperLeft;
    ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;
// Rectangles only; triangles are refused.
BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);

// ---- Lines and shapes ---------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC hdc, POINT* pos);
// Draws from the current position and leaves it at the end point, which is itself not drawn: from
// (0, 0) to (5, 0) covers x = 0 .. 4. Joined segments thus do not paint a shared pixel twice.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons);
// Takes one start point plus three per curve, so `count` is 4, 7, 10 and so on.
BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count);
// Right and bottom are exclusive: (0, 0, 10, 10) reaches pixel 9 in both directions.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
// Failure is CLR_INVALID. A result of 0 is a black pixel, so do not test it as a truth value.
COLORREF GetPixel(HDC hdc, int x, int y);

// ---- Regions ------------------------------------------------------------------------------

constexpr int ERROR = 0;
// An empty region is a success with a non-zero code; only 0 reports an error. Emptiness has to be
// tested against this value.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
// Order matters: the first region less the second. RGN_COPY takes the first and ignores the
// second.
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
struct RGNDATA {
    RGNDATAHEADER rdh;
    // Start of nCount RECTs, read through a cast. Three rectangles need 32 + 3 * 16 = 80 bytes in
    // all.
    char Buffer[1];
};
using LPRGNDATA = RGNDATA*;

struct XFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode);
// Transforms other than a pure translation are refused.
HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data);
DWORD GetRegionData(HRGN region, DWORD count, LPRGNDATA data);
// `dest` must be an existing region, often an empty one from CreateRectRgn; its old contents are
// replaced. It may also be one of the sources.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC hdc, HRGN region);
BOOL InvertRgn(HDC hdc, HRGN region);
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height);

// Works on a copy, so the caller still owns and deletes `region`. Null removes the clip. The
// region is in device units, whereas IntersectClipRect takes logical ones: with a viewport origin
// of (10, 10), its rectangle (0, 0, 5, 5) leaves device pixels 10 .. 14.
int SelectClipRgn(HDC hdc, HRGN region);
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, RECT* rect);
// 1 with a copy of the clip region in `region`, 0 when the context has none, -1 on error.
int GetClipRgn(HDC hdc, HRGN region);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// ---- Fonts and text -----------------------------------------------------------------------

constexpr int LF_FACESIZE = 32;
constexpr int LF_FULLFACESIZE = 64;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_EXTRALIGHT = 200;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_REGULAR = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE OUT_OUTLINE_PRECIS = 8;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
// Pitch sits in the low bits and the FF_ family in the high four: FIXED_PITCH | FF_MODERN is 0x31.
// Mask with 0xF0 before comparing families.
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

struct LOGFONTW {
    // Negative asks for a character height, positive for a cell height that includes internal
    // leading, and 0 for a default. 9 points at 96 dpi is -(9 * 96 / 72) = -12.
    LONG lfHeight;
    LONG lfWidth;
    // In tenths of a degree, counterclockwise: 900 makes text run upwards.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating null counts, so a name has at most 31 characters.
    WCHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTW;
using PLOGFONTW = LOGFONTW*;
using LPLOGFONTW = LOGFONTW*;
using LPLOGFONT = LOGFONTW*;

struct TEXTMETRICW {
    // Ascent plus descent, internal leading included. Line spacing adds tmExternalLeading: 12 + 4
    // + 1 = 17.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICW;
using LPTEXTMETRICW = TEXTMETRICW*;
// The sense is reversed from the name: in tmPitchAndFamily this bit is set for a variable-pitch
// font and clear for a fixed one, the opposite of FIXED_PITCH in LOGFONTW.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
    DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
    LPCWSTR face);
HFONT CreateFontIndirectW(const LOGFONTW* font);
#define CreateFont CreateFontW
#define CreateFontIndirect CreateFontIndirectW

struct ENUMLOGFONTW {
    // Must stay first, because enumeration callbacks receive a LOGFONTW pointer and cast it to the
    // larger record.
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
};
struct ENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
};
struct NEWTEXTMETRICW {
    TEXTMETRICW tm;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
// The LOGFONTW is an ENUMLOGFONTEXW and the TEXTMETRICW a NEWTEXTMETRICW, as on Windows.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);
// One call per font family fontconfig knows (Korean names where a font has one, and the
// Korean face names our aliases provide), fonts registered with FR_NOT_ENUM left out.
// Stops when the callback returns 0 and returns what it returned last.
int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data);
int EnumFontFamiliesExW(HDC hdc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD flags);

constexpr DWORD FR_PRIVATE = 0x10;
constexpr DWORD FR_NOT_ENUM = 0x20;
// Registers the font file with fontconfig for this process; returns the number of faces added.
int AddFontResourceExW(LPCWSTR path, DWORD flags, void* reserved);
BOOL RemoveFontResourceExW(LPCWSTR path, DWORD flags, void* reserved);
int AddFontResourceW(LPCWSTR path);
BOOL RemoveFontResourceW(LPCWSTR path);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;
constexpr UINT ETO_RTLREADING = 0x0080;
constexpr UINT ETO_IGNORELANGUAGE = 0x1000;

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
// `count` is unsigned, so -1 does not mean "up to the null" as it does for DrawTextW. `dx`
// supplies the advance of each character in place of the font's own.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size);
// `dx` receives running totals, not single widths. Advances of 7, 5 and 6 give 7, 12, 18, and a
// maxExtent of 13 gives a fit of 2.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, SIZE* size);
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
int GetTextFaceW(HDC hdc, int count, LPWSTR face);
// Both ends are included, so `widths` needs last - first + 1 elements: 26 for A to Z.
BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidthW(HDC hdc, UINT first, UINT last, LPINT widths);
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextExtentExPoint GetTextExtentExPointW
#define GetTextMetrics GetTextMetricsW
#define GetTextFace GetTextFaceW

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
// Bits 8 to 15 of the format then hold the tab length and lose their flag meaning: a length of 4
// is 0x0400, the same bit as DT_CALCRECT.
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
// Measures instead of drawing and writes the result into the rectangle, so pass a copy if the
// original is still needed.
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};
using LPDRAWTEXTPARAMS = DRAWTEXTPARAMS*;

// DT_MODIFYSTRING writes the shortened text back: `text` must then have room for 4 more
// characters, as on Windows.
int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format);
int DrawTextExW(HDC hdc, LPWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
#define DrawText DrawTextW
#define DrawTextEx DrawTextExW

// ---- User-side drawing helpers ------------------------------------------------------------

// A brush argument of 1 .. 31 is a system colour index + 1, as window classes pass it.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
// Drawn by XOR: a second call with the same rectangle erases the first, so calls must come in
// matching pairs.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000c;
// An edge joins one outer and one inner bit: raised is 1 + 4 = 5, sunken 2 + 8 = 10, etched 2 + 4
// = 6. BDR_OUTER and BDR_INNER mask out the halves.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
// Shrinks the caller's rectangle to the area inside the edge, which is why DrawEdge takes it
// non-const.
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags);

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
// The low state values have meaning only together with the DFC_ type: 0x0001 is a minimise box, a
// menu check or a down arrow. The bits from DFCS_INACTIVE upwards are modifiers to be added to
// them.
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_CAPTIONMIN = 0x0001;
constexpr UINT DFCS_CAPTIONMAX = 0x0002;
constexpr UINT DFCS_CAPTIONRESTORE = 0x0003;
constexpr UINT DFCS_MENUARROW = 0x0000;
constexpr UINT DFCS_MENUCHECK = 0x0001;
constexpr UINT DFCS_MENUBULLET = 0x0002;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;
BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state);

// Windows' MulDiv: the 64-bit product divided with rounding half away from zero; -1 when the
// divisor is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator);
