/*
 * Draws a captioned progress bar near the bottom of the canvas from ten images. DrawProgress loads
 * the images of the style and hands their widths to LayoutProgress, which works out the pieces
 * without drawing; DrawProgress then paints them in the returned order, so the filled bar covers
 * the empty one. An image that cannot be loaded counts as width 0 and is left out, while the rest
 * is still drawn.
 */
#include "CanvasProgress.h"

#include "atlimage.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace editor {
namespace {

// ProgressImagePath indexes this array and the next with the kProgress constants, so the entries
// must keep that order.
constexpr const char16_t* kEffectImages[kProgressImageCount] = {
    u"/Assets/Images/editor/editwnd/bg_layer_ProgressBar_l.png",
    u"/Assets/Images/editor/editwnd/bg_layer_ProgressBar_m.png",
    u"/Assets/Images/editor/editwnd/bg_layer_ProgressBar_r.png",
    u"/Assets/Images/editor/editwnd/img_layer_text_01.png",
    u"/Assets/Images/editor/editwnd/img_layer_ProgressBar_off_l.png",
    u"/Assets/Images/editor/editwnd/img_layer_ProgressBar_off_m.png",
    u"/Assets/Images/editor/editwnd/img_layer_ProgressBar_off_r.png",
    u"/Assets/Images/editor/editwnd/img_layer_ProgressBar_on_l.png",
    u"/Assets/Images/editor/editwnd/img_layer_ProgressBar_on_m.png",
    u"/Assets/Images/editor/editwnd/img_layer_ProgressBar_on_r.png",
};
constexpr const char16_t* kDriveImages[kProgressImageCount] = {
    u"/Assets/Images/editor/editwnd/Stovia/bg_layer_ProgressBar_l.png",
    u"/Assets/Images/editor/editwnd/Stovia/bg_layer_ProgressBar_m.png",
    u"/Assets/Images/editor/editwnd/Stovia/bg_layer_ProgressBar_r.png",
    u"/Assets/Images/editor/editwnd/Stovia/img_later_text_03.png",
    u"/Assets/Images/editor/editwnd/Stovia/img_layer_ProgressBar_off_l.png",
    u"/Assets/Images/editor/editwnd/Stovia/img_layer_ProgressBar_off_m.png",
    u"/Assets/Images/editor/editwnd/Stovia/img_layer_ProgressBar_off_r.png",
    u"/Assets/Images/editor/editwnd/Stovia/img_layer_ProgressBar_on_l.png",
    u"/Assets/Images/editor/editwnd/Stovia/img_layer_ProgressBar_on_m.png",
    u"/Assets/Images/editor/editwnd/Stovia/img_layer_ProgressBar_on_r.png",
};
// The download's caption is its own; the rest is the drive's set.
constexpr char16_t kDownloadCaption[] = u"/Assets/Images/editor/editwnd/img_later_text_02.png";

// Copies of the image side by side from `from` over `length` columns, the last one cut.
void Tile(std::vector<ProgressPiece>& out, int image, int from, int y, int length, int width)
{
    // A missing image has width 0, and the loop below would then never advance.
    if (width <= 0)
        return;
    // A length of 25 with width 10 gives copies of 10, 10 and 5 columns; a length of 0 or less
    // gives none.
    for (int x = 0; x < length; x += width)
        out.push_back({ image, from + x, y, std::min(width, length - x) });
}

} // namespace

std::vector<ProgressPiece> LayoutProgress(const RECT& client, int style, int percent, const ProgressImageWidths& w)
{
    std::vector<ProgressPiece> out;
    // The box has a fixed width, is centred, and starts 43 above the bottom: in an 800 by 600
    // client style 0 puts it at x 318, y 557.
    const int boxWidth = style == 0 ? 163 : 205;
    const int x0 = client.left + (client.right - client.left - boxWidth) / 2;
    const int y0 = client.bottom - 43;
    out.push_back({ kProgressBackLeft, x0, y0, w[kProgressBackLeft] });
    out.push_back({ kProgressBackRight, x0 + boxWidth - w[kProgressBackRight], y0, w[kProgressBackRight] });
    Tile(out, kProgressBackMiddle, x0 + w[kProgressBackLeft], y0,
        boxWidth - w[kProgressBackLeft] - w[kProgressBackRight], w[kProgressBackMiddle]);
    out.push_back({ kProgressCaption, x0 + 13, y0 + 10, w[kProgressCaption] });

    // The bar takes what the caption leaves: in the 163 wide box a caption of 40 leaves 163 - 13 -
    // 40 - 6 - 13 = 91 columns.
    const int barStart = x0 + 13 + w[kProgressCaption] + 6;
    const int barEnd = x0 + boxWidth - 13;
    const int barTop = y0 + 13;
    out.push_back({ kProgressOffLeft, barStart, barTop, w[kProgressOffLeft] });
    out.push_back({ kProgressOffRight, barEnd - w[kProgressOffRight], barTop, w[kProgressOffRight] });
    Tile(out, kProgressOffMiddle, barStart + w[kProgressOffLeft], barTop,
        barEnd - barStart - w[kProgressOffLeft] - w[kProgressOffRight], w[kProgressOffMiddle]);
    // At zero or below only the empty bar is shown.
    if (percent <= 0)
        return out;

    const int length = barEnd - barStart;
    if (length <= 0)
        return out;
    // Capped at the bar's length, so a percentage above 100 looks like 100.
    double fill = std::min(percent * double(length) / 100.0, double(length));
    double remaining = length;
    const int left = w[kProgressOnLeft];
    // The fill ends within the left cap, which is cut to it: 3 percent of 100 columns shows 3
    // columns of a cap 4 wide.
    if (left >= fill) {
        out.push_back({ kProgressOnLeft, barStart, barTop, int(fill) });
        return out;
    }
    out.push_back({ kProgressOnLeft, barStart, barTop, left });
    fill -= left;
    remaining -= left;
    const int right = w[kProgressOnRight];
    // The columns still unfilled. The right cap appears only once the fill reaches into it: with
    // 100 columns and caps of 4, 50 percent leaves a gap of 50 and no cap, while 98 percent leaves
    // 2 and shows the cap's first 2 columns.
    const double gap = remaining - fill;
    if (right > gap) {
        out.push_back({ kProgressOnRight, barEnd - right, barTop, int(right - gap) });
        // The cap's visible part is taken off the fill, so the middle stops where the cap starts:
        // at 98 percent it covers 98 - 4 - 2 = 92 columns.
        fill -= right - gap;
    }
    Tile(out, kProgressOnMiddle, barStart + left, barTop, int(fill), w[kProgressOnMiddle]);
    return out;
}

const char16_t* ProgressImagePath(int style, int image)
{
    if (image < 0 || image >= kProgressImageCount)
        return nullptr;
    if (style == 0)
        return kEffectImages[image];
    // Style 2 differs from the drive's set in this one image; any other nonzero style uses that
    // set whole.
    if (style == 2 && image == kProgressCaption)
        return kDownloadCaption;
    return kDriveImages[image];
}

void DrawProgress(HDC dc, const RECT& client, int style, int percent)
{
    ATL::CImage* images[kProgressImageCount] {};
    ProgressImageWidths widths {};
    for (int i = 0; i < kProgressImageCount; ++i) {
        ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(ProgressImagePath(style, i));
        if (image && !image->IsNull()) {
            images[i] = image;
            widths[static_cast<size_t>(i)] = image->GetWidth();
        }
    }
    for (const ProgressPiece& piece : LayoutProgress(client, style, percent, widths)) {
        ATL::CImage* image = images[piece.image];
        if (!image || piece.width <= 0)
            continue;
        const int height = image->GetHeight();
        // Source and target have the same size, so nothing is stretched and a cut piece shows the
        // image's left columns.
        image->Draw(dc, piece.x, piece.y, piece.width, height, 0, 0, piece.width, height);
    }
}

} // namespace editor
