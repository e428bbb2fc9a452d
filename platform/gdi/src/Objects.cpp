/*
 * Turns opaque handles into reference-counted drawing objects and keeps the state a device context
 * draws with. Register, Lookup and HandleOf share one locked table, while a DC holds shared
 * pointers to what is selected into it, so a deleted object lives on until the DC lets go. Pixel
 * code works on a 32-bit view: Load fills it from the caller's bits, and Store writes it back
 * after the work. Stock objects are built together on first use and supply the defaults of a new
 * DC. Most state setters and getters go through WithDC, which resolves the handle and supplies the
 * failure value.
 */
#include "GdiInternal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace gdi {

namespace {

// Two maps that mirror each other, handle to object and object to handle. Both change under the
// same lock, so neither can show an entry the other lacks.
struct Table {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
    std::unordered_map<const Object*, uintptr_t> handles;
    // Starts far above 31, because BrushFromHandle reads the values 1 to 31 as a system colour
    // index + 1.
    uintptr_t next { 0x10000 };
};

Table& table()
{
    static Table* t = new Table; // lives as long as the process: stock objects are handed out to the end
    return *t;
}

// Reported by GetDeviceCaps for display DCs and for handles that are no DC. SetDisplaySize changes
// both values.
int g_displayWidth = 1920;
int g_displayHeight = 1080;

} // namespace

// Handles count upwards and are not handed out again, so a stale handle finds nothing instead of
// some newer object. The first is 0x10000, the next 0x10010.
HGDIOBJ Register(std::shared_ptr<Object> object)
{
    auto& t = table();
    std::lock_guard guard(t.lock);
    uintptr_t id = t.next;
    t.next += 16;
    // Must come before the move on the next line, which leaves the pointer empty.
    t.handles[object.get()] = id;
    t.objects[id] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(id);
}

// Returns a reference of its own, so the object stays alive for the caller even if another thread
// deletes the handle meanwhile. An unknown handle gives null.
std::shared_ptr<Object> Lookup(HGDIOBJ handle)
{
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

// Gives null also for an object whose handle was deleted while a DC still has it selected.
HGDIOBJ HandleOf(const Object* object)
{
    if (!object)
        return nullptr;
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.handles.find(object);
    return it == t.handles.end() ? nullptr : reinterpret_cast<HGDIOBJ>(it->second);
}

static bool Unregister(HGDIOBJ handle)
{
    // Declared before the guard so that it is destroyed after it: if this was the last reference,
    // the object is freed once the lock is released.
    std::shared_ptr<Object> doomed;
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end())
        return false;
    doomed = std::move(it->second);
    // The reverse entry has to go too. A later object may be allocated at the same address and
    // must not find the old handle.
    t.handles.erase(doomed.get());
    t.objects.erase(it);
    return true;
}

std::shared_ptr<DC> LookupDC(HDC hdc)
{
    return LookupAs<DC>(hdc, Kind::DC);
}

// ---- bitmaps -------------------------------------------------------------------------------

namespace {

// Widens each channel by repeating its top bits below, so full intensity stays full: a 5-bit 31
// becomes 255, where a plain shift would give 248, and 16 becomes 128 | 4 = 132. A 6-bit 32
// becomes 130.
uint32_t Expand16(uint16_t v, bool rgb565)
{
    int r, g, b;
    if (rgb565) {
        r = (v >> 11) & 0x1F;
        g = (v >> 5) & 0x3F;
        g = (g << 2) | (g >> 4);
    } else {
        r = (v >> 10) & 0x1F;
        g = (v >> 5) & 0x1F;
        g = (g << 3) | (g >> 2);
    }
    b = v & 0x1F;
    r = (r << 3) | (r >> 2);
    b = (b << 3) | (b >> 2);
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

uint32_t FromQuad(const RGBQUAD& q)
{
    return 0xFF000000u | (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
}

// The table entry closest to an opaque colour.
uint8_t NearestIndex(const std::vector<RGBQUAD>& colors, uint32_t p)
{
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    size_t best = 0;
    int bestDistance = INT32_MAX;
    for (size_t i = 0; i < colors.size(); ++i) {
        int dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
        int d = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins where the table repeats a colour. An empty table
        // would give 0, which Store avoids by testing for it first.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace

// Drops the low bits, which exactly undoes Expand16: 132 >> 3 is 16 again. Colours that did not
// come from 16 bits lose precision; 200 is stored as 25 and reads back as 206.
static uint16_t Pack16(uint32_t p, bool rgb565)
{
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (rgb565)
        return static_cast<uint16_t>((b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11));
    return static_cast<uint16_t>((b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10));
}

// Brings the shadow up to date with the user's bits, which the program may have changed directly
// since the last call. Shadow rows run from the top: in a bottom-up DIB of 10 rows, y 0 reads
// stored row 9.
void Bitmap::Load()
{
    // Bitmaps without a shadow return at once, so callers need not ask what kind they hold.
    if (!HasShadow())
        return;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = userBits + static_cast<size_t>(topDown ? y : height - 1 - y) * userStride;
        uint32_t* dst = view.Row(y);
        for (int x = 0; x < width; ++x) {
            // An index beyond the colour table reads as opaque black.
            if (bitsPixel == 8)
                dst[x] = src[x] < colors.size() ? FromQuad(colors[src[x]]) : 0xFF000000u;
            else if (bitsPixel == 16)
                dst[x] = Expand16(static_cast<uint16_t>(src[2 * x] | (src[2 * x + 1] << 8)), rgb565);
            else
                dst[x] = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x];
        }
    }
}

// Writes the whole shadow back, not just changed rows. It therefore has to follow a Load, or
// pixels the caller did not touch would be overwritten with old ones. Alpha is lost, as these
// formats have no room for it.
void Bitmap::Store()
{
    if (!HasShadow())
        return;
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = userBits + static_cast<size_t>(topDown ? y : height - 1 - y) * userStride;
        const uint32_t* src = view.Row(y);
        for (int x = 0; x < width; ++x) {
            if (bitsPixel == 8) {
                // An index whose colour did not change stays, even where the table repeats a colour.
                uint32_t now = dst[x] < colors.size() ? FromQuad(colors[dst[x]]) : 0xFF000000u;
                // Alpha is forced on before comparing, since table colours are opaque and a
                // difference in alpha alone must not count as a change. Without a colour table the
                // index is left as it is.
                if ((src[x] | 0xFF000000u) != now && !colors.empty())
                    dst[x] = NearestIndex(colors, src[x]);
            } else if (bitsPixel == 16) {
                // Stored low byte first, the order in which Load puts the two bytes together.
                uint16_t v = Pack16(src[x], rgb565);
                dst[2 * x] = static_cast<uint8_t>(v & 0xFF);
                dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            } else {
                dst[3 * x] = src[x] & 0xFF;
                dst[3 * x + 1] = (src[x] >> 8) & 0xFF;
                dst[3 * x + 2] = (src[x] >> 16) & 0xFF;
            }
        }
    }
}

// The memory is 32 bits per pixel whatever bitsPixel says; that value is for reporting. The pixels
// start as 0, fully transparent, so callers that need opaque black fill them afterwards.
static std::shared_ptr<Bitmap> MakeOwnedBitmap(int width, int height, int bitsPixel)
{
    auto bm = std::make_shared<Bitmap>();
    bm->width = width;
    bm->height = height;
    bm->bitsPixel = bitsPixel;
    bm->owned.assign(static_cast<size_t>(width) * height * 4, 0);
    // The view points into owned, so that vector must not grow or be replaced by a larger one
    // while the view is in use.
    bm->view = { bm->owned.data(), width * 4, width, height };
    return bm;
}

// The one-pixel bitmap that InitDCState puts into a DC, so a new memory DC has a target before the
// program selects one. All DCs share it.
static std::shared_ptr<Bitmap> StockBitmap()
{
    static std::shared_ptr<Bitmap> stock = [] {
        auto bm = MakeOwnedBitmap(1, 1, 1);
        bm->stock = true;
        bm->owned.assign(4, 0);
        Register(bm);
        return bm;
    }();
    return stock;
}

// 32768 pixels. At this limit a row is 32768 * 32 bits, which fits an int, but a full 32-bit image
// is 2^32 bytes, so the allocations widen to size_t before multiplying.
static constexpr int kMaxDimension = 1 << 15;

HBITMAP MakeBitmapHandle(std::shared_ptr<Bitmap> bm)
{
    return static_cast<HBITMAP>(Register(std::move(bm)));
}

// ---- stock objects -------------------------------------------------------------------------

static std::vector<std::shared_ptr<Object>>& StockObjects()
{
    static std::vector<std::shared_ptr<Object>>* stock = [] {
        // Indexed directly by the stock constants, of which DC_PEN, 19, is the highest used. Slots
        // that get no object stay null, and GetStockObject returns null for them.
        auto* v = new std::vector<std::shared_ptr<Object>>(20);
        auto brush = [](COLORREF c, UINT style = BS_SOLID) {
            auto b = std::make_shared<Brush>();
            b->color = c;
            b->style = style;
            return b;
        };
        auto pen = [](COLORREF c, int style = PS_SOLID) {
            auto p = std::make_shared<Pen>();
            p->color = c;
            p->style = style;
            return p;
        };
        auto font = [](int height, const char16_t* face, bool fixed) {
            auto f = std::make_shared<Font>();
            f->logfont.lfHeight = height;
            f->logfont.lfWeight = FW_NORMAL;
            f->logfont.lfCharSet = DEFAULT_CHARSET;
            f->logfont.lfPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
            for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
                f->logfont.lfFaceName[i] = face[i];
            return f;
        };
        (*v)[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        (*v)[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        (*v)[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        (*v)[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        (*v)[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        (*v)[NULL_BRUSH] = brush(0, BS_NULL);
        (*v)[WHITE_PEN] = pen(RGB(255, 255, 255));
        (*v)[BLACK_PEN] = pen(RGB(0, 0, 0));
        (*v)[NULL_PEN] = pen(0, PS_NULL);
        (*v)[OEM_FIXED_FONT] = font(-12, u"굴림체", true);
        (*v)[ANSI_FIXED_FONT] = font(-12, u"굴림체", true);
        (*v)[ANSI_VAR_FONT] = font(-12, u"굴림", false);
        (*v)[SYSTEM_FONT] = font(-12, u"굴림", false);
        (*v)[DEVICE_DEFAULT_FONT] = font(-12, u"굴림", false);
        (*v)[DEFAULT_PALETTE] = std::make_shared<Palette>();
        (*v)[SYSTEM_FIXED_FONT] = font(-12, u"굴림체", true);
        (*v)[DEFAULT_GUI_FONT] = font(-12, u"굴림", false);
        auto dcBrush = brush(RGB(255, 255, 255));
        // The flag is what tells this brush from WHITE_BRUSH, which has the same style and colour.
        dcBrush->dcBrush = true;
        (*v)[DC_BRUSH] = dcBrush;
        auto dcPen = pen(0);
        dcPen->dcPen = true;
        (*v)[DC_PEN] = dcPen;
        for (auto& o : *v) {
            if (o) {
                // The flag lets DeleteObject report success for such an object and still keep it
                // registered.
                o->stock = true;
                Register(o);
            }
        }
        return v;
    }();
    return *stock;
}

std::shared_ptr<Font> DefaultFont()
{
    return std::static_pointer_cast<Font>(StockObjects()[SYSTEM_FONT]);
}

// Resets the state as a whole, then fills in the stock objects so that no selected object is null.
// This also swaps the bitmap for the shared 1 by 1 one, so a DC on a surface has to put its own
// back afterwards.
void InitDCState(DCState& state)
{
    auto& stock = StockObjects();
    state = DCState {};
    state.pen = std::static_pointer_cast<Pen>(stock[BLACK_PEN]);
    state.brush = std::static_pointer_cast<Brush>(stock[WHITE_BRUSH]);
    state.font = std::static_pointer_cast<Font>(stock[SYSTEM_FONT]);
    state.palette = std::static_pointer_cast<Palette>(stock[DEFAULT_PALETTE]);
    state.bitmap = StockBitmap();
}

// Null until SetSysColorSource is called, and again if it is called with null; the built-in table
// answers then.
static std::atomic<SysColorSource> g_sysColorSource { nullptr };

void SetSysColorSource(SysColorSource source)
{
    g_sysColorSource = source;
}

static COLORREF BuiltInSysColor(int index);

COLORREF SysColor(int index)
{
    // Loaded once into a local, so the pointer tested is the one called, even if another thread
    // changes the source in between.
    if (SysColorSource source = g_sysColorSource.load())
        return source(index);
    return BuiltInSysColor(index);
}

// System colours for brushes given as index + 1 and for the 3-D edges: a light flat theme.
static COLORREF BuiltInSysColor(int index)
{
    static constexpr COLORREF colors[] = {
        RGB(200, 200, 200), // scroll bar
        RGB(0, 99, 177), // background
        RGB(153, 180, 209), // active caption
        RGB(191, 205, 219), // inactive caption
        RGB(240, 240, 240), // menu
        RGB(255, 255, 255), // window
        RGB(100, 100, 100), // window frame
        RGB(0, 0, 0), // menu text
        RGB(0, 0, 0), // window text
        RGB(0, 0, 0), // caption text
        RGB(180, 180, 180), // active border
        RGB(244, 247, 252), // inactive border
        RGB(171, 171, 171), // app workspace
        RGB(0, 120, 215), // highlight
        RGB(255, 255, 255), // highlight text
        RGB(240, 240, 240), // button face
        RGB(160, 160, 160), // button shadow
        RGB(109, 109, 109), // grey text
        RGB(0, 0, 0), // button text
        RGB(0, 0, 0), // inactive caption text
        RGB(255, 255, 255), // button highlight
        RGB(105, 105, 105), // 3-D dark shadow
        RGB(227, 227, 227), // 3-D light
        RGB(0, 0, 0), // info text
        RGB(255, 255, 225), // info background
        RGB(0, 0, 0), // unused
        RGB(0, 102, 204), // hot light
        RGB(185, 209, 234), // gradient active caption
        RGB(215, 228, 242), // gradient inactive caption
        RGB(0, 120, 215), // menu highlight
        RGB(240, 240, 240), // menu bar
    };
    // An index outside the table gives 0, which is black.
    if (index < 0 || index >= static_cast<int>(std::size(colors)))
        return 0;
    return colors[index];
}

// Accepts a real handle or a system colour index + 1. The value 6 means index 5, the window
// colour. The colour is looked up anew on each call, so it follows the current source.
std::shared_ptr<Brush> BrushFromHandle(HBRUSH handle)
{
    auto value = reinterpret_cast<uintptr_t>(handle);
    if (value >= 1 && value <= 31) {
        // This brush is not registered: it has no handle and goes away with the last reference.
        auto b = std::make_shared<Brush>();
        b->color = SysColor(static_cast<int>(value) - 1);
        return b;
    }
    return LookupAs<Brush>(handle, Kind::Brush);
}

// ---- DC ------------------------------------------------------------------------------------

Bitmap* DC::Target() const
{
    return state.bitmap.get();
}

// The part of the target that may be drawn on, in surface coordinates. A display DC gives an empty
// rectangle, so clipping against it leaves nothing.
RECT DC::TargetBounds() const
{
    Bitmap* bm = Target();
    if (dcKind == DCKind::Display || !bm)
        return {};
    RECT r { 0, 0, bm->width, bm->height };
    if (visible)
        IntersectRect(&r, &r, &*visible);
    return r;
}

// Intersects up to four limits: the bitmap, the visible rectangle, the visible region and the
// program's own clip. The first three are in surface coordinates, the last is relative to the DC
// origin.
RegionData DC::EffectiveClip() const
{
    RegionData bounds = RegionData::FromRect(TargetBounds());
    if (visibleRgn)
        bounds = RegionData::Combine(bounds, *visibleRgn, RGN_AND);
    if (!state.clip)
        return bounds;
    // Works on a copy, because Offset changes the region in place and the state must keep its own
    // coordinates. With origin (100, 50), a clip from (0, 0) to (20, 20) becomes (100, 50) to
    // (120, 70).
    RegionData clip = *state.clip;
    clip.Offset(origin.x, origin.y);
    return RegionData::Combine(bounds, clip, RGN_AND);
}

// The bitmap is held by plain pointer, so the DC must live and keep it selected for as long as
// this object exists. A display DC gives no bitmap, and the object then tests false.
TargetAccess::TargetAccess(DC& dc, bool write)
    : m_bitmap(dc.dcKind == DCKind::Display ? nullptr : dc.Target())
    , m_write(write)
{
    // Needed for writing as well as reading, because the Store at the end writes back all pixels,
    // not just the painted ones.
    if (m_bitmap)
        m_bitmap->Load();
}

TargetAccess::~TargetAccess()
{
    // Read access skips the write-back, which leaves the user's bits as they were.
    if (m_bitmap && m_write)
        m_bitmap->Store();
}

static HDC MakeDC(DCKind kind)
{
    auto dc = std::make_shared<DC>();
    dc->dcKind = kind;
    InitDCState(dc->state);
    return static_cast<HDC>(Register(dc));
}

// Wraps memory of the caller without copying it, so that memory must outlive the DC. A negative
// stride is accepted for rows stored upwards; top is then still the first row of the picture.
HDC CreateSurfaceDC(void* top, int width, int height, int stride)
{
    if (!top || width <= 0 || height <= 0 || std::abs(stride) < width * 4)
        return nullptr;
    auto bm = std::make_shared<Bitmap>();
    bm->width = width;
    bm->height = height;
    bm->external = true;
    bm->view = { static_cast<uint8_t*>(top), stride, width, height };
    Register(bm); // so GetCurrentObject and GetObject describe the surface
    HDC hdc = MakeDC(DCKind::Surface);
    auto dc = LookupDC(hdc);
    // Replaces the 1 by 1 bitmap that MakeDC selected. SelectObject refuses bitmaps on such a DC,
    // so this one stays until DeleteDC unregisters it.
    dc->state.bitmap = bm;
    return hdc;
}

// Moves the DC to another place on its surface. A null visible removes the rectangle limit, and a
// visible region set earlier is dropped, so a new region must be applied after this call.
void SetSurfaceDCOrigin(HDC hdc, POINT origin, const RECT* visible)
{
    if (auto dc = LookupDC(hdc)) {
        dc->origin = origin;
        dc->visible = visible ? std::optional<RECT>(*visible) : std::nullopt;
        dc->visibleRgn.reset();
    }
}

// Returns the DC to its defaults and forgets saved states. A surface keeps its bitmap, whereas a
// memory DC falls back to the 1 by 1 one. The origin and visible area are not part of the state
// and stay.
void ResetDC(HDC hdc)
{
    if (auto dc = LookupDC(hdc)) {
        auto bitmap = dc->state.bitmap;
        InitDCState(dc->state);
        if (dc->dcKind != DCKind::Memory)
            dc->state.bitmap = bitmap;
        dc->saved.clear();
    }
}

void SetDisplaySize(int width, int height)
{
    // Kept at 1 or more, so GetDeviceCaps does not report an empty screen.
    g_displayWidth = std::max(1, width);
    g_displayHeight = std::max(1, height);
}

// Hands the pixels out for direct drawing. EndDirectAccess must follow, or changes made to a
// shadowed DIB do not reach the user's bits.
bool BeginDirectAccess(HDC hdc, DirectAccess& access)
{
    auto dc = LookupDC(hdc);
    if (!dc || dc->dcKind == DCKind::Display || !dc->Target())
        return false;
    Bitmap* bm = dc->Target();
    bm->Load();
    access.view = bm->view;
    // The amount to add to a logical coordinate to reach a target pixel. With window origin 10,
    // viewport origin 3 and DC origin 100 it is 0 - 10 + 3 + 100 = 93.
    access.offset = { dc->DX(0), dc->DY(0) };
    // Tells whether anything besides the bitmap's edge may limit drawing. The clip list is filled
    // in either case, and an empty list means that nothing may be drawn.
    access.clipped = dc->state.clip.has_value() || dc->visible.has_value() || dc->visibleRgn.has_value();
    access.clip = dc->EffectiveClip().rects;
    return true;
}

void EndDirectAccess(HDC hdc)
{
    if (auto dc = LookupDC(hdc); dc && dc->Target())
        dc->Target()->Store();
}

// The view is a bare pointer and the reference taken here ends on return, so the bitmap must not
// be deleted before EndBitmapAccess, which also writes a shadow back.
bool BeginBitmapAccess(HBITMAP bitmap, SurfaceView& view)
{
    auto bm = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm)
        return false;
    bm->Load();
    view = bm->view;
    return true;
}

void EndBitmapAccess(HBITMAP bitmap)
{
    if (auto bm = LookupAs<Bitmap>(bitmap, Kind::Bitmap))
        bm->Store();
}

bool GetDCFont(HDC hdc, LOGFONTW* font)
{
    auto dc = LookupDC(hdc);
    if (!dc || !font)
        return false;
    *font = dc->state.font ? dc->state.font->logfont : DefaultFont()->logfont;
    return true;
}

} // namespace gdi

using namespace gdi;

// ---- creation -----------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC)
{
    // The new DC holds the shared 1 by 1 bitmap, so a bitmap has to be selected before useful
    // drawing. The DC passed in makes no difference.
    return MakeDC(DCKind::Memory);
}

HDC CreateDCW(LPCWSTR, LPCWSTR, LPCWSTR, const void*)
{
    // A display DC can be asked for metrics and state but has no pixels: TargetAccess and
    // BeginDirectAccess refuse it.
    HDC hdc = MakeDC(DCKind::Display);
    return hdc;
}

HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* init)
{
    return CreateDCW(driver, device, output, init);
}

BOOL DeleteDC(HDC hdc)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return win32::FailWith(ERROR_INVALID_HANDLE);
    // CreateSurfaceDC gave the surface bitmap a handle of its own. It is removed along with the
    // DC, or the table would keep the wrapper for good.
    if (dc->dcKind == DCKind::Surface && dc->state.bitmap) {
        if (HGDIOBJ surface = HandleOf(dc->state.bitmap.get()))
            Unregister(surface);
    }
    return Unregister(hdc) ? TRUE : FALSE;
}

BOOL DeleteObject(HGDIOBJ handle)
{
    auto object = Lookup(handle);
    // DCs are refused because DeleteDC has a surface bitmap to unregister as well.
    if (!object || object->kind == Kind::DC)
        return FALSE;
    if (object->stock)
        return TRUE;
    // A DC that still has the object selected keeps it alive until it lets go.
    return Unregister(handle) ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int index)
{
    auto& stock = StockObjects();
    if (index < 0 || index >= static_cast<int>(stock.size()) || !stock[index])
        return nullptr;
    return HandleOf(stock[index].get());
}

// Counts the 4-byte entries that follow the header: colours up to 8 bits, or the three masks of
// bit fields. For 8 bits, biClrUsed 0 means the full 256; for 4 bits, a claim of 300 is cut to 16.
static int ColorTableSize(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return h.biCompression == BI_BITFIELDS ? 3 : 0;
    int full = 1 << h.biBitCount;
    return h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, static_cast<DWORD>(full))) : full;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    // Cleared first, so a caller that overlooks a failure finds null instead of an old pointer.
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    const auto& h = info->bmiHeader;
    int width = h.biWidth;
    int height = std::abs(h.biHeight);
    int bpp = h.biBitCount;
    // Masks and colour table both start right after the header, so the 8-bit case below reads this
    // same address as colours. The masks are examined just for 16 bits with bit fields.
    const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    bool fields = h.biCompression == BI_BITFIELDS;
    bool rgb565 = bpp == 16 && fields && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    bool rgb555 = bpp == 16 && (!fields || (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F));
    // 16 bits must be exactly 5-6-5 or 5-5-5, since Expand16 and Pack16 know no other layout. The
    // size is checked here, before it enters any allocation.
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension
        || (bpp != 32 && bpp != 24 && bpp != 16 && bpp != 8) || (h.biCompression != BI_RGB && !fields)
        || (bpp == 16 && !rgb565 && !rgb555) || (bpp == 8 && fields)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bm = std::make_shared<Bitmap>();
    bm->width = width;
    bm->height = height;
    bm->bitsPixel = bpp;
    bm->dib = true;
    bm->topDown = h.biHeight < 0;
    bm->rgb565 = rgb565;
    if (bpp == 8) {
        const auto* table = reinterpret_cast<const RGBQUAD*>(masks);
        // The colours are copied, so the caller may release the header once this returns.
        bm->colors.assign(table, table + ColorTableSize(h));
    }
    // Rows are padded to 4 bytes. Five pixels of 24 bits are 120 bits, or 15 bytes, and (120 + 31)
    // / 32 * 4 gives 16.
    bm->userStride = ((width * bpp + 31) / 32) * 4;
    bm->owned.assign(static_cast<size_t>(bm->userStride) * height, 0);
    // The program keeps this address, so owned must not be reallocated during the life of the
    // bitmap.
    bm->userBits = bm->owned.data();
    // 32-bit pixels are drawn in place, without a shadow. For bottom-up storage the view starts at
    // the last stored row and steps backwards: with 10 rows of 400 bytes it begins at offset 3600
    // with stride -400.
    if (bpp == 32) {
        if (bm->topDown)
            bm->view = { bm->userBits, bm->userStride, width, height };
        else
            bm->view
                = { bm->userBits + static_cast<size_t>(height - 1) * bm->userStride, -bm->userStride, width, height };
    } else {
        bm->shadow.assign(static_cast<size_t>(width) * height * 4, 0);
        bm->view = { bm->shadow.data(), width * 4, width, height };
        // Fills the shadow at once, so the view is opaque from the start although the user's bits
        // are zero.
        bm->Load();
    }
    if (bits)
        *bits = bm->userBits;
    return MakeBitmapHandle(bm);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
        return nullptr;
    // A size of 0 is accepted and becomes 1, so the caller gets a usable bitmap instead of a
    // failure.
    auto bm = MakeOwnedBitmap(std::max(width, 1), std::max(height, 1), 32);
    // A device bitmap starts black and opaque, as a screen-compatible bitmap reads back.
    for (int y = 0; y < bm->height; ++y)
        std::fill_n(bm->view.Row(y), bm->width, 0xFF000000u);
    return MakeBitmapHandle(bm);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension || planes != 1)
        return nullptr;
    if (bitCount != 1 && bitCount != 24 && bitCount != 32)
        bitCount = 32;
    auto bm = MakeOwnedBitmap(width, height, static_cast<int>(bitCount));
    // This padding is not that of a DIB: three pixels of 24 bits take 10 bytes here but 12 there.
    if (bits) {
        // Device bitmap rows are padded to 16 bits, top row first.
        int stride = ((width * static_cast<int>(bitCount) + 15) / 16) * 2;
        const auto* src = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = src + static_cast<size_t>(y) * stride;
            uint32_t* dst = bm->view.Row(y);
            for (int x = 0; x < width; ++x) {
                // The high bit is the leftmost pixel and a set bit is white, so a byte of 0x80
                // gives one white pixel followed by seven black ones.
                if (bitCount == 1)
                    dst[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
                else if (bitCount == 24)
                    dst[x] = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
                else
                    std::memcpy(&dst[x], row + 4 * x, 4);
            }
        }
    } else {
        // Without bits the picture starts opaque black, like that of CreateCompatibleBitmap,
        // instead of the transparent zeros left by the allocation.
        for (int y = 0; y < height; ++y)
            std::fill_n(bm->view.Row(y), width, 0xFF000000u);
    }
    return MakeBitmapHandle(bm);
}

HBITMAP CreateBitmapIndirect(const BITMAP* b)
{
    if (!b)
        return nullptr;
    return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

// ---- DIB conversion -----------------------------------------------------------------------------

namespace gdi {
// Any supported DIB (1, 4, 8, 16, 24, 32 bits, BI_RGB or standard bit fields) as top-down
// opaque 32-bit pixels (32-bit input keeps its alpha).
bool DecodeDIB(const BITMAPINFO* info, const void* bits, std::vector<uint32_t>& out, int& width, int& height)
{
    if (!info || !bits)
        return false;
    const auto& h = info->bmiHeader;
    // Written before the checks below, so after a failure the caller must not rely on width and
    // height.
    width = h.biWidth;
    height = std::abs(h.biHeight);
    int bpp = h.biBitCount;
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    // Colours follow the header at biSize, not at a fixed offset, so longer headers work as well.
    // With bit fields the same place holds the masks.
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    int tableSize = ColorTableSize(h);
    int stride = ((width * bpp + 31) / 32) * 4;
    out.assign(static_cast<size_t>(width) * height, 0);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        // Output row 0 is the top of the picture. A positive height means the first stored row is
        // the bottom one, hence the flip.
        const uint8_t* row = src + static_cast<size_t>(h.biHeight < 0 ? y : height - 1 - y) * stride;
        uint32_t* dst = out.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            uint32_t p = 0;
            if (bpp <= 8) {
                int index;
                // Smaller formats pack the left pixel into the high bits: at 4 bits, a byte of
                // 0x3A gives index 3 and then 10.
                if (bpp == 8)
                    index = row[x];
                else if (bpp == 4)
                    index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                else
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                // A header may declare fewer colours than the pixels use. With 10 declared, index
                // 12 becomes black instead of being read from beyond the table.
                if (index < tableSize) {
                    const RGBQUAD& q = colors[index];
                    p = 0xFF000000u | (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
                } else {
                    p = 0xFF000000u;
                }
            } else if (bpp == 16) {
                uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
                // The green mask alone decides, as it differs between the two layouts; anything
                // else is read as 5-5-5.
                bool is565 = h.biCompression == BI_BITFIELDS && reinterpret_cast<const DWORD*>(colors)[1] == 0x07E0;
                int r, g, b;
                if (is565) {
                    r = (v >> 11) & 0x1F;
                    g = (v >> 5) & 0x3F;
                    b = v & 0x1F;
                    r = (r << 3) | (r >> 2);
                    g = (g << 2) | (g >> 4);
                } else {
                    r = (v >> 10) & 0x1F;
                    g = (v >> 5) & 0x1F;
                    b = v & 0x1F;
                    r = (r << 3) | (r >> 2);
                    g = (g << 3) | (g >> 2);
                }
                b = (b << 3) | (b >> 2);
                p = 0xFF000000u | (r << 16) | (g << 8) | b;
            } else if (bpp == 24) {
                p = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
            } else {
                // Copied with its alpha. CreateDIBPatternBrushPt, which needs opaque pixels, sets
                // the alpha itself.
                std::memcpy(&p, row + 4 * x, 4);
            }
            dst[x] = p;
        }
    }
    return true;
}
} // namespace gdi

HBITMAP CreateDIBitmap(
    HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!header)
        return nullptr;
    // The result is a 32-bit bitmap whatever depth the header names. Without CBM_INIT, or if bits
    // or info is missing, it stays opaque black.
    HBITMAP bm = CreateCompatibleBitmap(hdc, header->biWidth, std::abs(header->biHeight));
    if (bm && (init & CBM_INIT) && bits && info)
        SetDIBits(hdc, bm, 0, static_cast<UINT>(std::abs(header->biHeight)), bits, info, usage);
    return bm;
}

// Works in three ways: a bit count of 0 asks for the bitmap's format, a null bits pointer asks for
// the image size, and otherwise scan lines are copied out in the requested depth.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT)
{
    auto bm = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm || !info)
        return 0;
    auto& h = info->bmiHeader;
    // The fields up to biClrImportant are read or written below, so a shorter header cannot be
    // served.
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    auto* masks = reinterpret_cast<DWORD*>(reinterpret_cast<uint8_t*>(info) + h.biSize);
    if (h.biBitCount == 0) {
        // Query: describe the bitmap in its own format (no colour table, no masks written).
        h.biWidth = bm->width;
        h.biHeight = bm->height;
        h.biPlanes = 1;
        // One-bit bitmaps are kept as 32-bit pixels and there is no 1-bit output below, so they
        // are described as 32 bits.
        h.biBitCount = static_cast<WORD>(bm->bitsPixel == 1 ? 32 : bm->bitsPixel);
        h.biCompression = bm->bitsPixel == 16 && bm->rgb565 ? BI_BITFIELDS : BI_RGB;
        h.biSizeImage = static_cast<DWORD>(((bm->width * h.biBitCount + 31) / 32) * 4 * bm->height);
        h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
        h.biClrUsed = h.biClrImportant = 0;
        // With a buffer, the call goes on and copies in the format just described.
        if (!bits)
            return bm->height;
    }
    int bpp = h.biBitCount;
    // 8 bits only from an 8-bit DIB section: its own indices and colour table.
    if (bpp != 24 && bpp != 32 && bpp != 16 && !(bpp == 8 && bm->bitsPixel == 8 && bm->dib))
        return 0;
    int stride = ((bm->width * bpp + 31) / 32) * 4;
    if (!bits) {
        h.biSizeImage = static_cast<DWORD>(stride * std::abs(h.biHeight ? h.biHeight : bm->height));
        return bm->height;
    }
    // No scaling or cropping is done: rows are written at the bitmap's own width.
    if (h.biWidth != bm->width)
        return 0;
    // 16 bits: 5-6-5 when bit fields ask for it (or leave the masks to us), 5-5-5 otherwise.
    bool rgb565 = bpp == 16 && h.biCompression == BI_BITFIELDS && !(masks[1] == 0x03E0);
    bool topDown = h.biHeight < 0;
    int total = bm->height;
    if (start >= static_cast<UINT>(total))
        return 0;
    // Limits the request to what exists: start 8 with 5 lines of a 10-row bitmap gives 2. The test
    // above keeps the unsigned subtraction from wrapping.
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(total) - start));
    // Needed even though nothing is drawn: the program may have written to a DIB section's bits
    // since the last access.
    bm->Load();
    auto* out = static_cast<uint8_t*>(bits);
    for (int i = 0; i < count; ++i) {
        // Scan lines are numbered from the bottom for bottom-up DIBs, from the top otherwise.
        int scan = static_cast<int>(start) + i;
        int y = topDown ? scan : total - 1 - scan;
        const uint32_t* src = bm->view.Row(y);
        uint8_t* dst = out + static_cast<size_t>(i) * stride;
        // Indices come straight from the user's bits, not from the shadow, so entries with the
        // same colour stay distinct. The row is found by the section's own direction, which may
        // differ from the requested one.
        if (bpp == 8) {
            std::memcpy(dst, bm->userBits + static_cast<size_t>(bm->topDown ? y : total - 1 - y) * bm->userStride,
                static_cast<size_t>(bm->width));
            continue;
        }
        for (int x = 0; x < bm->width; ++x) {
            if (bpp == 32) {
                std::memcpy(dst + 4 * x, &src[x], 4);
            } else if (bpp == 16) {
                uint16_t v = Pack16(src[x], rgb565);
                dst[2 * x] = static_cast<uint8_t>(v & 0xFF);
                dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            } else {
                dst[3 * x] = src[x] & 0xFF;
                dst[3 * x + 1] = (src[x] >> 8) & 0xFF;
                dst[3 * x + 2] = (src[x] >> 16) & 0xFF;
            }
        }
    }
    // Reports the layout just written, so a caller that left the masks open learns what it got.
    if (h.biCompression == BI_BITFIELDS && bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    } else if (h.biCompression == BI_BITFIELDS && bpp == 16) {
        masks[0] = rgb565 ? 0xF800 : 0x7C00;
        masks[1] = rgb565 ? 0x07E0 : 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 8) {
        // The caller's info has room for the table, as for any 8-bit request.
        std::memcpy(masks, bm->colors.data(), bm->colors.size() * sizeof(RGBQUAD));
        h.biClrUsed = static_cast<DWORD>(bm->colors.size());
    }
    // The size of the whole image, even when fewer lines were copied.
    h.biSizeImage = static_cast<DWORD>(stride * total);
    return count;
}

// Converts a band of scan lines to 32 bits and copies it over the matching rows. The band's first
// line is the start of bits, not the start of the full image.
int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    auto bm = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm || !info || !bits)
        return 0;
    // Expand the bands into a whole DIB of the given header for the converter.
    BITMAPINFOHEADER h = info->bmiHeader;
    int width = h.biWidth;
    int height = std::abs(h.biHeight);
    // Widths must agree, as whole rows are copied below.
    if (width != bm->width || start >= static_cast<UINT>(height))
        return 0;
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height) - start));
    std::vector<uint32_t> pixels;
    int w = 0;
    int hh = 0;
    // Convert only the given lines: present them as a DIB of `count` rows.
    std::vector<uint8_t> infoCopy(h.biSize + 256 * sizeof(RGBQUAD) + 12);
    // The header is copied because its height has to change and the caller's is const. Table or
    // masks must come along for DecodeDIB to find them after it.
    std::memcpy(infoCopy.data(), info, h.biSize + static_cast<size_t>(ColorTableSize(h)) * sizeof(RGBQUAD));
    auto* ci = reinterpret_cast<BITMAPINFO*>(infoCopy.data());
    // The sign is kept, so the band is decoded in the same direction as the full image.
    ci->bmiHeader.biHeight = h.biHeight < 0 ? -count : count;
    if (!DecodeDIB(ci, bits, pixels, w, hh))
        return 0;
    // Loads first because Store writes back the whole shadow, including the rows outside this
    // band.
    bm->Load();
    for (int i = 0; i < count; ++i) {
        int scan = static_cast<int>(start) + i;
        // For a bottom-up image of 10 rows with start 2 and count 3, the first line goes to y 7
        // and comes from decoded row 2, the lowest of the band.
        int y = h.biHeight < 0 ? scan : height - 1 - scan;
        // pixels are top-down within the band
        int bandRow = h.biHeight < 0 ? i : count - 1 - i;
        // The image may be taller than the bitmap. Such lines are skipped but still included in
        // the returned count.
        if (y < 0 || y >= bm->height)
            continue;
        std::memcpy(bm->view.Row(y), pixels.data() + static_cast<size_t>(bandRow) * w, static_cast<size_t>(w) * 4);
    }
    bm->Store();
    return count;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits)
{
    auto bm = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm || !bits || size <= 0)
        return 0;
    bm->Load();
    // Bits go out as 32-bit rows, top first, whatever depth the bitmap reports.
    LONG rowBytes = bm->width * 4;
    LONG copied = 0;
    // Copies whole rows only. A width of 10 makes 40-byte rows, so a buffer of 100 bytes receives
    // two rows and the result is 80.
    for (int y = 0; y < bm->height && copied + rowBytes <= size; ++y, copied += rowBytes)
        std::memcpy(static_cast<uint8_t*>(bits) + copied, bm->view.Row(y), static_cast<size_t>(rowBytes));
    return copied;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    auto bm = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm || !bits)
        return 0;
    // Expects the layout GetBitmapBits produces: 32-bit rows from the top, with an incomplete last
    // row ignored.
    LONG rowBytes = bm->width * 4;
    LONG copied = 0;
    for (int y = 0; y < bm->height && static_cast<DWORD>(copied + rowBytes) <= size; ++y, copied += rowBytes)
        std::memcpy(bm->view.Row(y), static_cast<const uint8_t*>(bits) + copied, static_cast<size_t>(rowBytes));
    bm->Store();
    return copied;
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size)
{
    if (!LookupAs<Bitmap>(bitmap, Kind::Bitmap) || !size)
        return FALSE;
    *size = { 0, 0 };
    return TRUE;
}

BOOL GdiFlush()
{
    return TRUE;
}

// ---- objects ------------------------------------------------------------------------------------

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle)
{
    auto dc = LookupDC(hdc);
    auto object = Lookup(handle);
    if (!dc || !object)
        return nullptr;
    auto& s = dc->state;
    switch (object->kind) {
    case Kind::Pen: {
        // Taken before the slot changes, so the caller can select the old pen again later. It is
        // null if that pen's handle has been deleted.
        HGDIOBJ old = HandleOf(s.pen.get());
        s.pen = std::static_pointer_cast<Pen>(object);
        return old;
    }
    case Kind::Brush: {
        HGDIOBJ old = HandleOf(s.brush.get());
        s.brush = std::static_pointer_cast<Brush>(object);
        return old;
    }
    case Kind::Font: {
        HGDIOBJ old = HandleOf(s.font.get());
        s.font = std::static_pointer_cast<Font>(object);
        return old;
    }
    case Kind::Bitmap: {
        // The target of a surface or display DC is fixed. DeleteDC relies on this when it
        // unregisters the surface bitmap.
        if (dc->dcKind != DCKind::Memory)
            return nullptr;
        auto bm = std::static_pointer_cast<Bitmap>(object);
        HGDIOBJ old = HandleOf(s.bitmap.get());
        s.bitmap = bm;
        // The clip was made for the old bitmap, so the new one starts unclipped.
        s.clip.reset();
        return old;
    }
    case Kind::Region: {
        auto region = std::static_pointer_cast<Region>(object);
        // The clip is a copy, so the region may be changed or deleted afterwards. For this kind
        // the return value is the region's type, not a previous handle.
        s.clip = region->data;
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(region->data.Type()));
    }
    // Palettes are selected through SelectPalette, and a DC cannot be selected into another.
    case Kind::Palette:
    case Kind::DC: break;
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return HandleOf(dc->state.pen.get());
    case OBJ_BRUSH: return HandleOf(dc->state.brush.get());
    case OBJ_FONT: return HandleOf(dc->state.font.get());
    case OBJ_BITMAP: return HandleOf(dc->state.bitmap.get());
    case OBJ_PAL: return HandleOf(dc->state.palette.get());
    default: return nullptr;
    }
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer)
{
    auto object = Lookup(handle);
    if (!object)
        return 0;
    // Without a buffer the result is the size needed; with one, as much as fits is copied and its
    // length returned.
    auto copyOut = [&](const void* data, int full) {
        if (!buffer)
            return full;
        int n = std::min(size, full);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, data, static_cast<size_t>(n));
        return n;
    };
    switch (object->kind) {
    case Kind::Bitmap: {
        auto* bm = static_cast<Bitmap*>(object.get());
        DIBSECTION ds {};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = bm->width;
        ds.dsBm.bmHeight = bm->height;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(bm->bitsPixel);
        if (bm->dib) {
            ds.dsBm.bmWidthBytes = bm->userStride;
            ds.dsBm.bmBits = bm->userBits;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = bm->width;
            ds.dsBmih.biHeight = bm->topDown ? -bm->height : bm->height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = static_cast<WORD>(bm->bitsPixel);
            ds.dsBmih.biCompression = bm->rgb565 ? BI_BITFIELDS : BI_RGB;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->userStride * bm->height);
            ds.dsBmih.biClrUsed = static_cast<DWORD>(bm->colors.size());
            if (bm->rgb565) {
                ds.dsBitfields[0] = 0xF800;
                ds.dsBitfields[1] = 0x07E0;
                ds.dsBitfields[2] = 0x001F;
            }
        } else {
            // Uses the 16-bit row padding of CreateBitmap, so a bitmap of 1 bit and 1 pixel
            // reports 2 bytes.
            ds.dsBm.bmWidthBytes = ((bm->width * bm->bitsPixel + 15) / 16) * 2;
        }
        // The larger structure goes only to a caller whose buffer holds all of it. Others,
        // including those asking for the size with a null buffer, are answered with BITMAP.
        if (bm->dib && buffer && size >= static_cast<int>(sizeof(DIBSECTION)))
            return copyOut(&ds, sizeof(DIBSECTION));
        return copyOut(&ds.dsBm, sizeof(BITMAP));
    }
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(object.get());
        LOGPEN lp { static_cast<UINT>(p->style), { p->width, 0 }, p->color };
        return copyOut(&lp, sizeof(LOGPEN));
    }
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(object.get());
        LOGBRUSH lb { b->style, b->color, static_cast<ULONG_PTR>(b->hatch) };
        return copyOut(&lb, sizeof(LOGBRUSH));
    }
    case Kind::Font: {
        auto* f = static_cast<Font*>(object.get());
        return copyOut(&f->logfont, sizeof(LOGFONTW));
    }
    case Kind::Palette: {
        auto* p = static_cast<Palette*>(object.get());
        WORD count = static_cast<WORD>(p->entries.size());
        return copyOut(&count, sizeof(WORD));
    }
    case Kind::Region:
    case Kind::DC: break;
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    auto object = Lookup(handle);
    if (!object)
        return 0;
    switch (object->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
    // Surface and display DCs both count as OBJ_DC; just memory DCs are told apart.
    case Kind::DC: return static_cast<DC*>(object.get())->dcKind == DCKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int SaveDC(HDC hdc)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return 0;
    // The copy holds shared pointers, so objects selected now survive in the saved state even if
    // they are deleted before RestoreDC. Origin and visible area are not saved.
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // Positive numbers are the levels SaveDC returned, negative ones count back from the newest.
    // With three saved, 1 gives index 0 and -1 gives index 2; 0 gives -1 and fails.
    int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count)
        return FALSE;
    auto bitmap = dc->state.bitmap;
    dc->state = dc->saved[static_cast<size_t>(index)];
    // A surface DC keeps its present target, whatever bitmap the saved state holds.
    if (dc->dcKind != DCKind::Memory)
        dc->state.bitmap = bitmap;
    // Drops the restored level and those saved after it, so each level can be restored once.
    dc->saved.resize(static_cast<size_t>(index));
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = LookupDC(hdc);
    int width = g_displayWidth;
    int height = g_displayHeight;
    // DCs with a bitmap report its size. A display DC, or a handle that is no DC, gets the screen
    // size.
    if (dc && dc->dcKind != DCKind::Display && dc->Target()) {
        width = dc->Target()->width;
        height = dc->Target()->height;
    }
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch: 25.4 / 96 equals 254 / 960. A width of 1920 gives 508, a
    // height of 1080 rounds to 286.
    case HORZSIZE: return MulDiv(width, 254, 960);
    case VERTSIZE: return MulDiv(height, 254, 960);
    case HORZRES:
    case DESKTOPHORZRES:
    case PHYSICALWIDTH: return width;
    case VERTRES:
    case DESKTOPVERTRES:
    case PHYSICALHEIGHT: return height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // -1 is the GDI answer for devices with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default: return 0;
    }
}

// ---- state --------------------------------------------------------------------------------------

template <typename T, typename F> static T WithDC(HDC hdc, T fail, F&& f)
{
    // This reference keeps the DC alive while f runs, even if another thread deletes the handle.
    auto dc = LookupDC(hdc);
    if (!dc)
        return fail;
    return f(*dc);
}

int SetMapMode(HDC hdc, int mode)
{
    return WithDC(hdc, 0, [&](DC& dc) {
        int old = dc.state.mapMode;
        // MM_TEXT is the one mode taken, so a logical unit stays one pixel and conversion is pure
        // shifting. Other modes are ignored, but the current mode is still returned.
        if (mode == MM_TEXT)
            dc.state.mapMode = mode;
        return old;
    });
}

int GetMapMode(HDC hdc)
{
    return WithDC(hdc, 0, [](DC& dc) { return dc.state.mapMode; });
}

// Serves the viewport, window and brush origins alike; the member pointer selects the field, and
// offset decides whether x and y are added or assigned.
static BOOL SetPoint(HDC hdc, POINT DCState::*member, int x, int y, bool offset, POINT* old)
{
    return WithDC(hdc, FALSE, [&](DC& dc) {
        POINT& p = dc.state.*member;
        // Handed out before the change, so the caller can restore the point later. Null means the
        // old value is not wanted.
        if (old)
            *old = p;
        if (offset)
            p = { p.x + x, p.y + y };
        else
            p = { x, y };
        return TRUE;
    });
}

static BOOL GetPoint(HDC hdc, POINT DCState::*member, POINT* out)
{
    return WithDC(hdc, FALSE, [&](DC& dc) {
        if (out)
            *out = dc.state.*member;
        return TRUE;
    });
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return SetPoint(hdc, &DCState::viewportOrg, x, y, false, old);
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    return SetPoint(hdc, &DCState::viewportOrg, dx, dy, true, old);
}
BOOL GetViewportOrgEx(HDC hdc, POINT* org)
{
    return GetPoint(hdc, &DCState::viewportOrg, org);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return SetPoint(hdc, &DCState::windowOrg, x, y, false, old);
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    return SetPoint(hdc, &DCState::windowOrg, dx, dy, true, old);
}
BOOL GetWindowOrgEx(HDC hdc, POINT* org)
{
    return GetPoint(hdc, &DCState::windowOrg, org);
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return SetPoint(hdc, &DCState::brushOrg, x, y, false, old);
}
BOOL GetBrushOrgEx(HDC hdc, POINT* org)
{
    return GetPoint(hdc, &DCState::brushOrg, org);
}

BOOL GetDCOrgEx(HDC hdc, POINT* org)
{
    return WithDC(hdc, FALSE, [&](DC& dc) {
        if (org)
            *org = dc.origin;
        return TRUE;
    });
}

static BOOL SetExtent(HDC hdc, SIZE DCState::*member, int x, int y, SIZE* old)
{
    return WithDC(hdc, FALSE, [&](DC& dc) {
        if (old)
            *old = dc.state.*member;
        // Extents are stored and reported back, but LPtoDP, DPtoLP and DC::DX do not use them, so
        // they do not scale anything there.
        dc.state.*member = { x, y };
        return TRUE;
    });
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old)
{
    return SetExtent(hdc, &DCState::viewportExt, x, y, old);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old)
{
    return SetExtent(hdc, &DCState::windowExt, x, y, old);
}

BOOL GetViewportExtEx(HDC hdc, SIZE* ext)
{
    return WithDC(hdc, FALSE, [&](DC& dc) {
        if (ext)
            *ext = dc.state.viewportExt;
        return TRUE;
    });
}

BOOL GetWindowExtEx(HDC hdc, SIZE* ext)
{
    return WithDC(hdc, FALSE, [&](DC& dc) {
        if (ext)
            *ext = dc.state.windowExt;
        return TRUE;
    });
}

// Shifts by window and viewport origin, but unlike DC::DX leaves out the DC's place on its
// surface. With window origin 10 and viewport origin 3, x 15 becomes 8.
BOOL LPtoDP(HDC hdc, POINT* points, int count)
{
    return WithDC(hdc, FALSE, [&](DC& dc) {
        for (int i = 0; points && i < count; ++i)
            points[i] = { points[i].x - dc.state.windowOrg.x + dc.state.viewportOrg.x,
                points[i].y - dc.state.windowOrg.y + dc.state.viewportOrg.y };
        return TRUE;
    });
}

// Undoes LPtoDP: with the same origins, 8 becomes 15 again. A null array is tolerated and still
// reports success.
BOOL DPtoLP(HDC hdc, POINT* points, int count)
{
    return WithDC(hdc, FALSE, [&](DC& dc) {
        for (int i = 0; points && i < count; ++i)
            points[i] = { points[i].x + dc.state.windowOrg.x - dc.state.viewportOrg.x,
                points[i].y + dc.state.windowOrg.y - dc.state.viewportOrg.y };
        return TRUE;
    });
}

// Stores the value unchecked, so callers with a limited set of modes must test it first. The fail
// value comes back only for a bad DC handle.
template <typename T> static T SetMember(HDC hdc, T DCState::*member, T value, T fail)
{
    return WithDC(hdc, fail, [&](DC& dc) {
        T old = dc.state.*member;
        dc.state.*member = value;
        return old;
    });
}

template <typename T> static T GetMember(HDC hdc, T DCState::*member, T fail)
{
    return WithDC(hdc, fail, [&](DC& dc) { return dc.state.*member; });
}

COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    return SetMember(hdc, &DCState::bkColor, c, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc)
{
    return GetMember(hdc, &DCState::bkColor, CLR_INVALID);
}
COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    return SetMember(hdc, &DCState::textColor, c, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc)
{
    return GetMember(hdc, &DCState::textColor, CLR_INVALID);
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF c)
{
    return SetMember(hdc, &DCState::dcBrushColor, c, CLR_INVALID);
}
COLORREF GetDCBrushColor(HDC hdc)
{
    return GetMember(hdc, &DCState::dcBrushColor, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c)
{
    return SetMember(hdc, &DCState::dcPenColor, c, CLR_INVALID);
}
COLORREF GetDCPenColor(HDC hdc)
{
    return GetMember(hdc, &DCState::dcPenColor, CLR_INVALID);
}

int SetBkMode(HDC hdc, int mode)
{
    // An unknown mode leaves the state alone. The result 0 is no valid mode, so it cannot be
    // mistaken for the previous one.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return SetMember(hdc, &DCState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc)
{
    return GetMember(hdc, &DCState::bkMode, 0);
}
UINT SetTextAlign(HDC hdc, UINT align)
{
    // Fails with GDI_ERROR instead of 0, because 0 is a valid alignment, TA_LEFT with TA_TOP.
    return SetMember(hdc, &DCState::textAlign, align, static_cast<UINT>(GDI_ERROR));
}
UINT GetTextAlign(HDC hdc)
{
    return GetMember(hdc, &DCState::textAlign, static_cast<UINT>(GDI_ERROR));
}
int SetTextCharacterExtra(HDC hdc, int extra)
{
    // Extra spacing of 0 is the normal case, so failure is reported with a value no real spacing
    // would use.
    return SetMember(hdc, &DCState::charExtra, extra, static_cast<int>(0x80000000));
}
int GetTextCharacterExtra(HDC hdc)
{
    return GetMember(hdc, &DCState::charExtra, static_cast<int>(0x80000000));
}

int SetROP2(HDC hdc, int mode)
{
    // The raster operations run from 1 to 16, which leaves 0 free to mean failure.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return SetMember(hdc, &DCState::rop2, mode, 0);
}
int GetROP2(HDC hdc)
{
    return GetMember(hdc, &DCState::rop2, 0);
}

int SetStretchBltMode(HDC hdc, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return SetMember(hdc, &DCState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc)
{
    return GetMember(hdc, &DCState::stretchMode, 0);
}

int SetPolyFillMode(HDC hdc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return SetMember(hdc, &DCState::polyFillMode, mode, 0);
}
int GetPolyFillMode(HDC hdc)
{
    return GetMember(hdc, &DCState::polyFillMode, 0);
}

int SetGraphicsMode(HDC hdc, int mode)
{
    return WithDC(hdc, 0, [&](DC& dc) {
        int old = dc.state.graphicsMode;
        if (mode == GM_COMPATIBLE || mode == GM_ADVANCED)
            dc.state.graphicsMode = mode;
        return old;
    });
}
int GetGraphicsMode(HDC hdc)
{
    return GetMember(hdc, &DCState::graphicsMode, 0);
}

// ---- pens, brushes, palettes ----------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<Pen>();
    p->style = style;
    // GDI draws a pen of width 0 one pixel wide, so the width is raised to 1 here.
    p->width = std::max(width, 1);
    // Just the three colour bytes are kept; a flag in the high byte of a COLORREF would otherwise
    // travel with the colour.
    p->color = color & 0x00FFFFFF;
    // Tests the line style alone, because ExtCreatePen passes end cap and join bits along. The pen
    // is not registered yet, so a rejected one is simply freed.
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return nullptr;
    return static_cast<HPEN>(Register(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen)
        return nullptr;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*)
{
    if (!brush)
        return nullptr;
    if (brush->lbStyle == BS_NULL)
        return CreatePen(PS_NULL, 1, 0);
    // Keeps line style, end caps and joins and drops the remaining bits, such as the geometric
    // type. Custom dash lengths are not used.
    return CreatePen(static_cast<int>(style & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)), static_cast<int>(width),
        brush->lbColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<Brush>();
    b->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(Register(b));
}

// Copies the pixels, so the bitmap may be changed or deleted afterwards without affecting the
// brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto bm = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm)
        return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->patternWidth = bm->width;
    b->patternHeight = bm->height;
    // Fetches the current bits of a DIB section. No Store follows, since the bitmap is just read.
    bm->Load();
    b->pattern.resize(static_cast<size_t>(bm->width) * bm->height);
    for (int y = 0; y < bm->height; ++y)
        for (int x = 0; x < bm->width; ++x)
            b->pattern[static_cast<size_t>(y) * bm->width + x] = bm->view.Row(y)[x] | 0xFF000000u;
    return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT)
{
    if (!packedDib)
        return nullptr;
    const auto* info = static_cast<const BITMAPINFO*>(packedDib);
    // In a packed DIB the pixels follow the header and table directly. With a 40-byte header and
    // 256 colours they start at 40 + 256 * 4 = 1064.
    const auto* bits = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize
        + static_cast<size_t>(ColorTableSize(info->bmiHeader)) * sizeof(RGBQUAD);
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (!DecodeDIB(info, bits, pixels, w, h))
        return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->patternWidth = w;
    b->patternHeight = h;
    // 32-bit input may carry any alpha, and a brush pattern has to be opaque.
    for (auto& p : pixels)
        p |= 0xFF000000u;
    b->pattern = std::move(pixels);
    return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // Returns the shared stock brush instead of a new one; a later DeleteObject on it succeeds
    // without removing it.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(brush->lbHatch), DIB_RGB_COLORS);
    default: return nullptr;
    }
}

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    if (!palette)
        return nullptr;
    auto p = std::make_shared<Palette>();
    // The entries follow the structure in the caller's memory, which must hold palNumEntries of
    // them. They are copied.
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(Register(p));
}

// Builds a cube of 6 * 6 * 6 = 216 colours in steps of 51, so level 5 is 255. A colour with levels
// r, g and b sits at index r * 36 + g * 6 + b.
HPALETTE CreateHalftonePalette(HDC)
{
    auto p = std::make_shared<Palette>();
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p->entries.push_back(
                    { static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0 });
    return static_cast<HPALETTE>(Register(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL)
{
    auto dc = LookupDC(hdc);
    auto p = LookupAs<Palette>(palette, Kind::Palette);
    if (!dc || !p)
        return nullptr;
    HPALETTE old = static_cast<HPALETTE>(HandleOf(dc->state.palette.get()));
    // The DC shares ownership from here on, so the palette may be deleted while it is selected.
    dc->state.palette = p;
    return old;
}

UINT RealizePalette(HDC hdc)
{
    // Bitmaps are kept as direct 32-bit colour, so no entries need mapping and a valid DC reports
    // 0.
    return LookupDC(hdc) ? 0 : static_cast<UINT>(GDI_ERROR);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto p = LookupAs<Palette>(palette, Kind::Palette);
    if (!p)
        return 0;
    // Without a buffer the call answers with the total number of entries, whatever start and count
    // say.
    if (!entries)
        return static_cast<UINT>(p->entries.size());
    UINT n = 0;
    // Both limits are tested, so a start beyond the end copies nothing and gives 0.
    for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n)
        entries[n] = p->entries[i];
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color)
{
    auto p = LookupAs<Palette>(palette, Kind::Palette);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is taken at
    // once. On a tie the lower index stays.
    int bestDistance = 1 << 30;
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const auto& e = p->entries[i];
        int dr = e.peRed - GetRValue(color);
        int dg = e.peGreen - GetGValue(color);
        int db = e.peBlue - GetBValue(color);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    // Each 24-bit colour can be shown exactly, so the nearest one is the colour itself without its
    // high byte.
    return LookupDC(hdc) ? (color & 0x00FFFFFF) : CLR_INVALID;
}

// Multiplies in 64 bits, where the product of two ints fits, and rounds to the nearest integer. A
// zero denominator or a result outside the int range gives -1, which can also be a genuine result.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    int64_t half = std::abs(static_cast<int64_t>(denominator)) / 2;
    bool negative = (product < 0) != (denominator < 0);
    // Works on magnitudes and restores the sign afterwards, so halves round away from zero: -7 * 1
    // / 2 becomes (7 + 1) / 2 = 4 and then -4.
    int64_t magnitude = (std::abs(product) + half) / std::abs(static_cast<int64_t>(denominator));
    int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}
