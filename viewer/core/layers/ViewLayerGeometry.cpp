/*
 * Computes scroll positions, scroll ranges and photo edges as plain integer arithmetic, keeping no
 * state and touching no window. A scroll position and the photo rectangle's edge are one offset
 * with opposite signs: position 120 matches a left edge of -120. KeepFocus works on axes whose
 * maxima are already updated, so its caller has to save the earlier maxima first.
 */
#include "core/layers/ViewLayerGeometry.h"

#include <algorithm>

namespace viewer {

int ScrollPosition(const ScrollAxis& axis, int delta, int clientSize)
{
    // The outer max lets the minimum win when the photo is smaller than the client: with max 300
    // and client 500 the upper limit is -200, and the result is 0.
    return std::max(axis.min, std::min(axis.pos + delta, axis.max - clientSize));
}

RECT PanPhotoRect(const RECT& photo, int dx, int dy, int clientWidth, int clientHeight)
{
    RECT rect = photo;
    const int width = photo.right - photo.left;
    const int height = photo.bottom - photo.top;
    if (width > clientWidth) {
        rect.left -= dx;
        if (rect.left > 0)
            rect.left = 0;
        // For a photo 1000 wide in a client of 400, left -500 with dx 200 gives -700, which would
        // leave a gap on the right, so left becomes 400 - 1000 = -600.
        if (rect.left + width < clientWidth)
            rect.left = clientWidth - width;
        rect.right = rect.left + width;
    }
    if (height > clientHeight) {
        rect.top -= dy;
        if (rect.top > 0)
            rect.top = 0;
        if (rect.top + height < clientHeight)
            rect.top = clientHeight - height;
        rect.bottom = rect.top + height;
    }
    return rect;
}

int ScrollToEdge(int to, int photoSize, int clientSize, int currentEdge)
{
    if (to == -1)
        return currentEdge;
    // Kept at 0 or above because std::clamp needs its lower bound not to exceed the upper one.
    const int upper = std::max(photoSize - clientSize, 0);
    return -std::clamp(to, 0, upper);
}

ScrollAxis ProportionalAxis(const ScrollAxis& previous, int scaled, int client)
{
    ScrollAxis axis;
    if (scaled < client) {
        axis.page = static_cast<unsigned>(scaled);
        axis.pos = 0;
    } else if (previous.max != 0) {
        // Scales the old visible centre and steps back half a client. With previous max 1000, page
        // 400, pos 300 and a new size of 2000 in a client of 400: 2000 * 500 / 1000 - 200 = 800.
        // The product is taken in long long because two large sizes can overflow int.
        const long long centre
            = static_cast<long long>(scaled) * (static_cast<long long>(previous.page) / 2 + previous.pos) / previous.max
            - client / 2;
        axis.pos = static_cast<int>(std::min<long long>(scaled - client, std::max<long long>(0, centre)));
        axis.page = static_cast<unsigned>(client);
    } else {
        axis.page = static_cast<unsigned>(client);
        axis.pos = 0;
    }
    axis.max = scaled;
    return axis;
}

ScrollAxis ImageLayerAxis(const ScrollAxis& previous, int scaled, int client, bool keep, int edge)
{
    ScrollAxis axis = previous;
    if (scaled < client) {
        axis.page = static_cast<unsigned>(scaled);
        axis.pos = 0;
    } else if (previous.max == 0) {
        axis.page = static_cast<unsigned>(client);
        axis.pos = 0;
    } else if (!keep) {
        axis.page = static_cast<unsigned>(client);
        // The edge is zero or negative for a scrolled photo, so its negation is the position: left
        // -250 gives 250.
        axis.pos = -edge;
    } else {
        axis.page = static_cast<unsigned>(client);
    }
    axis.max = scaled;
    return axis;
}

void KeepFocus(ScrollAxis& horz, ScrollAxis& vert, int previousMaxH, int previousMaxV, bool hold, bool centre)
{
    if (hold && horz.max == previousMaxH && vert.max == previousMaxV)
        return;
    // Centring max 1000 with page 400 gives 500 - 200 = 300.
    for (ScrollAxis* axis : { &horz, &vert })
        axis->pos = centre ? axis->max / 2 - static_cast<int>(axis->page / 2) : 0;
}

int ToolForPhoto(int scaledWidth, int scaledHeight, int clientWidth, int clientHeight, bool selectMode)
{
    if (scaledWidth > clientWidth || scaledHeight > clientHeight)
        return 3;
    return selectMode ? 2 : 1;
}

} // namespace viewer
