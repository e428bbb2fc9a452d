/*
 * Works out the next scroll offset of a list from a scroll-bar request, a wheel notch or a
 * rubber-band tick. The functions keep no state: the caller passes the current offset and stores
 * the result, and ClampOffset brings a request's raw answer into range.
 */
#include "scroll/ListScroll.h"

#include "winuser.h"

#include <algorithm>

namespace ListScroll {

int OffsetForRequest(const BarState& bar, unsigned requestWord, int trackPosition)
{
    // With maximum 999 and page 200 the last start is 800, where the page ends exactly on 999.
    const int lastStart = bar.maximum - bar.page + 1;
    switch (requestWord & 0xFFFF) {
    case SB_LINEUP: return std::max(bar.minimum, bar.position - kLineStep);
    case SB_LINEDOWN: return std::min(bar.position + kLineStep, lastStart);
    case SB_PAGEUP: return std::max(bar.minimum, bar.position - bar.page);
    case SB_PAGEDOWN: return std::min(bar.position + bar.page, lastStart);
    // The message carries 16 bits of position here, so offsets above 65535 do not fit.
    case SB_THUMBPOSITION: return static_cast<int>((requestWord >> 16) & 0xFFFF);
    case SB_THUMBTRACK: return trackPosition;
    case SB_TOP: return 0;
    case SB_BOTTOM: return bar.maximum;
    default: return bar.position;
    }
}

int ClampOffset(int offset, int contentHeight, int clientHeight)
{
    if (contentHeight < clientHeight + offset)
        offset = contentHeight - clientHeight;
    // Content shorter than the client makes the offset negative: 200 - 300 gives -100, raised to
    // 0.
    return std::max(0, offset);
}

int WheelOffset(int offset, int wheelDelta, int clientTop, int clientBottom, int contentHeight)
{
    if (wheelDelta > 0)
        return std::max(0, offset - kWheelStep);
    if (offset - clientTop + clientBottom + kWheelStep > contentHeight)
        return std::max(0, contentHeight - (clientBottom - clientTop));
    return offset + kWheelStep;
}

int AutoScrollOffset(int offset, int pointY, int clientHeight, int contentHeight)
{
    if (pointY < 0)
        return offset <= 0 ? offset : std::max(0, offset - kAutoScrollStep);
    if (pointY > clientHeight) {
        const int last = std::max(0, contentHeight - clientHeight);
        return offset >= last ? offset : std::min(offset + kAutoScrollStep, last);
    }
    return offset;
}

} // namespace ListScroll
