/*
 * Hands a show its photos and its theme art through one shared item, m_item, whose kind says which
 * of its fields counts. The calls for the current, next and moved photo settle a 1-based position,
 * store it in the process-wide list and let TakeExisting turn it into the path of a file that
 * exists. The Load calls run the same walk and then pass the item through Decoded, which swaps the
 * path for a bitmap. Decoding and size reading work on the item they are given and must agree on
 * turning and capping, since a theme may lay photos out from the size before it decodes them.
 */
#include "slideshow/photos/CZPEPhotoResouce.h"

#include "slideshow/photos/SlidePhotoList.h"
#include "slideshow/themes/GlTextureUtils.h"
#include "slideshow/themes/ThemeRandom.h"

#include "fileapi.h"
#include "gdiplus.h"
#include "imaging/GdiplusCodecs.h"
#include "ltfil.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <memory>

namespace viewer {

namespace slideshow {
namespace {

// One row of the id to picture table. The name is relative to kArtFolder, which GetThemeArt puts
// in front, so id 27 is looked up as "/Assets/Images/SlideShowView/line.png".
struct ArtName {
    int id;
    const char16_t* name;
};

// Id 19 has no extension: the package entry is looked up as it stands.
constexpr ArtName kArtNames[] = { { 0, u"Particle.bmp" }, { 1, u"sky.bmp" }, { 2, u"string.bmp" },
    { 3, u"paper.bmp" }, { 4, u"Envwall.bmp" }, { 5, u"BG.bmp" }, { 6, u"PhotoFly_BG.png" },
    { 7, u"frame_left.png" }, { 8, u"frame_right.png" }, { 9, u"frame_top.png" }, { 10, u"frame_bottom.png" },
    { 11, u"frame_left_top.png" }, { 12, u"frame_right_top.png" }, { 13, u"frame_right_bottom.png" },
    { 14, u"frame_left_bottom.png" }, { 15, u"img_big_frame_01.png" }, { 16, u"img_big_frame_02.png" },
    { 17, u"img_frame_01.png" }, { 18, u"img_frame_02.png" }, { 19, u"img_frame_03" }, { 20, u"img_frame_04.png" },
    { 21, u"img_frame_05.png" }, { 22, u"img_frame_06.png" }, { 23, u"img_frame_07.png" },
    { 24, u"img_frame_08.png" }, { 25, u"img_frame_09.png" }, { 26, u"hangingBG.png" }, { 27, u"line.png" },
    { 28, u"clamp.png" }, { 29, u"img_frame_big_h2.png" }, { 30, u"img_frame_big_v2.png" },
    { 31, u"img_frame_small_h.png" }, { 32, u"img_frame_small_v.png" } };

struct ArtMetric {
    int id;
    int value;
};
// An id without a row here answers 0 from GetArtMetric, so a row with value 0 could not be told
// from a missing one.
constexpr ArtMetric kArtMetrics[] = { { 29, 16 }, { 30, 16 }, { 31, 8 }, { 32, 8 } };

struct ArtFrameSize {
    int id;
    int width;
    int height;
};
// Only ids 15 to 25 have a frame size. Some are the same frame sides swapped: 15 and 16, 17 and
// 21, 18 and 22.
constexpr ArtFrameSize kArtFrameSizes[] = { { 15, 445, 600 }, { 16, 600, 445 }, { 17, 302, 219 },
    { 18, 227, 169 }, { 19, 130, 93 }, { 20, 66, 47 }, { 21, 219, 302 }, { 22, 169, 227 }, { 23, 79, 105 },
    { 24, 55, 76 }, { 25, 47, 67 } };

// The file's orientation (EXIF numbering) as the turn that makes it upright.
Gdiplus::RotateFlipType UprightTurn(int orientation)
{
    // GDI+ turns clockwise first and flips afterwards, so 5 (a quarter turn, then a left-right
    // flip) ends as a mirror along the diagonal. Orientation 1, 0 and values outside the range
    // fall to the default and leave the picture alone.
    switch (orientation) {
    case 2: return Gdiplus::RotateNoneFlipX;
    case 3: return Gdiplus::Rotate180FlipNone;
    case 4: return Gdiplus::RotateNoneFlipY;
    case 5: return Gdiplus::Rotate90FlipX;
    case 6: return Gdiplus::Rotate90FlipNone;
    case 7: return Gdiplus::Rotate270FlipX;
    case 8: return Gdiplus::Rotate270FlipNone;
    default: return Gdiplus::RotateNoneFlipNone;
    }
}

void TurnUpright(Gdiplus::Image* image, const LTFILEINFO& info)
{
    Gdiplus::RotateFlipType turn = UprightTurn(info.ViewPerspective);
    if (turn != Gdiplus::RotateNoneFlipNone)
        image->RotateFlip(turn);
}

// The turns of orientations 5 to 8 are quarter turns: width and height change places.
bool TurnsAQuarter(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The longer side down to the cap; a failed or small bitmap as it is.
Gdiplus::Image* CapSize(Gdiplus::Image* image)
{
    // Takes over the image: when a smaller copy is made the original is deleted, so callers go on
    // with the returned pointer only. A bitmap that failed to load reports sides of 0 and leaves
    // by the early return.
    const int w = static_cast<int>(image->GetWidth());
    const int h = static_cast<int>(image->GetHeight());
    if (std::max(w, h) <= CZPEPhotoResouce::kMaxPhotoSide)
        return image;
    int cw = w, ch = h;
    CapSides(cw, ch, CZPEPhotoResouce::kMaxPhotoSide);
    auto capped = std::make_unique<Gdiplus::Bitmap>(cw, ch, Gdiplus::PixelFormat32bppARGB);
    {
        // The inner block ends the Graphics before its bitmap is released to the caller and before
        // the source image is deleted.
        Gdiplus::Graphics g(capped.get());
        g.DrawImage(image, 0, 0, cw, ch);
    }
    delete image;
    return capped.release();
}

bool FileExists(const std::u16string& path)
{
    // The empty test matters to TakeExisting: GetSlidePhotoPath answers an out-of-range position
    // with an empty path, which then counts as a missing file.
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

CZPEPhotoResouce::CZPEPhotoResouce()
{
    // Photos are decoded through GDI+, which reads JPEG, GIF and TIFF with the kit's codecs.
    imaging::RegisterGdiplusCodecs();
    // emplace keeps the first of two rows with the same id, so a changed entry has to replace its
    // row, not follow it.
    for (const ArtName& a : kArtNames)
        m_artNames.emplace(a.id, a.name);
    for (const ArtMetric& m : kArtMetrics)
        m_artMetrics.emplace(m.id, m.value);
    for (const ArtFrameSize& f : kArtFrameSizes)
        m_artFrameSizes.emplace(f.id, std::make_pair(f.width, f.height));
}

CZPEPhotoResouce::~CZPEPhotoResouce() = default;

PhotoItem* CZPEPhotoResouce::TakeExisting(int position)
{
    // The kind is reset each time because an earlier Load or theme art call leaves the shared item
    // marked kImage. The old image pointer stays in place, so readers must go by kind.
    m_item.kind = PhotoItem::kPath;
    m_item.path = GetSlidePhotoPath(position);
    if (FileExists(m_item.path))
        return &m_item;
    // A deleted photo is skipped by walking on from the position; one pass over the list at
    // most, so a list whose files are all gone ends with an empty path.
    const int n = GetSlidePhotoCount();
    // With three entries, the stored position at 2 and no file left, this tries 3, 1 and 2 and
    // gives up, the position back where it was. Every step stores its position, so a later
    // GetNextPhoto goes on after the photo really shown.
    for (int step = 0; step < n; ++step) {
        int p = GetSlidePhotoIndex() + 1;
        if (p > n)
            p = 1;
        SetSlidePhotoIndex(p);
        m_item.path = GetSlidePhotoPath(p);
        if (FileExists(m_item.path))
            return &m_item;
    }
    m_item.path.clear();
    return &m_item;
}

PhotoItem* CZPEPhotoResouce::GetCurrentPhoto()
{
    const int n = GetSlidePhotoCount();
    // Position 0 is never an entry: its path is empty and the loop in TakeExisting runs zero
    // times, so an empty list gives an item with an empty path, not null. The other walk calls
    // rely on the same, and it keeps the remainders by n from dividing by zero.
    if (n == 0)
        return TakeExisting(0);
    int p = GetSlidePhotoIndex();
    // SetSlidePhotoIndex stores a number without checking it, so a position outside the list is
    // brought back to the first photo here.
    if (p > n || p < 1)
        p = 1;
    SetSlidePhotoIndex(p);
    return TakeExisting(p);
}

PhotoItem* CZPEPhotoResouce::GetNextPhoto()
{
    const int n = GetSlidePhotoCount();
    if (n == 0)
        return TakeExisting(0);
    // A cleared list starts at position 1, so calling this first on a list of several photos gives
    // the second one; the first comes from GetCurrentPhoto. After the last photo it wraps to 1.
    int p = GetSlidePhotoIndex() + 1;
    if (p > n || p < 1)
        p = 1;
    SetSlidePhotoIndex(p);
    return TakeExisting(p);
}

PhotoItem* CZPEPhotoResouce::MovePhoto(int delta)
{
    const int n = GetSlidePhotoCount();
    if (n == 0)
        return TakeExisting(0);
    // Taken wide so that a large step cannot overflow; the result is back in 1..n.
    long long p = static_cast<long long>(GetSlidePhotoIndex()) + delta;
    // The remainder of a negative number is negative or 0 in C++, so this lands in 1..n. With 5
    // photos at position 2, a delta of -4 gives p = -2 and then 5 - 2 = 3; a delta of -7 gives -5
    // and then 5 + 0 = 5.
    if (p <= 0)
        p = n + p % n;
    if (p > n)
        p %= n;
    // An exact multiple of n leaves a remainder of 0, which means the last photo: 10 in a list of
    // 5 becomes 5.
    if (p == 0)
        p = n;
    SetSlidePhotoIndex(static_cast<int>(p));
    return TakeExisting(static_cast<int>(p));
}

PhotoItem* CZPEPhotoResouce::GetRandomPhoto()
{
    const int n = GetSlidePhotoCount();
    if (n == 0)
        return TakeExisting(0);
    // The remainder counts from 0 and positions from 1, hence the 1 added. The drawn position is
    // not stored, so the ordered walk is not moved by the draw itself.
    return TakeExisting(NextRandom() % n + 1);
}

int CZPEPhotoResouce::GetCurrentIndex()
{
    return GetSlidePhotoIndex();
}

int CZPEPhotoResouce::GetPhotoCount()
{
    return GetSlidePhotoCount();
}

PhotoItem* CZPEPhotoResouce::GetNextPhotoEx(int, float)
{
    return GetNextPhoto();
}

PhotoItem* CZPEPhotoResouce::GetPhotoAt(int index)
{
    const int n = GetSlidePhotoCount();
    // This branch bypasses TakeExisting, so it has to reset the kind itself.
    if (index < 0 || index >= n) {
        m_item.kind = PhotoItem::kPath;
        m_item.path.clear();
        return &m_item;
    }
    return TakeExisting(index + 1);
}

PhotoItem* CZPEPhotoResouce::GetThemeArt(int artId, int asImage)
{
    auto it = m_artNames.find(artId);
    if (it == m_artNames.end())
        return nullptr;
    m_item.kind = PhotoItem::kImage;
    const std::u16string entry = std::u16string(kArtFolder) + it->second;
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    // Both pointers are written in either form, so one left by an earlier call cannot be taken for
    // this art. Only the CImage form also puts the bare entry name in the path.
    if (asImage != 0) {
        m_item.image = package->GetImage(entry);
        m_item.artImage = nullptr;
    } else {
        m_item.artImage = package->GetCImage(entry);
        m_item.image = nullptr;
        m_item.path = it->second;
    }
    return &m_item;
}

int CZPEPhotoResouce::GetArtMetric(int artId)
{
    auto it = m_artMetrics.find(artId);
    return it == m_artMetrics.end() ? 0 : it->second;
}

void CZPEPhotoResouce::GetArtFrameSize(int artId, int* width, int* height)
{
    auto it = m_artFrameSizes.find(artId);
    if (it == m_artFrameSizes.end())
        return;
    // Either pointer may be null when the caller wants one side only.
    if (width)
        *width = it->second.first;
    if (height)
        *height = it->second.second;
}

Gdiplus::Image* CZPEPhotoResouce::DecodeItem(const PhotoItem& item)
{
    LTFILEINFO info;
    switch (item.kind) {
    case PhotoItem::kImage: return item.image;
    case PhotoItem::kData: {
        if (!item.data || item.dataSize <= 0)
            return nullptr;
        Gdiplus::Image* image = Gdiplus::Bitmap::FromMemory(item.data, static_cast<size_t>(item.dataSize));
        // The info is filled only when the header reads; without that the orientation is unknown
        // and the picture stays as decoded.
        if (image && LtFileInfoMemory(item.data, &info, static_cast<size_t>(item.dataSize), 0, nullptr) > 0)
            TurnUpright(image, info);
        return image;
    }
    case PhotoItem::kPath: {
        const bool haveInfo = !item.path.empty() && LtFileInfo(item.path.c_str(), &info, 0, nullptr) > 0;
        // A constructor cannot answer null, so an empty path or unreadable file gives a bitmap
        // object in a failed state. Callers have to check its status or size, not just the
        // pointer.
        Gdiplus::Image* image = new Gdiplus::Bitmap(item.path.c_str());
        if (haveInfo)
            TurnUpright(image, info);
        return CapSize(image);
    }
    default: return nullptr;
    }
}

bool CZPEPhotoResouce::ReadItemSize(const PhotoItem& item, int* width, int* height)
{
    LTFILEINFO info;
    int read = 0;
    if (item.kind == PhotoItem::kData && item.data && item.dataSize > 0)
        read = LtFileInfoMemory(item.data, &info, static_cast<size_t>(item.dataSize), 0, nullptr);
    else if (item.kind == PhotoItem::kPath && !item.path.empty())
        read = LtFileInfo(item.path.c_str(), &info, 0, nullptr);
    // The kit answers a side of 0 as bad data.
    if (read <= 0)
        return false;
    // The header holds the sides as stored. A 600 by 400 file with orientation 6 is reported as
    // 400 by 600, the shape DecodeItem gives after its turn.
    int w = info.Width, h = info.Height;
    if (TurnsAQuarter(info.ViewPerspective))
        std::swap(w, h);
    // Bytes in memory are decoded uncapped, as DecodeItem does.
    if (item.kind == PhotoItem::kPath)
        CapSides(w, h, kMaxPhotoSide);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

bool CZPEPhotoResouce::GetPhotoSize(const PhotoItem& item, int* width, int* height)
{
    return ReadItemSize(item, width, height);
}

PhotoItem* CZPEPhotoResouce::Decoded(PhotoItem* item)
{
    // The image has to be made before the kind changes, since DecodeItem chooses its way by kind.
    // Nothing here frees an earlier image: each decoded photo belongs to the caller.
    item->image = DecodeItem(*item);
    item->kind = PhotoItem::kImage;
    return item;
}

Gdiplus::Image* CZPEPhotoResouce::DecodePhoto(const PhotoItem& item)
{
    // DecodeItem would return the item's own image for kImage. Null is given instead, because a
    // caller owns what it gets here and would otherwise delete an image that has another owner.
    return item.kind == PhotoItem::kImage ? nullptr : DecodeItem(item);
}

PhotoItem* CZPEPhotoResouce::LoadCurrentPhoto()
{
    return Decoded(GetCurrentPhoto());
}

PhotoItem* CZPEPhotoResouce::LoadNextPhoto()
{
    return Decoded(GetNextPhoto());
}

PhotoItem* CZPEPhotoResouce::LoadMovedPhoto(int delta)
{
    return Decoded(MovePhoto(delta));
}

} // namespace slideshow

} // namespace viewer
