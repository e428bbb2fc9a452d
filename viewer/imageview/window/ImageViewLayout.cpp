/*
 * Computes the rectangles of the docked image view and of the full-screen window, and the slide
 * steps of the full-screen bar, as plain arithmetic that keeps no state. In the docked half the
 * dragged pane widths pass through ClampPanes before they become rectangles, and the bars and the
 * information view take their edges from PageRect, so neighbours meet exactly. The full-screen
 * half works from the bar's shown height, which the caller keeps and passes in again at each step.
 */
#include "imageview/window/ImageViewLayout.h"

#include <algorithm>
#include <cmath>

namespace viewer {

namespace imageviewlayout {

namespace {

constexpr int kMinPage = kInfoWidth; // the page beside the information view
constexpr int kMinRight = kStripWidth; // the page (with the information view) beside the strip

// A pane of `total` pixels split by a bar: the pane keeps its minimum, and leaves the other
// side its own; when both cannot be had, the other side's wins.
int ClampPane(int wanted, int total, int minimum, int otherMinimum)
{
    // The order of the limits decides who gives way: the other side's minimum is applied last, and
    // a negative rest becomes 0. With a total of 287 and 250 wanted on both sides, 287 - 4 - 250
    // leaves this pane 33.
    int size = std::max(wanted, minimum);
    size = std::min(size, total - kBarWidth - otherMinimum);
    return std::max(size, 0);
}

int ContentLeft(bool stripShown, const PaneSizes& panes)
{
    return stripShown ? 1 + panes.strip + kBarWidth : 1;
}

} // namespace

PaneSizes ClampPanes(int width, bool stripShown, bool infoShown, PaneSizes panes)
{
    const int content = width - 2; // one pixel column of the window shows at each side
    if (stripShown)
        panes.strip = ClampPane(panes.strip, content, kStripWidth, kMinRight);
    if (infoShown) {
        // The strip has to be clamped first, because its final width sets what is left here. At
        // width 1000 a 107-pixel strip puts the content at 112, so 887 pixels remain and the
        // information view can grow to 633.
        const int right = width - 1 - ContentLeft(stripShown, panes);
        panes.info = ClampPane(panes.info, right, kInfoWidth, kMinPage);
    }
    return panes;
}

RECT PageRect(int width, int height, bool stripShown, bool infoShown, PaneSizes panes)
{
    panes = ClampPanes(width, stripShown, infoShown, panes);
    RECT r { ContentLeft(stripShown, panes), 0, width - 1, height - kToolbarHeight - kToolWndHeight };
    if (infoShown)
        r.right -= panes.info + kBarWidth;
    // In a window too small for its parts the edges would cross; the rectangle becomes empty
    // instead of inverted.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < 0)
        r.bottom = 0;
    return r;
}

RECT ToolWndRect(int width, int height)
{
    return { 1, height - kToolbarHeight - kToolWndHeight, width - 1, height - kToolbarHeight };
}

RECT InfoRect(int width, int height, bool stripShown, PaneSizes panes)
{
    const RECT page = PageRect(width, height, stripShown, true, panes);
    return { page.right + kBarWidth, 0, width - 1, page.bottom };
}

RECT StripRect(int width, int height, PaneSizes panes)
{
    // ClampPanes sizes the strip without regard to the information view, so false gives the same
    // width as PageRect uses.
    panes = ClampPanes(width, true, false, panes);
    return { 1, 0, 1 + panes.strip, std::max(height - kToolbarHeight - kToolWndHeight, 0) };
}

RECT BarRect(SplitBar bar, int width, int height, bool stripShown, bool infoShown, PaneSizes panes)
{
    const RECT page = PageRect(width, height, stripShown, infoShown, panes);
    if (bar == SplitBar::Strip && stripShown)
        return { page.left - kBarWidth, 0, page.left, page.bottom };
    if (bar == SplitBar::Info && infoShown)
        return { page.right, 0, page.right + kBarWidth, page.bottom };
    // A hidden bar gets an empty rectangle, which the half-open test in HitBar cannot match.
    return {};
}

SplitBar HitBar(int width, int height, bool stripShown, bool infoShown, PaneSizes panes, POINT point)
{
    for (SplitBar bar : { SplitBar::Strip, SplitBar::Info }) {
        const RECT r = BarRect(bar, width, height, stripShown, infoShown, panes);
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return bar;
    }
    return SplitBar::None;
}

PaneSizes DragBar(SplitBar bar, int width, bool stripShown, bool infoShown, PaneSizes start, int dx)
{
    // The drag starts from the widths as laid out, not as stored, so a pane squeezed by the window
    // follows the mouse from the first pixel.
    PaneSizes panes = ClampPanes(width, stripShown, infoShown, start);
    if (bar == SplitBar::Strip && stripShown) {
        panes.strip += dx;
        // The information view keeps its width: the strip stops where the page beside it
        // would get narrower than its minimum.
        if (infoShown)
            panes.strip = std::min(panes.strip, width - 2 - kBarWidth - kMinPage - kBarWidth - panes.info);
    } else if (bar == SplitBar::Info && infoShown) {
        panes.info -= dx; // the bar moves right, the information view narrows
    }
    return ClampPanes(width, stripShown, infoShown, panes);
}

RECT ToolbarRect(int width, int height)
{
    return { 1, height - kToolbarHeight, width - 1, height };
}

bool ShowsTiffStrip(int pageCount, const std::u16string& path)
{
    if (pageCount < 2)
        return false;
    const size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos)
        return false;
    // Folding only ASCII letters keeps the comparison independent of the locale: "scan.TIF" gives
    // ".tif".
    std::u16string ext = path.substr(dot);
    for (auto& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return ext == u".tif" || ext == u".tiff";
}

} // namespace imageviewlayout

namespace fullscreenbar {

// Eases out with a fifth power and adds the eased distance to the height already shown, so the
// steps accumulate: from 0, t = 8 gives 7 and t = 16 then gives 7 + 14 = 21.
int SlideInStep(int clientHeight, int shown, int t)
{
    const float e = std::pow(static_cast<float>(t) / 500.0f - 1.0f, 5.0f) + 1.0f;
    shown += static_cast<int>(clientHeight + kHeight * e) - clientHeight;
    // Landing on exactly kHeight matters, since StartsSlideOut compares for equality.
    return shown > kHeight - 1 ? kHeight : shown;
}

// Linear counterpart of SlideInStep: from 95, t = 8 takes off 2 and t = 16 another 5. It ends on
// exactly 0, which StartsSlideIn waits for.
int SlideOutStep(int clientHeight, int shown, int t)
{
    shown -= static_cast<int>(clientHeight + kHeight * static_cast<float>(t) / 300.0f) - clientHeight;
    return shown <= 0 ? 0 : shown;
}

bool StartsSlideIn(int shown, int mouseY, int clientBottom)
{
    return shown == 0 && clientBottom == mouseY + 1;
}

bool StartsSlideOut(int shown, int mouseY, int clientBottom, bool infoShown)
{
    // The leave distance exceeds the bar's 95 pixels by 10, so small moves above the bar do not
    // hide it. With the bottom at 1080 the mouse has to be above row 975.
    return shown == kHeight && mouseY < clientBottom - kLeaveDistance && !infoShown;
}

RECT PageRect(int width, int height, int shown, bool infoShown, bool stripShown)
{
    RECT r { 0, 0, width, std::max(height - shown, 0) };
    if (stripShown)
        r.left = std::min(imageviewlayout::kStripWidth, width);
    // The strip wins over the information pane: at width 300 with both shown the page is empty at
    // 107 and the pane gets the remaining 193 pixels.
    if (infoShown)
        r.right = std::max(width - imageviewlayout::kInfoWidth, static_cast<int>(r.left));
    return r;
}

RECT InfoRect(int width, int height, int shown, bool stripShown)
{
    const RECT page = PageRect(width, height, shown, true, stripShown);
    return { page.right, 0, width, page.bottom };
}

RECT StripRect(int width, int height, int shown)
{
    return { 0, 0, std::min(imageviewlayout::kStripWidth, width), std::max(height - shown, 0) };
}

RECT ToolWndRect(int width, int height, int shown)
{
    const int top = height - shown;
    return { 0, top, width, top + std::min(shown, imageviewlayout::kToolWndHeight) };
}

RECT ToolbarRect(int width, int height, int shown)
{
    // Until more than 34 pixels are shown this top lies at or below the window's bottom, and the
    // minimum makes the toolbar's rectangle empty.
    const int top = height - shown + imageviewlayout::kToolWndHeight;
    return { 0, std::min(top, height), width, height };
}

} // namespace fullscreenbar

} // namespace viewer
