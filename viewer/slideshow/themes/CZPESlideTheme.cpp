#include "slideshow/themes/CZPESlideTheme.h"

#include "slideshow/photos/IZPEPhotoResouce.h"

#include <algorithm>
#include <cstring>

namespace viewer {

namespace slideshow {

CZPESlideTheme::CZPESlideTheme()
{
    m_params.push_back(&m_param1);
}

CZPESlideTheme::~CZPESlideTheme()
{
    if (m_ownsPixels)
        delete[] m_pixels;
}

int CZPESlideTheme::SetParam(const SlideThemeParam* param)
{
    if (!param || !param->data)
        return 0;
    for (SlideThemeParam* stored : m_params) {
        if (stored->id != param->id)
            continue;
        if (stored == param || stored->data == param->data)
            continue;
        // A longer value would write past the theme's own field.
        if (param->len < 0 || param->len > stored->len)
            return 0;
        std::memcpy(stored->data, param->data, static_cast<size_t>(param->len));
        return 1;
    }
    return 0;
}

int CZPESlideTheme::GetParams(std::vector<SlideThemeParam*>* params)
{
    if (!params)
        return 0;
    params->assign(m_params.begin(), m_params.end());
    return 1;
}

int CZPESlideTheme::LoadThemeArt()
{
    // The edge textures are uploaded by the GL themes, which own a context; the frame sizes
    // come from the resource's table whether or not any art picture exists.
    for (int j = 0; j < kFrameRecordCount; ++j) {
        int w = 0, h = 0;
        if (m_init.resource)
            m_init.resource->GetArtFrameSize(kFirstFrameArt + j, &w, &h);
        ThemeFrameRecord& r = m_frameRecords[j];
        r.artWidth = w;
        r.artHeight = h;
        std::fill(std::begin(r.insets), std::end(r.insets), kFrameInset);
        r.paddedWidth = w + kFramePadding;
        r.paddedHeight = h + kFramePadding;
    }
    return 1;
}

void CZPESlideTheme::FreeThemeArt()
{
    std::fill(std::begin(m_artTextures), std::end(m_artTextures), 0u);
}

Gdiplus::Rect CZPESlideTheme::FitRect(int32_t w, int32_t h)
{
    const int32_t W = m_init.width;
    const int32_t H = m_init.height;
    // An empty image fits nowhere: a zero rectangle at the centre instead of a division by 0.
    if (w <= 0 || h <= 0)
        return Gdiplus::Rect(W / 2, H / 2, 0, 0);
    int32_t width, height;
    if (static_cast<int64_t>(W) * h > static_cast<int64_t>(H) * w) {
        height = std::min(H, h);
        width = static_cast<int32_t>(static_cast<int64_t>(w) * height / h);
    } else {
        width = std::min(W, w);
        height = static_cast<int32_t>(static_cast<int64_t>(h) * width / w);
    }
    return Gdiplus::Rect((W - width) / 2, (H - height) / 2, width, height);
}

Gdiplus::Image* CZPESlideTheme::LoadImageFromItem(const PhotoItem* item)
{
    if (!item)
        return nullptr;
    switch (item->kind) {
    case PhotoItem::kPath: return Gdiplus::Image::FromFile(item->path.c_str());
    case PhotoItem::kData:
        if (!item->data || item->dataSize <= 0)
            return nullptr;
        return Gdiplus::Bitmap::FromMemory(item->data, static_cast<size_t>(item->dataSize));
    case PhotoItem::kImage: return item->image;
    default: return nullptr;
    }
}

} // namespace slideshow

} // namespace viewer
