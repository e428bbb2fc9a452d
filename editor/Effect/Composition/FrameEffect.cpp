/*
 * Draws a frame built from edge and corner pieces over a copy of the photo. ApplyEffectImage takes
 * the folder from the property, LoadFramePieces loads the pieces and decides their kind, and
 * DrawFrame picks the layout by that kind: along the photo's edge, or centred on a line inside it.
 * Both layouts first fill backing bands, then draw the corners, then tile the edges between them.
 * The property keeps the frame id in slot 1, from which Restore rebuilds the folder path.
 */
#include "Effect/Composition/FrameEffect.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <json/json.h>

#include <algorithm>

namespace editor {

namespace {

// This id gets an empty folder name even when TablePosition accepts it.
constexpr uint32_t kFolderlessFrame = 401;

// A piece drawn at its own size at (x, y); only its top-left width × height part. Outside the
// surface is clipped; the photo keeps its alpha under the piece's translucent pixels.
void DrawPiece(CSurface& target, const CSurface& piece, int x, int y, int width, int height)
{
    width = std::min(width, piece.GetWidth());
    height = std::min(height, piece.GetHeight());
    // The loops run over target coordinates already clipped, so a piece may start at a negative x
    // or y. A width or height of zero or less leaves them nothing to draw.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, target.GetWidth()), y1 = std::min(y + height, target.GetHeight());
    for (int ty = y0; ty < y1; ++ty) {
        // Skips the piece's columns left of the surface: with x = -5, x0 is 0 and reading starts
        // at column 5.
        const uint32_t* source = piece.GetRow(ty - y) + (x0 - x);
        uint32_t* row = target.GetRow(ty);
        for (int tx = x0; tx < x1; ++tx) {
            const uint32_t alpha = row[tx] & 0xFF000000u;
            CSurface::BlendPixel(row + tx, *source);
            if (*source >> 24 != 0xFF)
                row[tx] |= alpha;
            ++source;
        }
    }
}

void FillBacking(CSurface& target, int x, int y, int width, int height)
{
    // The band overwrites the photo's pixels, alpha included, rather than blending. Clipping keeps
    // the row and column indexes valid when a band is larger than the photo.
    const RECT r = Intersection({ x, y, x + width, y + height }, target.GetRect());
    for (int ty = r.top; ty < r.bottom; ++ty)
        std::fill(target.GetRow(ty) + r.left, target.GetRow(ty) + r.right, CFrameEffect::kBacking);
}

// A missing piece measures 0, so the layouts can do their sums without checking for null.
int Width(const CSurface* piece)
{
    return piece ? piece->GetWidth() : 0;
}

int Height(const CSurface* piece)
{
    return piece ? piece->GetHeight() : 0;
}

// Repetitions of the piece from x over `width`; the last one cut at the end. The first is
// always drawn, so a span of no length draws a piece of no width.
void TileHorizontal(CSurface& target, const CSurface& piece, int x, int y, int width, int height)
{
    // With a piece 30 wide and a span from 0 to 100, whole pieces go at 0, 30 and 60; at 90 the
    // piece would reach 120, so only 10 columns are drawn.
    const int end = x + width;
    do {
        if (x + piece.GetWidth() >= end) {
            DrawPiece(target, piece, x, y, end - x, height);
            return;
        }
        DrawPiece(target, piece, x, y, piece.GetWidth(), height);
        x += piece.GetWidth();
    } while (x < end);
}

void TileVertical(CSurface& target, const CSurface& piece, int x, int y, int width, int height)
{
    // Works as TileHorizontal does, but downwards: the width stays fixed and the last piece loses
    // its lower rows.
    const int end = y + height;
    do {
        if (y + piece.GetHeight() >= end) {
            DrawPiece(target, piece, x, y, width, end - y);
            return;
        }
        DrawPiece(target, piece, x, y, width, piece.GetHeight());
        y += piece.GetHeight();
    } while (y < end);
}

void DrawFrameInside(CSurface& target, const FramePieces& p)
{
    using P = FramePieces;
    // The backing must come before the pieces. It reaches half an edge piece's depth, so
    // translucent pixels show backing in the outer half and the photo in the inner half.
    const int W = target.GetWidth(), H = target.GetHeight();
    const CSurface *top = p[P::kTop], *bottom = p[P::kBottom], *left = p[P::kLeft], *right = p[P::kRight];
    if (p.kind == P::kIncomplete && top && bottom) {
        // Both bands take the smaller half so that they match: heights 40 and 30 give 15 rows at
        // the top and at the bottom.
        const int s = std::min(Height(top), Height(bottom)) / 2;
        FillBacking(target, 0, 0, W, s);
        FillBacking(target, 0, H - s, W, s);
    } else {
        if (top)
            FillBacking(target, 0, 0, W, Height(top) / 2);
        if (bottom)
            FillBacking(target, 0, H - Height(bottom) / 2, W, Height(bottom) / 2);
    }
    if (left)
        FillBacking(target, 0, 0, Width(left) / 2, H);
    if (right)
        FillBacking(target, W - Width(right) / 2, 0, Width(right) / 2, H);

    // tl and tr bound the horizontal edges, topH and botH the vertical ones. With W = 800 and top
    // corners 50 wide, the top edge tiles 700 columns from x = 50. Without corners they stay 0 and
    // an edge starts at the photo's border.
    int tl = 0, tr = 0, topH = 0, botH = 0;
    if (const CSurface* c = p[P::kTopLeft]) {
        DrawPiece(target, *c, 0, 0, Width(c), Height(c));
        tl = Width(c);
        topH = Height(c);
    }
    if (const CSurface* c = p[P::kTopRight]) {
        DrawPiece(target, *c, W - Width(c), 0, Width(c), Height(c));
        tr = Width(c);
        topH = Height(c);
    }
    if (const CSurface* c = p[P::kBottomLeft]) {
        DrawPiece(target, *c, 0, H - Height(c), Width(c), Height(c));
        botH = Height(c);
    }
    if (const CSurface* c = p[P::kBottomRight]) {
        DrawPiece(target, *c, W - Width(c), H - Height(c), Width(c), Height(c));
        botH = Height(c);
    }
    if (top) {
        TileHorizontal(target, *top, tl, 0, W - tl - tr, Height(top));
        // The edge's height replaces the one taken from the corners, so the side edges start right
        // below the top edge.
        topH = Height(top);
    }
    if (bottom) {
        TileHorizontal(target, *bottom, tl, H - Height(bottom), W - tl - tr, Height(bottom));
        botH = Height(bottom);
    }
    if (left)
        TileVertical(target, *left, 0, topH, Width(left), H - topH - botH);
    if (right)
        TileVertical(target, *right, W - Width(right), topH, Width(right), H - topH - botH);
}

// Every side's pieces centred on a line kOutsideInset pixels inside the photo's edge; the four
// corners exist in this layout.
void DrawFrameOutside(CSurface& target, const FramePieces& p)
{
    using P = FramePieces;
    constexpr int kInset = CFrameEffect::kOutsideInset;
    const int W = target.GetWidth(), H = target.GetHeight();
    const CSurface *top = p[P::kTop], *bottom = p[P::kBottom], *leftEdge = p[P::kLeft], *rightEdge = p[P::kRight];
    const CSurface *tlc = p[P::kTopLeft], *trc = p[P::kTopRight], *blc = p[P::kBottomLeft], *brc = p[P::kBottomRight];
    FillBacking(target, 0, 0, W, kInset);
    FillBacking(target, 0, H - kInset, W, kInset);
    FillBacking(target, 0, 0, kInset, H);
    FillBacking(target, W - kInset, 0, kInset, H);
    // left and topY are where the outer sides of the pieces begin, right and bottomY where they
    // end. A left edge 40 wide starts at kInset - 20 and ends at kInset + 20, centred on the line.
    // The start may be negative; DrawPiece clips it.
    const int left = kInset - Width(leftEdge) / 2, topY = kInset - Height(top) / 2;
    const int right = W + Width(rightEdge) / 2 - kInset, bottomY = H + Height(bottom) / 2 - kInset;
    // The corners are used without a null check: LoadFramePieces sets kOutside only once
    // HasCorners holds.
    DrawPiece(target, *tlc, left, topY, Width(tlc), Height(tlc));
    DrawPiece(target, *trc, right - Width(trc), topY, Width(trc), Height(trc));
    DrawPiece(target, *blc, left, bottomY - Height(blc), Width(blc), Height(blc));
    DrawPiece(target, *brc, right - Width(brc), bottomY - Height(brc), Width(brc), Height(brc));
    if (top) {
        // Each edge runs between the two corners on its own side, so corners may differ in size.
        const int from = left + Width(tlc);
        TileHorizontal(target, *top, from, topY, right - Width(trc) - from, Height(top));
    }
    if (bottom) {
        const int from = left + Width(blc);
        TileHorizontal(target, *bottom, from, bottomY - Height(bottom), right - Width(brc) - from, Height(bottom));
    }
    if (leftEdge) {
        const int from = topY + Height(tlc);
        TileVertical(target, *leftEdge, left, from, Width(leftEdge), bottomY - Height(blc) - from);
    }
    if (rightEdge) {
        const int from = topY + Height(trc);
        TileVertical(target, *rightEdge, right - Width(rightEdge), from, Width(rightEdge), bottomY - Height(brc) - from);
    }
}

// Only the corners decide the kind of a frame; an edge may be missing and is then not drawn.
bool HasCorners(const FramePieces& p)
{
    return p[FramePieces::kTopLeft] && p[FramePieces::kTopRight] && p[FramePieces::kBottomLeft]
        && p[FramePieces::kBottomRight];
}

} // namespace

void CFrameProperty::SetValue(uint32_t frameId, const std::u16string& folderPath, int kind)
{
    m_frameId = frameId;
    m_folderPath = folderPath;
    m_kind = kind;
    // Only the id goes into the slot; the folder path is derived from it again in Restore.
    Slot(1).uintValue = frameId;
}

int CFrameProperty::TablePosition(uint32_t frameId)
{
    // Positions count from 0, and -1 marks an id outside the table.
    return frameId >= kFirstFrame && frameId <= kLastFrame ? int(frameId - kFirstFrame) : -1;
}

std::u16string CFrameProperty::FolderName(uint32_t frameId)
{
    if (TablePosition(frameId) < 0 || frameId == kFolderlessFrame)
        return {};
    // Two digits with a leading zero: 407 gives n = 7 and frame_07, 412 gives frame_12. This form
    // holds for n up to 99.
    const uint32_t n = frameId - 400;
    return u"frame_" + std::u16string { char16_t(u'0' + n / 10), char16_t(u'0' + n % 10) };
}

int CFrameProperty::Restore()
{
    m_frameId = Slot(1).uintValue;
    // An id without a folder name leaves the present folder path as it is.
    if (const std::u16string folder = FolderName(m_frameId); !folder.empty())
        m_folderPath = kFolderRoot + folder;
    return 1;
}

int CFrameProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "uint", Json::Value(Json::UInt(m_frameId)));
    return 1;
}

std::u16string CFrameProperty::ToText() const
{
    const int position = TablePosition(m_frameId);
    // An id outside the table shows the number after the last position: in a table of 30 frames,
    // positions run from 0 to 29 and such an id shows 30.
    return DecimalText(position < 0 ? kLastFrame - kFirstFrame + 1 : position) + u"번";
}

CFrameEffect::CFrameEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
    : CPropertyEffect(workspace, std::move(property), u"Frame Effect")
{
    SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(this));
}

FramePieces CFrameEffect::LoadFramePieces(const std::u16string& folderPath, const PieceSource& source)
{
    FramePieces result;
    if (folderPath.empty())
        return result;
    // The name tables and the pieces share one index order, which must also match the piece
    // constants used for drawing.
    for (size_t i = 0; i < result.pieces.size(); ++i)
        result.pieces[i] = source(folderPath + u"/" + kNormalNames[i]);
    result.kind = HasCorners(result) ? FramePieces::kNormal : FramePieces::kIncomplete;
    if (result.kind == FramePieces::kNormal)
        return result;
    // A big piece replaces the normal one only if it loads, so the set may mix both. The corners
    // are then counted again over that mixed set; if one is still missing, the kind stays
    // kIncomplete.
    for (size_t i = 0; i < result.pieces.size(); ++i)
        if (std::unique_ptr<CSurface> big = source(folderPath + u"/" + kBigNames[i]))
            result.pieces[i] = std::move(big);
    if (HasCorners(result))
        result.kind = FramePieces::kOutside;
    return result;
}

std::unique_ptr<CSurface> CFrameEffect::DrawFrame(const CSurface& surface, const FramePieces& pieces)
{
    // Drawing goes to a clone, so the caller's surface stays unchanged.
    std::unique_ptr<CSurface> framed = surface.Clone();
    if (!framed || framed->IsEmpty())
        return nullptr;
    if (pieces.kind == FramePieces::kOutside)
        DrawFrameOutside(*framed, pieces);
    else
        DrawFrameInside(*framed, pieces);
    return framed;
}

HistoryPtr CFrameEffect::Execute(CWorkspace* workspace, const bool* record, const bool* refresh)
{
    // This pointer is only compared afterwards, never read, since Execute may replace the layer.
    // If the layer is still the same one, the view keeps its zoom.
    const CBitmapLayer* before = workspace ? workspace->GetCurrentLayer().second : nullptr;
    HistoryPtr result = CPropertyEffect::Execute(workspace, record, refresh);
    // The frame lies along the photo's edges, which a zoomed view may not show.
    if (workspace && refresh && *refresh && workspace->GetCurrentLayer().second != before)
        workspace->FitToWindow();
    return result;
}

std::unique_ptr<CSurface> CFrameEffect::ApplyEffectImage(const CSurface& image, const imaging::Progress&)
{
    auto* property = Property<CFrameProperty>();
    // A property of another class gives null, which reports failure.
    if (!property)
        return nullptr;
    return DrawFrame(image, LoadFramePieces(property->GetFolderPath(), &CreateSurfaceFromPackageImage));
}

} // namespace editor
