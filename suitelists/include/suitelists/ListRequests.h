#pragma once

// What a thumbnail list of a local folder asks the thumbnail loader for. Apart from the list's
// drawing, so the loader can be driven as a list drives it without the window system.

#include <functional>

namespace content { class CZPFolder; }

namespace suitelists {

// The thumbnail loader's request call: folder, range, visible range, queue, wake, enable.
using ThumbnailRequester = std::function<void(
    content::CZPFolder* folder, int first, int last, int visibleFirst, int visibleLast, int queue, int wake, int enable)>;

// What a list of a local folder asks the loader for when its visible items are `first` to
// `end` (indexes of the folder): small thumbnails and small previews of the whole folder, large
// ones of the visible items and of twice as many (at least 20) on each side, no full bitmaps.
void RequestLocalListThumbnails(const ThumbnailRequester& requester, content::CZPFolder* folder, int first, int end, int wake);

// The stretch of a folder's `count` items around the visible ones whose large thumbnails a list
// asks for.
struct ThumbnailSpan {
    int from;
    int to;
};
ThumbnailSpan LargeThumbnailSpan(int first, int end, int count);

} // namespace suitelists
